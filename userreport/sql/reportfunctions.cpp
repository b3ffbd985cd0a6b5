#include "userreport/sql/reportfunctions.h"

#include "corelink/exactsum.h"
#include "corelink/lineamount.h"
#include "platform/db/database.h"
#include "platform/text/simplecase.h"
#include "userreport/sql/argumenttext.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <optional>

namespace userreport {

namespace {

using platform::Database;

// Values come back from SQLite as the stored text 'yyyy-MM-dd[ HH:mm:ss.zzz]';
// any other text is no date (argumenttext.h).
QDate dayOf(const QVariant &v)
{
    const QVariant stored = dateArgument(v);
    return stored.isNull() ? QDate() : QDate::fromString(stored.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// By code point, as PostgreSQL's "C" order compares: UTF-16 units put U+E000..U+FFFF after 🍎.
int codePointCompare(const QString &a, const QString &b)
{
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end())
        ? -1
        : (std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end()) ? 1 : 0);
}

bool anyNull(const QVariantList &args, int count)
{
    for (int i = 0; i < count; ++i)
        if (args.value(i).isNull())
            return true;
    return false;
}

// The double a number argument stands for: its exact decimal, as PostgreSQL
// reads it (the cast to its exact type and back).
double numberOf(const QVariant &v)
{
    if (isWholeNumber(v))
        return v.toDouble();
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", v.toDouble());
    return std::strtod(text, nullptr);
}

// e raised to more than this is beyond a double; to less, below its least.
constexpr double kMostExponent = 709.78;
constexpr double kLeastExponent = -745;

QVariant power(const QVariantList &a)
{
    if (anyNull(a, 2))
        return {};
    const double x = numberOf(a[0]);
    const double y = numberOf(a[1]);
    if ((x < 0 && y != std::floor(y)) || (x == 0 && y < 0))
        return {};
    if (x == 0)
        return std::pow(x, y);
    const double magnitude = y * std::log(std::fabs(x));
    if (magnitude > kMostExponent)
        return {};
    if (magnitude < kLeastExponent)
        return 0.0;
    return std::pow(x, y);
}

// Characters are code points, as SQLite's SUBSTR and PostgreSQL count them.
QList<uint> codePoints(const QVariant &text)
{
    return text.toString().toUcs4();
}

QString fromCodePoints(const QList<uint> &codes, qint64 from, qint64 count)
{
    from = qBound<qint64>(0, from, codes.size());
    count = qBound<qint64>(0, count, codes.size() - from);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData() + from), count);
}

// A number argument as the decimal it stands for: a whole number as it is, a
// double rounded once to 15 significant digits (1.5 x 3.55 is 5.325, not
// 5.324999999999999), as PostgreSQL casts a double to its exact type.
// `digits` holds no sign and no point; the value is 0.<digits> x 10^point.
struct Decimal
{
    bool negative = false;
    QString digits;
    qint64 point = 0;
};

Decimal decimalOf(const QVariant &number)
{
    Decimal d;
    if (isWholeNumber(number)) {
        QString text = number.toString();
        d.negative = text.startsWith(u'-');
        if (d.negative)
            text.remove(0, 1);
        d.digits = text;
        d.point = text.size();
        return d;
    }
    const double x = number.toDouble();
    d.negative = x < 0;
    // "d.dddddddddddddde+XX": 15 significant digits, rounded once, as
    // PostgreSQL's cast to its exact type prints them.
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(x));
    const QString e = QString::fromLatin1(text);
    const qsizetype mark = e.indexOf(u'e');
    d.digits = e.left(mark).remove(u'.');
    d.point = e.mid(mark + 1).toLongLong() + 1;
    return d;
}

// `number` rounded half away from zero at `places` decimals (tens and beyond
// when negative), of its exact decimal: ROUND on both engines.
double roundedDecimal(const QVariant &number, qint64 places)
{
    Decimal d = decimalOf(number);
    // A leading 0 takes the carry of 9.99 to 10.
    d.digits.prepend(u'0');
    d.point += 1;
    const qint64 kept = d.point + places;
    if (kept < 1)
        return 0.0;
    if (kept < d.digits.size()) {
        const bool up = d.digits.at(kept) >= u'5';
        d.digits.truncate(kept);
        for (qsizetype i = d.digits.size() - 1; up && i >= 0; --i) {
            if (d.digits[i] == u'9') {
                d.digits[i] = u'0';
                continue;
            }
            d.digits[i] = QChar(d.digits[i].unicode() + 1);
            break;
        }
    }
    const double magnitude = (QStringLiteral("0.") + d.digits + QLatin1Char('e') + QString::number(d.point)).toDouble();
    return magnitude == 0 ? 0.0 : (d.negative ? -magnitude : magnitude);
}

