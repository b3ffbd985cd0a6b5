/*
 * Runs small text, money and date helpers, mostly through tables of inputs and expected results.
 * The rounding cases pin ties that go away from zero, both for doubles and for ten-thousandths
 * held in 64 bits. The pinyin cases feed GBK bytes, where a character takes one or two bytes, so
 * cut and broken pairs matter as much as whole ones. Two tests overwrite the global
 * AccountBooksData, because the functions they call read the current period or the book kind from
 * it, and put it back before they end.
 */
#include "corelink/globals.h"
#include "corelink/texthelpers.h"
#include "platform/exception.h"
#include "platform/text/gbk.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace corelink;

// An empty search text counts as not found, so "abc" comes back unchanged instead of gaining a
// prefix. An empty replacement deletes the match.
TEST(TextHelpers, SubstStringReplacesTheFirstOccurrenceOnly)
{
    struct Case
    {
        QString source, find, replacement, expected;
    };
    const Case cases[] = {
        { "a-b-c", "-", "+", "a+b-c" },
        { "单号:#", "#", "0001", "单号:0001" },
        { "abc", "x", "y", "abc" },
        { "abc", "", "y", "abc" },
        { "", "a", "y", "" },
        { "abc", "abc", "", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SubstString(c.source, c.find, c.replacement), c.expected) << c.source.toStdString();
}

// The width includes the sign: -5 at width 3 gets one zero, not two. A width that is too small,
// zero or negative leaves the digits whole. The smallest qint64 has no positive counterpart in its
// type, so it cannot simply be negated before padding; its 19 digits and sign take 20 places, and
// width 21 adds one zero.
TEST(TextHelpers, IntToStrPadsAfterTheSign)
{
    struct Case
    {
        qint64 value;
        int width;
        const char *expected;
    };
    const Case cases[] = {
        { 7, 3, "007" },
        { 1234, 2, "1234" },
        { -5, 3, "-05" },
        { -5, 1, "-5" },
        { 0, 0, "0" },
        { 42, -1, "42" },
        { std::numeric_limits<qint64>::min(), 21, "-09223372036854775808" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(IntToStr(c.value, c.width), QLatin1String(c.expected)) << c.value << "/" << c.width;
}

TEST(TextHelpers, ConvYearMonAndSetSumToZero)
{
    EXPECT_EQ(ConvYearMon(2004, 5), QStringLiteral("200405"));
    EXPECT_EQ(ConvYearMon(2004, 12), QStringLiteral("200412"));

    // One byte longer than the 13 that get written, and filled with 'x' so that a written zero
    // differs from an untouched byte.
    char buffer[14];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(SetSumToZero(buffer), 11);
    // Nine NULs, three '0' digits and a NUL. The literal is in two pieces because an octal escape
    // takes up to three digits: written together, the last \0 would swallow two of the '0'
    // characters.
    EXPECT_EQ(std::memcmp(buffer,
                  "\0\0\0\0\0\0\0\0\0"
                  "000\0",
                  13),
        0);
    EXPECT_EQ(buffer[13], 'x'); // nothing beyond the 13 characters
}

TEST(TextHelpers, TruncateFloatDecidesOnTheDecimalText)
{
    struct Case
    {
        double value, expected;
    };
    const Case cases[] = {
        { 2.675, 2.68 }, // binary value lies just below 2.675
        { -2.675, -2.68 },
        { 1.005, 1.01 },
        { 0.1 + 0.2 - 0.3, 0.0 }, // a residue printed in exponent form
        { 0.005, 0.01 },
        { 0.004999, 0.0 },
        { -0.001, 0.0 },
        { 12.3, 12.3 },
        { 99.995, 100.0 }, // carry through every digit
        { -99.999, -100.0 },
        { 1234567.891, 1234567.89 },
        { 1e20, 1e20 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TruncateFloat(c.value), c.expected) << c.value;
        // -0.0 compares equal to 0.0, so the line above would accept it; the sign bit shows that
        // -0.001 becomes a plain zero.
        EXPECT_FALSE(std::signbit(TruncateFloat(c.value)) && c.expected == 0) << c.value;
    }
}

// Two decimals remain, so raw values end up as multiples of 100: 123450 leaves 50, a tie, and goes
// up to 123500, while 123449 leaves 49 and goes down to 123400. The smallest qint64 leaves 8 and
// moves toward zero, which still fits in 64 bits.
TEST(TextHelpers, TruncateCurrencyRoundsOnTheThirdDecimal)
{
    struct Case
    {
        qint64 raw, expected; // ten-thousandths
    };
    const Case cases[] = {
        { 123450, 123500 }, // 12.3450 -> 12.35
        { 123449, 123400 }, // 12.3449 -> 12.34
        { -50, -100 }, // -0.0050 -> -0.01
        { 0, 0 },
        { 10000000050LL, 10000000100LL }, // 1,000,000.0050
        { 30000000000050LL, 30000000000100LL }, // above 2^31 whole units
        { -30000000000049LL, -30000000000000LL },
        { std::numeric_limits<qint64>::min(), -9223372036854775800LL },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TruncateCurrency(Currency::fromRaw(c.raw)).raw, c.expected) << c.raw;
    EXPECT_EQ(TruncateCurrencyValue(2.675), 2.68);
    EXPECT_EQ(TruncateCurrencyValue(-3000000000.005), -3000000000.01);
}

// 1900 is divisible by 100 but not by 400, so it is no leap year, unlike 2000. Months outside 1 to
// 12 raise an error rather than rolling over into a neighbouring year.
TEST(TextHelpers, LastDayOfMonth)
{
    struct Case
    {
        quint16 year, month, day;
    };
    const Case cases[] = {
        { 2000, 2, 29 },
        { 2004, 2, 29 },
        { 1900, 2, 28 },
        { 2005, 2, 28 },
        { 2005, 12, 31 },
        { 2005, 4, 30 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetLastDay(c.year, c.month), c.day) << c.year << "-" << c.month;
        EXPECT_EQ(GetLastDate(c.year, c.month), QDate(c.year, c.month, c.day));
    }
    EXPECT_THROW(GetLastDate(2005, 13), platform::EConvertError);
    EXPECT_THROW(GetLastDay(2005, 0), platform::EConvertError);
}

// The year decides before the month: 2005/1 is later than 2004/5 although 1 is less than 5, and
// 2003/12 is earlier although 12 is more.
TEST(TextHelpers, YearMonStateAgainstTheCurrentPeriod)
{
    const AccountBooksRecord saved = AccountBooksData;
    AccountBooksData.PeriodYear = 2004;
    AccountBooksData.PeriodMonth = 5;
    struct Case
    {
        int year, month, expected;
    };
    const Case cases[] = {
        { 2004, 5, 0 },
        { 2004, 6, 1 },
        { 2005, 1, 1 },
        { 2004, 4, -1 },
        { 2003, 12, -1 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(YearMonState(c.year, c.month), c.expected) << c.year << "-" << c.month;
    // The checks above are EXPECTs, which do not leave the test, so this restore is reached even
    // when a case fails.
    AccountBooksData = saved;

    int year = 0, month = 0;
    GetYearMonth(QDate(2004, 2, 29), year, month);
    EXPECT_EQ(year, 2004);
    EXPECT_EQ(month, 2);
}

// The year moves to the end while the separator and the missing leading zeros stay, so "2004/5/6"
// becomes "5/6/2004". Text that is not exactly one valid date, such as one followed by a time,
// passes through unchanged.
TEST(TextHelpers, ConvertDateStringTurnsOnlyYearFirstDates)
{
    struct Case
    {
        QString text, expected;
    };
    const Case cases[] = {
        { "2004-05-06", "05-06-2004" },
        { "2004/5/6", "5/6/2004" },
        { "", "" },
        { "05-06-2004", "05-06-2004" },
        { "abcd-efgh", "abcd-efgh" }, // no date: unchanged
        { "2004-13-45", "2004-13-45" }, // no such day
        { "2004-05/06", "2004-05/06" }, // mixed separators
        { "2004-05-06 10:00", "2004-05-06 10:00" },
        { "商品-2004", "商品-2004" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConvertDateString(c.text), c.expected) << c.text.toStdString();
}

// Kind 3 is the one tried under several book kinds: it reads 产成品 for 1, 8 and 12 but 库存货品 for 2.
// Kinds outside 1 to 7 give an empty name.
TEST(TextHelpers, CommodityKindNames)
{
    const AccountBooksRecord saved = AccountBooksData;
    struct Case
    {
        int bookKind, kind;
        QString expected;
    };
    const Case cases[] = {
        { 0, 1, "原材料" },
        { 0, 2, "半成品" },
        { 1, 3, "产成品" },
        { 8, 3, "产成品" },
        { 12, 3, "产成品" },
        { 2, 3, "库存货品" },
        { 0, 4, "服务/劳务" },
        { 0, 5, "其它收入" },
        { 0, 6, "其它支出" },
        { 0, 7, "折扣" },
        { 0, 0, "" },
        { 0, 8, "" },
    };
    for (const Case &c : cases) {
        AccountBooksData.BookKind = c.bookKind;
        EXPECT_EQ(GetCommodityKindName(c.kind), c.expected) << c.bookKind << "/" << c.kind;
    }
    AccountBooksData = saved;
}

TEST(TextHelpers, PinyinInitials)
{
    struct Case
    {
        QByteArray gbk;
        QString expected;
    };
    // The NUL row passes its length of 5, since a QByteArray made from a bare literal would end at
    // the NUL and never hold the bytes behind it. The lone lead byte row splits its literal
    // because a hex escape would take the following "a" as a digit.
    const Case cases[] = {
        { platform::toGbk(QStringLiteral("中国abc人民")), "ZGRM" },
        { QByteArray("\xB0\xA1\xB0\xC5"), "AB" }, // 啊 1601 and 芭 1637: first boundaries
        { QByteArray("\xD7\xF9"), "Z" }, // 座 5589: last of the first level
        { QByteArray("\xD8\xA1\xF7\xFE"), "CZ" }, // 亍 and 齄: first and last of the second level
        { QByteArray("\xA1\xA2\xB0\xA1"), "A" }, // a symbol consumes its two bytes
        { QByteArray("\xD6"
                     "a\xD6\xD0"),
            "Z" }, // a lone lead byte is skipped
        { QByteArray("\xD6\xD0\0\xB9\xFA", 5), "Z" }, // stops at NUL
        { QByteArray("\x81\x40"), "" }, // GBK beyond GB2312 adds nothing
        { QByteArray(), "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetPYIndexChar(c.gbk), c.expected) << c.gbk.toHex().toStdString();
    // The QString overload drops the Latin X as well; GetPYIndexChars, tested below, keeps it.
    EXPECT_EQ(GetPYIndexChar(QStringLiteral("药品X光片")), QStringLiteral("YPGP"));
}

// Walks all 72 rows of 94 places less the five empty ones, 6763 characters. '[' is accepted as
// well; it directly follows 'Z' in ASCII.
TEST(TextHelpers, EveryGb2312CharacterHasOneInitial)
{
    for (int b1 = 0xB0; b1 <= 0xF7; ++b1) {
        for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
            if (b1 == 0xD7 && b2 > 0xF9)
                continue; // the five empty places at the end of the first level
            const char pair[] = { char(b1), char(b2) };
            const QString initial = GetPYIndexChar(QByteArray(pair, 2));
            // Fatal, because at(0) below needs a character to read.
            ASSERT_EQ(initial.size(), 1) << std::hex << b1 << b2;
            const QChar c = initial.at(0);
            EXPECT_TRUE((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('['))
                << std::hex << b1 << b2;
        }
    }
}

TEST(TextHelpers, ContainInvalidLetterMatchesWholeCharacters)
{
    struct Case
    {
        QString text, letters;
        bool expected;
    };
    const Case cases[] = {
        { "abc", "xyz", false },
        { "a'b", "'\"", true },
        { "abc", "", false },
        { "", "'", false },
        { "丂", "@", false }, // its second GBK byte is '@', but it is no '@'
        { "品名%", "%", true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ContainInvalidLetter(c.text, c.letters), c.expected) << c.text.toStdString();
}

TEST(TextHelpers, PYIndexCharsCutsAtTwiceTheCountAndKeepsOtherBytes)
{
    const QByteArray text = platform::toGbk(QStringLiteral("X光片水瓶"));
    struct Case
    {
        int count;
        QString expected;
    };
    // With count 3 the first six bytes are X, 光, 片 and the lead byte of 水, which is dropped,
    // leaving "XGP". Count 20 asks for more than the nine bytes there are and simply takes them
    // all.
    const Case cases[] = {
        { 0, QString() },
        { 1, QStringLiteral("X") }, // two bytes: X and the lead of 光, cut from its second byte
        { 2, QStringLiteral("XG") },
        { 3, QStringLiteral("XGP") },
        { 20, QStringLiteral("XGPSP") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetPYIndexChars(text, c.count), c.expected) << c.count;
    // Lower-case letters stay lower case; 选 (D1A1) is an X.
    EXPECT_EQ(GetPYIndexChars(platform::toGbk(QStringLiteral("ab选")), 2), QStringLiteral("abX"));
    // A symbol gives the character 0, not nothing, so positions stay aligned.
    EXPECT_EQ(GetPYIndexChars(platform::toGbk(QStringLiteral("、水")), 2), QString(QChar(0)) + QLatin1Char('S'));
}

TEST(TextHelpers, PYIndexCharsNeverReadsPastTheText)
{
    // A text ending in a lone lead byte: the half character is dropped, not completed from
    // whatever lies behind the buffer.
    QByteArray text = platform::toGbk(QStringLiteral("水"));
    text.append(char(0xC6));
    // Count 5 allows ten bytes but the text has three, so the text's length has to end the
    // reading.
    EXPECT_EQ(GetPYIndexChars(text, 5), QStringLiteral("S"));
    EXPECT_EQ(GetPYIndexChars(QByteArray(1, char(0xC6)), 1), QString());
}

// The old type wrapped such values into a large negative amount.
TEST(Currency, FromDoubleRefusesWhatItCannotHold)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 922337203685477.625 is the next double after 922337203685477.5, the largest value accepted
    // below. Times 10000 it passes the qint64 maximum of 9223372036854775807, so the two tables
    // meet at the limit.
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e15, -1e15, 922337203685477.625,
             -922337203685477.625, 1e300 }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Currency::fromDouble(bad), platform::EConvertError);
        EXPECT_FALSE(Currency::tryFromDouble(bad).has_value());
    }
    struct Case
    {
        double value;
        qint64 raw;
    };
    // For 922337203685477.5 the exact product would be 9223372036854775000, but doubles of that
    // size are 1024 apart and the nearest one is 9223372036854774784.
    const Case cases[] = {
        { 12.3456, 123456 },
        { -12.34567, -123457 },
        { 0.0, 0 },
        { 922337203685477.5, 9223372036854774784LL },
        { -922337203685477.5, -9223372036854774784LL },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Currency::fromDouble(c.value).raw, c.raw) << c.value;
        EXPECT_EQ(Currency::tryFromDouble(c.value)->raw, c.raw) << c.value;
    }
    // The loop above has shown that infinity throws; this looks at the message.
    try {
        Currency::fromDouble(inf);
    } catch (const platform::EConvertError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("金额"))) << e.message().toStdString();
    }
}
