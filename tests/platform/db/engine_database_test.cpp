#include "dbtest_engines.h"

#include "platform/db/dialect.h"
#include "platform/db/schemarunner.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QSqlDriver>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace platform;

namespace {

class EngineDatabaseTest : public dbtest::EngineTest
{
};

TEST_P(EngineDatabaseTest, RolledBackTransactionLeavesNothing)
{
    auto other = openAnother();
    db().StartTransaction();
    EXPECT_TRUE(db().InTransaction());
    exec("insert into Store (StoreID, Name) values (1, 'North')");
    exec("insert into Store (StoreID, Name) values (2, 'South')");
    db().Rollback();
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(scalar("select count(*) from Store").toInt(), 0);

    db().StartTransaction();
    exec("insert into Store (StoreID, Name) values (3, 'East')");
    // Another connection does not see uncommitted rows.
    QSqlQuery before = other->run("select count(*) from Store");
    ASSERT_TRUE(before.next());
    EXPECT_EQ(before.value(0).toInt(), 0);
    before.finish();
    db().Commit();
    QSqlQuery after = other->run("select count(*) from Store");
    ASSERT_TRUE(after.next());
    EXPECT_EQ(after.value(0).toInt(), 1);
}

TEST_P(EngineDatabaseTest, SecondStartTransactionIsRefusedAndFirstStaysUsable)
{
    db().StartTransaction();
    EXPECT_THROW(db().StartTransaction(), EDBEngineError);
    EXPECT_TRUE(db().InTransaction());
    exec("insert into Store (StoreID, Name) values (1, 'North')");
    db().Commit();
    EXPECT_EQ(scalar("select count(*) from Store").toInt(), 1);
}

TEST_P(EngineDatabaseTest, FailedStatementInsideTransactionRollsBackCleanly)
{
    db().StartTransaction();
    exec("insert into Store (StoreID, Name) values (1, 'North')");
    EXPECT_THROW(exec("insert into Store (StoreID, Name) values (1, 'Again')"), EDBEngineError);
    db().Rollback();
    EXPECT_EQ(scalar("select count(*) from Store").toInt(), 0);
    // The connection goes on working after the failed transaction.
    exec("insert into Store (StoreID, Name) values (1, 'North')");
    EXPECT_EQ(scalar("select count(*) from Store").toInt(), 1);
}

// A transaction that need not wait for the disk lowers that only for itself: the commits after
// it, a sale's among them, wait again, whether it was committed or rolled back.
TEST_P(EngineDatabaseTest, ALazyTransactionLeavesLaterCommitsDurable)
{
    const QString setting = isSQLite() ? QStringLiteral("PRAGMA synchronous") : QStringLiteral("show synchronous_commit");
    const QString durable = scalar(setting).toString();
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit);
        db().StartTransaction(Database::Durability::MayBeLost);
        exec("insert into Store (StoreID, Name) values (:id, 'North')", {{QStringLiteral("id"), commit ? 1 : 2}});
        EXPECT_NE(scalar(setting).toString(), durable);
        if (commit)
            db().Commit();
        else
            db().Rollback();
        EXPECT_EQ(scalar(setting).toString(), durable);
        EXPECT_EQ(scalar("select count(*) from Store").toInt(), 1);
    }
    db().StartTransaction();
    EXPECT_EQ(scalar(setting).toString(), durable);
    db().Rollback();
}

// From now on this SQLite connection refuses to change its synchronous level, as an engine
// that cannot set a PRAGMA would.
void refuseSynchronousLevelChanges(const QSqlDatabase &connection)
{
    const QVariant handle = connection.driver()->handle();
    ASSERT_STREQ(handle.typeName(), "sqlite3*");
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    sqlite3_set_authorizer(
        db,
        [](void *, int action, const char *name, const char *value, const char *, const char *) {
            const bool setsLevel = action == SQLITE_PRAGMA && value && sqlite3_stricmp(name, "synchronous") == 0;
            return setsLevel ? SQLITE_DENY : SQLITE_OK;
        },
        nullptr);
}

