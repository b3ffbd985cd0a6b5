/*
 * Rebuilds a font file from its separate tables with a reduced character map, and tests such files
 * for damage. The cmap table is read into pairs of code point and glyph, filtered, and written
 * back as a single format 12 subtable; the name table is made anew, and the other kept tables pass
 * through unchanged except for one field of head. Checksums are gathered while the table directory
 * is written, with that field held at zero, and it is filled in last so that the whole file comes
 * to a fixed sum. The checker repeats the same sums. Input that cannot be used gives an empty
 * result or false.
 */
#include "platform/text/fontcopy.h"

#include <QtEndian>
#include <algorithm>
#include <set>
#include <vector>

namespace platform {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr quint32 kTrueType = 0x00010000, kOpenTypeCff = 0x4F54544F; // "OTTO"
constexpr quint32 kFileChecksum = 0xB1B0AFBA; // what a whole font file sums to

// An offset that is negative or too near the end gives 0 and touches no memory outside the array.
// The readers below lean on this: an empty cmap has a subtable count of 0, and a file shorter than
// four bytes has a version that matches neither known one.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return at >= 0 && at + 2 <= b.size() ? qFromBigEndian<quint16>(b.constData() + at) : 0;
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromBigEndian<quint32>(b.constData() + at) : 0;
}

