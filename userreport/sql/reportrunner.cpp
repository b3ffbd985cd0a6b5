#include "userreport/sql/reportrunner.h"

#include "platform/db/database.h"
#include "platform/db/engineerror.h"
#include "platform/db/query.h"
#include "platform/db/singlestatement.h"
#include "platform/db/sqlscan.h"
#include "platform/exception.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportfunctions.h"

#include <QDateTime>
#include <QTimeZone>

namespace userreport {

ReportStatementRunner::ReportStatementRunner(platform::Database &db, const ReportLogin &login)
    : m_db(std::make_unique<platform::Database>())
{
    registerReportFunctions();
    platform::Endpoint endpoint = db.endpoint();
    if (login.isSet() && !endpoint.isSQLite()) {
        endpoint.user = login.user;
        endpoint.password = login.password;
    }
    m_db->setEndpoint(endpoint);
    // Whatever runs on this connection outside readOnly() cannot write either.
    m_db->ReadOnly = true;
    m_db->Params().setValue(
        QStringLiteral("DATABASE NAME"), db.Params().Values(QStringLiteral("DATABASE NAME")));
    m_db->Open();
    if (m_db->engine() == platform::Engine::PostgreSQL)
        useTillClock(*m_db);
}

void ReportStatementRunner::useTillClock(platform::Database &db)
{
    // GETDATE and the dates a statement computes are the till's wall clock, as
    // on SQLite and as the bills are stored, not the server's zone.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    try {
        db.execSQL(QStringLiteral("SELECT set_config('TimeZone', :Zone, false)"),
            { { QStringLiteral("Zone"), QString::fromUtf8(zone) } });
        return;
    } catch (const platform::Exception &) {
        // A zone name the server does not know: its present offset.
    }
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    db.execSQL(QStringLiteral("SELECT set_config('TimeZone', :Zone, false)"),
        { { QStringLiteral("Zone"),
            QStringLiteral("%1%2:%3")
                .arg(offset < 0 ? u'+' : u'-')
                .arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0'))
                .arg(qAbs(offset) % 3600 / 60, 2, 10, QLatin1Char('0')) } });
}

ReportStatementRunner::~ReportStatementRunner() = default;

const ReportDialect &ReportStatementRunner::dialect() const
{
    return ReportDialect::forEngine(m_db->engine());
}

void ReportStatementRunner::refuseSeparators(const QString &sql, platform::Engine engine)
{
    // Only an early message: the statement goes to the engine so that it accepts one.
    if (platform::sqlscan::separatorIndex(sql, engine) >= 0)
        throw platform::Exception(QStringLiteral("查询语句中不能包含分号(;)"));
}

template<typename Fn> void ReportStatementRunner::readOnly(Fn &&fn)
{
    if (m_db->engine() == platform::Engine::SQLite) {
        // Per connection, and each thread has its own: set it every time.
        m_db->execSQL(QStringLiteral("PRAGMA query_only = ON"));
        // LIKE tells capitals from small letters, as "=" does and as PostgreSQL's LIKE does.
        m_db->execSQL(QStringLiteral("PRAGMA case_sensitive_like = ON"));
        try {
            fn();
        } catch (const platform::EDBEngineError &e) {
            refuseTooDeep(e, platform::Engine::SQLite);
            throw;
        }
        return;
    }
    m_db->StartTransaction();
    try {
        m_db->execSQL(QStringLiteral("SET TRANSACTION READ ONLY"));
        // Set for each transaction: a statement that changed it changed it for itself alone.
        m_db->execSQL(QStringLiteral("SELECT set_config('statement_timeout', :Limit, true)"),
            { { QStringLiteral("Limit"), QString::number(statementLimitMs) } });
        fn();
    } catch (...) {
        m_db->Rollback();
        try {
            leaveNothingBehind();
        } catch (const std::exception &) {
            // The statement's own fault is the one to report.
        }
        try {
            throw;
        } catch (const platform::EDBEngineError &e) {
            if (e.errors(1).message.contains(QLatin1String("statement timeout")))
                throw platform::Exception(stoppedText(statementLimitMs));
            refuseTooDeep(e, platform::Engine::PostgreSQL);
            throw;
        }
    }
    m_db->Rollback();
    leaveNothingBehind();
}

QString ReportStatementRunner::tooDeepText(platform::Engine engine)
{
    if (engine == platform::Engine::SQLite)
        return QStringLiteral("报表语句嵌套太深, SQLite 读不了: 它最多读约30层括号或函数、1000项的连续运算,请简化表达式");
    return QStringLiteral("报表语句嵌套太深, PostgreSQL 读不了: 超过了它的栈深度,请简化表达式");
}

// Each engine's parser and planner hold less than the translator writes at
// its bounds: SQLite's far less, PostgreSQL's a few thousand terms in a row.
void ReportStatementRunner::refuseTooDeep(const platform::EDBEngineError &e, platform::Engine engine)
{
    const QString said = e.errors(1).message;
    if (said.contains(QLatin1String("parser stack overflow")) || said.contains(QLatin1String("Expression tree is too large"))
        || said.contains(QLatin1String("stack depth limit exceeded")))
        throw platform::Exception(tooDeepText(engine));
}

QString ReportStatementRunner::stoppedText(int limitMs)
{
    return QStringLiteral("报表语句运行超过 %1 秒，已被数据库停止。请缩小查询的范围或简化表达式后再试。")
        .arg(QString::number(limitMs / 1000.0, 'g', 6));
}

void ReportStatementRunner::leaveNothingBehind()
{
    // A session's advisory locks outlive the rollback; a report's text keeps none of them.
    m_db->execSQL(QStringLiteral("SELECT pg_advisory_unlock_all()"));
}

void ReportStatementRunner::check(const ReportStatement &statement)
{
    refuseSeparators(statement.sql, m_db->engine());
    readOnly([&] {
        // SQLite evaluates row by row: a failure may only show while stepping.
        QSqlQuery q = platform::runSingleStatement(*m_db, statement.sql, statement.params);
        while (q.next()) { }
    });
}

void ReportStatementRunner::open(platform::Query &target, const ReportStatement &statement)
{
    refuseSeparators(statement.sql, m_db->engine());
    if (target.Active())
        target.Close();
    target.setDatabase(m_db.get());
    target.setSingleStatement(true);
    // A product or sum beyond a double is an empty cell, as every other value out of range.
    target.setBeyondRangeAsNull(true);
    target.setSQL(statement.sql);
    for (const auto &[name, value] : statement.params)
        target.ParamByName(name).setValue(value);
    readOnly([&] { target.Open(); });
}

} // namespace userreport
