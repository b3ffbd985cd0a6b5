#include "userreport/sql/reportchecks.h"

#include "platform/exception.h"
#include "userreport/sql/reportrunner.h"
#include "userreport/sql/sqlgenerator.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReportSql, "tavor.userreport.sql")

namespace userreport {

namespace {

// Runs one test; on failure the step's message, then the database's.
bool runTest(StatementRunner &runner, const QString &sql, const QString &failure, QString &Message)
{
    try {
        runner.check({ sql, {} });
    } catch (const std::exception &e) {
        const QString reason = dynamic_cast<const platform::Exception *>(&e)
            ? static_cast<const platform::Exception &>(e).message()
            : QString::fromUtf8(e.what());
        qCWarning(lcReportSql).noquote() << failure << reason << "|" << sql;
        Message = failure + QLatin1Char('\n') + reason;
        return false;
    }
    Message.clear();
    return true;
}

} // namespace

bool ValidateJoins(SqlGenerator &generator, StatementRunner &runner, TRepQuery *query, QString &Message)
{
    QString sql;
    try {
        sql = generator.JoinTestSQL(query);
    } catch (const platform::Exception &e) {
        Message = e.message();
        return false;
    }
    return runTest(runner, sql, QStringLiteral("联接条件格式有错,请检查!"), Message);
}

bool ValidateWhere(SqlGenerator &generator, StatementRunner &runner, TRepQuery *query, QString &Message)
{
    if (isBlankText(query->WhereText))
        return true;
    return runTest(
        runner, generator.WhereTestSQL(query), QStringLiteral("查询过滤表达式有错,请检查!"), Message);
}

bool ValidateHaving(SqlGenerator &generator, StatementRunner &runner, TRepQuery *query, QString &Message)
{
    if (isBlankText(query->FilterText))
        return true;
    const QString failure = QStringLiteral("统计结果过滤表达式有错,请检查!");
    QString sql;
    try {
        // Without a total the statement has no HAVING, so the filter would never apply.
        if (!SqlGenerator::HasAggregate(query)) {
            Message = failure;
            return false;
        }
        sql = generator.HavingTestSQL(query);
    } catch (const std::exception &e) {
        qCWarning(lcReportSql).noquote() << failure << e.what();
        Message = failure;
        return false;
    }
    return runTest(runner, sql, failure, Message);
}

} // namespace userreport
