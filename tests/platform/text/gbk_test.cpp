/*
 * Checks the GBK conversions from several sides, so that a wrong table entry cannot hide behind a
 * matching error in the other direction. One test walks the double-byte range through fromGbk,
 * isGbk and toGbk, and another compares the user-defined areas with iconv as an outside reference.
 * Tables of fixed texts then pin down known bytes, broken input and characters without a GBK form.
 * The last tests hold toGbkOrRefuse and the size functions to the results of the plain
 * conversions. Byte strings are mostly printed as hex on failure, because the raw bytes would be
 * unreadable.
 */
#include "platform/text/gbk.h"

#include <gtest/gtest.h>
#include <iconv.h>

using namespace platform;

namespace {

// Takes an int, so that bytes from 0x80 up compare as positive numbers even where char is signed.
// The range has 191 values, and without 0x7F it leaves 190 trail bytes for one lead byte.
bool isTrail(int b)
{
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

QByteArray pair(int lead, int trail)
{
    // Narrowing to char keeps the low eight bits, so 0xAA is stored as that byte even where char
    // is signed.
    QByteArray b;
    b.append(char(lead));
    b.append(char(trail));
    return b;
}

// An independent decoder for the user-defined areas: glibc's GB18030 gives them
// the same private-use characters code page 936 does.
QString decodeGb18030(const QByteArray &bytes)
{
    // The LE form writes no byte order mark, so the output holds nothing but the characters. Its
    // units are read back as QChar below, which relies on a little-endian host.
    iconv_t cd = iconv_open("UTF-16LE", "GB18030");
    if (cd == iconv_t(-1))
        return QString();
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    // One byte pair needs far less than these eight units, so the conversion does not run out of
    // room.
    char16_t out[8] = {};
    char *op = reinterpret_cast<char *>(out);
    size_t outLeft = sizeof out;
    const size_t r = iconv(cd, &in, &inLeft, &op, &outLeft);
    // Closed before the result is looked at, so the failure path releases the descriptor too. An
    // empty string stands for failure, which callers have to check for.
    iconv_close(cd);
    if (r == size_t(-1))
        return QString();
    // iconv lowers outLeft by the bytes it wrote: for one character 16 - 14 = 2 bytes, which is
    // one UTF-16 unit.
    return QString(reinterpret_cast<const QChar *>(out), qsizetype((sizeof out - outLeft) / 2));
}

} // namespace

TEST(Gbk, EveryDecodableDoubleByteCodeEncodesBackToTheSameBytes)
{
    // Counted to catch codes that drop out of the table: the loop skips undecodable pairs, so
    // without the total a table with gaps would still pass. It tries 126 lead bytes times 190
    // trail bytes, 23940 pairs, of which 23685 must decode.
    int decodable = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (!isTrail(trail))
                continue;
            const QByteArray bytes = pair(lead, trail);
            const QString text = fromGbk(bytes);
            // A well-formed pair gives exactly one UTF-16 unit, even when it has no character;
            // then that unit is U+FFFD.
            ASSERT_EQ(text.size(), 1) << bytes.toHex().constData();
            if (text.at(0) == QChar(0xFFFD)) {
                EXPECT_FALSE(isGbk(bytes)) << bytes.toHex().constData();
                continue;
            }
            ++decodable;
            EXPECT_TRUE(isGbk(bytes)) << bytes.toHex().constData();
            // As the bytes must come back unchanged, no two double-byte codes may decode to the
            // same character.
            ASSERT_EQ(toGbk(text), bytes) << bytes.toHex().constData();
        }
    }
    // 21791 characters of the GBK table plus 564 + 658 + 672 user-defined codes.
    EXPECT_EQ(decodable, 21791 + 1894);
}

TEST(Gbk, UserDefinedAreasDecodeToTheirPrivateUseCharacters)
{
    struct Area
    {
        int leadFrom, leadTo, trailFrom, trailTo;
    };
    // Lead and trail ranges, both ends included. They give 6 * 94 = 564, 7 * 94 = 658 and 7 * 96 =
    // 672 codes, the three numbers in the total of the test above. The last area has 96 trail
    // bytes because 0x7F is left out of 0x40 to 0xA0.
    const Area areas[] = {{0xAA, 0xAF, 0xA1, 0xFE}, {0xF8, 0xFE, 0xA1, 0xFE}, {0xA1, 0xA7, 0x40, 0xA0}};
    for (const Area &a : areas) {
        for (int lead = a.leadFrom; lead <= a.leadTo; ++lead) {
            for (int trail = a.trailFrom; trail <= a.trailTo; ++trail) {
                if (!isTrail(trail))
                    continue;
                const QByteArray bytes = pair(lead, trail);
                const QString expected = decodeGb18030(bytes);
                // Tells a missing or failing iconv converter apart from a wrong result of fromGbk,
                // and stops the test at once.
                ASSERT_FALSE(expected.isEmpty());
                EXPECT_EQ(fromGbk(bytes), expected) << bytes.toHex().constData();
            }
        }
    }
}

