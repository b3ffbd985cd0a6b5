/*
 * Builds the exception that carries a Reason beside its message.
 */
#include "pos/frontend/wire/wireerror.h"

namespace posfront {

EWireError::EWireError(Reason reason, const QString &message)
    : platform::Exception(message)
    , m_reason(reason)
{
}

} // namespace posfront
