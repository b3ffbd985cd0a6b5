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
    std::atomic<char16_t> decimalSeparator { u'.' };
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
    g.decimalSeparator.store(settings.DecimalSeparator.unicode(), std::memory_order_relaxed);
}

QChar decimalSeparator()
{
    return QChar(global().decimalSeparator.load(std::memory_order_relaxed));
}

} // namespace platform