// A level that cannot be set back must not stay lowered for the sales after it: the connection
// goes, and the next statement runs on a new one at the full level.
TEST_P(EngineDatabaseTest, ALazyTransactionWhoseLevelCannotBeRestoredLeavesNoLazyConnection)
{
    if (!isSQLite())
        GTEST_SKIP() << "PostgreSQL's lowered level ends with its transaction";
    const QString setting = QStringLiteral("PRAGMA synchronous");
    const QString durable = scalar(setting).toString();
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit);
        db().StartTransaction(Database::Durability::MayBeLost);
        exec("insert into Store (StoreID, Name) values (:id, 'North')", {{QStringLiteral("id"), commit ? 1 : 2}});
        ASSERT_NE(scalar(setting).toString(), durable);
        refuseSynchronousLevelChanges(db().connection());
        if (commit)
            db().Commit();
        else
            db().Rollback();
        EXPECT_FALSE(db().InTransaction());
        EXPECT_EQ(scalar(setting).toString(), durable);
        EXPECT_EQ(scalar("select count(*) from Store").toInt(), 1);
    }
}

TEST_P(EngineDatabaseTest, EachThreadUsesItsOwnConnection)
{
    db().StartTransaction();
    exec("insert into Store (StoreID, Name) values (1, 'North')");
    QString threadConnection;
    bool threadInTransaction = true;
    QString failure;
    QThread *worker = QThread::create([&] {
        try {
            threadConnection = db().connection().connectionName();
            threadInTransaction = db().InTransaction();
            db().execSQL("select count(*) from Commodity");
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_NE(threadConnection, db().connection().connectionName());
    // The transaction belongs to the thread that started it.
    EXPECT_FALSE(threadInTransaction);
    EXPECT_TRUE(db().InTransaction());
    db().Commit();
}

TEST_P(EngineDatabaseTest, DatabaseListAndTablesComeFromTheEngine)
{
    EXPECT_TRUE(Database::databaseList(endpoint()).contains(databaseName()));
    EXPECT_EQ(db().matchTableName("COMMODITYUNIT").toLower(), "commodityunit");
    EXPECT_EQ(db().matchTableName("dbo.Store").toLower(), "store");
    EXPECT_TRUE(db().matchTableName("Store; drop table Store").isEmpty());
    EXPECT_TRUE(db().matchTableName("sqlite_master").isEmpty());
}

TEST_P(EngineDatabaseTest, BrokenSchemaLeavesNoDatabaseBehind)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("broken"));
    QFile script(root.filePath("broken/schema.sql"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("create table Good (ID integer primary key);\n"
                 "insert into Good (ID) values (1);\n"
                 "create tabel Bad (ID integer);\n");
    script.close();
    const QString name = databaseName() + "_broken";
    EXPECT_THROW(SchemaRunner::createDatabase(endpoint(), name, root.path(), "broken"), EDBEngineError);
    EXPECT_FALSE(Database::databaseList(endpoint()).contains(name));
    EXPECT_THROW(SchemaRunner::scriptFile(root.path(), "../broken", endpoint().engine), EDBEngineError);
}

TEST_P(EngineDatabaseTest, ScalarFunctionRegisteredInCppRunsInsideSql)
{
    if (!isSQLite()) {
        // On PostgreSQL the schema holds the function in SQL.
        exec("create function TruncateTenths(v double precision) returns double precision "
             "as $$ select trunc(v::numeric, 1)::double precision $$ language sql");
    } else {
        Database::registerFunction("TruncateTenths", 1, [](const QVariantList &args) -> QVariant {
            if (args.value(0).isNull())
                return QVariant();
            return std::trunc(args.value(0).toDouble() * 10) / 10;
        });
    }
    exec("insert into Commodity (CommodityID, Code, Name, Price) values (1, 'A', 'a', 2.79)");
    exec("insert into Commodity (CommodityID, Code, Name, Price) values (2, 'B', 'b', null)");
    EXPECT_DOUBLE_EQ(scalar("select TruncateTenths(Price) from Commodity where CommodityID = 1").toDouble(), 2.7);
    EXPECT_TRUE(scalar("select TruncateTenths(Price) from Commodity where CommodityID = 2").isNull());
}

TEST_P(EngineDatabaseTest, DialectFragmentsAgreeOnBothEngines)
{
    const Dialect d(GetParam());
    exec("insert into Store (StoreID, Name) values (1, 'North')");
    exec("insert into Store (StoreID, Name) values (2, 'South')");
    exec(d.upsert("Store", {"StoreID", "Name"}, {"StoreID"}), {{"StoreID", 2}, {"Name", "Main"}});
    exec(d.upsert("Store", {"StoreID", "Name"}, {"StoreID"}), {{"StoreID", 3}, {"Name", "West"}});
    EXPECT_EQ(scalar("select " + d.stringAgg("Name", "','") + " from (select Name from Store order by StoreID) s")
                  .toString(),
              "North,Main,West");
    EXPECT_EQ(scalar("select " + d.substr("Name", "2", "3") + " from Store where StoreID = 1").toString(), "ort");
    const QVariant moved = scalar("select " + d.addDays(":d", "-30"), {{"d", QDate(2024, 3, 1)}});
    EXPECT_EQ(QDate::fromString(moved.toString().left(10), Qt::ISODate), QDate(2024, 1, 31));
    EXPECT_EQ(scalar("select " + d.daysBetween("'2024-02-27'", "'2024-03-01'")).toInt(), 3);
    const QDate today = QDate::fromString(scalar("select " + d.currentDate()).toString().left(10), Qt::ISODate);
    EXPECT_TRUE(today.isValid());
}

// Any login may give its own role settings (ALTER ROLE CURRENT_USER SET ...),
// and a register's login is handed to every register: none of them may stop
// the programs, which set what they rely on at connect.
TEST_P(EngineDatabaseTest, ARolesOwnSettingsStopNoProgram)
{
    if (isSQLite())
        GTEST_SKIP() << "roles are PostgreSQL's";
    const QString role = "tavortest_role_" + QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString password = QUuid::createUuid().toString(QUuid::Id128);
    exec(QString("create role %1 login password '%2'").arg(role, password));
    struct DropRole
    {
        Database &db;
        QString role;
        ~DropRole()
        {
            try {
                db.execSQL(QString("drop owned by %1").arg(role));
                db.execSQL(QString("drop role %1").arg(role));
            } catch (const std::exception &e) {
                ADD_FAILURE() << "dropping the test role failed: " << e.what();
            }
        }
    } dropRole{db(), role};
    exec("create table session_probe (id integer)");
    exec(QString("grant select, insert on session_probe to %1").arg(role));
    const struct
    {
        const char *name;
        const char *theirs; // what the login gave its role
        const char *ours;   // what a program's session holds
    } settings[] = {
        {"default_transaction_read_only", "on", "off"},
        {"default_transaction_isolation", "serializable", "read committed"},
        {"statement_timeout", "1ms", "0"},
        {"idle_in_transaction_session_timeout", "1s", "0"},
        {"row_security", "off", "on"},
        {"standard_conforming_strings", "off", "on"},
    };
    for (const auto &s : settings)
        exec(QString("alter role %1 set %2 = '%3'").arg(role, s.name, s.theirs));
    exec(QString("alter role %1 in database %2 set search_path = pg_catalog").arg(role, databaseName()));

    Endpoint ep = endpoint();
    ep.user = role;
    ep.password = password;
    Database session;
    session.setEndpoint(ep);
    session.Params().setValue("DATABASE NAME", databaseName());
    ASSERT_NO_THROW(session.Open());
    session.StartTransaction();
    EXPECT_NO_THROW(session.execSQL("insert into session_probe (id) values (1)"));
    session.Commit();
    QSqlQuery count = session.run("select count(*) from session_probe");
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), 1);
    for (const auto &s : settings) {
        QSqlQuery q = session.run("select current_setting(:name)", {{"name", QString(s.name)}});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), s.ours) << s.name;
    }
    session.Close();
}