TEST(Gbk, KnownTexts)
{
    struct Case
    {
        const char *utf8;
        const char *gbkHex;
    };
    const Case cases[] = {
        {"", ""},
        {"abc;0;", "6162633b303b"},
        {"中文", "d6d0cec4"},
        {"商场POS系统", "c9ccb3a1504f53cfb5cdb3"},
        {"€", "80"},                    // code page 936's single-byte euro sign
        {"￥", "a3a4"},
        {"▲▼", "a1f8a88b"},
        {"分角元", "b7d6bdc7d4aa"},
        {"\xee\x80\x80", "aaa1"},         // first user-defined character
    };
    // Both directions are checked for each row, so a row needs a text and bytes that map to each
    // other one to one.
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.utf8);
        const QByteArray bytes = QByteArray::fromHex(c.gbkHex);
        EXPECT_EQ(toGbk(text).toHex(), QByteArray(c.gbkHex)) << c.utf8;
        EXPECT_EQ(fromGbk(bytes), text) << c.gbkHex;
    }
}

TEST(Gbk, BytesWithoutCharacterBecomeReplacementAndKeepWhatFollows)
{
    // The byte arrays are built with explicit lengths, since one row contains a NUL that would
    // otherwise end the data early.
    struct Case
    {
        QByteArray bytes;
        const char *utf8;
        bool valid;
    };
    const Case cases[] = {
        {QByteArray("\xff", 1), "\xef\xbf\xbd", false},
        {QByteArray("a\x81", 2), "a\xef\xbf\xbd", false},               // lead byte cut off at the end
        {QByteArray("\x81;b", 3), "\xef\xbf\xbd;b", false},             // ";" is no trail byte: kept
        {QByteArray("\xa1\x7f", 2), "\xef\xbf\xbd\x7f", false},         // 0x7f is no trail byte either
        {QByteArray("\xa2\xe3z", 3), "\xef\xbf\xbdz", false},           // well-formed pair without a character
        {QByteArray("\xd6\xd0\xff\xce\xc4", 5), "中\xef\xbf\xbd文", false},
        {QByteArray("a\0b", 3), nullptr, true},                          // NUL is an ordinary byte
    };
    for (const Case &c : cases) {
        // A null utf8 marks the row with the NUL: fromUtf8 on a C string would stop at it, so the
        // expected text is built from three UTF-16 units instead.
        const QString expected = c.utf8 ? QString::fromUtf8(c.utf8) : QString(reinterpret_cast<const QChar *>(u"a\0b"), 3);
        EXPECT_EQ(fromGbk(c.bytes), expected) << c.bytes.toHex().constData();
        EXPECT_EQ(isGbk(c.bytes), c.valid) << c.bytes.toHex().constData();
    }
}

