#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Reads the members of a zip archive held in memory (stored or deflated), as .xlsx files are.
// Sizes are bounded so that a small archive cannot make the reader hold gigabytes.

namespace platform {

class ZipReader
{
public:
    // Raises EF1BookError when the bytes are not a zip archive this reader understands.
    explicit ZipReader(const QByteArray &bytes);

    bool contains(const QString &name) const { return m_entries.contains(name); }
    // The member's bytes; raises EF1BookError when it is missing or damaged.
    QByteArray read(const QString &name) const;

    static constexpr qint64 kMaxMember = 256LL * 1024 * 1024;

private:
    struct Entry
    {
        quint16 method = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 localOffset = 0;
        quint32 crc = 0;
    };
    QByteArray m_bytes;
    QHash<QString, Entry> m_entries;
};

} // namespace platform