TAVOR_ENGINE_TEST_SUITE(EngineDatabaseTest);

// ---- server names --------------------------------------------------------------

TEST(ServerResolver, NamesResolveLikeClientAliases)
{
    const QMap<QString, QString> servers{
        {"Shop", "db.example.net:6543"},
        {"Backup", "postgresql://clerk:s%3Acret@10.0.0.9:5433"},
        {"Archive", "sqlite:/srv/archive"},
    };
    const ServerResolver r(servers, "/home/till");
    struct Case
    {
        const char *name;
        Engine engine;
        const char *where;
        int port;
        const char *user;
    } cases[] = {
        {".", Engine::SQLite, "/home/till/Data", 0, ""},
        {"(local)", Engine::SQLite, "/home/till/Data", 0, ""},
        {"", Engine::SQLite, "/home/till/Data", 0, ""},
        {"shop", Engine::PostgreSQL, "db.example.net", 6543, ""},
        {"BACKUP", Engine::PostgreSQL, "10.0.0.9", 5433, "clerk"},
        {"archive", Engine::SQLite, "/srv/archive", 0, ""},
        {"pos-server", Engine::PostgreSQL, "pos-server", 5432, ""},
        {"[::1]:7000", Engine::PostgreSQL, "::1", 7000, ""},
        {"postgresql://db.example.net:6544/", Engine::PostgreSQL, "db.example.net", 6544, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Endpoint ep = r.resolve(c.name);
        EXPECT_EQ(ep.engine, c.engine);
        if (c.engine == Engine::SQLite) {
            EXPECT_EQ(ep.directory, c.where);
        } else {
            EXPECT_EQ(ep.host, c.where);
            EXPECT_EQ(ep.port, c.port);
            EXPECT_EQ(ep.user, c.user);
        }
    }
    EXPECT_EQ(r.resolve("Backup").password, "s:cret");
    EXPECT_FALSE(r.resolve("Backup").describe().contains("s:cret"));
    // Nothing after the port is read, so a query that looks like a setting is refused.
    for (const char *bad : {"host:99999", "host:x", "a b", "sqlite:", "postgresql://db:5432?prefix=c_",
                            "postgresql://db:5432/?prefix=c_", "postgres://db#c_"})
        EXPECT_THROW(r.resolve(bad), EDBEngineError) << bad;
}

// A malformed address must not carry its password into a message or a log.
TEST(ServerResolver, AMalformedAddressNeverShowsItsPassword)
{
    const QMap<QString, QString> servers{{"Shop", "postgresql://clerk:s3cret@bad host:5432"}};
    const ServerResolver r(servers, "/home/till");
    for (const char *bad : {"Shop", "postgresql://clerk:s3cret@:5432", "postgres://clerk:s3cret@[::1",
                            "clerk:s3cret@host:5432", "clerk:s3cret@host", "clerk:s3cret@[::1]x",
                            "postgresql://clerk:s3cret@host:99999"}) {
        SCOPED_TRACE(bad);
        try {
            r.resolve(bad);
            ADD_FAILURE() << "accepted";
        } catch (const EDBEngineError &e) {
            EXPECT_TRUE(e.isServerUnreachable());
            EXPECT_FALSE(e.message().contains("s3cret")) << e.message().toStdString();
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains("s3cret"));
            for (int i = 0; i < e.errorCount(); ++i)
                EXPECT_FALSE(e.errors(i).message.contains("s3cret")) << e.errors(i).message.toStdString();
        }
    }
}

