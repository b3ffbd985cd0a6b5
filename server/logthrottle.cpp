/*
 * Passes a key's first line to the sink and counts repeats until its window ends. Callers supply
 * the time, which must come from one clock, and must call flush regularly, or counts of keys that
 * fall silent are never told.
 */
#include "server/logthrottle.h"

namespace server {

namespace {
const QString kOverflowKey = QStringLiteral("*");
}

LogThrottle::LogThrottle(Sink sink, qint64 windowMs)
    : m_sink(std::move(sink))
    , m_windowMs(windowMs)
{
}

QString LogThrottle::withCount(const QString &line, int held)
{
    return held > 0 ? line + QStringLiteral(" (%1 more like it in the last minute)").arg(held) : line;
}

bool LogThrottle::log(const QString &key, const QString &line, qint64 nowMs)
{
    QString k = key;
    // Keys already known keep their own entry even when the table is full.
    if (!m_entries.contains(k) && m_entries.size() >= MaxKeys)
        k = kOverflowKey;
    auto it = m_entries.find(k);
    if (it == m_entries.end()) {
        m_entries.insert(k, Entry { nowMs, 0, line });
        m_sink(line);
        return true;
    }
    if (nowMs - it->writtenAt < m_windowMs) {
        // writtenAt stays unchanged, so a steady stream still gets a line through once per window.
        ++it->held;
        it->lastLine = line;
        return false;
    }
    const int held = it->held;
    *it = Entry { nowMs, 0, line };
    m_sink(withCount(line, held));
    return true;
}

void LogThrottle::flush(qint64 nowMs)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (nowMs - it->writtenAt < m_windowMs) {
            ++it;
            continue;
        }
        if (it->held > 0)
            m_sink(QStringLiteral("%1 more like: %2").arg(it->held).arg(it->lastLine));
        it = m_entries.erase(it);
    }
}

} // namespace server
