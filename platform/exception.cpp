/*
 * Stores the message also as UTF-8, so what() returns a lasting pointer.
 */
#include "platform/exception.h"

namespace platform {

Exception::Exception(const QString &message)
    : m_message(message)
    , m_utf8(message.toStdString())
{
}

Exception::~Exception() = default;

} // namespace platform
