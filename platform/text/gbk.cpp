#include "platform/text/gbk.h"

#include <QList>
#include <QtGlobal>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isTrailByte(unsigned char b)
{
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// The three user-defined areas of code page 936 have no characters in glibc's
// table. They are mapped to the private-use characters that code page 936
// itself gives them, so text typed with user-defined glyphs survives a round
// trip instead of turning into U+FFFD.
char16_t userDefinedCharacter(unsigned char lead, unsigned char trail)
{
    if (lead >= 0xAA && lead <= 0xAF && trail >= 0xA1 && trail <= 0xFE)
        return char16_t(0xE000 + (lead - 0xAA) * 94 + (trail - 0xA1));
    if (lead >= 0xF8 && lead <= 0xFE && trail >= 0xA1 && trail <= 0xFE)
        return char16_t(0xE234 + (lead - 0xF8) * 94 + (trail - 0xA1));
    if (lead >= 0xA1 && lead <= 0xA7 && trail >= 0x40 && trail <= 0xA0 && trail != 0x7F)
        return char16_t(0xE4C6 + (lead - 0xA1) * 96 + (trail - 0x40) - (trail > 0x7F ? 1 : 0));
    return 0;
}

// Both directions as flat tables, built once from glibc's "GBK" converter.
// Lookups need no converter handle, so any thread may use them at once.
// glibc's GBK is code page 936 as the old programs used it: it maps the single
// byte 0x80 to the euro sign (GBK proper and GB18030 leave 0x80 undefined), and
// U+20AC encodes back to 0x80, so euro signs written by the old programs read
// back as they were meant.
struct GbkTables
{
    std::array<char16_t, 256> single{};     // single bytes; 0 = none (0x00 is handled apart)
    std::array<char16_t, 65536> doubled{};  // (lead << 8 | trail) -> character, 0 = none
    std::array<quint16, 65536> encode{};    // character -> byte (< 0x100) or lead << 8 | trail, 0 = none

    GbkTables()
    {
        for (int b = 0; b < 0x80; ++b)
            single[b] = char16_t(b);

        iconv_t cd = iconv_open("UTF-32LE", "GBK");
        if (cd == iconv_t(-1)) {
            qWarning("GBK: no iconv converter available; only ASCII text converts");
            return;
        }
        auto decode = [cd](const unsigned char *in, size_t n) -> char32_t {
            char *ip = reinterpret_cast<char *>(const_cast<unsigned char *>(in));
            char32_t out[2] = {0, 0};
            char *op = reinterpret_cast<char *>(out);
            size_t il = n;
            size_t ol = sizeof out;
            const size_t r = iconv(cd, &ip, &il, &op, &ol);
            iconv(cd, nullptr, nullptr, nullptr, nullptr); // reset after errors
            if (r == size_t(-1) || il != 0 || ol != sizeof out - sizeof(char32_t))
                return 0;
            return out[0];
        };

        const unsigned char euro = 0x80;
        if (char32_t u = decode(&euro, 1); u > 0 && u < 0x10000)
            single[0x80] = char16_t(u);

        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                const unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
                const char32_t u = decode(pair, 2);
                if (u > 0x7F && u < 0x10000)
                    doubled[lead << 8 | trail] = char16_t(u);
            }
        }
        iconv_close(cd);

        // Inverse first from glibc's own characters, then the user-defined areas
        // where their private-use characters are still free.
        if (single[0x80])
            encode[single[0x80]] = 0x80;
        for (int code = 0x8140; code <= 0xFEFE; ++code) {
            const char16_t u = doubled[code];
            if (u && !encode[u])
                encode[u] = quint16(code);
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const int code = lead << 8 | trail;
                const char16_t u = userDefinedCharacter(lead, trail);
                if (u && !doubled[code] && !encode[u]) {
                    doubled[code] = u;
                    encode[u] = quint16(code);
                }
            }
        }
    }
};

const GbkTables &tables()
{
    static const std::unique_ptr<GbkTables> t = std::make_unique<GbkTables>();
    return *t;
}

bool isAscii(const char *bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    }
    return true;
}

