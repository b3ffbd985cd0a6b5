#include "userreport/sql/reportrunner.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/exception.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportfunctions.h"

namespace userreport {

ReportStatementRunner::ReportStatementRunner(platform::Database &db)
    : m_db(std::make_unique<platform::Database>())
{
    registerReportFunctions();
    m_db->setEndpoint(db.endpoint());
    m_db->Params().setValue(
        QStringLiteral("DATABASE NAME"), db.Params().Values(QStringLiteral("DATABASE NAME")));
    m_db->Open();
}

ReportStatementRunner::~ReportStatementRunner() = default;

const ReportDialect &ReportStatementRunner::dialect() const
{
    return ReportDialect::forEngine(m_db->engine());
}

namespace {

// True when a ';' stands outside quoted texts and names (a doubled quote stays
// inside), "--" lines and "/* */" blocks. Dollar quotes count as code, as SQLite
// reads them; with `backslashEscapes` a backslash in a quoted text hides the
// next character, as PostgreSQL reads E'...'.
bool hasSeparator(const QString &sql, bool backslashEscapes)
{
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                const QChar d = sql.at(j);
                if (backslashEscapes && d == u'\\')
                    j += 2;
                else if (d == c && j + 1 < n && sql.at(j + 1) == c)
                    j += 2;
                else if (d == c)
                    break;
                else
                    ++j;
            }
            i = j;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u';') {
            return true;
        }
    }
    return false;
}

} // namespace

void ReportStatementRunner::refuseSeparators(const QString &sql)
{
    // Read both ways, so no spelling of a literal can hide a second statement.
    if (hasSeparator(sql, false) || hasSeparator(sql, true))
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
    refuseSeparators(statement.sql);
    readOnly([&] {
        QSqlQuery q = m_db->run(statement.sql, statement.params);
        while (q.next()) { }
    });
}

void ReportStatementRunner::open(platform::Query &target, const ReportStatement &statement)
{
    refuseSeparators(statement.sql);
    if (target.Active())
        target.Close();
    target.setDatabase(m_db.get());
    target.setSQL(statement.sql);
    for (const auto &[name, value] : statement.params)
        target.ParamByName(name).setValue(value);
    readOnly([&] { target.Open(); });
}

} // namespace userreport
