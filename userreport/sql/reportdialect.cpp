#include "userreport/sql/reportdialect.h"

namespace userreport {

namespace {

// Both engines we run on read joins left to right; a join put in front of the
// ones before it needs them in parentheses (the old server nested them itself).
// Dates are compared in their stored 'yyyy-MM-dd' form.
class EngineDialect : public ReportDialect
{
public:
    QString testDateLiteral() const override { return QStringLiteral("'2000-01-01'"); }
    QString frontJoin(
        const QString &groupText, const QString &joined, const QString &condition) const override
    {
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
};

class PostgresDialect : public EngineDialect
{
};

} // namespace

QString ReportDialect::frontJoin(
    const QString &groupText, const QString &joined, const QString &condition) const
{
    return groupText + QStringLiteral("  Left Join ") + joined + QStringLiteral(" On ") + condition;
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
