#include "userreport/sql/reportdialect.h"

#include "userreport/sql/argumenttext.h"
#include "userreport/sql/casttype.h"
#include "userreport/sql/sqlfunctioncatalogue.h"
#include "userreport/sql/sqllexer.h"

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
CallArgument numberCall(CallArgument call)
{
    call.numberCall = true;
    return call;
}

CallArgument textCall(CallArgument call)
{
    call.textCall = true;
    return call;
}

// A call of a catalogue function, marked with what the function gives.
CallArgument givenAs(const SqlFunctionEntry *entry, CallArgument call)
{
    call.numberCall = entry && (entry->Gives == ArgumentKind::Number || entry->Gives == ArgumentKind::Count);
    call.textCall = entry && entry->Gives == ArgumentKind::Text;
    return call;
}

// `name(a, b, ...)`: one level above its deepest argument.
CallArgument callOf(const QString &name, const QList<CallArgument> &arguments)
{
    CallArgument call;
    call.sql = name;
    call.sql += u'(';
    int deepest = 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i)
            call.sql += u',';
        call.sql += arguments[i].sql;
        deepest = std::max(deepest, arguments[i].depth);
    }
    call.sql += u')';
    call.depth = deepest + 1;
    return call;
}

// A spelling with its %1, %2, ... replaced by the arguments, in one pass: each
// argument as deep as the calls of the spelling around it make it.
CallArgument filledIn(const QString &spelling, const QList<CallArgument> &arguments)
{
    CallArgument out;
    int calls = 0; // the spelling's own brackets open here: a call each
    bool quoted = false;
    int deepest = 1;
    qsizetype from = 0; // the spelling's text not yet written
    for (qsizetype i = 0; i < spelling.size(); ++i) {
        const QChar c = spelling[i];
        if (c == u'\'')
            quoted = !quoted;
        else if (c == u'(' && !quoted)
            deepest = std::max(deepest, ++calls);
        else if (c == u')' && !quoted)
            --calls;
        const qsizetype k = i + 1 < spelling.size() ? spelling[i + 1].digitValue() - 1 : -1;
        if (c == u'%' && k >= 0 && k < arguments.size()) {
            out.sql += QStringView(spelling).mid(from, i - from);
            out.sql += arguments[k].sql;
            deepest = std::max(deepest, arguments[k].depth + calls);
            ++i;
            from = i + 1;
        }
    }
    out.sql += QStringView(spelling).mid(from);
    out.depth = deepest;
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
    StatementText frontJoin(
        const QString &groupText, const QString &joined, const QString &condition) const override
    {
        // Both read joins left to right; a join put in front of the ones before
        // it needs them in parentheses (the old server nested them itself).
        return StatementText::joined({ groupText, u"  Left Join (", joined, u") On ", condition });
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
        const QList<CallArgument> a = readArguments(n, given);
        const SqlFunctionEntry *entry = SqlFunctionCatalogue::findCalled(n);
        if (entry && !engineSpelling(*entry).isEmpty()
            && (count == entry->Reads.size() || count == argumentCount(entry->Syntax)))
            return givenAs(entry, filledIn(engineSpelling(*entry), a));
        if (n == QLatin1String("DATEDIFF") && count == 2)
            return dayDifference(a[0], a[1]);
        // No date before year 1 or after 9999, as a date text reads (argumenttext.h).
        if (n == QLatin1String("DATEADD") && count == 3) {
            if (const std::optional<DatePart> part = datePart(a[0].sql))
                return dateAdded(spelling(*part), a[1], a[2]);
        }
        if (n == QLatin1String("DATEPART") && count == 2) {
            if (const std::optional<DatePart> part = datePart(a[0].sql))
                return datePartOf(*part, a[1]);
        }
        if ((n == QLatin1String("SUM") || n == QLatin1String("AVG")) && count == 1
            && !a[0].sql.text().trimmed().startsWith(QLatin1String("DISTINCT "), Qt::CaseInsensitive))
            return callOf(functionName(name), { totalArgument(a[0]) });
        return givenAs(entry, callOf(functionName(name), a));
    }
    CallArgument dayCount(const QList<DayStep> &steps) const override
    {
        if (steps.size() < 2)
            return ReportDialect::dayCount(steps);
        // Each count whole as DATEADD reads it, 64 bits wide before any two are
        // added (32-bit counts overflow on PostgreSQL), and summed in halves:
        // a run of thousands is a few levels deep to the engine, not thousands.
        QList<CallArgument> terms;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const CallArgument &c = steps[i].count;
            CallArgument whole = c.numberLiteral && isCount(c.sql) ? CallArgument { c.sql.text().trimmed() }
                                                                   : nested(1, { u"CountOf(", c, u")" });
            if (i % 2 == 0)
                whole = wideCount(whole);
            terms << (steps[i].minus ? nested(1, { u"-", whole }) : whole);
        }
        return summedInHalves(terms, 0, terms.size());
    }
    CallArgument cast(const CallArgument &x, ValueKind from, const CastType &type, const CallArgument &written) const override
    {
        const CallArgument number = nested(1, { u"NumberOf(", x, u")" });
        switch (type.to) {
        case CastType::Whole:
            return nested(1, { u"WholeOf(", number, u")" });
        case CastType::Decimal:
            return numberCall(filledIn(engineSpelling(*SqlFunctionCatalogue::findCalled(QStringLiteral("ROUND"))),
                { number, CallArgument { QString::number(type.scale) } }));
        case CastType::Double:
            return doubleOf(number);
        case CastType::Bit:
            return nested(2, { u"CAST(", number, u"<>0 AS INTEGER)" });
        case CastType::Text: {
            // A date in its stored form, a number as the result grid shows it.
            const CallArgument text = isDateKind(from) ? dateAsText(x, from == ValueKind::DateTime)
                                                       : textCall(nested(1, { u"TextOf(", x, u")" }));
            return type.length < 0 ? text
                                   : textCall(nested(1, { u"LeftText(", text, u",", QString::number(type.length), u")" }));
        }
        case CastType::Date:
            return dayOf(x);
        case CastType::DateTime:
            return dateOf(x, true);
        }
        return written;
    }

