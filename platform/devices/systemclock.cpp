/*
 * Converts a QDateTime to a timespec and hands it to the setter held in an atomic pointer, by
 * default clock_settime. A setter returns 0 or an errno value, which setSystemClock turns into its
 * result and message.
 */
#include "platform/devices/systemclock.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

int realClockSetter(const timespec &time)
{
    return ::clock_settime(CLOCK_REALTIME, &time) == 0 ? 0 : errno;
}

std::atomic<ClockSetter> g_setter { realClockSetter };

} // namespace

ClockSetter setClockSetter(ClockSetter setter)
{
    // Null puts the real setter back, so the pointer can be called unchecked.
    return g_setter.exchange(setter ? setter : realClockSetter);
}

bool setSystemClock(const QDateTime &time, QString *error)
{
    if (!time.isValid()) {
        if (error)
            *error = QStringLiteral("无效的时间");
        return false;
    }
    const qint64 ms = time.toMSecsSinceEpoch();
    timespec ts {};
    ts.tv_sec = time_t(ms / 1000);
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    // Division truncates toward zero: -1500 ms gives -1 s and -500000000 ns, corrected here to -2
    // s and +500000000 ns.
    if (ts.tv_nsec < 0) { // before 1970: keep the fraction positive
        ts.tv_sec -= 1;
        ts.tv_nsec += 1000000000L;
    }
    const int err = g_setter.load()(ts);
    if (err == 0)
        return true;
    if (error) {
        *error = err == EPERM
            ? QStringLiteral("没有设置系统时间的权限")
            : QStringLiteral("无法设置系统时间: %1").arg(QString::fromLocal8Bit(std::strerror(err)));
    }
    return false;
}

} // namespace platform