// The time of day of a stored date-time, read as written: no zone takes part.
QTime timeOf(const QVariant &v)
{
    const QVariant stored = dateArgument(v);
    if (stored.isNull())
        return QTime();
    const QString text = stored.toString();
    return text.size() == 10 ? QTime(0, 0) : QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss.zzz"));
}

// The first `count` characters (code points, not UTF-16 units) of `text`, or
// the last ones.
QString characters(const QString &text, int count, bool fromEnd)
{
    const QList<uint> codes = text.toUcs4();
    const qsizetype n = qBound(qsizetype(0), qsizetype(count), codes.size());
    const uint *first = codes.constData() + (fromEnd ? codes.size() - n : 0);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(first), n);
}

QVariant datePart(const QVariantList &args, int (QDate::*part)() const)
{
    const QDate d = dayOf(args.value(0));
    return d.isValid() ? QVariant((d.*part)()) : QVariant();
}

// SUM and AVG as the report engine adds: amounts exactly, NULL skipped. A
// text adds its number (argumenttext.h); one that reads as none is left out,
// as a NULL is, on both engines.
class ExactTotal : public platform::AggregateState
{
public:
    enum Result { Total, Average, Text };
    explicit ExactTotal(Result result)
        : m_average(result == Average)
        , m_text(result == Text)
    {
    }
    void step(const QVariantList &args) override
    {
        const QVariant v = numberArgument(args.value(0));
        if (v.isNull())
            return;
        if (v.typeId() == QMetaType::Double)
            m_sum.add(v.toDouble());
        else
            m_sum.add(qint64(v.toLongLong()));
    }
    QVariant result() const override
    {
        if (m_text)
            return m_sum.isEmpty() ? QVariant() : QVariant(m_sum.text());
        return m_average ? m_sum.quotient(m_sum.count()) : m_sum.total();
    }

private:
    bool m_average;
    bool m_text; // the exact decimal text, for figures read as money
    corelink::ExactSum m_sum;
};

} // namespace

