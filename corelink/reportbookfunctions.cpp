#include "corelink/reportbookfunctions.h"

#include "platform/db/database.h"
#include "platform/db/schemarunner.h"
#include "platform/exception.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace corelink {

namespace {

const QString kBegin = QStringLiteral("-- Report functions: begin\n");
const QString kEnd = QStringLiteral("-- Report functions: end\n");
// The function whose comment names the block a book holds, and the one whose
// rights say who runs reports there.
const QString kMarked = QStringLiteral("dbo.ReportPower(numeric, numeric)");
const QString kReports = QStringLiteral("dbo.UserCompareString(text, text)");

const QString kMarkLine = QStringLiteral("COMMENT ON FUNCTION ") + kMarked + QStringLiteral(" IS '");

// The block's own mark: the SHA-256 of its text without the line that sets the
// mark, so that a book the schema makes carries it.
QString mark(const QString &block)
{
    QString text;
    for (const QString &line : block.split(QLatin1Char('\n')))
        if (!line.startsWith(kMarkLine))
            text += line + QLatin1Char('\n');
    text.chop(1);
    return QStringLiteral("report functions ")
        + QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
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

bool bringReportFunctionsUpToDate(platform::Database &db)
{
    if (db.engine() != platform::Engine::PostgreSQL)
        return false;
    const QString block = reportFunctionsBlock();
    QSqlQuery held = db.run(QStringLiteral("select obj_description(to_regprocedure(:f), 'pg_proc')"),
        { { QStringLiteral("f"), kMarked } });
    if (held.next() && held.value(0).toString() == mark(block))
        return false;
    db.StartTransaction();
    try {
        for (const QString &statement : platform::Database::splitScript(block, db.engine()))
            db.execSQL(statement);
        // Who may call the reports' functions here may call the new ones; a
        // book whose rights were never set keeps the defaults.
        QStringList grantees;
        bool set = false;
        QSqlQuery rights = db.run(QStringLiteral(
            "select p.proacl is not null, case when a.grantee = 0 then 'PUBLIC' else quote_ident(pg_get_userbyid(a.grantee)) end "
            "from pg_proc p left join lateral aclexplode(p.proacl) a on a.privilege_type = 'EXECUTE' "
            "and a.grantee <> p.proowner where p.oid = to_regprocedure(:f)"),
            { { QStringLiteral("f"), kReports } });
        while (rights.next()) {
            set = rights.value(0).toBool();
            if (!rights.value(1).isNull())
                grantees << rights.value(1).toString();
        }
        if (set) {
            QSqlQuery made = db.run(QStringLiteral("select p.oid::regprocedure::text from pg_proc p "
                                                   "where p.pronamespace = 'dbo'::regnamespace and lower(p.proname) = any(:n)"),
                { { QStringLiteral("n"), QStringLiteral("{%1}").arg(reportFunctionNames().join(QLatin1Char(','))) } });
            QStringList functions;
            while (made.next())
                functions << made.value(0).toString();
            for (const QString &f : std::as_const(functions)) {
                db.execSQL(QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(f));
                for (const QString &g : std::as_const(grantees))
                    db.execSQL(QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(f, g));
            }
        }
        // The block's own line sets the mark it holds; one edited without it
        // would come back on every start.
        QSqlQuery now = db.run(QStringLiteral("select obj_description(to_regprocedure(:f), 'pg_proc')"),
            { { QStringLiteral("f"), kMarked } });
        if (!now.next() || now.value(0).toString() != mark(block))
            throw platform::Exception(QStringLiteral("数据库脚本 accountbook 的报表函数标记不是 %1").arg(mark(block)));
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
    return true;
}

} // namespace corelink
