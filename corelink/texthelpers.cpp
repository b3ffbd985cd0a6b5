/*
 * Rounds money, formats numbers and dates, and derives pinyin initials from GBK bytes.
 * YearMonState and GetCommodityKindName read the global AccountBooksData at each call, so their
 * answers change with it. TruncateFloat rounds on decimal text and TruncateCurrency on integers,
 * both taking halves away from zero. The pinyin functions walk the bytes and hand two-byte
 * characters to PYIndexCharOf, which searches a range table for the first level of GB2312 and
 * indexes a string for the second.
 */
#include "corelink/texthelpers.h"

#include "corelink/globals.h"
#include "platform/exception.h"
#include "platform/text/gbk.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace corelink {

QString SubstString(const QString &source, const QString &find, const QString &replacement)
{
    // An empty find would match at position 0 and put the replacement in front of the source.
    if (source.isEmpty() || find.isEmpty())
        return source;
    const qsizetype at = source.indexOf(find);
    if (at < 0)
        return source;
    QString result = source;
    return result.replace(at, find.size(), replacement);
}

QString IntToStr(qint64 value, int width)
{
    const bool negative = value < 0;
    // Unsigned, so the most negative value has a magnitude too.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    const int sign = negative ? 1 : 0;
    // The width counts the sign. A longer number is not cut: 12345 with width 3 stays "12345".
    if (digits.size() + sign < width)
        digits.prepend(QString(width - sign - digits.size(), QLatin1Char('0')));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString ConvYearMon(int year, int month)
{
    return QString::number(year) + (month < 10 ? QStringLiteral("0") : QString()) + QString::number(month);
}

int SetSumToZero(char *buffer)
{
    for (int i = 0; i < 13; ++i)
        buffer[i] = (i >= 9 && i <= 11) ? '0' : '\0';
    return 11;
}

double TruncateFloat(double value)
{
    // -0.0 becomes 0.0; NaN and the infinities go back as they came, having no digits to round.
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? 0.0 : value;

    // The value's text of 15 significant digits: d.dddddddddddddde±x.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    QByteArray digits = QByteArray(buf, 1) + QByteArray(buf + 2, 14);
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    // Digits after the decimal point: 2.675 has digits 2675 and exponent 0, so 3; 1200 has digits
    // 12 and exponent 3, so -2.
    const int decimals = int(digits.size()) - (exponent + 1);
    if (decimals <= 2) {
        // Nothing to round, but the 15-digit reading still drops binary noise: 0.1 + 0.2 comes
        // back as 0.3.
        const double whole = std::strtod(buf, nullptr);
        return value < 0 ? -whole : whole;
    }

    QByteArray intPart, fraction;
    if (exponent >= 0) {
        intPart = digits.left(exponent + 1);
        fraction = digits.mid(exponent + 1);
    } else {
        intPart = "0";
        // 0.004 has digit 4 and exponent -3, so two zeros go in front and the fraction is 004.
        fraction = QByteArray(-exponent - 1, '0') + digits;
    }

    // Cut after the second decimal; the third decides, away from zero.
    QByteArray cents = intPart + fraction.left(2);
    // More than two decimals are certain here, so a third character exists. 2.675 gives cents 267
    // and third digit 5, hence 268; 9.995 gives 999, whose nines all turn to 0 before a 1 goes in
    // front: 1000, or 10.00.
    if (fraction.at(2) >= '5') {
        int i = int(cents.size()) - 1;
        while (i >= 0 && cents[i] == '9')
            cents[i--] = '0';
        if (i >= 0)
            cents[i] = char(cents[i] + 1);
        else
            cents.prepend('1');
    }
    const QByteArray text = cents.left(cents.size() - 2) + '.' + cents.right(2);
    const double result = std::strtod(text.constData(), nullptr);
    // -0.004 rounds to zero and must not come back as -0.0.
    if (result == 0)
        return 0.0;
    return value < 0 ? -result : result;
}

Currency TruncateCurrency(Currency value)
{
    if (value.raw == 0)
        return value;
    const bool negative = value.raw < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(value.raw) : quint64(value.raw);
    // Raw 10050 (1.0050) gives 1005 thousandths, then 100 cents plus 1, so 1.01; raw 10049 gives
    // 1004 and ends at 1.00.
    const quint64 thousandths = magnitude / 10;
    const quint64 cents = thousandths / 10 + (thousandths % 10 >= 5 ? 1 : 0);
    // cents * 100 never exceeds the magnitude by more than 50 ten-thousandths
    // and stays below 2^63 for every input.
    const qint64 rounded = qint64(cents * 100);
    return Currency::fromRaw(negative ? -rounded : rounded);
}

double TruncateCurrencyValue(double value)
{
    return TruncateCurrency(Currency::fromDouble(value)).toDouble();
}

QDate GetLastDate(quint16 year, quint16 month)
{
    // The parameters are unsigned, so a month of -1 arrives as 65535 and is refused too.
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        throw platform::EConvertError(QStringLiteral("无效的年月: %1-%2").arg(year).arg(month));
    const QDate first(year, month, 1);
    return first.addDays(first.daysInMonth() - 1);
}

quint16 GetLastDay(quint16 year, quint16 month)
{
    return quint16(GetLastDate(year, month).day());
}

int YearMonState(int year, int month)
{
    const int periodYear = AccountBooksData.PeriodYear;
    const int periodMonth = AccountBooksData.PeriodMonth;
    if (year == periodYear && month == periodMonth)
        return 0;
    if (year > periodYear || (year == periodYear && month > periodMonth))
        return 1;
    return -1;
}

void GetYearMonth(const QDate &date, int &year, int &month)
{
    year = date.year();
    month = date.month();
}

QString ConvertDateString(const QString &text)
{
    // Only a real year-first date is turned round; other texts that merely
    // hold a "-" or "/" pass unchanged.
    static const QRegularExpression re(QStringLiteral(R"(^(\d{4})([-/])(\d{1,2})\2(\d{1,2})$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return text;
    // The pattern also accepts 2004-02-30, which is no date and stays as it is.
    if (!QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt()).isValid())
        return text;
    // Month and day are not padded: "2004/5/6" becomes "5/6/2004".
    return text.mid(5) + text.at(4) + text.left(4);
}

QString GetCommodityKindName(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("原材料");
    case 2:
        return QStringLiteral("半成品");
    case 3: {
        const int book = AccountBooksData.BookKind;
        return book == 1 || book == 8 || book == 12 ? QStringLiteral("产成品") : QStringLiteral("库存货品");
    }
    case 4:
        return QStringLiteral("服务/劳务");
    case 5:
        return QStringLiteral("其它收入");
    case 6:
        return QStringLiteral("其它支出");
    case 7:
        return QStringLiteral("折扣");
    default:
        return QString();
    }
}

namespace {

// The first level of GB2312 is ordered by pinyin: each initial starts at a position.
struct Boundary
{
    // GB2312 row times 100 plus cell: 1601 is row 16, cell 1.
    int from;
    char letter;
};
// Must stay in ascending order, as the search keeps the last entry not above the position. I, U
// and V are absent because no pinyin syllable begins with them.
constexpr Boundary kFirstLevel[] = {
    { 1601, 'A' },
    { 1637, 'B' },
    { 1833, 'C' },
    { 2078, 'D' },
    { 2274, 'E' },
    { 2302, 'F' },
    { 2433, 'G' },
    { 2594, 'H' },
    { 2787, 'J' },
    { 3106, 'K' },
    { 3212, 'L' },
    { 3472, 'M' },
    { 3635, 'N' },
    { 3722, 'O' },
    { 3730, 'P' },
    { 3858, 'Q' },
    { 4027, 'R' },
    { 4086, 'S' },
    { 4390, 'T' },
    { 4558, 'W' },
    { 4684, 'X' },
    { 4925, 'Y' },
    { 5249, 'Z' },
};
// Row 55 ends at cell 89; its cells 90 to 94 hold no character.
constexpr int kFirstLevelEnd = 5589;

// The second level is ordered by radical, so each character has its own entry.
constexpr char kSecondLevel[] =
#include "corelink/pinyintable.inc"
    ;
// 32 rows (56 to 87) of 94 cells each.
constexpr int kSecondLevelCount = 3008;
static_assert(sizeof kSecondLevel == kSecondLevelCount + 1, "one initial per second-level character");

} // namespace

char PYIndexCharOf(quint8 lead, quint8 trail)
{
    if (lead <= 160 || trail <= 160)
        return 0;
    // Bytes 214 and 208 (中) give row 54, cell 48, so position 5448, past 5249: 'Z'.
    const int position = (lead - 160) * 100 + (trail - 160);
    if (position >= kFirstLevel[0].from && position <= kFirstLevelEnd) {
        char letter = 'A';
        for (const Boundary &b : kFirstLevel) {
            if (b.from <= position)
                letter = b.letter;
        }
        return letter;
    }
    // The second level begins at lead byte 216, so earlier rows, and cells 90 to 94 of row 55,
    // give a negative index and end in 0.
    const int index = (lead - 216) * 94 + (trail - 161);
    if (index >= 0 && index < kSecondLevelCount)
        return kSecondLevel[index];
    return 0;
}

QString GetPYIndexChar(const QByteArray &gbkText)
{
    QString result;
    const qsizetype end = gbkText.indexOf('\0') < 0 ? gbkText.size() : gbkText.indexOf('\0');
    qsizetype i = 0;
    while (i < end) {
        const int b1 = quint8(gbkText.at(i));
        // A last byte without a partner gets 0, fails the test below and is skipped.
        const int b2 = i + 1 < end ? quint8(gbkText.at(i + 1)) : 0;
        if (b1 <= 160 || b2 <= 160) {
            ++i;
            continue;
        }
        if (const char letter = PYIndexCharOf(quint8(b1), quint8(b2)))
            result += QLatin1Char(letter);
        i += 2;
    }
    return result;
}

QString GetPYIndexChars(const QByteArray &gbkText, int count)
{
    QString result;
    // A NUL does not end the text here, unlike in GetPYIndexChar. A negative count gives an empty
    // result.
    const qsizetype end = qMin<qsizetype>(gbkText.size(), qMax(0, count) * qsizetype(2));
    qsizetype i = 0;
    while (i < end) {
        const quint8 b = quint8(gbkText.at(i));
        if (!platform::isGbkLeadByte(char(b))) {
            result += QLatin1Char(char(b));
            ++i;
            continue;
        }
        // A lead byte cut off from its second byte is half a character: it ends the text.
        if (i + 1 >= end)
            break;
        // A character without an initial still takes one place, so the result can hold NULs in its
        // middle.
        result += QChar(ushort(quint8(PYIndexCharOf(b, quint8(gbkText.at(i + 1))))));
        i += 2;
    }
    return result;
}

QString GetPYIndexChar(const QString &text)
{
    return GetPYIndexChar(platform::toGbk(text));
}

bool ContainInvalidLetter(const QString &text, const QString &letters)
{
    // Whole characters, not bytes: a byte inside a Chinese character is no letter.
    for (const QChar c : letters) {
        // Letter case counts.
        if (text.contains(c))
            return true;
    }
    return false;
}

} // namespace corelink