void registerReportFunctions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The number and text rules the dialect calls on both engines.
        // DATEADD's count where it spans the years of dates (`most` steps), NULL
        // beyond: the count is written once however deep DATEADD nests.
        Database::registerFunction(QStringLiteral("StepsWithin"), 2, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 2))
                return {};
            return std::fabs(a[0].toDouble()) <= a[1].toDouble() ? a[0] : QVariant();
        });
        Database::registerFunction(QStringLiteral("ReportPower"), 2, power);
        Database::registerFunction(QStringLiteral("ReportExp"), 1, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 1))
                return {};
            const double x = numberOf(a[0]);
            if (x > kMostExponent)
                return {};
            return x < kLeastExponent ? 0.0 : std::exp(x);
        });
        Database::registerFunction(QStringLiteral("ReportDegrees"), 1, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 1))
                return {};
            const double x = numberOf(a[0]);
            return std::fabs(x) <= 3e306 ? QVariant(x * 180.0 / std::numbers::pi) : QVariant();
        });
        // Below 1e-307 the cotangent lies beyond a double; COT(0) has none.
        Database::registerFunction(QStringLiteral("ReportCot"), 1, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 1))
                return {};
            const double x = numberOf(a[0]);
            return std::fabs(x) >= 1e-307 ? QVariant(1.0 / std::tan(x)) : QVariant();
        });
        Database::registerFunction(QStringLiteral("ReportRound"), 2, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 2))
                return {};
            return roundedDecimal(a[0], a[1].toLongLong());
        });
        // No text for a negative count, a fraction dropped; none beyond 8,000 characters.
        Database::registerFunction(QStringLiteral("ReportSpace"), 1, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 1))
                return {};
            const double n = a[0].toDouble();
            if (n < 0 || n >= 8001)
                return {};
            return QString(qsizetype(n), u' ');
        });
        // NULL for a start outside the text or a negative length.
        Database::registerFunction(QStringLiteral("ReportStuff"), 4, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 4))
                return {};
            const QList<uint> text = codePoints(a[0]);
            const qint64 start = a[1].toLongLong();
            const qint64 length = a[2].toLongLong();
            if (start < 1 || start > text.size() || length < 0)
                return {};
            return fromCodePoints(text, 0, start - 1) + a[3].toString()
                + fromCodePoints(text, start - 1 + length, text.size());
        });
        // The characters from `start` on, those before the first counting; none
        // for a negative length.
        Database::registerFunction(QStringLiteral("ReportSubstring"), 3, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 3))
                return {};
            const qint64 start = a[1].toLongLong();
            const qint64 from = std::max<qint64>(start, 1);
            const qint64 count = std::max<qint64>(start + std::max<qint64>(a[2].toLongLong(), 0) - from, 0);
            return fromCodePoints(codePoints(a[0]), from - 1, count);
        });
        // SQLite's LOG10 divides ln by ln 10 and misses by an ulp (LOG10(8) ends in 3, not 4):
        // C's log10, as PostgreSQL's log() on a double.
        Database::registerFunction(QStringLiteral("LOG10"), 1, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 1))
                return {};
            const double x = numberOf(a[0]);
            return x > 0 ? QVariant(std::log10(x)) : QVariant();
        });
        // A line's money from its quantity and price, as the register reckons it.
        Database::registerFunction(QStringLiteral("LineCents"), 2, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 2))
                return {};
            const std::optional<corelink::Currency> quantity = corelink::Currency::tryFromDouble(a[0].toDouble());
            const std::optional<corelink::Currency> price = corelink::Currency::tryFromDouble(a[1].toDouble());
            const std::optional<corelink::Currency> amount
                = quantity && price ? corelink::lineAmount(*quantity, *price) : std::nullopt;
            return amount ? QVariant(amount->toDouble()) : QVariant();
        });
        Database::registerAggregate(
            QStringLiteral("ExactSum"), 1, [] { return std::make_unique<ExactTotal>(ExactTotal::Total); });
        Database::registerAggregate(
            QStringLiteral("ExactAvg"), 1, [] { return std::make_unique<ExactTotal>(ExactTotal::Average); });
        Database::registerAggregate(
            QStringLiteral("ExactSumText"), 1, [] { return std::make_unique<ExactTotal>(ExactTotal::Text); });
        Database::registerFunction(
            QStringLiteral("YEAR"), 1, [](const QVariantList &a) { return datePart(a, &QDate::year); });
        Database::registerFunction(
            QStringLiteral("MONTH"), 1, [](const QVariantList &a) { return datePart(a, &QDate::month); });
        Database::registerFunction(
            QStringLiteral("DAY"), 1, [](const QVariantList &a) { return datePart(a, &QDate::day); });
        Database::registerFunction(QStringLiteral("GETDATE"), 0, [](const QVariantList &) {
            return QVariant(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        });
        // Characters, as PostgreSQL counts them: '🍎苹果' begins with two of them, not with the apple.
        Database::registerFunction(QStringLiteral("LeftText"), 2, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 2))
                return {};
            return characters(a[0].toString(), a[1].toInt(), false);
        });
        Database::registerFunction(QStringLiteral("RightText"), 2, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 2))
                return {};
            return characters(a[0].toString(), a[1].toInt(), true);
        });
        // DATEADD by months and years: the day stays in its month (31 January
        // and a month is 28 February, as on PostgreSQL), the time of day as stored.
        Database::registerFunction(QStringLiteral("AddMonths"), 2, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 2))
                return {};
            const QDate day = dayOf(a[0]);
            const QTime time = timeOf(a[0]);
            if (!day.isValid() || !time.isValid())
                return {};
            return day.addMonths(int(a[1].toDouble())).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                + time.toString(QStringLiteral("HH:mm:ss.zzz"));
        });
        // DATEPART(week, ...): weeks from Sunday, 1 January in week 1, as the
        // old server counts them and PostgreSQL's dbo.ReportWeek.
        Database::registerFunction(QStringLiteral("ReportWeek"), 1, [](const QVariantList &a) -> QVariant {
            const QDate day = dayOf(a.value(0));
            if (!day.isValid())
                return {};
            const int firstWeekday = QDate(day.year(), 1, 1).dayOfWeek() % 7; // Sunday 0
            return qlonglong((day.dayOfYear() + firstWeekday - 1) / 7 + 1);
        });
        // What a function that wants a number, a text or a date reads (argumenttext.h).
        Database::registerFunction(
            QStringLiteral("NumberOf"), 1, [](const QVariantList &a) { return numberArgument(a.value(0)); });
        Database::registerFunction(
            QStringLiteral("CountOf"), 1, [](const QVariantList &a) { return countArgument(a.value(0)); });
        Database::registerFunction(
            QStringLiteral("WholeOf"), 1, [](const QVariantList &a) { return wholeArgument(a.value(0)); });
        Database::registerFunction(
            QStringLiteral("TextOf"), 1, [](const QVariantList &a) { return textArgument(a.value(0)); });
        Database::registerFunction(
            QStringLiteral("DateOf"), 1, [](const QVariantList &a) { return dateArgument(a.value(0)); });
        Database::registerFunction(
            QStringLiteral("NumberKey"), 1, [](const QVariantList &a) { return numberKeyArgument(a.value(0)); });
        // SQLite's own UPPER and LOWER change ASCII letters only.
        Database::registerFunction(QStringLiteral("SimpleUpper"), 1, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 1))
                return {};
            return platform::simpleUpper(a[0].toString());
        });
        Database::registerFunction(QStringLiteral("SimpleLower"), 1, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 1))
                return {};
            return platform::simpleLower(a[0].toString());
        });
        // The old server's REVERSE, which SQLite lacks.
        Database::registerFunction(QStringLiteral("REVERSE"), 1, [](const QVariantList &a) -> QVariant {
            if (anyNull(a, 1))
                return {};
            const QList<uint> codes = a[0].toString().toUcs4();
            return QString::fromStdU32String(std::u32string(codes.rbegin(), codes.rend()));
        });
        Database::registerFunction(
            QStringLiteral("UserCompareNumber"), 2, [](const QVariantList &a) -> QVariant {
                if (anyNull(a, 2))
                    return {};
                const double x = a[0].toDouble();
                const double y = a[1].toDouble();
                return x < y ? -1 : (x > y ? 1 : 0);
            });
        Database::registerFunction(
            QStringLiteral("UserCompareString"), 2, [](const QVariantList &a) -> QVariant {
                if (anyNull(a, 2))
                    return {};
                return codePointCompare(a[0].toString(), a[1].toString());
            });
        Database::registerFunction(
            QStringLiteral("NoUpUserCompareString"), 2, [](const QVariantList &a) -> QVariant {
                if (anyNull(a, 2))
                    return {};
                return codePointCompare(
                    platform::simpleUpper(a[0].toString()), platform::simpleUpper(a[1].toString()));
            });
        Database::registerFunction(
            QStringLiteral("UserCompareDate"), 2, [](const QVariantList &a) -> QVariant {
                const QDate x = dayOf(a.value(0));
                const QDate y = dayOf(a.value(1));
                if (!x.isValid() || !y.isValid())
                    return {};
                return x < y ? -1 : (x > y ? 1 : 0);
            });
        // When d2 < d1: value1, else value2.
        Database::registerFunction(QStringLiteral("NumberQuery2"), 4, [](const QVariantList &a) -> QVariant {
            const QDate d1 = dayOf(a.value(0));
            const QDate d2 = dayOf(a.value(1));
            return d1.isValid() && d2.isValid() && d2 < d1 ? a.value(2) : a.value(3);
        });
        // When d1 <= d3 <= d2: value1, else value2.
        Database::registerFunction(QStringLiteral("NumberQuery1"), 5, [](const QVariantList &a) -> QVariant {
            const QDate d1 = dayOf(a.value(0));
            const QDate d2 = dayOf(a.value(1));
            const QDate d3 = dayOf(a.value(2));
            const bool inside = d1.isValid() && d2.isValid() && d3.isValid() && d1 <= d3 && d3 <= d2;
            return inside ? a.value(3) : a.value(4);
        });
    });
}

} // namespace userreport
