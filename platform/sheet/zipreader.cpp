/*
 * Indexes a zip archive held in memory and unpacks single members on request. The constructor
 * scans backwards for the end record, walks the central directory it points to and keeps an entry
 * per name, without unpacking anything. read() looks the name up, goes through the local header to
 * the data, copies or inflates it and checks its CRC-32. Failed checks on the structure call
 * damaged(), which throws, so the code after them can rely on what was checked.
 */
#include "platform/sheet/zipreader.h"

#include <zlib.h>

#include "platform/sheet/sheeterror.h"

namespace platform {

namespace {

quint16 u16(const QByteArray &b, qint64 at)
{
    // Little-endian: 50 4b gives 0x4b50. Without the uchar casts, bytes from 0x80 up could
    // sign-extend and spoil the result. The caller checks the range.
    return quint16(uchar(b[at]) | (uchar(b[at + 1]) << 8));
}

quint32 u32(const QByteArray &b, qint64 at)
{
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

[[noreturn]] void damaged()
{
    throw EF1BookError(QStringLiteral("Excel 文件已损坏或不是 .xlsx 文件"));
}

} // namespace

ZipReader::ZipReader(const QByteArray &bytes)
    : m_bytes(bytes)
{
    const qint64 n = bytes.size();
    if (n < 22)
        damaged();
    // The end-of-central-directory record sits in the last 64 KiB + 22 bytes.
    qint64 eocd = -1;
    // 65535 is the longest trailing comment its 16-bit length allows. Starting at n - 22 keeps the
    // record's 22 fixed bytes inside the buffer.
    for (qint64 i = n - 22; i >= std::max<qint64>(0, n - 22 - 65535); --i)
        if (u32(bytes, i) == 0x06054b50) {
            eocd = i;
            break;
        }
    if (eocd < 0)
        damaged();
    const quint16 count = u16(bytes, eocd + 10);
    const quint32 cdSize = u32(bytes, eocd + 12);
    const quint32 cdOffset = u32(bytes, eocd + 16);
    if (qint64(cdOffset) + cdSize > n)
        damaged();
    qint64 p = cdOffset;
    for (int i = 0; i < count; ++i) {
        if (p + 46 > n || u32(bytes, p) != 0x02014b50)
            damaged();
        Entry e;
        e.method = u16(bytes, p + 10);
        e.crc = u32(bytes, p + 16);
        e.compressedSize = u32(bytes, p + 20);
        e.size = u32(bytes, p + 24);
        const quint16 nameLen = u16(bytes, p + 28), extraLen = u16(bytes, p + 30), commentLen = u16(bytes, p + 32);
        e.localOffset = u32(bytes, p + 42);
        if (p + 46 + nameLen > n)
            damaged();
        const QString name = QString::fromUtf8(bytes.constData() + p + 46, nameLen);
        // A repeated name replaces the earlier entry, so the last one listed wins.
        m_entries.insert(name, e);
        p += 46 + nameLen + extraLen + commentLen;
    }
}

QByteArray ZipReader::read(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd())
        throw EF1BookError(QStringLiteral("Excel 文件缺少 %1").arg(name));
    const Entry &e = it.value();
    const qint64 n = m_bytes.size();
    const qint64 lh = e.localOffset;
    if (lh + 30 > n || u32(m_bytes, lh) != 0x04034b50)
        damaged();
    // The local header has its own name and extra lengths, which may differ from the central
    // directory's.
    const qint64 data = lh + 30 + u16(m_bytes, lh + 26) + u16(m_bytes, lh + 28);
    if (data + qint64(e.compressedSize) > n || qint64(e.size) > kMaxMember)
        damaged();
    if (e.method == 0) {
        if (e.compressedSize != e.size)
            damaged();
        const QByteArray out = m_bytes.mid(data, e.size);
        if (crc32(0, reinterpret_cast<const Bytef *>(out.constData()), uInt(out.size())) != e.crc)
            damaged();
        return out;
    }
    if (e.method != 8)
        damaged();
    QByteArray out;
    out.resize(qsizetype(e.size));
    z_stream zs{};
    // Negative window bits select raw deflate, since zip members carry no zlib header or trailer.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        damaged();
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_bytes.constData() + data));
    zs.avail_in = e.compressedSize;
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = e.size;
    const int rc = inflate(&zs, Z_FINISH);
    const uLong produced = zs.total_out;
    inflateEnd(&zs);
    // The declared size is the bound: more output than declared is damage, not data.
    if (rc != Z_STREAM_END || produced != e.size
        || crc32(0, reinterpret_cast<const Bytef *>(out.constData()), uInt(out.size())) != e.crc)
        damaged();
    return out;
}

} // namespace platform
