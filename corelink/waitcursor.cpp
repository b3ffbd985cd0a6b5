#include "corelink/waitcursor.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>

namespace corelink {

bool CursorWink::wink(qint64 nowMs)
{
    if (nowMs - m_lastSwitch <= IntervalMs)
        return false;
    m_hourglass = !m_hourglass;
    m_lastSwitch = nowMs;
    return true;
}

void WinkWaitCursor()
{
    static CursorWink wink;
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // The tick count of a machine that has been up a while: the first call switches.
    if (!wink.wink(clock.elapsed() + CursorWink::IntervalMs + 1))
        return;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(wink.shape()));
}

} // namespace corelink
