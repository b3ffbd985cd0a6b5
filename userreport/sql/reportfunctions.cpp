#include "userreport/sql/reportfunctions.h"

#include "corelink/exactsum.h"
#include "platform/db/database.h"
#include "platform/text/simplecase.h"
#include "userreport/sql/argumenttext.h"
#include "userreport/sql/reportrules.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <mutex>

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
        registerReportRules();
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
        // What a function that wants a number, a text or a date reads (argumenttext.h).
        Database::registerFunction(
            QStringLiteral("NumberOf"), 1, [](const QVariantList &a) { return numberArgument(a.value(0)); });
        Database::registerFunction(
            QStringLiteral("CountOf"), 1, [](const QVariantList &a) { return countArgument(a.value(0)); });
        Database::registerFunction(
            QStringLiteral("TextOf"), 1, [](const QVariantList &a) { return textArgument(a.value(0)); });
        Database::registerFunction(
            QStringLiteral("DateOf"), 1, [](const QVariantList &a) { return dateArgument(a.value(0)); });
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
