#pragma once

#include "platform/exception.h"

namespace wire {

// A message that cannot be read or written on the register-server link.
// Receivers log it and drop the message; the connection stays.
class EWireError : public platform::Exception
{
public:
    enum class Reason {
        BadCode, // the command code is empty or not a decimal integer
        BadInteger, // another integer field is not a decimal integer
        FieldTooLong, // a field is longer than its column or buffer allows
        FrameTooLong, // no NUL within the longest message a side accepts
        NulInText, // a text to send holds a NUL, which would end the message early
        NotGbk, // a text to send holds a character GBK cannot hold
        NotDecodable, // received bytes that are no GBK text (half a character, say)
    };

    EWireError(Reason reason, const QString &message);

    Reason reason() const noexcept { return m_reason; }

private:
    Reason m_reason;
};

} // namespace wire
