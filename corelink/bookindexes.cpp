/*
 * Adds to an existing database the columns and indexes that its schema script has and it lacks,
 * taking each declaration from the script's own text. bringBookUpToDate works in a fixed order:
 * columns, then functions and views through bringDefinitionsUpToDate, then indexes, as the later
 * steps may read the columns of the first. Columns and indexes are handled one at a time, so one
 * that fails or waits is noted in the result and the rest go on. Parsed scripts sit in a cache
 * shared by all threads. On PostgreSQL indexes are built CONCURRENTLY, which the server refuses
 * inside an open transaction.
 */
#include "corelink/bookindexes.h"

#include "corelink/bookdefinitions.h"

#include "platform/db/database.h"
#include "platform/db/engineerror.h"
#include "platform/db/schemarunner.h"
#include "platform/exception.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <memory>

namespace corelink {

const QString kAccountBookSchema = QStringLiteral("accountbook");
const QString kRegisterSchema = QStringLiteral("tavorpos");
const QString kCashKeyIndex = QStringLiteral("TurnoverCash_Numbered");

namespace {

// What a schema script makes, read once per engine and schema.
struct SchemaScript
{
    QList<BookIndex> indexes;
    // Each table's body, by lower-case name: its column declarations.
    QHash<QString, QStringList> tables;
};

// The declarations of a table body, split at the commas outside parentheses.
QStringList declarations(const QString &body)
{
    // "id int, price numeric(10,2), name text" gives three entries, as the comma in (10,2) is at
    // depth 1. Comments must be gone already, or a comma in one would split a declaration.
    QStringList out;
    int depth = 0;
    QString current;
    for (const QChar ch : body) {
        if (ch == QLatin1Char('('))
            ++depth;
        else if (ch == QLatin1Char(')'))
            --depth;
        if (ch == QLatin1Char(',') && depth == 0) {
            out << current.trimmed();
            current.clear();
        } else {
            current += ch;
        }
    }
    // The last declaration has no comma after it, so it is added here; an empty body gives an
    // empty list.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

// Cuts from "--" to the end of the line but leaves the line break, so the words on either side
// stay apart.
QString withoutComments(const QString &text)
{
    static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
    return QString(text).remove(comment);
}

SchemaScript readScript(platform::Engine engine, const QString &schema)
{
    const QString file = platform::SchemaRunner::scriptFile(platform::SchemaRunner::defaultRoot(), schema, engine);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw platform::Exception(QStringLiteral("无法读取数据库脚本 %1：%2").arg(file, in.errorString()));
    // "CREATE UNIQUE INDEX ix ON t (a, b) WHERE a <> 0" is taken apart into unique, ix, t and "(a,
    // b) WHERE a <> 0". The last part runs to the end of the statement over any line breaks, so a
    // partial index keeps its condition.
    static const QRegularExpression index(
        QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\\w+)\\s+ON\\s+([\\w.]+)\\s*(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The body reaches to the last parenthesis, which must end the statement; a table with options
    // after it is not recorded.
    static const QRegularExpression table(QStringLiteral("^CREATE\\s+TABLE\\s+([\\w.]+)\\s*\\((.*)\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    SchemaScript script;
    for (const QString &statement : platform::Database::splitScript(QString::fromUtf8(in.readAll()), engine)) {
        // Both patterns are anchored at the start, so a comment line before CREATE would keep a
        // statement from matching.
        const QString text = withoutComments(statement).trimmed();
        if (const QRegularExpressionMatch m = index.match(text); m.hasMatch()) {
            script.indexes << BookIndex { m.captured(2), m.captured(3), m.captured(4).trimmed(), !m.captured(1).isEmpty() };
        } else if (const QRegularExpressionMatch t = table.match(text); t.hasMatch()) {
            // Stored in lower case because schemaColumn looks the table up that way.
            script.tables.insert(t.captured(1).toLower(), declarations(t.captured(2)));
        }
    }
    // A script that yields nothing is an error; an empty result would be cached and make a
    // database look complete.
    if (script.indexes.isEmpty() && script.tables.isEmpty())
        throw platform::Exception(QStringLiteral("数据库脚本 %1 中没有表").arg(file));
    return script;
}

// The returned reference stays valid for the life of the process: entries are never removed, and
// the shared pointer keeps the object in place when the hash grows. Changes to a script file are
// not seen once it has been read.
const SchemaScript &script(platform::Engine engine, const QString &schema)
{
    static QMutex lock;
    static QHash<QString, std::shared_ptr<const SchemaScript>> read;
    const QString key = QString::number(int(engine)) + QLatin1Char('/') + schema;
    QMutexLocker locked(&lock);
    auto it = read.constFind(key);
    // Read while the lock is held, so two threads never parse the same script twice. If reading
    // throws, nothing is stored and the next call tries again.
    if (it == read.constEnd())
        it = read.insert(key, std::make_shared<const SchemaScript>(readScript(engine, schema)));
    return **it;
}

QString errorText(const std::exception &e)
{
    if (const auto *p = dynamic_cast<const platform::Exception *>(&e))
        return p->message();
    return QString::fromLocal8Bit(e.what());
}

// Another connection's lock outlived the connection's lock time-out (a till's open
// transaction): the index is made at a later try, not waited for.
bool waitedOnALock(const std::exception &e)
{
    const auto *engine = dynamic_cast<const platform::EDBEngineError *>(&e);
    return engine && engine->errorCode() == platform::DBIERR_DEADLOCK;
}

// Made where missing; `if not exists` as well, for a program that made it meanwhile. On
// PostgreSQL without blocking the tills' writes to the table, and an index such a build
// left unfinished (invalid) is dropped first.
void create(platform::Database &db, const BookIndex &ix)
{
    if (hasIndex(db, ix.name))
        return;
    const bool postgres = db.engine() == platform::Engine::PostgreSQL;
    // hasIndex does not count an invalid index, so one may still hold the name. IF NOT EXISTS
    // would then find it, skip the build and leave it invalid.
    if (postgres)
        db.execSQL(QStringLiteral("DROP INDEX CONCURRENTLY IF EXISTS %1").arg(ix.name));
    db.execSQL(ix.createStatement(postgres));
}

QString cashKeyRefusal(const QString &why)
{
    return QStringLiteral("服务器缺少出入款编号的唯一索引 %1，且无法建立：%2。出入款数据未提交。").arg(kCashKeyIndex, why);
}

// Duplicate numbered movements, named; empty once the key is there. Throws the database's refusal.
QString makeCashKey(platform::Database &db, const BookIndex &key)
{
    if (hasIndex(db, key.name))
        return {};
    // Looked for before the index is built so that the message can name the ids, rather than
    // passing on the server's refusal of a unique index.
    const QStringList duplicates = duplicateNumberedCash(db);
    if (!duplicates.isEmpty())
        return QStringLiteral("服务器上的出入款编号有重复：%1。请先更正这些出入款，出入款数据未提交。")
            .arg(duplicates.join(QStringLiteral("，")));
    create(db, key);
    return {};
}

} // namespace

// A unique index made concurrently reads "CREATE UNIQUE INDEX CONCURRENTLY IF NOT EXISTS ix ON t
// (a)". All five values go into a single arg call, so a percent sign inside a definition is not
// taken for a placeholder.
QString BookIndex::createStatement(bool concurrently) const
{
    return QStringLiteral("CREATE %1INDEX %2IF NOT EXISTS %3 ON %4 %5")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), concurrently ? QStringLiteral("CONCURRENTLY ") : QString(),
            name, table, definition);
}

// The type holds everything after the column's name, so a NOT NULL or DEFAULT in the script is
// added too. Rows already in the table can meet NOT NULL only if a default comes with it.
QString BookColumn::addStatement() const
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, name, type);
}

const QList<BookIndex> &laterBookIndexes(platform::Engine engine, const QString &schema)
{
    return script(engine, schema).indexes;
}

// The name is compared without regard to case. A name the script does not have throws, so the
// caller never gets an empty index.
BookIndex schemaIndex(platform::Engine engine, const QString &schema, const QString &name)
{
    for (const BookIndex &ix : laterBookIndexes(engine, schema))
        if (ix.name.compare(name, Qt::CaseInsensitive) == 0)
            return ix;
    throw platform::Exception(QStringLiteral("数据库脚本 %1 中没有索引 %2").arg(schema, name));
}

BookColumn schemaColumn(platform::Engine engine, const QString &schema, const QString &table, const QString &name)
{
    // A table the script lacks gives an empty list and ends in the exception below.
    for (const QString &declaration : script(engine, schema).tables.value(table.toLower())) {
        // The first white space parts the name from the rest: "price numeric(10,2) NOT NULL" gives
        // price and "numeric(10,2) NOT NULL". A declaration of a single word is passed over.
        const int blank = declaration.indexOf(QRegularExpression(QStringLiteral("\\s")));
        if (blank > 0 && declaration.left(blank).compare(name, Qt::CaseInsensitive) == 0)
            return BookColumn { table, name, declaration.mid(blank).trimmed() };
    }
    throw platform::Exception(QStringLiteral("数据库脚本 %1 中没有列 %2.%3").arg(schema, table, name));
}

QStringList laterColumnNames()
{
    const QString file = QDir(platform::SchemaRunner::defaultRoot()).filePath(QStringLiteral("later-columns.txt"));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        throw platform::Exception(QStringLiteral("无法读取数据库脚本 %1：%2").arg(file, in.errorString()));
    QStringList names;
    for (const QString &line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        if (name.isEmpty() || name.startsWith(QLatin1Char('#')))
            continue;
        // Exactly one dot with text on both sides: T.c passes, while .c, T. and a.T.c are refused.
        // One bad line refuses the whole list.
        if (name.count(QLatin1Char('.')) != 1 || name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('.')))
            throw platform::Exception(QStringLiteral("数据库脚本 %1 中的列名 %2 不是 表.列").arg(file, name));
        names << name;
    }
    return names;
}

