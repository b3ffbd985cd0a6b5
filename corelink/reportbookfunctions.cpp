#include "corelink/reportbookfunctions.h"

#include "platform/db/database.h"
#include "platform/db/engineerror.h"
#include "platform/db/schemarunner.h"
#include "platform/exception.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace corelink {

namespace {

const QString kBegin = QStringLiteral("-- Report functions: begin\n");
const QString kEnd = QStringLiteral("-- Report functions: end\n");

// One function of the block as PostgreSQL keeps it: what to_regprocedure reads,
// the text between its dollar quotes (prosrc of an SQL function) and its
// volatility letter. The block itself is the only record of what a book should
// hold, so no mark kept beside it can go stale.
struct MadeFunction
{
    QString signature; // dbo.NumberOf(text)
    QString body;
    QString volatility; // i, s or v
};

QList<MadeFunction> madeFunctions(const QString &block)
{
    static const QRegularExpression head(
        QStringLiteral("^CREATE OR REPLACE FUNCTION (dbo\\.\\w+)\\(([^)]*)\\)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    static const QRegularExpression volatility(
        QStringLiteral("\\b(IMMUTABLE|STABLE|VOLATILE)\\b"), QRegularExpression::CaseInsensitiveOption);
    QList<MadeFunction> made;
    for (const QString &statement : platform::Database::splitScript(block, platform::Engine::PostgreSQL)) {
        // Comment lines may stand before the statement.
        const QRegularExpressionMatch m = head.match(statement);
        if (!m.hasMatch())
            continue;
        const QString s = statement.mid(m.capturedEnd());
        QStringList types;
        for (const QString &argument : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
            types << argument.trimmed().section(QLatin1Char(' '), 1).trimmed(); // the name goes
        const qsizetype open = s.indexOf(QStringLiteral("$$"));
        const qsizetype close = s.lastIndexOf(QStringLiteral("$$"));
        const QRegularExpressionMatch v = volatility.match(s.left(open));
        made.append({ m.captured(1) + QLatin1Char('(') + types.join(QStringLiteral(", ")) + QLatin1Char(')'),
            open < 0 || close <= open ? QString() : s.mid(open + 2, close - open - 2),
            v.hasMatch() ? v.captured(1).left(1).toLower() : QStringLiteral("v") });
    }
    return made;
}

// Whether every function of the block is there as the block makes it.
bool heldAsMade(const platform::Database &db, const QList<MadeFunction> &made)
{
    for (const MadeFunction &f : made) {
        QSqlQuery q = db.run(QStringLiteral("select p.prosrc, p.provolatile from pg_proc p where p.oid = to_regprocedure(:f)"),
            { { QStringLiteral("f"), f.signature } });
        if (!q.next() || q.value(0).toString() != f.body || q.value(1).toString() != f.volatility)
            return false;
    }
    return true;
}

// The function a statement makes or grants, for a message; else its first line.
QString whatItTouches(const QString &statement)
{
    static const QRegularExpression function(
        QStringLiteral("FUNCTION\\s+([\\w.]+\\([^)]*\\))"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = function.match(statement);
    return m.hasMatch() ? m.captured(1) : statement.trimmed().section(QLatin1Char('\n'), 0, 0);
}

// A refused statement raises with the function it touches and the server's
// own words, not the engine's "General SQL error." alone.
void runNamed(platform::Database &db, const QString &statement)
{
    try {
        db.execSQL(statement);
    } catch (const platform::EDBEngineError &e) {
        const QString words = e.errorCount() > 1 ? e.errors(1).message : e.message();
        throw platform::Exception(QStringLiteral("%1 不能替换: %2").arg(whatItTouches(statement), words));
    }
}

// The statements that leave the block's functions callable by `reports` and
// their owner alone; none when they are so already. The reports' own grant
// counts, not one through PUBLIC, which goes. A role the server does not have
// gets nothing, and everyone else still loses the right.
QStringList rightsStatements(const platform::Database &db, const QString &reports)
{
    QSqlQuery q = db.run(QStringLiteral(
        "with r as (select to_regrole(:r) as id) "
        "select p.oid::regprocedure::text, "
        "       coalesce(string_agg(case when a.grantee = 0 then 'PUBLIC' else quote_ident(pg_get_userbyid(a.grantee)) end, ',') "
        "                filter (where a.grantee is not null and a.grantee is distinct from r.id::oid), ''), "
        "       r.id is null or coalesce(bool_or(a.grantee = r.id::oid), false), "
        "       r.id::regrole::text "
        "from r cross join pg_proc p "
        "left join lateral aclexplode(coalesce(p.proacl, acldefault('f', p.proowner))) a "
        "       on a.privilege_type = 'EXECUTE' and a.grantee <> p.proowner "
        "where p.pronamespace = 'dbo'::regnamespace and lower(p.proname) = any(:n) "
        "group by p.oid, r.id order by 1"),
        { { QStringLiteral("r"), reports },
            { QStringLiteral("n"), QStringLiteral("{%1}").arg(reportFunctionNames().join(QLatin1Char(','))) } });
    QStringList statements;
    while (q.next()) {
        const QString function = q.value(0).toString();
        for (const QString &other : q.value(1).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            statements << QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM %2").arg(function, other);
        if (!q.value(2).toBool())
            statements << QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(function, q.value(3).toString());
    }
    return statements;
}

} // namespace

QString reportFunctionsBlock()
{
    static const QString block = [] {
        QFile in(platform::SchemaRunner::scriptFile(
            platform::SchemaRunner::defaultRoot(), QStringLiteral("accountbook"), platform::Engine::PostgreSQL));
        const QString text = in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
        const qsizetype begin = text.indexOf(kBegin);
        const qsizetype end = text.indexOf(kEnd, begin);
        return begin < 0 || end < 0 ? QString() : text.mid(begin, end + kEnd.size() - begin);
    }();
    if (block.isEmpty())
        throw platform::Exception(QStringLiteral("数据库脚本 accountbook 中没有报表函数"));
    return block;
}

QStringList reportFunctionNames()
{
    static const QRegularExpression made(QStringLiteral("^CREATE OR REPLACE FUNCTION dbo\\.(\\w+)"),
        QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = made.globalMatch(reportFunctionsBlock()); it.hasNext();)
        names << it.next().captured(1).toLower();
    names.removeDuplicates();
    return names;
}

bool bringReportFunctionsUpToDate(platform::Database &db, const QString &reportsLogin)
{
    if (db.engine() != platform::Engine::PostgreSQL)
        return false;
    const QString block = reportFunctionsBlock();
    const bool stale = !heldAsMade(db, madeFunctions(block));
    if (!stale && (reportsLogin.isEmpty() || rightsStatements(db, reportsLogin).isEmpty()))
        return false;
    db.StartTransaction();
    try {
        if (stale)
            for (const QString &statement : platform::Database::splitScript(block, db.engine()))
                runNamed(db, statement);
        // Functions the block made are callable by PUBLIC until revoked here;
        // with no reports' login yet, by their owner alone.
        if (!reportsLogin.isEmpty())
            for (const QString &statement : rightsStatements(db, reportsLogin))
                runNamed(db, statement);
        else
            for (const MadeFunction &f : madeFunctions(block))
                runNamed(db, QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(f.signature));
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
    return true;
}

} // namespace corelink
