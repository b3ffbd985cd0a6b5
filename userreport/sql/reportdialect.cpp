#include "userreport/sql/reportdialect.h"

#include <optional>

namespace userreport {

namespace {

QString upper(const QString &name)
{
    return name.toUpper();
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

// What both engines we run on share: the function names of the old server that
// they lack, or that mean something else there (LOG is the natural logarithm,
// CHARINDEX takes the text sought first), are spelt as each engine has them.
// Dates are compared in their stored 'yyyy-MM-dd' form.
class EngineDialect : public ReportDialect
{
public:
    QString testDateLiteral() const override { return QStringLiteral("'2000-01-01'"); }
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
    QString functionCall(const QString &name, const QStringList &a) const override
    {
        const QString n = upper(name);
        const qsizetype count = a.size();
        if (n == QLatin1String("LOG") && count == 1)
            return QStringLiteral("LN(") + a[0] + QLatin1Char(')');
        if (n == QLatin1String("SQUARE") && count == 1)
            return QStringLiteral("((") + a[0] + QStringLiteral(")*(") + a[0] + QStringLiteral("))");
        if (n == QLatin1String("CHARINDEX") && count == 2)
            return position(a[0], a[1]);
        if (n == QLatin1String("ASC") && count == 1)
            return characterCode(a[0]);
        // The old server's seed gives a repeatable number; here every call draws anew.
        if (n == QLatin1String("RAND") && count <= 1)
            return randomFraction();
        if (n == QLatin1String("COT") && count == 1)
            return cotangent(a[0]);
        if (n == QLatin1String("ROUND") && count == 2)
            return rounded(a[0], a[1]);
        if (n == QLatin1String("SPACE") && count == 1)
            return spaces(a[0]);
        if (n == QLatin1String("STUFF") && count == 4)
            return stuffed(a[0], a[1], a[2], a[3]);
        if (n == QLatin1String("SUBSTRING") && count == 3)
            return substring(a[0], a[1], a[2]);
        if (n == QLatin1String("DATEDIFF") && count == 2)
            return dayDifference(a[0], a[1]);
        if (n == QLatin1String("DATEADD") && count == 3) {
            if (const std::optional<DatePart> part = datePart(a[0]))
                if (std::optional<QString> text = dateAdded(*part, a[1], a[2]))
                    return *text;
        }
        if (n == QLatin1String("DATEPART") && count == 2) {
            if (const std::optional<DatePart> part = datePart(a[0]))
                return datePartOf(*part, a[1]);
        }
        return ReportDialect::functionCall(name, a);
    }

protected:
    // The place of `sought` in `text`, from 1; 0 when it is not there.
    virtual QString position(const QString &sought, const QString &text) const = 0;
    virtual QString characterCode(const QString &text) const = 0;
    virtual QString randomFraction() const = 0;
    virtual QString cotangent(const QString &x) const = 0;
    virtual QString rounded(const QString &x, const QString &digits) const = 0;
    virtual QString spaces(const QString &count) const = 0;
    virtual QString stuffed(const QString &text, const QString &start, const QString &length,
        const QString &insert) const = 0;
    virtual QString substring(const QString &text, const QString &start, const QString &length) const = 0;
    // Whole days from `from` to `to`.
    virtual QString dayDifference(const QString &from, const QString &to) const = 0;
    virtual std::optional<QString> dateAdded(DatePart part, const QString &count, const QString &date) const = 0;
    virtual QString datePartOf(DatePart part, const QString &date) const = 0;
};

class SqliteDialect : public EngineDialect
{
public:
    QString functionName(const QString &name) const override
    {
        // LEFT and RIGHT are join words to SQLite and cannot be called.
        if (name.compare(QStringLiteral("LEFT"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("LeftText");
        if (name.compare(QStringLiteral("RIGHT"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("RightText");
        return EngineDialect::functionName(name);
    }

protected:
    QString position(const QString &sought, const QString &text) const override
    {
        return QStringLiteral("INSTR(") + text + QLatin1Char(',') + sought + QLatin1Char(')');
    }
    QString characterCode(const QString &text) const override
    {
        return QStringLiteral("UNICODE(") + text + QLatin1Char(')');
    }
    QString randomFraction() const override
    {
        return QStringLiteral("((RANDOM() & 1073741823) / 1073741824.0)");
    }
    QString cotangent(const QString &x) const override
    {
        return QStringLiteral("(1.0/TAN(") + x + QStringLiteral("))");
    }
    QString rounded(const QString &x, const QString &digits) const override
    {
        return QStringLiteral("ROUND(") + x + QLatin1Char(',') + digits + QLatin1Char(')');
    }
    QString spaces(const QString &count) const override
    {
        return QStringLiteral("PRINTF('%*s',") + count + QStringLiteral(",'')");
    }
    QString stuffed(const QString &text, const QString &start, const QString &length,
        const QString &insert) const override
    {
        return QStringLiteral("(SUBSTR(") + text + QStringLiteral(",1,(") + start + QStringLiteral(")-1)||")
            + insert + QStringLiteral("||SUBSTR(") + text + QStringLiteral(",(") + start + QStringLiteral(")+(")
            + length + QStringLiteral(")))");
    }
    QString substring(const QString &text, const QString &start, const QString &length) const override
    {
        return QStringLiteral("SUBSTR(") + text + QLatin1Char(',') + start + QLatin1Char(',') + length
            + QLatin1Char(')');
    }
    QString dayDifference(const QString &from, const QString &to) const override
    {
        return QStringLiteral("CAST(JULIANDAY(DATE(") + to + QStringLiteral("))-JULIANDAY(DATE(") + from
            + QStringLiteral(")) AS INTEGER)");
    }
    std::optional<QString> dateAdded(DatePart part, const QString &count, const QString &date) const override
    {
        QString unit;
        QString n = QLatin1Char('(') + count + QLatin1Char(')');
        switch (part) {
        case DatePart::Year:
            unit = QStringLiteral(" years");
            break;
        case DatePart::Quarter:
            unit = QStringLiteral(" months");
            n += QStringLiteral("*3");
            break;
        case DatePart::Month:
            unit = QStringLiteral(" months");
            break;
        case DatePart::Week:
            unit = QStringLiteral(" days");
            n += QStringLiteral("*7");
            break;
        case DatePart::Day:
        case DatePart::DayOfYear:
        case DatePart::Weekday:
            unit = QStringLiteral(" days");
            break;
        case DatePart::Hour:
            unit = QStringLiteral(" hours");
            break;
        case DatePart::Minute:
            unit = QStringLiteral(" minutes");
            break;
        case DatePart::Second:
            unit = QStringLiteral(" seconds");
            break;
        }
        // The stored form, so that the result compares with stored dates.
        return QStringLiteral("STRFTIME('%Y-%m-%d %H:%M:%f',") + date + QStringLiteral(",(") + n
            + QStringLiteral(")||'") + unit + QStringLiteral("')");
    }
    QString datePartOf(DatePart part, const QString &date) const override
    {
        auto field = [&date](const char *format) {
            return QStringLiteral("CAST(STRFTIME('") + QLatin1String(format) + QStringLiteral("',") + date
                + QStringLiteral(") AS INTEGER)");
        };
        switch (part) {
        case DatePart::Year:
            return field("%Y");
        case DatePart::Quarter:
            return QStringLiteral("((") + field("%m") + QStringLiteral("+2)/3)");
        case DatePart::Month:
            return field("%m");
        case DatePart::DayOfYear:
            return field("%j");
        case DatePart::Day:
            return field("%d");
        case DatePart::Week:
            // The old server counts weeks from Sunday, 1 January in week 1.
            return QStringLiteral("((") + field("%j") + QStringLiteral("+CAST(STRFTIME('%w',DATE(") + date
                + QStringLiteral(",'start of year')) AS INTEGER)-1)/7+1)");
        case DatePart::Weekday:
            return QStringLiteral("(") + field("%w") + QStringLiteral("+1)");
        case DatePart::Hour:
            return field("%H");
        case DatePart::Minute:
            return field("%M");
        case DatePart::Second:
            return field("%S");
        }
        return QString();
    }
};

class PostgresDialect : public EngineDialect
{
protected:
    QString position(const QString &sought, const QString &text) const override
    {
        return QStringLiteral("STRPOS(") + text + QLatin1Char(',') + sought + QLatin1Char(')');
    }
    QString characterCode(const QString &text) const override
    {
        return QStringLiteral("ASCII(") + text + QLatin1Char(')');
    }
    QString randomFraction() const override { return QStringLiteral("RANDOM()"); }
    QString cotangent(const QString &x) const override { return QStringLiteral("COT(") + x + QLatin1Char(')'); }
    QString rounded(const QString &x, const QString &digits) const override
    {
        // Only the exact type rounds to a number of places.
        return QStringLiteral("ROUND(CAST(") + x + QStringLiteral(" AS NUMERIC),") + digits + QLatin1Char(')');
    }
    QString spaces(const QString &count) const override
    {
        return QStringLiteral("REPEAT(' ',") + count + QLatin1Char(')');
    }
    QString stuffed(const QString &text, const QString &start, const QString &length,
        const QString &insert) const override
    {
        return QStringLiteral("OVERLAY(") + text + QStringLiteral(" PLACING ") + insert + QStringLiteral(" FROM ")
            + start + QStringLiteral(" FOR ") + length + QLatin1Char(')');
    }
    QString substring(const QString &text, const QString &start, const QString &length) const override
    {
        return QStringLiteral("SUBSTRING(") + text + QLatin1Char(',') + start + QLatin1Char(',') + length
            + QLatin1Char(')');
    }
    QString dayDifference(const QString &from, const QString &to) const override
    {
        return QStringLiteral("(CAST(") + to + QStringLiteral(" AS DATE)-CAST(") + from + QStringLiteral(" AS DATE))");
    }
    std::optional<QString> dateAdded(DatePart part, const QString &count, const QString &date) const override
    {
        QString step;
        switch (part) {
        case DatePart::Year:
            step = QStringLiteral("1 year");
            break;
        case DatePart::Quarter:
            step = QStringLiteral("3 months");
            break;
        case DatePart::Month:
            step = QStringLiteral("1 month");
            break;
        case DatePart::Week:
            step = QStringLiteral("7 days");
            break;
        case DatePart::Day:
        case DatePart::DayOfYear:
        case DatePart::Weekday:
            step = QStringLiteral("1 day");
            break;
        case DatePart::Hour:
            step = QStringLiteral("1 hour");
            break;
        case DatePart::Minute:
            step = QStringLiteral("1 minute");
            break;
        case DatePart::Second:
            step = QStringLiteral("1 second");
            break;
        }
        return QStringLiteral("(CAST(") + date + QStringLiteral(" AS TIMESTAMP)+(") + count
            + QStringLiteral(")*INTERVAL '") + step + QStringLiteral("')");
    }
    QString datePartOf(DatePart part, const QString &date) const override
    {
        auto field = [&date](const char *name) {
            return QStringLiteral("CAST(DATE_PART('") + QLatin1String(name) + QStringLiteral("',CAST(") + date
                + QStringLiteral(" AS TIMESTAMP)) AS INTEGER)");
        };
        switch (part) {
        case DatePart::Year:
            return field("year");
        case DatePart::Quarter:
            return field("quarter");
        case DatePart::Month:
            return field("month");
        case DatePart::DayOfYear:
            return field("doy");
        case DatePart::Day:
            return field("day");
        case DatePart::Week:
            return QStringLiteral("((") + field("doy") + QStringLiteral("+CAST(DATE_PART('dow',DATE_TRUNC('year',CAST(")
                + date + QStringLiteral(" AS TIMESTAMP))) AS INTEGER)-1)/7+1)");
        case DatePart::Weekday:
            return QStringLiteral("(") + field("dow") + QStringLiteral("+1)");
        case DatePart::Hour:
            return field("hour");
        case DatePart::Minute:
            return field("minute");
        case DatePart::Second:
            return QStringLiteral("CAST(FLOOR(DATE_PART('second',CAST(") + date
                + QStringLiteral(" AS TIMESTAMP))) AS INTEGER)");
        }
        return QString();
    }
};

} // namespace

QString ReportDialect::frontJoin(
    const QString &groupText, const QString &joined, const QString &condition) const
{
    return groupText + QStringLiteral("  Left Join ") + joined + QStringLiteral(" On ") + condition;
}

QString ReportDialect::functionCall(const QString &name, const QStringList &arguments) const
{
    return functionName(name) + QLatin1Char('(') + arguments.join(QLatin1Char(',')) + QLatin1Char(')');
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