void put16(QByteArray &b, quint16 v)
{
    char raw[2];
    qToBigEndian(v, raw);
    b.append(raw, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToBigEndian(v, raw);
    b.append(raw, 4);
}

// Format 12: groups of code points mapped to consecutive glyphs.
bool readFormat12(const QByteArray &cmap, qsizetype at, std::map<char32_t, quint32> &out)
{
    const quint32 groups = u32(cmap, at + 12);
    // The product is taken in 64 bits, since a large group count times 12 would wrap in 32 and
    // slip past this test. A subtable cut off before its group count reads as zero groups and
    // still fails here, because its 16 header bytes do not fit.
    if (at + 16 + qint64(groups) * 12 > cmap.size())
        return false;
    qint64 mapped = 0; // groups may overlap: every code point once at most, in all
    for (quint32 g = 0; g < groups; ++g) {
        const qsizetype p = at + 16 + qsizetype(g) * 12;
        const quint32 first = u32(cmap, p), last = u32(cmap, p + 4), glyph = u32(cmap, p + 8);
        // Added up before the group is expanded, so a table that repeats the full range is refused
        // at its second group and does not fill the map over and over.
        mapped += qint64(last) - first + 1;
        if (first > last || last > kLastCodePoint || mapped > kLastCodePoint + 1)
            return false;
        for (quint32 c = first; c <= last; ++c)
            out[char32_t(c)] = glyph + (c - first);
    }
    return true;
}

// Format 4: BMP segments with a delta or a glyph array.
bool readFormat4(const QByteArray &cmap, qsizetype at, std::map<char32_t, quint32> &out)
{
    const int segments = u16(cmap, at + 6) / 2;
    // Four parallel arrays of 16-bit values, one entry per segment, with two bytes of padding
    // between the ends and the starts.
    const qsizetype ends = at + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                    offsets = deltas + 2 * segments;
    if (offsets + 2 * segments > cmap.size())
        return false;
    for (int s = 0; s < segments; ++s) {
        const quint16 first = u16(cmap, starts + 2 * s), last = u16(cmap, ends + 2 * s);
        const quint16 delta = u16(cmap, deltas + 2 * s), rangeOffset = u16(cmap, offsets + 2 * s);
        if (first > last)
            continue;
        // 0xFFFF is left out: the format's closing segment ends there, and it is not a character.
        for (quint32 c = first; c <= last && c != 0xFFFF; ++c) {
            quint32 glyph = 0;
            if (rangeOffset == 0) {
                // The sum wraps at 16 bits, which is how a delta can lower the number: code point
                // 65 with delta 65507 gives 65572 - 65536 = glyph 36.
                glyph = quint16(c + delta);
            } else {
                // The range offset counts from its own entry in the offsets array, hence the 2 *
                // s. With two segments, an offset of 4 in the first points just behind the array,
                // and the code point first + 3 reads its glyph 6 bytes further on.
                const qsizetype p = offsets + 2 * s + rangeOffset + 2 * qsizetype(c - first);
                if (p + 2 > cmap.size())
                    return false;
                glyph = u16(cmap, p);
                // Zero in the glyph array means no glyph, so the delta must not turn it into one.
                if (glyph != 0)
                    glyph = quint16(glyph + delta);
            }
            if (glyph != 0)
                out[char32_t(c)] = glyph;
        }
    }
    return true;
}

bool isLookAlike(char32_t c)
{
    // Kangxi radicals and the radicals supplement look like the ideographs they come from;
    // control codes share the blank glyph with the space.
    return (c >= 0x2E80 && c <= 0x2FDF) || c < 0x20 || (c >= 0x7F && c < 0xA0);
}

QByteArray characterMapTable(const std::map<char32_t, quint32> &map)
{
    struct Group
    {
        quint32 first, last, glyph;
    };
    std::vector<Group> groups;
    for (const auto &[c, glyph] : map) {
        // A code point joins the last group only when both it and its glyph follow on directly. If
        // A, B and D map to glyphs 36, 37 and 39, A and B share a group starting at 36 and D opens
        // its own. The map's order keeps the groups ascending, as format 12 requires.
        if (!groups.empty() && groups.back().last + 1 == c
            && groups.back().glyph + (groups.back().last - groups.back().first) + 1 == glyph)
            groups.back().last = c;
        else
            groups.push_back({ c, c, glyph });
    }
    QByteArray sub;
    put16(sub, 12);
    put16(sub, 0);
    put32(sub, quint32(16 + groups.size() * 12));
    put32(sub, 0); // language
    put32(sub, quint32(groups.size()));
    for (const Group &g : groups) {
        put32(sub, g.first);
        put32(sub, g.last);
        put32(sub, g.glyph);
    }
    // Unicode full range, and the Windows full-range entry, both naming the one subtable.
    QByteArray cmap;
    put16(cmap, 0);
    put16(cmap, 2);
    for (quint16 platformId : { 0, 3 }) {
        put16(cmap, platformId);
        put16(cmap, platformId == 0 ? 4 : 10);
        // The offset is 20 for both entries: the 4-byte header and two 8-byte entries come before
        // the subtable.
        put32(cmap, 4 + 2 * 8);
    }
    return cmap + sub;
}

QByteArray nameTable(const QString &family, bool bold)
{
    const QString style = bold ? QStringLiteral("Bold") : QStringLiteral("Regular");
    QString postscript;
    // PostScript names take printable ASCII without spaces or these delimiters. A family written
    // only in Chinese characters leaves just "-Regular" or "-Bold".
    for (const QChar c : family + u'-' + style)
        if (c.unicode() > 0x20 && c.unicode() < 0x7F && !QStringLiteral("[](){}<>/%").contains(c))
            postscript += c;
    const std::pair<quint16, QString> names[] = {
        { 1, family }, { 2, style }, { 3, family + u' ' + style }, { 4, family + u' ' + style }, { 6, postscript },
    };
    QByteArray records, strings;
    for (const auto &[id, text] : names) {
        QByteArray utf16;
        for (const QChar c : text)
            put16(utf16, c.unicode());
        put16(records, 3); // Windows
        put16(records, 1); // Unicode BMP
        put16(records, 0x0409);
        put16(records, id);
        put16(records, quint16(utf16.size()));
        // The position within the string area, so it is taken before the string is appended. The
        // area itself starts 6 + 5 * 12 = 66 bytes into the table.
        put16(records, quint16(strings.size()));
        strings += utf16;
    }
    QByteArray table;
    put16(table, 0);
    put16(table, quint16(std::size(names)));
    put16(table, quint16(6 + records.size()));
    return table + records + strings;
}

// The sum of the data as big-endian 32-bit words, the last one padded with zeros.
quint32 checksum(QByteArrayView data)
{
    const char *p = data.constData();
    const qsizetype whole = data.size() / 4 * 4;
    // Unsigned, so the sum wraps modulo 2^32 as the format wants. The bytes 00 00 00 01 02 give 1
    // + 0x02000000 = 0x02000001.
    quint32 sum = 0;
    for (qsizetype i = 0; i < whole; i += 4)
        sum += qFromBigEndian<quint32>(p + i);
    if (whole < data.size()) {
        char last[4] = { 0, 0, 0, 0 };
        std::copy(p + whole, p + data.size(), last);
        sum += qFromBigEndian<quint32>(last);
    }
    return sum;
}

} // namespace

std::map<char32_t, quint32> readCharacterMap(const QByteArray &cmap)
{
    const int count = u16(cmap, 2);
    qsizetype full = -1, bmp = -1;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 4 + 8 * i;
        if (record + 8 > cmap.size())
            break;
        const quint16 platformId = u16(cmap, record), encodingId = u16(cmap, record + 2);
        const qsizetype at = u32(cmap, record + 4);
        const bool unicode = platformId == 0 || (platformId == 3 && (encodingId == 1 || encodingId == 10));
        if (!unicode || at >= cmap.size())
            continue;
        const quint16 format = u16(cmap, at);
        if (format == 12 && full < 0)
            full = at;
        else if (format == 4 && bmp < 0)
            bmp = at;
    }
    std::map<char32_t, quint32> out;
    // A format 12 subtable that fails is not replaced by the format 4 one. A reader may have
    // stored mappings before it fails, so these are cleared and the caller gets a complete map or
    // an empty one.
    const bool ok = full >= 0 ? readFormat12(cmap, full, out) : bmp >= 0 && readFormat4(cmap, bmp, out);
    if (!ok)
        out.clear();
    return out;
}

