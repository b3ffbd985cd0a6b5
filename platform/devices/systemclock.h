#pragma once

#include <QDateTime>
#include <QString>
#include <ctime>

namespace platform {

// Sets the computer's clock. A refusal (no right to set the time) is
// reported through the result and *error, never raised.
bool setSystemClock(const QDateTime &time, QString *error = nullptr);

// The call that really sets the clock: returns 0 or an errno value. Tests put
// their own in, so the real clock is never touched; returns the previous one.
using ClockSetter = int (*)(const timespec &time);
ClockSetter setClockSetter(ClockSetter setter);

} // namespace platform
