#include "userreport/sql/reportdialect.h"

#include "userreport/sql/argumenttext.h"
#include "userreport/sql/casttype.h"
#include "userreport/sql/sqlfunctioncatalogue.h"

#include <algorithm>
#include <optional>

namespace userreport {

namespace {

QString upper(const QString &name)
{
    return name.toUpper();
}

// Digits alone, at least one and fewer than `most`.
bool digitsBelow(const QString &t, qsizetype most)
{
    return !t.isEmpty() && t.size() < most
        && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A whole number written as digits alone, that a 32-bit count holds: nothing to guard.
bool isCount(const QString &argument)
{
    return digitsBelow(argument.trimmed(), 10);
}

// A call whose function gives a number (a text) as the rules read one.
CallArgument numberCall(const QString &sql)
{
    CallArgument call { sql };
    call.numberCall = true;
    return call;
}

CallArgument textCall(const QString &sql)
{
    CallArgument call { sql };
    call.textCall = true;
    return call;
}

// A call of a catalogue function, marked with what the function gives.
CallArgument givenAs(const SqlFunctionEntry *entry, const QString &sql)
{
    CallArgument call { sql };
    call.numberCall = entry && (entry->Gives == ArgumentKind::Number || entry->Gives == ArgumentKind::Count);
    call.textCall = entry && entry->Gives == ArgumentKind::Text;
    return call;
}

// A spelling with its %1, %2, ... replaced by the arguments, in one pass.
QString filledIn(const QString &spelling, const QStringList &arguments)
{
    QString out;
    for (qsizetype i = 0; i < spelling.size(); ++i) {
        const qsizetype k = i + 1 < spelling.size() ? spelling[i + 1].digitValue() - 1 : -1;
        if (spelling[i] == u'%' && k >= 0 && k < arguments.size()) {
            out += arguments[k];
            ++i;
        } else {
            out += spelling[i];
        }
    }
    return out;
}

// What the arguments of a catalogue function are read as (the catalogue
// says); none for another function or another number of arguments.
QList<ArgumentKind> argumentReads(const QString &name, qsizetype count)
{
    const SqlFunctionEntry *entry = SqlFunctionCatalogue::findCalled(name);
    return entry && entry->Reads.size() == count ? entry->Reads : QList<ArgumentKind>();
}

// A date part of DATEADD and DATEPART in the old server's spellings.
enum class DatePart { Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second };

std::optional<DatePart> datePart(const QString &text)
{
    static const std::pair<const char *, DatePart> names[] = { { "YEAR", DatePart::Year },
        { "YY", DatePart::Year }, { "YYYY", DatePart::Year }, { "QUARTER", DatePart::Quarter },
        { "QQ", DatePart::Quarter }, { "Q", DatePart::Quarter }, { "MONTH", DatePart::Month },
        { "MM", DatePart::Month }, { "M", DatePart::Month }, { "DAYOFYEAR", DatePart::DayOfYear },
        { "DY", DatePart::DayOfYear }, { "Y", DatePart::DayOfYear }, { "DAY", DatePart::Day },
        { "DD", DatePart::Day }, { "D", DatePart::Day }, { "WEEK", DatePart::Week }, { "WK", DatePart::Week },
        { "WW", DatePart::Week }, { "WEEKDAY", DatePart::Weekday }, { "DW", DatePart::Weekday },
        { "HOUR", DatePart::Hour }, { "HH", DatePart::Hour }, { "MINUTE", DatePart::Minute },
        { "MI", DatePart::Minute }, { "N", DatePart::Minute }, { "SECOND", DatePart::Second },
        { "SS", DatePart::Second }, { "S", DatePart::Second } };
    const QString key = text.trimmed().toUpper();
    for (const auto &[name, part] : names)
        if (key == QLatin1String(name))
            return part;
    return std::nullopt;
}

// How each engine spells a date part: SQLite's STRFTIME format and date
// modifier, PostgreSQL's DATE_PART field and interval.
struct DatePartSpelling
{
    const char *format;
    const char *unit;
    int unitsPerStep;
    const char *field;
    const char *interval;
    // Steps that span the 10,000 years of dates: a larger count gives no date,
    // and would overflow PostgreSQL's interval.
    const char *mostSteps;
};

const DatePartSpelling &spelling(DatePart part)
{
    static const DatePartSpelling table[] = {
        { "%Y", "years", 1, "year", "1 year", "10000" },
        { "%m", "months", 3, "quarter", "3 months", "40000" },
        { "%m", "months", 1, "month", "1 month", "120000" },
        { "%j", "days", 1, "doy", "1 day", "3660000" },
        { "%d", "days", 1, "day", "1 day", "3660000" },
        { "%j", "days", 7, "doy", "7 days", "523000" },
        { "%w", "days", 1, "dow", "1 day", "3660000" },
        { "%H", "hours", 1, "hour", "1 hour", "87700000" },
        { "%M", "minutes", 1, "minute", "1 minute", "2147483647" },
        { "%S", "seconds", 1, "second", "1 second", "2147483647" },
    };
    return table[int(part)];
}

// What both engines we run on share: the function names of the old server that
// they lack, or that mean something else there (LOG is the natural logarithm,
// CHARINDEX takes the text sought first), are spelt as each engine has them.
// Dates are compared in their stored 'yyyy-MM-dd' form.
class EngineDialect : public ReportDialect
{
public:
    QString testDateLiteral() const override { return QStringLiteral("'2000-01-01'"); }
    bool breaksTies() const override { return true; }
    bool readsJoinedNumbers() const override { return true; }
    QString frontJoin(
        const QString &groupText, const QString &joined, const QString &condition) const override
    {
        // Both read joins left to right; a join put in front of the ones before
        // it needs them in parentheses (the old server nested them itself).
        return groupText + QStringLiteral("  Left Join (") + joined + QStringLiteral(") On ") + condition;
    }
    QString functionName(const QString &name) const override
    {
        // ISNULL(x, v) is COALESCE on both; the rest are functions of the same
        // name the report functions provide (reportfunctions.h).
        if (name.compare(QStringLiteral("ISNULL"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("COALESCE");
        return name;
    }
    CallArgument functionCall(const QString &name, const QList<CallArgument> &given) const override
    {
        const QString n = upper(name);
        const qsizetype count = given.size();
        const QStringList a = readArguments(n, given);
        const SqlFunctionEntry *entry = SqlFunctionCatalogue::findCalled(n);
        if (entry && !engineSpelling(*entry).isEmpty()
            && (count == entry->Reads.size() || count == argumentCount(entry->Syntax)))
            return givenAs(entry, filledIn(engineSpelling(*entry), a));
        if (n == QLatin1String("DATEDIFF") && count == 2)
            return { dayDifference(a[0], a[1]) };
        // No date before year 1 or after 9999, as a date text reads (argumenttext.h).
        if (n == QLatin1String("DATEADD") && count == 3) {
            if (const std::optional<DatePart> part = datePart(a[0]))
                return { dateAdded(spelling(*part), a[1], a[2]) };
        }
        if (n == QLatin1String("DATEPART") && count == 2) {
            if (const std::optional<DatePart> part = datePart(a[0]))
                return { datePartOf(*part, a[1]) };
        }
        if ((n == QLatin1String("SUM") || n == QLatin1String("AVG")) && count == 1
            && !a[0].trimmed().startsWith(QLatin1String("DISTINCT "), Qt::CaseInsensitive))
            return { functionName(name) + QLatin1Char('(') + totalArgument(a[0]) + QLatin1Char(')') };
        return givenAs(entry, functionName(name) + QLatin1Char('(') + a.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    CallArgument dayCount(const QList<DayStep> &steps) const override
    {
        if (steps.size() < 2)
            return ReportDialect::dayCount(steps);
        // Each count whole as DATEADD reads it, 64 bits wide before any two are
        // added (32-bit counts overflow on PostgreSQL), and summed in halves:
        // a run of thousands is a few levels deep to the engine, not thousands.
        QStringList terms;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const CallArgument &c = steps[i].count;
            QString whole = c.numberLiteral && isCount(c.sql) ? c.sql.trimmed() : QStringLiteral("CountOf(") + c.sql + QLatin1Char(')');
            if (i % 2 == 0)
                whole = wideCount(whole);
            terms << (steps[i].minus ? QStringLiteral("-") : QString()) + whole;
        }
        while (terms.size() > 1) {
            QStringList sums;
            for (qsizetype i = 0; i < terms.size(); i += 2)
                sums << (i + 1 < terms.size() ? QLatin1Char('(') + terms[i] + QLatin1Char('+') + terms[i + 1] + QLatin1Char(')') : terms[i]);
            terms = sums;
        }
        return { terms.front() };
    }
    CallArgument cast(const QString &x, ValueKind from, const CastType &type, const QString &written) const override
    {
        Q_UNUSED(written);
        const QString number = QStringLiteral("NumberOf(") + x + QLatin1Char(')');
        switch (type.to) {
        case CastType::Whole:
            return { QStringLiteral("WholeOf(") + number + QLatin1Char(')') };
        case CastType::Decimal:
            return numberCall(filledIn(engineSpelling(*SqlFunctionCatalogue::findCalled(QStringLiteral("ROUND"))),
                { number, QString::number(type.scale) }));
        case CastType::Double:
            return { doubleOf(number) };
        case CastType::Bit:
            return { QStringLiteral("CAST(") + number + QStringLiteral("<>0 AS INTEGER)") };
        case CastType::Text: {
            // A date in its stored form, a number as the result grid shows it.
            const CallArgument text = isDateKind(from) ? CallArgument { dateAsText(x, from == ValueKind::DateTime) }
                                                       : textCall(QStringLiteral("TextOf(") + x + QLatin1Char(')'));
            return type.length < 0 ? text
                                   : textCall(QStringLiteral("LeftText(") + text.sql + QLatin1Char(',')
                                         + QString::number(type.length) + QLatin1Char(')'));
        }
        case CastType::Date:
            return { dayOf(x) };
        case CastType::DateTime:
            return { dateOf(x, true) };
        }
        return { written };
    }

protected:
    // How the engine writes a call of the catalogue's (empty: as written).
    virtual const QString &engineSpelling(const SqlFunctionEntry &entry) const = 0;
    // A number (NumberOf's) as a double.
    virtual QString doubleOf(const QString &number) const = 0;
    // A value as a date, its time of day dropped.
    virtual QString dayOf(const QString &x) const = 0;

    QStringList readArguments(const QString &n, const QList<CallArgument> &given) const
    {
        const QList<ArgumentKind> reads = argumentReads(n, given.size());
        QStringList a;
        for (const CallArgument &g : given)
            a << g.sql;
        for (qsizetype i = 0; i < reads.size(); ++i) {
            const CallArgument &g = given[i];
            switch (reads[i]) {
            case ArgumentKind::AsIs:
                break;
            case ArgumentKind::Number:
                if (!g.numberLiteral && !(readsDoublesAsTheyAre() && g.numberCall))
                    a[i] = QStringLiteral("NumberOf(") + a[i] + QLatin1Char(')');
                break;
            case ArgumentKind::Count:
                if (!(g.numberLiteral && isCount(a[i])))
                    a[i] = QStringLiteral("CountOf(") + a[i] + QLatin1Char(')');
                break;
            case ArgumentKind::Text:
                if (!g.textLiteral && !g.textCall)
                    a[i] = QStringLiteral("TextOf(") + a[i] + QLatin1Char(')');
                break;
            case ArgumentKind::Date:
                a[i] = QStringLiteral("DateOf(") + a[i] + QLatin1Char(')');
                break;
            }
        }
        return a;
    }
    // What an argument is read as, the same function on both engines
    // (argumenttext.h): NumberOf, CountOf, TextOf and DateOf. A number stays
    // a number, a text a text; PostgreSQL tells the kinds apart by overloads.

    // Whether a double a rule gives goes into the next as it is: SQLite's
    // functions take any number; PostgreSQL's take the exact type, and
    // NumberOf reads a double into it where the statement is planned.
    virtual bool readsDoublesAsTheyAre() const { return true; }
    // A whole count as a 64-bit one.
    virtual QString wideCount(const QString &count) const { return count; }
    // Whole days from `from` to `to`.
    virtual QString dayDifference(const QString &from, const QString &to) const = 0;
    // `count` steps of `part` from `date`: none beyond the years 1 to 9999.
    virtual QString dateAdded(const DatePartSpelling &part, const QString &count, const QString &date) const = 0;
    virtual QString datePartOf(DatePart part, const QString &date) const = 0;
};

class SqliteDialect : public EngineDialect
{
public:
    QString dateOf(const QString &x, bool withTime) const override
    {
        // Dates are texts here: a date-time compares in its whole stored form.
        const QString date = QStringLiteral("DateOf(") + x + QLatin1Char(')');
        return withTime ? QStringLiteral("STRFTIME('%Y-%m-%d %H:%M:%f',") + date + QLatin1Char(')') : date;
    }
    QString functionName(const QString &name) const override
    {
        // LEFT and RIGHT are join words to SQLite and cannot be called.
        if (name.compare(QStringLiteral("LEFT"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("LeftText");
        if (name.compare(QStringLiteral("RIGHT"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("RightText");
        // SQLite adds REAL values as doubles; totals of amounts are to be exact.
        if (name.compare(QStringLiteral("SUM"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("ExactSum");
        if (name.compare(QStringLiteral("AVG"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("ExactAvg");
        return EngineDialect::functionName(name);
    }

protected:
    QString doubleOf(const QString &number) const override
    {
        return QStringLiteral("CAST(") + number + QStringLiteral(" AS REAL)");
    }
    QString dayOf(const QString &x) const override
    {
        return QStringLiteral("DATE(DateOf(") + x + QStringLiteral("))");
    }
    const QString &engineSpelling(const SqlFunctionEntry &entry) const override { return entry.Sqlite; }
    QString dayDifference(const QString &from, const QString &to) const override
    {
        return QStringLiteral("CAST(JULIANDAY(DATE(") + to + QStringLiteral("))-JULIANDAY(DATE(") + from
            + QStringLiteral(")) AS INTEGER)");
    }
    QString dateAdded(const DatePartSpelling &part, const QString &count, const QString &date) const override
    {
        // DateOf reads only the years 1 to 9999; the count is written once.
        return QStringLiteral("DateOf(")
            + steps(part, QStringLiteral("StepsWithin(") + count + QLatin1Char(',') + QLatin1String(part.mostSteps) + QLatin1Char(')'), date)
            + QLatin1Char(')');
    }
    QString steps(const DatePartSpelling &part, const QString &count, const QString &date) const
    {
        // SQLite's own month arithmetic runs past a month's end (31 January and
        // a month is 3 March); AddMonths keeps it at the month's last day.
        // The count is already whole (its fraction dropped as the old server drops it).
        const QString whole = QLatin1Char('(') + count + QLatin1Char(')');
        const QLatin1String unit(part.unit);
        if (unit == QLatin1String("months") || unit == QLatin1String("years"))
            return QStringLiteral("AddMonths(") + date + QLatin1Char(',') + whole + QLatin1Char('*')
                + QString::number(part.unitsPerStep * (unit == QLatin1String("years") ? 12 : 1)) + QLatin1Char(')');
        // The stored form, so that the result compares with stored dates.
        return QStringLiteral("STRFTIME('%Y-%m-%d %H:%M:%f',") + date + QStringLiteral(",(") + whole
            + QLatin1Char('*') + QString::number(part.unitsPerStep) + QStringLiteral(")||' ")
            + QLatin1String(part.unit) + QStringLiteral("')");
    }
    QString datePartOf(DatePart part, const QString &date) const override
    {
        auto field = [&date](const char *format) {
            return QStringLiteral("CAST(STRFTIME('") + QLatin1String(format) + QStringLiteral("',") + date
                + QStringLiteral(") AS INTEGER)");
        };
        switch (part) {
        case DatePart::Quarter:
            return QStringLiteral("((") + field("%m") + QStringLiteral("+2)/3)");
        case DatePart::Week:
            // The old server counts weeks from Sunday, 1 January in week 1; the
            // function reads the date once (reportfunctions.cpp).
            return QStringLiteral("ReportWeek(") + date + QLatin1Char(')');
        case DatePart::Weekday:
            return QStringLiteral("(") + field("%w") + QStringLiteral("+1)");
        default:
            return field(spelling(part).format);
        }
    }
};

class PostgresDialect : public EngineDialect
{
public:
    QString dateOf(const QString &x, bool withTime) const override
    {
        Q_UNUSED(withTime);
        return QStringLiteral("DateOf(") + x + QLatin1Char(')');
    }
    QString textColumn(const QString &expression) const override
    {
        return expression + QStringLiteral(" COLLATE \"C\"");
    }
    bool needsColumnKinds() const override { return true; }
    QString dateAsText(const QString &expression, bool withTime) const override
    {
        return QStringLiteral("TO_CHAR(") + expression
            + (withTime ? QStringLiteral(",'YYYY-MM-DD HH24:MI:SS.MS')") : QStringLiteral(",'YYYY-MM-DD')"));
    }
    QString nullsOrder(bool ascending) const override
    {
        return ascending ? QStringLiteral("NULLS FIRST") : QStringLiteral("NULLS LAST");
    }

    // A backslash in a LIKE pattern escapes on PostgreSQL and is a plain
    // character on SQLite (and the old server): every LIKE without an ESCAPE
    // of its own gets ESCAPE '', so '%\\%' finds C:\\temp on both.
    QString likeEscape() const override { return QStringLiteral(" ESCAPE ''"); }
    // A zero divisor stops the whole statement on PostgreSQL and gives NULL on
    // SQLite: every divisor goes through NULLIF, so the cell is empty on both.
    QString divisor(const QString &x) const override
    {
        return QStringLiteral("NULLIF(") + x + QStringLiteral(",0)");
    }
    QString dateLiteral(const QDateTime &value, bool withTime, bool columnHasTime) const override
    {
        // A date column against a time of day compares as date-times, as the stored texts do on SQLite.
        const QString literal = EngineDialect::dateLiteral(value, withTime, columnHasTime);
        return withTime && !columnHasTime ? QStringLiteral("CAST(") + literal + QStringLiteral(" AS TIMESTAMP)") : literal;
    }

    // A double column summed as double drifts (and 0.1 + 0.2 - 0.3 is no 0):
    // NumberOf keeps 15 digits of each value, as SQLite's exact total does,
    // and reads a text by the number rule, as SQLite's total reads it.
    QString totalArgument(const QString &x) const override
    {
        return QStringLiteral("NumberOf(") + x + QLatin1Char(')');
    }

protected:
    QString doubleOf(const QString &number) const override
    {
        return QStringLiteral("CAST(") + number + QStringLiteral(" AS double precision)");
    }
    QString dayOf(const QString &x) const override
    {
        return QStringLiteral("CAST(DateOf(") + x + QStringLiteral(") AS DATE)");
    }
    bool readsDoublesAsTheyAre() const override { return false; }
    const QString &engineSpelling(const SqlFunctionEntry &entry) const override { return entry.Postgres; }
    QString wideCount(const QString &count) const override
    {
        return QStringLiteral("CAST(") + count + QStringLiteral(" AS BIGINT)");
    }
    QString dayDifference(const QString &from, const QString &to) const override
    {
        return QStringLiteral("(CAST(") + to + QStringLiteral(" AS DATE)-CAST(") + from + QStringLiteral(" AS DATE))");
    }
    QString dateAdded(const DatePartSpelling &part, const QString &count, const QString &date) const override
    {
        return QStringLiteral("ReportDateAdd(INTERVAL '") + QLatin1String(part.interval) + QStringLiteral("',")
            + QLatin1String(part.mostSteps) + QLatin1Char(',') + count + QLatin1Char(',') + date + QLatin1Char(')');
    }
    QString datePartOf(DatePart part, const QString &date) const override
    {
        auto field = [&date](const char *name) {
            return QStringLiteral("CAST(FLOOR(DATE_PART('") + QLatin1String(name) + QStringLiteral("',CAST(")
                + date + QStringLiteral(" AS TIMESTAMP))) AS INTEGER)");
        };
        switch (part) {
        case DatePart::Week:
            return QStringLiteral("ReportWeek(") + date + QLatin1Char(')');
        case DatePart::Weekday:
            return QStringLiteral("(") + field("dow") + QStringLiteral("+1)");
        default:
            return field(spelling(part).field);
        }
    }
};

} // namespace

QString ReportDialect::frontJoin(
    const QString &groupText, const QString &joined, const QString &condition) const
{
    return groupText + QStringLiteral("  Left Join ") + joined + QStringLiteral(" On ") + condition;
}

CallArgument ReportDialect::functionCall(const QString &name, const QList<CallArgument> &arguments) const
{
    QString out = functionName(name) + QLatin1Char('(');
    for (qsizetype i = 0; i < arguments.size(); ++i)
        out += (i ? QStringLiteral(",") : QString()) + arguments[i].sql;
    return { out + QLatin1Char(')') };
}

CallArgument ReportDialect::dayCount(const QList<DayStep> &steps) const
{
    QString sum;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const DayStep &s = steps[i];
        if (s.minus)
            sum += QStringLiteral("-(") + s.count.sql + QLatin1Char(')');
        else
            sum += (i ? QStringLiteral("+") : QString()) + s.count.sql;
    }
    CallArgument count { sum };
    count.numberLiteral = steps.size() == 1 && !steps[0].minus && steps[0].count.numberLiteral;
    return count;
}

QString ReportDialect::dateLiteral(const QDateTime &value, bool withTime, bool columnHasTime) const
{
    // The stored form: 'yyyy-MM-dd', or 'yyyy-MM-dd HH:mm:ss.zzz' for a date-time column.
    const QString date = value.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (!withTime && !columnHasTime)
        return QLatin1Char('\'') + date + QLatin1Char('\'');
    return QLatin1Char('\'') + date + QLatin1Char(' ') + value.time().toString(QStringLiteral("HH:mm:ss.zzz"))
        + QLatin1Char('\'');
}

const ReportDialect &ReportDialect::original()
{
    static const ReportDialect dialect;
    return dialect;
}

const ReportDialect &ReportDialect::forEngine(platform::Engine engine)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    return engine == platform::Engine::PostgreSQL ? static_cast<const ReportDialect &>(postgres) : sqlite;
}

} // namespace userreport

namespace userreport {

bool isDatePartName(const QString &word)
{
    return datePart(word).has_value();
}

} // namespace userreport