std::map<char32_t, quint32> withoutLookAlikes(const std::map<char32_t, quint32> &map)
{
    // A separate pass is needed because the look-alike can come first: U+2FA6 is met before
    // U+91D1, so whether its glyph has an ordinary character is not yet known at that point.
    std::set<quint32> ordinary;
    for (const auto &[c, glyph] : map)
        if (!isLookAlike(c))
            ordinary.insert(glyph);
    std::map<char32_t, quint32> out;
    for (const auto &[c, glyph] : map)
        if (glyph != 0 && !(isLookAlike(c) && ordinary.count(glyph)))
            out.emplace(c, glyph);
    return out;
}

QByteArray searchableFontCopy(const FontTables &tables, const QString &family, bool bold)
{
    const auto map = withoutLookAlikes(readCharacterMap(tables.value("cmap")));
    QByteArray head = tables.value("head");
    if (map.empty() || head.size() < 54 || u32(head, 12) != 0x5F0F3CF5)
        return {};
    head.replace(8, 4, QByteArray(4, '\0')); // checkSumAdjustment, set below

    FontTables out;
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        // Substitutions (and a signature that no longer fits) stay behind.
        static const QByteArray dropped[] = { "GSUB", "morx", "mort", "DSIG", "cmap", "name", "head" };
        // A directory entry has exactly four bytes for the tag, so a key of another length would
        // shift everything after it. The cmap, name and head tables are held back here and
        // inserted below in their new form.
        if (it.key().size() == 4 && !it.value().isEmpty() && std::find(std::begin(dropped), std::end(dropped), it.key()) == std::end(dropped))
            out.insert(it.key(), it.value());
    }
    out.insert("cmap", characterMapTable(map));
    out.insert("name", nameTable(family, bold));
    out.insert("head", head);

    const quint16 count = quint16(out.size());
    // Search hints for the directory, built on the largest power of two within the count. Ten
    // tables give power 8 and log2 3, so the fields are 128, 3 and 160 - 128 = 32.
    quint16 power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    qsizetype size = 12 + 16 * qsizetype(count);
    for (const QByteArray &table : out)
        size += (table.size() + 3) / 4 * 4;
    QByteArray file;
    file.reserve(size);
    put32(file, out.contains("CFF ") || out.contains("CFF2") ? kOpenTypeCff : kTrueType);
    put16(file, count);
    put16(file, quint16(power * 16));
    put16(file, log2);
    put16(file, quint16(count * 16 - power * 16));
    // Tables start on 4-byte boundaries and are padded with zeros, so the file's sum is
    // the directory's and the tables' sums added.
    qsizetype offset = 12 + 16 * qsizetype(count), headAt = 0;
    quint32 tablesSum = 0;
    for (auto it = out.cbegin(); it != out.cend(); ++it) { // QMap keeps the tags sorted
        const quint32 sum = checksum(it.value());
        tablesSum += sum;
        if (it.key() == "head")
            headAt = offset;
        file.append(it.key());
        put32(file, sum);
        put32(file, quint32(offset));
        put32(file, quint32(it.value().size()));
        offset += (it.value().size() + 3) / 4 * 4;
    }
    // file holds only the directory here. Taken after the tables are appended, this would count
    // them twice.
    const quint32 fileSum = checksum(file) + tablesSum;
    for (const QByteArray &table : out) {
        file += table;
        file.append(QByteArray((4 - table.size() % 4) % 4, '\0'));
    }
    char adjustment[4];
    // The field was zero in the sum, so writing the wrapped difference there brings the total to
    // kFileChecksum. The directory's checksum for head stays as it was computed, without the
    // adjustment.
    qToBigEndian(quint32(kFileChecksum - fileSum), adjustment);
    file.replace(headAt + 8, 4, QByteArray(adjustment, 4));
    return file;
}

bool isWholeFontFile(const QByteArray &file)
{
    const quint32 version = u32(file, 0);
    const int count = u16(file, 4);
    const qsizetype directoryEnd = 12 + 16 * qsizetype(count);
    if ((version != kTrueType && version != kOpenTypeCff) || count == 0 || directoryEnd > file.size())
        return false;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 12 + 16 * qsizetype(i);
        // Kept in 64 bits so that offset plus length cannot wrap and pass the bounds test.
        const qint64 at = u32(file, entry + 8), length = u32(file, entry + 12);
        if (at < directoryEnd || at + length > file.size())
            return false;
        const QByteArrayView table(file.constData() + at, length);
        quint32 sum = checksum(table);
        if (QByteArrayView(file.constData() + entry, 4) == "head") {
            if (length < 54)
                return false;
            sum -= u32(file, at + 8); // the adjustment is left out of the header's own sum
        }
        if (sum != u32(file, entry + 4))
            return false;
    }
    // Covers what the table sums do not, such as the directory's own fields and the padding
    // between tables.
    return checksum(file) == kFileChecksum;
}

} // namespace platform