bool hasColumn(const platform::Database &db, const QString &table, const QString &column)
{
    // A table that does not exist gives no row on either engine. PostgreSQL stores unquoted names
    // in lower case, keeps dropped columns in pg_attribute and gives system columns numbers below
    // 1, hence the three conditions.
    const QString sql = db.engine() == platform::Engine::SQLite
        ? QStringLiteral("select 1 from pragma_table_info(:t) where lower(name) = lower(:c)")
        : QStringLiteral("select 1 from pg_attribute where attrelid = to_regclass(:t) and attname = lower(:c) "
                         "and attnum > 0 and not attisdropped");
    QSqlQuery q = db.run(sql, { { QStringLiteral("t"), table }, { QStringLiteral("c"), column } });
    return q.next();
}

bool hasIndex(const platform::Database &db, const QString &name)
{
    // On PostgreSQL only indexes in the schema public count, so one of the same name elsewhere
    // does not.
    const QString sql = db.engine() == platform::Engine::SQLite
        ? QStringLiteral("select 1 from sqlite_master where type = 'index' and lower(name) = lower(:name)")
        // An index a concurrent build left unfinished is not there.
        : QStringLiteral("select 1 from pg_index i join pg_class c on c.oid = i.indexrelid join pg_namespace n on "
                         "n.oid = c.relnamespace where n.nspname = 'public' and c.relname = lower(:name) and i.indisvalid");
    QSqlQuery q = db.run(sql, { { QStringLiteral("name"), name } });
    return q.next();
}