TEST(Gbk, CharactersWithoutGbkFormBecomeQuestionMarks)
{
    struct Case
    {
        // Held as QString rather than UTF-8, because a lone surrogate cannot be written in valid
        // UTF-8.
        QString text;
        QByteArray expected;
    };
    const Case cases[] = {
        {QString::fromUtf8("한글"), "??"},
        {QString::fromUtf8("a😀b"), "a?b"},             // one mark per character, not per surrogate
        {QString(QChar(0xD800)) + QLatin1Char('x'), "?x"}, // a lone surrogate
        {QString::fromUtf8("中\xe0\xb8\x81"), QByteArray("\xd6\xd0?")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toGbk(c.text), c.expected) << c.text.toStdString();
}

// Writers take the bytes only when GBK holds the whole text; otherwise the first
// character it cannot hold, whole, named by its code point.
TEST(Gbk, ToGbkOrRefuseGivesTheBytesOrTheFirstCharacterItCannotHold)
{
    // The two halves of a surrogate pair, kept apart so that the rows can place them alone or in
    // the wrong order. U+1F34E in the table is D83C followed by DF4E, so the high half here also
    // starts a real pair there.
    const QString high(QChar(0xD83C)), low(QChar(0xDC00));
    struct Case
    {
        QString text;
        QByteArray bytes; // when held
        QString refused;
        const char *code; // in the refusal
    };
    const Case cases[] = {
        { QString(), QByteArray(), {}, nullptr },
        { QString::fromUtf8("中文 a1"), QByteArray("\xd6\xd0\xce\xc4 a1"), {}, nullptr },
        { QString::fromUtf8("丂€"), QByteArray("\x81\x40\x80"), {}, nullptr }, // GBK only, not GB2312; the euro
        { QString::fromUtf8("\xee\x80\x80"), QByteArray("\xaa\xa1"), {}, nullptr }, // user-defined area
        { QString::fromUtf8("苹果🍎b"), {}, QString::fromUtf8("🍎"), "U+1F34E" },
        { QString::fromUtf8("a®🍎"), {}, QString::fromUtf8("®"), "U+00AE" }, // the first of two
        { QStringLiteral("x") + high + QStringLiteral("y"), {}, high, "U+D83C" }, // a lone half, not U+FFFD
        { QStringLiteral("x") + high, {}, high, "U+D83C" },
        { low + high, {}, low, "U+DC00" }, // halves in the wrong order are no pair
        { QString::fromUtf8("한"), {}, QString::fromUtf8("한"), "U+D55C" },
    };
    for (const Case &c : cases) {
        const GbkBytes got = toGbkOrRefuse(c.text);
        // An empty refused is what marks a text as held; the branches below then expect either
        // bytes or a refusal, not both.
        EXPECT_EQ(got.refused, c.refused) << qPrintable(c.text);
        EXPECT_EQ(firstNonGbkCharacter(c.text), c.refused) << qPrintable(c.text);
        if (c.refused.isEmpty()) {
            EXPECT_TRUE(got.ok()) << qPrintable(c.text);
            EXPECT_EQ(got.bytes.toHex(), c.bytes.toHex()) << qPrintable(c.text);
            EXPECT_EQ(fromGbk(got.bytes), c.text);
            EXPECT_TRUE(gbkRefusal(c.text, QStringLiteral("名称")).isEmpty()) << qPrintable(c.text);
        } else {
            EXPECT_FALSE(got.ok()) << qPrintable(c.text);
            EXPECT_TRUE(got.bytes.isEmpty()) << qPrintable(c.text);
            // The first place takes the character itself and the second its code point, such as
            // U+00AE. The result object and the free function must word it alike.
            const QString expected = QStringLiteral("名称中的字符“%1”(%2)不能保存,请换用其他字符!")
                                         .arg(c.refused, QLatin1String(c.code));
            EXPECT_EQ(got.refusal(QStringLiteral("名称")), expected);
            EXPECT_EQ(gbkRefusal(c.text, QStringLiteral("名称")), expected);
        }
    }
}

// What the functions counting GBK bytes see without converting: the same as the bytes.
TEST(Gbk, SizesAreThoseOfTheBytes)
{
    const QString texts[] = { QStringLiteral("plain"), QString::fromUtf8("商品12"), QString::fromUtf8("€5"),
        QString::fromUtf8("한글"), QString::fromUtf8("a😀b"), QString(QChar(0xD800)) + QLatin1Char('x'),
        QString(QChar(0xDC00)), QString::fromUtf8("\xee\x80\x80") /* a user-defined character */ };
    for (const QString &text : texts) {
        EXPECT_EQ(gbkSize(text), toGbk(text).size()) << text.toStdString();
        // Walks UTF-16 units, so a character outside the basic plane would show up as two halves.
        // These are skipped, as gbkCharSize takes one unit; gbkSize above covers them, with 3 for
        // an emoji between two letters.
        for (QChar c : text) {
            if (c.isSurrogate())
                continue;
            EXPECT_EQ(gbkCharSize(c.unicode()), toGbk(QString(c)).size()) << text.toStdString();
            // A character without a GBK form turns into "?" and comes back as "?", so the round
            // trip differs and hasGbkForm must be false, while its size is still 1.
            EXPECT_EQ(hasGbkForm(c.unicode()), fromGbk(toGbk(QString(c))) == QString(c)) << text.toStdString();
        }
    }
}
