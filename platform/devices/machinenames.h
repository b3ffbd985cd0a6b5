#pragma once

#include <QString>

namespace platform {

// This computer's name as the system shows and sends it: the host name
// without its domain, in upper case. Empty when it cannot be read.
QString computerName();
// The login name of the user running the program. Empty when it cannot be read.
QString userName();

} // namespace platform