// Walks the bytes; calls sink(character) for each decoded character, with
// kReplacement for a byte or pair that has none. A lead byte followed by a
// byte that cannot be a trail byte yields U+FFFD for the lead alone, so the
// next byte (often ASCII such as ';') is read on its own and not swallowed.
template<typename Sink>
void decodeBytes(const char *bytes, qsizetype size, Sink sink)
{
    const GbkTables &t = tables();
    qsizetype i = 0;
    while (i < size) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            sink(char16_t(b));
            ++i;
        } else if (b == 0x80) {
            sink(t.single[b] ? t.single[b] : kReplacement);
            ++i;
        } else if (isGbkLeadByte(char(b)) && i + 1 < size && isTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            const char16_t u = t.doubled[b << 8 | static_cast<unsigned char>(bytes[i + 1])];
            sink(u ? u : kReplacement);
            i += 2;
        } else {
            sink(kReplacement);
            ++i;
        }
    }
}

} // namespace

namespace {

int gbkTableCharSize(const GbkTables &t, char16_t u)
{
    if (u < 0x80)
        return 1;
    return t.encode[u] >= 0x100 ? 2 : 1; // none ("?") or the euro's single byte
}

} // namespace

int gbkCharSize(char16_t u)
{
    return gbkTableCharSize(tables(), u);
}

bool hasGbkForm(char16_t u)
{
    return u < 0x80 || tables().encode[u] != 0;
}

qsizetype gbkSize(QStringView text)
{
    const GbkTables &t = tables();
    const qsizetype n = text.size();
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            ++bytes;
        } else {
            bytes += gbkTableCharSize(t, u);
        }
    }
    return bytes;
}

namespace {

// Appends the text's bytes up to its first character without a code page 936
// form, and gives that character's length in UTF-16 units there (0 when none).
qsizetype appendGbkUntilMissing(QByteArray &out, QStringView text, qsizetype from)
{
    const GbkTables &t = tables();
    const qsizetype n = text.size();
    for (qsizetype i = from; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        // Outside the basic plane: code page 936 has none of these.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            return i;
        const quint16 code = t.encode[u];
        if (code == 0)
            return i;
        if (code < 0x100) {
            out.append(char(code));
        } else {
            out.append(char(code >> 8));
            out.append(char(code & 0xFF));
        }
    }
    return n;
}

qsizetype characterLength(QStringView text, qsizetype at)
{
    return QChar::isHighSurrogate(text[at].unicode()) && at + 1 < text.size()
                   && QChar::isLowSurrogate(text[at + 1].unicode())
               ? 2
               : 1;
}

} // namespace

QByteArray toGbk(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    qsizetype i = 0;
    while ((i = appendGbkUntilMissing(out, text, i)) < text.size()) {
        out.append('?');
        i += characterLength(text, i);
    }
    return out;
}

GbkBytes toGbkOrRefuse(QStringView text)
{
    GbkBytes result;
    result.bytes.reserve(text.size() * 2);
    if (const qsizetype at = appendGbkUntilMissing(result.bytes, text, 0); at < text.size()) {
        result.refused = text.mid(at, characterLength(text, at)).toString();
        result.bytes.clear();
    }
    return result;
}

QString fromGbk(const char *bytes, qsizetype size)
{
    if (size <= 0)
        return QString();
    if (isAscii(bytes, size))
        return QString::fromLatin1(bytes, size);
    QString out;
    out.reserve(size);
    decodeBytes(bytes, size, [&out](char16_t u) { out.append(QChar(u)); });
    return out;
}

QString fromGbk(const QByteArray &bytes)
{
    return fromGbk(bytes.constData(), bytes.size());
}

bool isGbk(const QByteArray &bytes)
{
    if (isAscii(bytes.constData(), bytes.size()))
        return true;
    bool ok = true;
    decodeBytes(bytes.constData(), bytes.size(), [&ok](char16_t u) {
        if (u == kReplacement)
            ok = false;
    });
    return ok;
}

QString firstNonGbkCharacter(QStringView text)
{
    return toGbkOrRefuse(text).refused;
}

QString nonGbkCharacterText(const QString &what, const QString &character)
{
    // By hand: toUcs4 would name a lone surrogate U+FFFD.
    const char32_t code = character.isEmpty() ? 0
                          : character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                                                  : character[0].unicode();
    return QStringLiteral("%1中的字符“%2”(U+%3)不能保存,请换用其他字符!")
        .arg(what, character, QString::number(uint(code), 16).toUpper().rightJustified(4, u'0'));
}

QString gbkRefusal(QStringView text, const QString &what)
{
    const QString bad = firstNonGbkCharacter(text);
    return bad.isEmpty() ? QString() : nonGbkCharacterText(what, bad);
}

} // namespace platform
