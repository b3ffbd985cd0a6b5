/*
 * Hands the message to the base exception and stores the reason.
 */
#include "wire/wireerror.h"

namespace wire {

EWireError::EWireError(Reason reason, const QString &message)
    : platform::Exception(message)
    , m_reason(reason)
{
}

} // namespace wire