protected:
    // How the engine writes a call of the catalogue's (empty: as written).
    virtual const QString &engineSpelling(const SqlFunctionEntry &entry) const = 0;
    // A number (NumberOf's) as a double.
    virtual CallArgument doubleOf(const CallArgument &number) const = 0;
    // A value as a date, its time of day dropped.
    virtual CallArgument dayOf(const CallArgument &x) const = 0;

    // Terms [from, to) summed in halves, the first half the largest power of
    // two below the count: (((a+b)+(c+d))+e).
    static CallArgument summedInHalves(const QList<CallArgument> &terms, qsizetype from, qsizetype to)
    {
        if (to - from == 1)
            return terms[from];
        qsizetype half = 1;
        while (half * 2 < to - from)
            half *= 2;
        return nested(1, { u"(", summedInHalves(terms, from, from + half), u"+",
            summedInHalves(terms, from + half, to), u")" });
    }

    QList<CallArgument> readArguments(const QString &n, const QList<CallArgument> &given) const
    {
        const QList<ArgumentKind> reads = argumentReads(n, given.size());
        QList<CallArgument> a = given;
        for (qsizetype i = 0; i < reads.size(); ++i) {
            const CallArgument &g = given[i];
            switch (reads[i]) {
            case ArgumentKind::AsIs:
                break;
            case ArgumentKind::Number:
                if (!g.numberLiteral && !(readsDoublesAsTheyAre() && g.numberCall))
                    a[i] = nested(1, { u"NumberOf(", g, u")" });
                break;
            case ArgumentKind::Count:
                if (!(g.numberLiteral && isCount(g.sql)))
                    a[i] = nested(1, { u"CountOf(", g, u")" });
                break;
            case ArgumentKind::Text:
                if (!g.textLiteral && !g.textCall)
                    a[i] = nested(1, { u"TextOf(", g, u")" });
                break;
            case ArgumentKind::Date:
                a[i] = nested(1, { u"DateOf(", g, u")" });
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
    virtual CallArgument wideCount(const CallArgument &count) const { return count; }
    // Whole days from `from` to `to`.
    virtual CallArgument dayDifference(const CallArgument &from, const CallArgument &to) const = 0;
    // `count` steps of `part` from `date`: none beyond the years 1 to 9999.
    virtual CallArgument dateAdded(const DatePartSpelling &part, const CallArgument &count, const CallArgument &date) const = 0;
    virtual CallArgument datePartOf(DatePart part, const CallArgument &date) const = 0;
};

class SqliteDialect : public EngineDialect
{
public:
    // SQLite's numbers are doubles beyond 64 bits: both sides as an exact key.
    CallArgument exactNumber(const CallArgument &x, bool isText) const override
    {
        Q_UNUSED(isText);
        return nested(1, { u"NumberKey(", x, u")" });
    }
    QString exactNumberLiteral(const QString &number) const override { return sqlTextLiteral(numberKey(number)); }
    CallArgument dateOf(const CallArgument &x, bool withTime) const override
    {
        // Dates are texts here: a date-time compares in its whole stored form.
        const CallArgument date = nested(1, { u"DateOf(", x, u")" });
        return withTime ? nested(1, { u"STRFTIME('%Y-%m-%d %H:%M:%f',", date, u")" }) : date;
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
    CallArgument doubleOf(const CallArgument &number) const override
    {
        return nested(1, { u"CAST(", number, u" AS REAL)" });
    }
    CallArgument dayOf(const CallArgument &x) const override
    {
        return nested(2, { u"DATE(DateOf(", x, u"))" });
    }
    const QString &engineSpelling(const SqlFunctionEntry &entry) const override { return entry.Sqlite; }
    CallArgument dayDifference(const CallArgument &from, const CallArgument &to) const override
    {
        return nested(4, { u"CAST(JULIANDAY(DATE(", to, u"))-JULIANDAY(DATE(", from, u")) AS INTEGER)" });
    }
    CallArgument dateAdded(const DatePartSpelling &part, const CallArgument &count, const CallArgument &date) const override
    {
        // DateOf reads only the years 1 to 9999; the count is written once.
        const CallArgument within = nested(1, { u"StepsWithin(", count, u",", QString::fromLatin1(part.mostSteps), u")" });
        return nested(1, { u"DateOf(", steps(part, within, date), u")" });
    }
    CallArgument steps(const DatePartSpelling &part, const CallArgument &count, const CallArgument &date) const
    {
        // SQLite's own month arithmetic runs past a month's end (31 January and
        // a month is 3 March); AddMonths keeps it at the month's last day.
        // The count is already whole (its fraction dropped as the old server drops it).
        const QLatin1String unit(part.unit);
        if (unit == QLatin1String("months") || unit == QLatin1String("years")) {
            const CallArgument months = nested(1, { u"(", count, u")*",
                QString::number(part.unitsPerStep * (unit == QLatin1String("years") ? 12 : 1)) });
            return nested(1, { u"AddMonths(", date, u",", months, u")" });
        }
        // The stored form, so that the result compares with stored dates.
        const CallArgument units = nested(1, { u"((", count, u")*", QString::number(part.unitsPerStep), u")" });
        const CallArgument modifier = nested(1, { units, u"||' ", QString(unit), u"'" });
        return nested(1, { u"STRFTIME('%Y-%m-%d %H:%M:%f',", date, u",", modifier, u")" });
    }
    CallArgument datePartOf(DatePart part, const CallArgument &date) const override
    {
        auto field = [&date](const char *format) {
            return nested(2, { u"CAST(STRFTIME('", QString::fromLatin1(format), u"',", date, u") AS INTEGER)" });
        };
        switch (part) {
        case DatePart::Quarter:
            return nested(2, { u"((", field("%m"), u"+2)/3)" });
        case DatePart::Week:
            // The old server counts weeks from Sunday, 1 January in week 1; the
            // function reads the date once (reportfunctions.cpp).
            return nested(1, { u"ReportWeek(", date, u")" });
        case DatePart::Weekday:
            return nested(1, { u"(", field("%w"), u"+1)" });
        default:
            return field(spelling(part).format);
        }
    }
};

class PostgresDialect : public EngineDialect
{
public:
    // A text as its numeric, every digit kept; a number is one already.
    CallArgument exactNumber(const CallArgument &x, bool isText) const override
    {
        return isText ? nested(1, { u"NumberOf(", x, u")" }) : x;
    }
    CallArgument dateOf(const CallArgument &x, bool withTime) const override
    {
        Q_UNUSED(withTime);
        return nested(1, { u"DateOf(", x, u")" });
    }
    CallArgument textColumn(const CallArgument &expression) const override
    {
        return nested(1, { expression, u" COLLATE \"C\"" });
    }
    bool needsColumnKinds() const override { return true; }
    CallArgument dateAsText(const CallArgument &expression, bool withTime) const override
    {
        return nested(1, { u"TO_CHAR(", expression, withTime ? u",'YYYY-MM-DD HH24:MI:SS.MS')" : u",'YYYY-MM-DD')" });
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
    CallArgument divisor(const CallArgument &x) const override
    {
        return nested(1, { u"NULLIF(", x, u",0)" });
    }
    CallArgument dateLiteral(const QDateTime &value, bool withTime, bool columnHasTime) const override
    {
        // A date column against a time of day compares as date-times, as the stored texts do on SQLite.
        const CallArgument literal = EngineDialect::dateLiteral(value, withTime, columnHasTime);
        return withTime && !columnHasTime ? nested(1, { u"CAST(", literal, u" AS TIMESTAMP)" }) : literal;
    }

    // A double column summed as double drifts (and 0.1 + 0.2 - 0.3 is no 0):
    // NumberOf keeps 15 digits of each value, as SQLite's exact total does,
    // and reads a text by the number rule, as SQLite's total reads it.
    CallArgument totalArgument(const CallArgument &x) const override
    {
        return nested(1, { u"NumberOf(", x, u")" });
    }

protected:
    CallArgument doubleOf(const CallArgument &number) const override
    {
        return nested(1, { u"CAST(", number, u" AS double precision)" });
    }
    CallArgument dayOf(const CallArgument &x) const override
    {
        return nested(2, { u"CAST(DateOf(", x, u") AS DATE)" });
    }
    bool readsDoublesAsTheyAre() const override { return false; }
    const QString &engineSpelling(const SqlFunctionEntry &entry) const override { return entry.Postgres; }
    CallArgument wideCount(const CallArgument &count) const override
    {
        return nested(1, { u"CAST(", count, u" AS BIGINT)" });
    }
    CallArgument dayDifference(const CallArgument &from, const CallArgument &to) const override
    {
        return nested(2, { u"(CAST(", to, u" AS DATE)-CAST(", from, u" AS DATE))" });
    }
    CallArgument dateAdded(const DatePartSpelling &part, const CallArgument &count, const CallArgument &date) const override
    {
        return nested(1, { u"ReportDateAdd(INTERVAL '", QString::fromLatin1(part.interval), u"',",
            QString::fromLatin1(part.mostSteps), u",", count, u",", date, u")" });
    }
    CallArgument datePartOf(DatePart part, const CallArgument &date) const override
    {
        auto field = [&date](const char *name) {
            return nested(4, { u"CAST(FLOOR(DATE_PART('", QString::fromLatin1(name), u"',CAST(", date,
                u" AS TIMESTAMP))) AS INTEGER)" });
        };
        switch (part) {
        case DatePart::Week:
            return nested(1, { u"ReportWeek(", date, u")" });
        case DatePart::Weekday:
            return nested(1, { u"(", field("dow"), u"+1)" });
        default:
            return field(spelling(part).field);
        }
    }
};

} // namespace

CallArgument nested(int levels, std::initializer_list<SqlPiece> pieces)
{
    qsizetype length = 0;
    int deepest = 0;
    for (const SqlPiece &piece : pieces) {
        length += piece.text.size();
        deepest = std::max(deepest, piece.depth);
    }
    // Measured whole before any of it is copied.
    checkWrittenLength(length);
    CallArgument out;
    for (const SqlPiece &piece : pieces)
        out.sql += piece.text;
    out.depth = deepest + levels;
    return out;
}

StatementText ReportDialect::frontJoin(
    const QString &groupText, const QString &joined, const QString &condition) const
{
    return StatementText::joined({ groupText, u"  Left Join ", joined, u" On ", condition });
}

CallArgument ReportDialect::functionCall(const QString &name, const QList<CallArgument> &arguments) const
{
    return callOf(functionName(name), arguments);
}

CallArgument ReportDialect::dayCount(const QList<DayStep> &steps) const
{
    CallArgument sum;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const DayStep &s = steps[i];
        if (i == 0)
            sum = s.minus ? nested(1, { u"-(", s.count, u")" }) : s.count;
        else
            sum = s.minus ? nested(1, { sum, u"-(", s.count, u")" }) : nested(1, { sum, u"+", s.count });
    }
    sum.numberLiteral = steps.size() == 1 && !steps[0].minus && steps[0].count.numberLiteral;
    sum.textLiteral = sum.numberCall = sum.textCall = false;
    return sum;
}

CallArgument ReportDialect::dateLiteral(const QDateTime &value, bool withTime, bool columnHasTime) const
{
    // The stored form: 'yyyy-MM-dd', or 'yyyy-MM-dd HH:mm:ss.zzz' for a date-time column.
    const QString date = value.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (!withTime && !columnHasTime)
        return { QLatin1Char('\'') + date + QLatin1Char('\'') };
    return { QLatin1Char('\'') + date + QLatin1Char(' ') + value.time().toString(QStringLiteral("HH:mm:ss.zzz"))
        + QLatin1Char('\'') };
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
