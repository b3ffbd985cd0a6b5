/*
 * Compares the functions and views that a PostgreSQL schema script defines with those the database
 * holds, remakes the ones that differ and then settles who may execute the functions.
 * bringDefinitionsUpToDate drives it: the script becomes a list of Definition, probe() makes them
 * under pg_temp in a transaction it rolls back, and Upgrade replaces the stale ones in a second
 * transaction that also carries the rights. Each Probe points into the definition list, so that
 * list must stay alive and unchanged until the rights are done. Statements the server may refuse
 * run under a savepoint through tryStatement, which needs a transaction already open.
 */
#include "corelink/bookdefinitions.h"

#include "corelink/reportbookfunctions.h"

#include "platform/db/database.h"
#include "platform/db/engineerror.h"
#include "platform/db/schemarunner.h"
#include "platform/exception.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace corelink {

namespace {

// One function or view of the script.
struct Definition
{
    bool view = false;
    QString name;      // lower case, without its schema
    // Kept apart from the name so that the same text can follow different heads: "CREATE FUNCTION
    // dbo.f(a int) RETURNS int ..." is held as f and "a int) RETURNS int ...", and probe() puts
    // "pg_temp.f(" before it while Upgrade puts "dbo.f(".
    QString rest;      // a function's text after "name(", a view's after its name
    QStringList tables; // a view's: what it selects from
    // Set only for functions of the accountbook schema; it decides which of the two logins may
    // execute the function and how a change is reported.
    bool report = false;
};

// Matches a CREATE FUNCTION in dbo, past any "--" lines before it, up to and including the opening
// parenthesis. The end of the match is therefore where the argument list starts.
const QRegularExpression &functionHead()
{
    static const QRegularExpression head(
        QStringLiteral("^(?:\\s*--[^\\n]*\\n)*\\s*CREATE\\s+(?:OR\\s+REPLACE\\s+)?FUNCTION\\s+dbo\\.(\\w+)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    return head;
}

// Views are matched by a bare name, without a schema. The match stops right after the name, so a
// column list or the AS that follows stays in the rest.
const QRegularExpression &viewHead()
{
    static const QRegularExpression head(
        QStringLiteral("^(?:\\s*--[^\\n]*\\n)*\\s*CREATE\\s+(?:OR\\s+REPLACE\\s+)?VIEW\\s+(\\w+)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return head;
}

// Keeps the script's order, which Upgrade relies on when it remakes views that select from one
// another. Throws when the script cannot be opened.
QList<Definition> readDefinitions(const QString &schema)
{
    const QString file = platform::SchemaRunner::scriptFile(platform::SchemaRunner::defaultRoot(), schema,
                                                            platform::Engine::PostgreSQL);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw platform::Exception(QStringLiteral("无法读取数据库脚本 %1：%2").arg(file, in.errorString()));
    // Takes the word after each FROM or JOIN: "from A x join B y" gives A and B. The caller looks
    // these up to decide whether the database can hold the view at all.
    static const QRegularExpression from(QStringLiteral("\\b(?:FROM|JOIN)\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Stays empty for other schemas, so none of their functions counts as a report function. The
    // lookup below is case-sensitive against the lower-cased name.
    QStringList reportNames;
    if (schema == QLatin1String("accountbook"))
        reportNames = reportFunctionNames();
    QList<Definition> out;
    for (const QString &statement :
         platform::Database::splitScript(QString::fromUtf8(in.readAll()), platform::Engine::PostgreSQL)) {
        // Statements that match neither head, such as those making tables and indexes, are passed
        // over.
        if (const QRegularExpressionMatch f = functionHead().match(statement); f.hasMatch()) {
            const QString name = f.captured(1).toLower();
            out.append({ false, name, statement.mid(f.capturedEnd()), {}, reportNames.contains(name) });
        } else if (const QRegularExpressionMatch v = viewHead().match(statement); v.hasMatch()) {
            Definition d { true, v.captured(1).toLower(), statement.mid(v.capturedEnd()), {}, false };
            for (auto it = from.globalMatch(d.rest); it.hasNext();)
                d.tables << it.next().captured(1);
            out.append(d);
        }
    }
    return out;
}

// Picks the most telling text an exception offers. An engine error with two or more entries gives
// the message of entry 1, one with fewer gives its overall message, and a plain standard exception
// is read in the local 8-bit encoding.
QString serverWords(const std::exception &e)
{
    if (const auto *engine = dynamic_cast<const platform::EDBEngineError *>(&e))
        return engine->errorCount() > 1 ? engine->errors(1).message : engine->message();
    if (const auto *p = dynamic_cast<const platform::Exception *>(&e))
        return p->message();
    return QString::fromLocal8Bit(e.what());
}

// A statement under a savepoint: false (and the transaction usable) when the server refused it.
bool tryStatement(platform::Database &db, const QString &statement, QString *why = nullptr)
{
    // PostgreSQL refuses every further statement of a transaction after an error; going back to
    // this savepoint lifts that, so the caller can try another way in the same transaction.
    db.execSQL(QStringLiteral("SAVEPOINT tavor_definition"));
    try {
        db.execSQL(statement);
    } catch (const platform::EDBEngineError &e) {
        // Another connection's lock: the caller tries again later.
        if (e.errorCode() == platform::DBIERR_DEADLOCK)
            throw;
        if (why)
            *why = serverWords(e);
        // ROLLBACK TO undoes the statement but keeps the savepoint defined. The next call sets a
        // newer one of the same name, and PostgreSQL then uses the newest.
        db.execSQL(QStringLiteral("ROLLBACK TO SAVEPOINT tavor_definition"));
        return false;
    } catch (const std::exception &e) {
        if (why)
            *why = serverWords(e);
        db.execSQL(QStringLiteral("ROLLBACK TO SAVEPOINT tavor_definition"));
        return false;
    }
    db.execSQL(QStringLiteral("RELEASE SAVEPOINT tavor_definition"));
    return true;
}

// How PostgreSQL prints a function, without the schema it lives in.
const QString kFunctionText = QStringLiteral(
    "regexp_replace(pg_get_functiondef(%1), '^CREATE OR REPLACE FUNCTION [^.(]+\\.', '')");

// The book's function of a probe's signature: "dbo.name(types)".
QString bookSignature(platform::Database &db, const QString &probeOid)
{
    QSqlQuery q = db.run(QStringLiteral("select format('dbo.%I(%s)', proname, oidvectortypes(proargtypes)) from pg_proc "
                                        "where oid = cast(:o as oid)"),
                         { { QStringLiteral("o"), probeOid } });
    return q.next() ? q.value(0).toString() : QString();
}

// One made function or view and whether the book holds it as the script makes it.
struct Probe
{
    // Not owned: it points into the list given to probe(), so removing or adding definitions
    // afterwards would leave it dangling.
    const Definition *definition = nullptr;
    QString signature; // a function's, as the book names it
    // True as well when the book lacks the object or when the server refused the script's text
    // under pg_temp; the real replacement then either works or reports the refusal.
    bool stale = false;
};

// The script's definitions made under pg_temp and compared with the book's, in a
// transaction rolled back whatever happens: nothing of the book is touched.
QList<Probe> probe(platform::Database &db, const QList<Definition> &definitions)
{
    QList<Probe> probes;
    db.StartTransaction();
    try {
        // Without this PostgreSQL would check each body on creation and refuse a function that
        // reads something the database does not have yet. SET LOCAL ends with the transaction.
        db.execSQL(QStringLiteral("SET LOCAL check_function_bodies = off"));
        int n = 0;
        for (const Definition &d : definitions) {
            // Starts as stale, so that only a comparison that came out equal spares the object
            // from being made again.
            Probe p { &d, {}, true };
            if (d.view) {
                // Each view gets a name of its own, tavor_probe_1, tavor_probe_2 and so on.
                // Temporary relations are found before those of public, so a probe under the
                // book's name would be picked up by later probes that select from that view, and
                // their printed text would differ. Functions can keep their names, as PostgreSQL
                // does not search pg_temp for unqualified function names.
                const QString temp = QStringLiteral("tavor_probe_%1").arg(++n);
                if (tryStatement(db, QStringLiteral("CREATE TEMP VIEW %1%2").arg(temp, d.rest))) {
                    // Compares the query as PostgreSQL prints it and also the columns' names and
                    // types in order. to_regclass gives null for a name that does not exist, so a
                    // view missing from the book yields no row.
                    QSqlQuery q = db.run(QStringLiteral(
                        "select pg_get_viewdef(b.oid) = pg_get_viewdef(t.oid) and "
                        "(select string_agg(attname || ' ' || format_type(atttypid, atttypmod), ',' order by attnum) "
                        "   from pg_attribute where attrelid = b.oid and attnum > 0 and not attisdropped) = "
                        "(select string_agg(attname || ' ' || format_type(atttypid, atttypmod), ',' order by attnum) "
                        "   from pg_attribute where attrelid = t.oid and attnum > 0 and not attisdropped) "
                        "from pg_class b, pg_class t where b.oid = to_regclass('public.' || :b) "
                        "and t.oid = to_regclass('pg_temp.' || :t)"),
                        { { QStringLiteral("b"), d.name }, { QStringLiteral("t"), temp } });
                    // No row, a null comparison and false all count as stale.
                    p.stale = !(q.next() && q.value(0).toBool());
                }
            } else if (tryStatement(db, QStringLiteral("CREATE FUNCTION pg_temp.%1(%2").arg(d.name, d.rest))) {
                // Dropped below before the next one: the only one of its name there.
                QSqlQuery made = db.run(QStringLiteral("select oid::text, oid::regprocedure::text from pg_proc "
                                                       "where pronamespace = pg_my_temp_schema() and proname = :n"),
                                        { { QStringLiteral("n"), d.name } });
                if (made.next()) {
                    const QString oid = made.value(0).toString();
                    const QString temp = made.value(1).toString();
                    // Taken from the probe even when the book has no such function yet; an empty
                    // signature later means that the probe itself could not be made.
                    p.signature = bookSignature(db, oid);
                    // The printed texts differ in their schema, so kFunctionText cuts it off:
                    // "CREATE OR REPLACE FUNCTION pg_temp_3.f(" and "CREATE OR REPLACE FUNCTION
                    // dbo.f(" both become "f(". When the book lacks the function, to_regprocedure
                    // gives null, the comparison is null and the probe stays stale.
                    QSqlQuery q = db.run(QStringLiteral("select %1 = %2 from pg_proc t where t.oid = cast(:o as oid)")
                                             .arg(kFunctionText.arg(QStringLiteral("t.oid")),
                                                  kFunctionText.arg(QStringLiteral("to_regprocedure(:s)"))),
                                         { { QStringLiteral("o"), oid }, { QStringLiteral("s"), p.signature } });
                    p.stale = !(q.next() && q.value(0).toBool());
                    // Dropped by its name with argument types, so that an overload later in the
                    // script is again the only match for proname.
                    db.execSQL(QStringLiteral("DROP FUNCTION %1").arg(temp));
                }
            }
            probes << p;
        }
    } catch (...) {
        db.Rollback();
        throw;
    }
    db.Rollback();
    return probes;
}

// The grants on an object as statements that give them again after it is made anew.
QStringList grantsOf(platform::Database &db, const QString &object, bool view)
{
    // Must be read before the drop, as the grants vanish with the object. An object whose rights
    // were never changed has a null acl, which explodes to no rows and gives no statements. The
    // owner is left out because a new object gives its owner the rights anyway, and grantee 0 is
    // PUBLIC, which has no role name to look up.
    const QString sql = view
        ? QStringLiteral("select format('GRANT %s ON %s TO %s', a.privilege_type, c.oid::regclass, "
                         "case when a.grantee = 0 then 'PUBLIC' else quote_ident(pg_get_userbyid(a.grantee)) end) "
                         "from pg_class c, aclexplode(c.relacl) a where c.oid = to_regclass(:o) and a.grantee <> c.relowner")
        : QStringLiteral("select format('GRANT %s ON FUNCTION %s TO %s', a.privilege_type, p.oid::regprocedure, "
                         "case when a.grantee = 0 then 'PUBLIC' else quote_ident(pg_get_userbyid(a.grantee)) end) "
                         "from pg_proc p, aclexplode(p.proacl) a where p.oid = to_regprocedure(:o) and a.grantee <> p.proowner");
    QSqlQuery q = db.run(sql, { { QStringLiteral("o"), object } });
    QStringList grants;
    while (q.next())
        grants << q.value(0).toString();
    return grants;
}

// What depends on a function or view and is not one of the script's own views.
QStringList othersDependingOn(platform::Database &db, const QString &object, bool view, const QSet<QString> &ownViews,
                              QStringList *views)
{
    // PostgreSQL records a view's dependencies on its rewrite rule, so the rule is followed
    // through ev_class to the view it belongs to. The last condition leaves out a view's
    // dependency on itself through its own rule. Only normal dependencies count, as automatic and
    // internal ones go along with the object without stopping a drop. Anything that is not a view
    // in public is described by pg_describe_object.
    QSqlQuery q = db.run(QStringLiteral(
        "select distinct coalesce(v.relname, pg_describe_object(d.classid, d.objid, d.objsubid)), v.relname is not null "
        "from pg_depend d left join pg_rewrite r on d.classid = 'pg_rewrite'::regclass and r.oid = d.objid "
        "left join pg_class v on v.oid = r.ev_class and v.relkind = 'v' and v.relnamespace = 'public'::regnamespace "
        "where d.refobjid = %1 and d.deptype = 'n' and (v.oid is null or v.oid <> d.refobjid)")
                             .arg(view ? QStringLiteral("to_regclass(:o)") : QStringLiteral("to_regprocedure(:o)")),
                         { { QStringLiteral("o"), object } });
    QStringList others;
    while (q.next()) {
        const QString name = q.value(0).toString();
        // A script view that was left out for want of its tables is not in ownViews, so if it
        // exists it counts among the others and stops the drop.
        if (q.value(1).toBool() && ownViews.contains(name))
            *views << name;
        else
            others << name;
    }
    return others;
}

// Replaces what the probes found stale, inside a transaction that the caller opens and ends. A
// refusal is thrown and nothing is undone here, so the caller must roll back. It keeps references
// to the database and the probes and must not outlive either.
class Upgrade
{
public:
    Upgrade(platform::Database &db, const QList<Probe> &probes)
        : m_db(db)
        , m_probes(probes)
    {
        for (const Probe &p : probes)
            if (p.definition->view)
                m_ownViews.insert(p.definition->name);
    }

    // Every stale function, then every stale view; throws platform::Exception naming what was refused.
    QStringList run()
    {
        // The setting made in probe() ended with that transaction, so it is needed once more here.
        m_db.execSQL(QStringLiteral("SET LOCAL check_function_bodies = off"));
        // Functions go first because dropping one can take script views with it; those land in
        // m_dropped and the loop below makes them again.
        for (const Probe &p : std::as_const(m_probes))
            if (p.stale && !p.definition->view)
                replaceFunction(p);
        // A view that was up to date is still made again if something beneath it had to be
        // dropped. One dropped while this loop runs is picked up when the loop reaches it, which
        // depends on the script writing a view after the views it selects from.
        for (const Probe &p : std::as_const(m_probes))
            if (p.definition->view && (p.stale || m_dropped.contains(p.definition->name)))
                replaceView(*p.definition);
        return m_changed;
    }

private:
    void fail(const QString &what, const QString &why)
    {
        throw platform::Exception(QStringLiteral("%1 不能替换: %2").arg(what, why));
    }

    // Dropped with the script's own views on it (made again below); the shop's objects stop it.
    void drop(const QString &object, bool view)
    {
        QStringList views;
        // Checked before anything is dropped at this level, so that the message names the objects
        // that stand in the way.
        const QStringList others = othersDependingOn(m_db, object, view, m_ownViews, &views);
        if (!others.isEmpty())
            fail(object, QStringLiteral("%1 依赖于它：删除它，再运行一次，然后重新创建它")
                             .arg(others.join(QStringLiteral(", "))));
        // Recurses from the bottom up: if view a reads function f and view b reads a, dropping f
        // drops b, then a, then f. A view can be reached along two paths, hence the check for one
        // that is already gone.
        for (const QString &v : std::as_const(views))
            if (!m_dropped.contains(v))
                dropView(v);
        QString why;
        // Issued without CASCADE, so the server refuses instead of silently removing a dependent.
        if (!tryStatement(m_db, QStringLiteral("DROP %1 %2").arg(view ? QStringLiteral("VIEW") : QStringLiteral("FUNCTION"), object), &why))
            fail(object, why);
    }

    void dropView(const QString &name)
    {
        // Saved while the view still exists; replaceView gives these grants back once it is made
        // again.
        m_grants.insert(name, grantsOf(m_db, name, true));
        m_dropped.insert(name);
        drop(name, true);
    }

    // Tries in place first, since CREATE OR REPLACE keeps the function's grants and whatever
    // depends on it. Only when the server refuses is the function dropped and made with the same
    // statement.
    void replaceFunction(const Probe &p)
    {
        const Definition &d = *p.definition;
        const QString statement = QStringLiteral("CREATE OR REPLACE FUNCTION dbo.%1(%2").arg(d.name, d.rest);
        QString why;
        if (!tryStatement(m_db, statement, &why)) {
            // Without a signature the probe was refused too, so there is no known function to drop
            // and the server's words are passed on.
            if (p.signature.isEmpty())
                fail(QStringLiteral("dbo.%1").arg(d.name), why);
            // Its result or its arguments' names changed: only made anew.
            const QStringList grants = grantsOf(m_db, p.signature, false);
            // May also drop script views that use the function; run() makes those after all the
            // functions.
            drop(p.signature, false);
            if (!tryStatement(m_db, statement, &why))
                fail(p.signature, why);
            // Gives back what the old function had. Execution by PUBLIC, which a new function gets
            // by default, is dealt with afterwards by rightsStatements.
            for (const QString &g : grants)
                m_db.execSQL(g);
        }
        // Report functions all add the same label, which the caller folds into one entry.
        m_changed << (d.report ? QStringLiteral("报表函数") : QStringLiteral("函数 %1").arg(p.signature));
    }

    // PostgreSQL replaces a view in place only if its existing columns keep their names, types and
    // order and new ones come at the end. Otherwise the view is dropped with the script views on
    // it, made anew and given its saved grants.
    void replaceView(const Definition &d)
    {
        QString why;
        // A view already dropped in this run has nothing to replace and goes straight to CREATE
        // VIEW.
        if (m_dropped.contains(d.name) || !tryStatement(m_db, QStringLiteral("CREATE OR REPLACE VIEW %1%2").arg(d.name, d.rest), &why)) {
            if (!m_dropped.contains(d.name) && m_db.run(QStringLiteral("select to_regclass(:v) is not null"), { { QStringLiteral("v"), d.name } }).next())
                dropView(d.name);
            if (!tryStatement(m_db, QStringLiteral("CREATE VIEW %1%2").arg(d.name, d.rest), &why))
                fail(QStringLiteral("视图 %1").arg(d.name), why);
            for (const QString &g : m_grants.value(d.name))
                m_db.execSQL(g);
        }
        m_changed << QStringLiteral("视图 %1").arg(d.name);
    }

    platform::Database &m_db;
    // The caller's list, read again for the rights after run() has finished.
    const QList<Probe> &m_probes;
    QSet<QString> m_ownViews;
    // Names stay here after the view is made again: the set tells which views were dropped during
    // this run, not which are absent now.
    QSet<QString> m_dropped;
    // By view name, filled just before the drop.
    QHash<QString, QStringList> m_grants;
    QStringList m_changed;
};

// The statements that leave each of the script's functions callable by its login
// alone besides its owner: the reports' login the report functions, the registers'
// every other. A login not named keeps what it has; once one of the report functions
// (or one of the others) was made anew, PUBLIC holds none of them.
QStringList rightsStatements(platform::Database &db, const QList<Probe> &probes, const BookLogins &logins)
{
    QStringList ours, reports;
    // One stale function marks its whole group, report or other, as made anew, and PUBLIC then
    // loses its right on every function of that group.
    bool reportMade = false, otherMade = false;
    for (const Probe &p : probes) {
        if (p.definition->view || p.signature.isEmpty())
            continue;
        ours << p.signature;
        if (p.definition->report)
            reports << p.signature;
        (p.definition->report ? reportMade : otherMade) |= p.stale;
    }
    // One row per existing function: its name, the grantees to revoke, whether no grant is needed,
    // and the login's role. Signatures are joined with a bar because they contain commas
    // themselves. An empty login name becomes null, and then only PUBLIC can be revoked, and only
    // if the group was made anew. A null proacl stands for the defaults, which let PUBLIC execute,
    // so acldefault spells them out. The owner is never listed.
    QSqlQuery q = db.run(QStringLiteral(
        "with f as (select to_regprocedure(s) as oid, s = any(string_to_array(:rf, '|')) as report, "
        "                  case when s = any(string_to_array(:rf, '|')) then cast(:mr as boolean) else cast(:mo as boolean) end as made "
        "             from unnest(string_to_array(:f, '|')) s), "
        "     w as (select f.oid, f.made, case when f.report then nullif(:rp, '') else nullif(:rr, '') end as named "
        "             from f where f.oid is not null) "
        "select format('dbo.%I(%s)', p.proname, oidvectortypes(p.proargtypes)), "
        "       coalesce(string_agg(case when a.grantee = 0 then 'PUBLIC' else quote_ident(pg_get_userbyid(a.grantee)) end, ',') "
        "                filter (where a.grantee is not null and ((w.named is not null and a.grantee is distinct from to_regrole(w.named)::oid) "
        "                                                         or (a.grantee = 0 and w.made))), ''), "
        "       to_regrole(w.named) is null or coalesce(bool_or(a.grantee = to_regrole(w.named)::oid), false), "
        "       to_regrole(w.named)::text "
        "from w join pg_proc p on p.oid = w.oid "
        "left join lateral aclexplode(coalesce(p.proacl, acldefault('f', p.proowner))) a "
        "       on a.privilege_type = 'EXECUTE' and a.grantee <> p.proowner "
        "group by w.oid, w.named, w.made, p.proname, p.proargtypes order by 1"),
        { { QStringLiteral("f"), ours.join(QLatin1Char('|')) },
          { QStringLiteral("rf"), reports.join(QLatin1Char('|')) },
          { QStringLiteral("mr"), reportMade ? QStringLiteral("true") : QStringLiteral("false") },
          { QStringLiteral("mo"), otherMade ? QStringLiteral("true") : QStringLiteral("false") },
          { QStringLiteral("rr"), logins.registers },
          { QStringLiteral("rp"), logins.reports } });
    QStringList statements;
    while (q.next()) {
        const QString function = q.value(0).toString();
        // With a registers login pos and a non-report function dbo.f(integer) that still has
        // default rights, this gives "REVOKE ALL ON FUNCTION dbo.f(integer) FROM PUBLIC", followed
        // by a GRANT EXECUTE to pos. Once both have run, the same query gives no statements.
        for (const QString &other : q.value(1).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            statements << QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM %2").arg(function, other);
        // Also true when the server has no role of that name, so no grant to an unknown role is
        // attempted.
        if (!q.value(2).toBool())
            statements << QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(function, q.value(3).toString());
    }
    return statements;
}

// The function a rights statement names, as what changed: the report functions as one.
QString rightsChanged(const QString &statement, const QList<Probe> &probes)
{
    // In both kinds of statement the signature stands between blanks, so searching with them keeps
    // one name from matching the tail of a longer one.
    for (const Probe &p : probes)
        if (!p.definition->view && p.definition->report && statement.contains(QStringLiteral(" %1 ").arg(p.signature)))
            return QStringLiteral("报表函数");
    return QStringLiteral("权限 ") + statement;
}

// The database server's functions the set-up revokes from the shop's logins that
// they may still call (only the server's administrator may revoke them).
QStringList callableStill(platform::Database &db, const BookLogins &logins)
{
    // Without a login to ask about the list is not even read, so a missing file matters only when
    // a login is named.
    if (db.engine() != platform::Engine::PostgreSQL || (logins.registers.isEmpty() && logins.reports.isEmpty()))
        return {};
    const QString file = QDir(platform::SchemaRunner::defaultRoot()).filePath(QStringLiteral("revoked-functions.txt"));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        throw platform::Exception(QStringLiteral("无法读取数据库脚本 %1：%2").arg(file, in.errorString()));
    QStringList patterns;
    for (const QString &line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
        const QString pattern = line.trimmed();
        // Each remaining line is a regular expression. They are joined with a bar into one, so a
        // line matches anywhere in a function's name unless it carries its own anchors.
        if (!pattern.isEmpty() && !pattern.startsWith(QLatin1Char('#')))
            patterns << pattern;
    }
    // has_function_privilege also counts what a login gets through PUBLIC or another role. A login
    // the server does not know becomes null and is skipped, and a name callable by either login is
    // listed once.
    QSqlQuery q = db.run(QStringLiteral(
        "select string_agg(distinct p.proname, ', ' order by p.proname) from pg_proc p, "
        "unnest(array[to_regrole(nullif(:rr, '')), to_regrole(nullif(:rp, ''))]) r "
        "where r is not null and p.pronamespace = 'pg_catalog'::regnamespace and p.proname ~ :p "
        "and has_function_privilege(r, p.oid, 'EXECUTE')"),
        { { QStringLiteral("rr"), logins.registers }, { QStringLiteral("rp"), logins.reports },
          { QStringLiteral("p"), patterns.join(QLatin1Char('|')) } });
    // The aggregate returns a row even when nothing matches; its null then reads as an empty
    // string and gives an empty list.
    return q.next() && !q.value(0).toString().isEmpty() ? q.value(0).toString().split(QStringLiteral(", ")) : QStringList();
}

// True for the owner of dbo and for a role that has the owner's privileges through membership.
// TEMP is asked for as well because probe() makes its copies in the temporary schema. A database
// without dbo gives no row and so false.
bool ownsDbo(platform::Database &db)
{
    QSqlQuery q = db.run(QStringLiteral(
        "select pg_has_role(n.nspowner, 'USAGE') and has_database_privilege(current_database(), 'TEMP') "
        "from pg_namespace n where n.nspname = 'dbo'"));
    return q.next() && q.value(0).toBool();
}

} // namespace

// Unlike bringDefinitionsUpToDate, this lets exceptions from reading the list or from the query
// reach the caller.
QStringList functionsStillCallable(platform::Database &db, const BookLogins &logins)
{
    return callableStill(db, logins);
}

// With a and b both keeping f and g, and c keeping only f, the middle of the message reads "f,
// g（a, b）；f（c）".
QString stillCallableWarning(const QList<std::pair<QString, QStringList>> &byDatabase)
{
    // Databases that keep the same functions are named together.
    QList<std::pair<QStringList, QStringList>> groups;
    for (const auto &[database, functions] : byDatabase) {
        if (functions.isEmpty())
            continue;
        // Lists are equal only in the same order, which callableStill provides by sorting the
        // names.
        auto it = std::find_if(groups.begin(), groups.end(), [&functions](const auto &g) { return g.first == functions; });
        if (it == groups.end())
            groups.append({ functions, { database } });
        else
            it->second << database;
    }
    if (groups.isEmpty())
        return {};
    QStringList parts;
    for (const auto &[functions, databases] : std::as_const(groups))
        parts << QStringLiteral("%1（%2）").arg(functions.join(QStringLiteral(", ")), databases.join(QStringLiteral(", ")));
    return QStringLiteral("收银机或报表的登录仍可调用 %1：只有数据库服务器的管理员能收回，请再运行 scripts/setup-postgres")
        .arg(parts.join(QStringLiteral("；")));
}

DefinitionsUpgrade bringDefinitionsUpToDate(platform::Database &db, const QString &schema, const BookLogins &logins)
{
    DefinitionsUpgrade result;
    if (db.engine() != platform::Engine::PostgreSQL)
        return result;
    try {
        // Asked before the ownership check, so a login that may not change the definitions still
        // gets this answer.
        result.stillCallable = callableStill(db, logins);
        if (!ownsDbo(db))
            return result;
        // Views are removed from the list before probe() takes pointers into it; from then on it
        // must not change.
        QList<Definition> definitions = readDefinitions(schema);
        // A view over tables this database does not have (an older kind of book) is not its to make.
        definitions.removeIf([&db](const Definition &d) {
            if (!d.view)
                return false;
            for (const QString &t : d.tables)
                if (db.matchTableName(t).isEmpty())
                    return true;
            return false;
        });
        const QList<Probe> probes = probe(db, definitions);
        const bool stale = std::any_of(probes.cbegin(), probes.cend(), [](const Probe &p) { return p.stale; });
        QStringList changed;
        QStringList rights;
        // With every definition up to date only the rights can differ, and if those are right too,
        // no second transaction is opened.
        if (!stale) {
            rights = rightsStatements(db, probes, logins);
            if (rights.isEmpty())
                return result;
        }
        // Definitions and rights share one transaction, so a refused grant also undoes the
        // functions and views made before it.
        db.StartTransaction();
        try {
            if (stale) {
                changed = Upgrade(db, probes).run();
                // Functions made now are PUBLIC's until the rights below.
                rights = rightsStatements(db, probes, logins);
            }
            for (const QString &statement : std::as_const(rights)) {
                QString why;
                // The savepoint is not used to carry on here: the refusal is caught to put the
                // statement beside the server's words, and the exception then ends the
                // transaction.
                if (!tryStatement(db, statement, &why))
                    throw platform::Exception(QStringLiteral("%1: %2").arg(statement, why));
                changed << rightsChanged(statement, probes);
            }
            db.Commit();
        } catch (...) {
            db.Rollback();
            throw;
        }
        changed.removeDuplicates();
        // Assigned only after the commit, so a result with failed or waiting set lists no changes.
        result.changed = changed;
    } catch (const platform::EDBEngineError &e) {
        // The error code for another connection's lock means try again later and is kept apart
        // from a real refusal.
        if (e.errorCode() == platform::DBIERR_DEADLOCK)
            result.waiting = true;
        else
            result.failed = serverWords(e);
    } catch (const std::exception &e) {
        result.failed = serverWords(e);
    }
    return result;
}

} // namespace corelink
