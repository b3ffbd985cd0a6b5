#pragma once

#include "platform/exception.h"

namespace platform {

// The spreadsheet control's error: a failed operation, file read or write.
class EF1BookError : public Exception
{
public:
    using Exception::Exception;
};

} // namespace platform