// The databases hold password digests and members' phone numbers.
TEST(SQLiteFiles, DatabasesAndTheirFolderAreTheOwnersOnly)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const mode_t previous = ::umask(022);
    Endpoint ep;
    ep.directory = root.filePath("Data");
    Database::createDatabase(ep, "Book");
    {
        Database db;
        db.setEndpoint(ep);
        db.Params().setValue("DATABASE NAME", "Book");
        db.Open();
        db.execSQL("create table t (a integer)");
        db.execSQL("insert into t values (1)");
        const QString file = Database::sqliteFile(ep, "Book");
        for (const QString &path : {file, file + "-wal", file + "-shm"}) {
            SCOPED_TRACE(path.toStdString());
            struct stat st;
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(ep.directory).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The server-level connection makes the folder too.
    Endpoint other;
    other.directory = root.filePath("Other/Data");
    Database server;
    server.setEndpoint(other);
    server.Open();
    ASSERT_EQ(::stat(QFile::encodeName(other.directory).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::umask(previous);
}

TEST(DatabaseNames, OnlyNamesSafeAsFilesAndIdentifiers)
{
    for (const char *good : {"TavorPos", "VantrelDataConcourse", "Book_2024", "帐套一"})
        EXPECT_NO_THROW(Database::checkDatabaseName(QString::fromUtf8(good))) << good;
    for (const char *bad : {"", "../etc", "a/b", "x\"; drop database y; --", ".hidden", " padded", "a\\b"})
        EXPECT_THROW(Database::checkDatabaseName(QString::fromUtf8(bad)), EDBEngineError) << bad;
}

TEST(SqlText, MarkersOutsideQuotesCommentsAndCasts)
{
    struct Case
    {
        const char *sql;
        const char *prepared;
        QStringList names;
    } cases[] = {
        {"select * from T where A = :a and B = :B", "select * from T where A = ? and B = ?", {"a", "B"}},
        {"select ':x', \":y\" from T -- :z\n where C = :c", "select ':x', \":y\" from T -- :z\n where C = ?", {"c"}},
        {"select v::text from T where d = :d /* :e */", "select v::text from T where d = ? /* :e */", {"d"}},
        {"update T set a = :v where k = :v", "update T set a = ? where k = ?", {"v", "v"}},
        {"select 'it''s :q' from T", "select 'it''s :q' from T", {}},
    };
    for (const auto &c : cases) {
        for (const Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
            QStringList names;
            EXPECT_EQ(Database::parseStatement(c.sql, engine, &names), c.prepared);
            EXPECT_EQ(names, c.names) << c.sql;
        }
    }
}

// Each engine's own reading of its texts: what is text to one is code to the other.
TEST(SqlText, MarkersAsEachEngineReadsTheText)
{
    const struct
    {
        const char *sql;
        QStringList sqlite;
        QStringList postgres;
    } cases[] = {
        // To SQLite the backslash is a character: the literal ends there and a new one opens after :x.
        {"select E'it\\'s :x' from T where a = :a", {"x"}, {"a"}},
        {"select $t1$ :x $t1$ from T where a = :a", {"x", "a"}, {"a"}},
        {"select 1 /* /* */ :x */ from T where a = :a", {"x", "a"}, {"a"}},
        {"select [a :x] from T where a = :a", {"a"}, {"x", "a"}},
    };
    for (const auto &c : cases) {
        QStringList sqlite, postgres;
        Database::parseStatement(QString::fromUtf8(c.sql), Engine::SQLite, &sqlite);
        Database::parseStatement(QString::fromUtf8(c.sql), Engine::PostgreSQL, &postgres);
        EXPECT_EQ(sqlite, c.sqlite) << c.sql;
        EXPECT_EQ(postgres, c.postgres) << c.sql;
    }
}

TEST(SqlText, ScriptsSplitAtStatementEnds)
{
    const QString script = "create table A (x text default ';');\n"
                           "-- a comment; with a semicolon\n"
                           "create trigger T after insert on A begin update A set x = 'a;b'; end;\n"
                           "create function f() returns int as $$ select 1; $$ language sql;\n";
    // Dollar quotes are PostgreSQL's: to SQLite the ';' between them ends a statement.
    const QStringList sqlite = Database::splitScript(script, Engine::SQLite);
    ASSERT_EQ(sqlite.size(), 4);
    EXPECT_TRUE(sqlite[1].endsWith("end"));
    const QStringList pg = Database::splitScript(script, Engine::PostgreSQL);
    ASSERT_GE(pg.size(), 3);
    EXPECT_TRUE(pg.last().contains("$$ select 1; $$"));
}

} // namespace
