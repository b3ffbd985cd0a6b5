#pragma once

#include <QHash>
#include <QString>
#include <functional>

namespace server {

// Keeps a peer that misbehaves from filling the log: one line per key (a kind
// of event and an address) per window. Lines held back are counted; the count
// goes with the key's next line, or is told on its own once the window passed.
// The keys kept are bounded: past the limit every new key shares one entry.
class LogThrottle
{
public:
    using Sink = std::function<void(const QString &line)>;

    static constexpr qint64 DefaultWindowMs = 60000;
    static constexpr int MaxKeys = 1024;

    explicit LogThrottle(Sink sink, qint64 windowMs = DefaultWindowMs);

    // Writes the line unless a line of the same key was written less than the
    // window ago. True when it was written.
    bool log(const QString &key, const QString &line, qint64 nowMs);
    // Tells the counts of keys whose window has passed and forgets them.
    void flush(qint64 nowMs);
    // Keys remembered now.
    int keys() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        qint64 writtenAt = 0;
        int held = 0;
        QString lastLine;
    };
    static QString withCount(const QString &line, int held);

    Sink m_sink;
    qint64 m_windowMs;
    QHash<QString, Entry> m_entries;
};

} // namespace server
