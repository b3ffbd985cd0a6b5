#include "userreport/sql/reportrunner.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/singlestatement.h"
#include "platform/db/sqlscan.h"
#include "platform/exception.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportfunctions.h"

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
        fn();
        return;
    }
    m_db->StartTransaction();
    try {
        m_db->execSQL(QStringLiteral("SET TRANSACTION READ ONLY"));
        fn();
    } catch (...) {
        m_db->Rollback();
        throw;
    }
    m_db->Rollback();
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
    target.setSQL(statement.sql);
    for (const auto &[name, value] : statement.params)
        target.ParamByName(name).setValue(value);
    readOnly([&] { target.Open(); });
}

} // namespace userreport