QStringList duplicateNumberedCash(const platform::Database &db)
{
    // Rows with id 0 may repeat and are left out. At most five ids are returned, the lowest first,
    // each with its number of rows, as in "id 17 (2 行)".
    QSqlQuery q = db.run(QStringLiteral("select id, count(*) from TurnoverCash where id <> 0 group by id "
                                        "having count(*) > 1 order by id limit 5"));
    QStringList ids;
    while (q.next())
        ids << QStringLiteral("id %1 (%2 行)").arg(q.value(0).toLongLong()).arg(q.value(1).toLongLong());
    return ids;
}

// Empty means that the index is there. Whatever goes wrong, from reading the script to a lock that
// outlasts the time-out, comes back as text and not as an exception.
QString ensureCashKey(platform::Database &db)
{
    try {
        return makeCashKey(db, schemaIndex(db.engine(), kAccountBookSchema, kCashKeyIndex));
    } catch (const std::exception &e) {
        return cashKeyRefusal(errorText(e));
    }
}

// Takes the reports' login before the registers' login, while BookLogins holds them the other way
// round; the call to bringDefinitionsUpToDate below swaps them. Each of the four lists in the
// result can be filled independently of the others.
BookUpgrade bringBookUpToDate(platform::Database &db, const QString &schema, const QString &reportsLogin,
                              const QString &registersLogin)
{
    BookUpgrade result;
    QList<BookIndex> indexes;
    QStringList columns;
    // Both lists are read before the database is touched, so an unreadable file ends the run with
    // nothing changed.
    try {
        indexes = laterBookIndexes(db.engine(), schema);
        columns = laterColumnNames();
    } catch (const std::exception &e) {
        result.failed << errorText(e);
        return result;
    }
    for (const QString &qualified : std::as_const(columns)) {
        const QString table = qualified.section(QLatin1Char('.'), 0, 0);
        const QString name = qualified.section(QLatin1Char('.'), 1);
        try {
            // The list of later columns is one file for every schema, so a table this database
            // lacks is passed over and not reported.
            if (db.matchTableName(table).isEmpty() || hasColumn(db, table, name))
                continue;
            db.execSQL(schemaColumn(db.engine(), schema, table, name).addStatement());
            result.created << qualified;
        } catch (const std::exception &e) {
            if (waitedOnALock(e))
                result.waiting << qualified;
            else
                result.failed << QStringLiteral("%1: %2").arg(qualified, errorText(e));
        }
    }
    // The functions and views, once the columns they read are there.
    const DefinitionsUpgrade definitions = bringDefinitionsUpToDate(db, schema, { registersLogin, reportsLogin });
    result.created << definitions.changed;
    if (!definitions.failed.isEmpty())
        result.failed << definitions.failed;
    if (definitions.waiting)
        result.waiting << QStringLiteral("函数和视图");
    result.stillCallable = definitions.stillCallable;
    // Copied before the loop adds index names to the waiting list. The entry for functions and
    // views may be in it as well, but it has no dot and equals no table's name, so it holds no
    // index back.
    const QStringList columnsWaiting = result.waiting;
    for (const BookIndex &ix : std::as_const(indexes)) {
        const bool cashKey = ix.name.compare(kCashKeyIndex, Qt::CaseInsensitive) == 0;
        try {
            if (db.matchTableName(ix.table).isEmpty() || hasIndex(db, ix.name))
                continue;
            // An index on a column still to come waits with it.
            const bool onAWaitingColumn = std::any_of(columnsWaiting.cbegin(), columnsWaiting.cend(),
                [&ix](const QString &c) { return c.section(QLatin1Char('.'), 0, 0).compare(ix.table, Qt::CaseInsensitive) == 0
                    && ix.definition.contains(c.section(QLatin1Char('.'), 1), Qt::CaseInsensitive); });
            // Building it now would fail for want of the column and be reported as failed,
            // although a later run can make both.
            if (onAWaitingColumn) {
                result.waiting << ix.name;
                continue;
            }
            // SQLite locks the whole file: the next index would only wait as long again.
            if (!result.waiting.isEmpty() && db.engine() == platform::Engine::SQLite) {
                result.waiting << ix.name;
                continue;
            }
            // The cash key has its own path because duplicate ids are reported as a readable
            // reason and not thrown.
            if (cashKey) {
                const QString why = makeCashKey(db, ix);
                if (!why.isEmpty()) {
                    result.failed << why;
                    continue;
                }
            } else {
                create(db, ix);
            }
            result.created << ix.name;
        } catch (const std::exception &e) {
            // The lock is asked about first, so a busy table is never reported as a refusal, not
            // even for the cash key.
            if (waitedOnALock(e))
                result.waiting << ix.name;
            else if (cashKey)
                result.failed << cashKeyRefusal(errorText(e));
            else
                result.failed << QStringLiteral("%1: %2").arg(ix.name, errorText(e));
        }
    }
    return result;
}

} // namespace corelink
