/*
 * Keeps the process-wide format settings behind a mutex and hands them out as copies or through a
 * cache in each thread. A write replaces the settings and raises a generation number; a reader
 * whose cached number still matches skips the lock, and otherwise copies again under it.
 */
#include "platform/text/formatsettings.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>

namespace platform {

TFormatSettings::TFormatSettings()
{
    static const char *const months[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                         "七月", "八月", "九月", "十月", "十一月", "十二月"};
    static const char *const days[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (const char *m : months)
        ShortMonthNames << QString::fromUtf8(m);
    LongMonthNames = ShortMonthNames;
    for (const char *d : days)
        ShortDayNames << QString::fromUtf8(d);
    LongDayNames = ShortDayNames;
}

namespace {

struct Global
{
    QMutex mutex;
    TFormatSettings settings;
    std::atomic<int> generation { 0 };
};

Global &global()
{
    static Global g;
    return g;
}

} // namespace

TFormatSettings formatSettings()
{
    Global &g = global();
    QMutexLocker lock(&g.mutex);
    return g.settings;
}

void setFormatSettings(const TFormatSettings &settings)
{
    Global &g = global();
    QMutexLocker lock(&g.mutex);
    g.settings = settings;
    // Raised while the lock is still held, so a copy made under the lock pairs the settings with
    // their own number.
    g.generation.fetch_add(1, std::memory_order_release);
}

const TFormatSettings &currentFormatSettings()
{
    struct Copy
    {
        // The shared number starts at 0, so -1 makes a thread's first call take a copy.
        int generation = -1;
        TFormatSettings settings;
    };
    thread_local Copy copy;
    Global &g = global();
    if (copy.generation != g.generation.load(std::memory_order_acquire)) {
        QMutexLocker lock(&g.mutex);
        copy.settings = g.settings;
        copy.generation = g.generation.load(std::memory_order_relaxed);
    }
    return copy.settings;
}

} // namespace platform
