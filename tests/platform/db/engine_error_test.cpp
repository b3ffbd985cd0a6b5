/*
 * Checks that failures of the database engine, whether raised by a statement, a lock wait or an
 * attempt to connect, reach callers as EDBEngineError with the right code and flags. The fixture's
 * tests work on one commodity and its one unit, and provoke real failures through a live
 * connection. The connection tests build their own endpoints and databases, and those that need a
 * real PostgreSQL server skip themselves when TAVOR_TEST_PG is empty. The mapping tests call
 * fromSqlite and fromPostgres directly and need no database. An error's first entry carries the
 * program's own wording and its second the engine's text.
 */
#include "dbtest_engines.h"

#include "platform/db/engineerror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class EngineErrorTest : public dbtest::EngineTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the inserts below need its open database and its
        // tables.
        dbtest::EngineTest::SetUp();
        // The master row goes in before its unit, since a unit without its commodity is refused.
        // Later row counts of 1 in both tables rely on exactly these two inserts.
        exec("insert into Commodity (CommodityID, Code, Name) values (1, 'A1', 'Apple')");
        exec("insert into CommodityUnit (UnitID, CommodityID, UnitName) values (10, 1, 'box')");
    }

    // Runs a statement that must fail and returns the engine error it raised.
    EDBEngineError failure(const QString &sql)
    {
        try {
            exec(sql);
        } catch (const EDBEngineError &e) {
            return e;
        }
        // ADD_FAILURE records the failure and carries on, where FAIL would not compile because it
        // returns nothing from a function that must return a value. The caller then gets code 0,
        // which matches none of the expected codes.
        ADD_FAILURE() << "no engine error for: " << sql.toStdString();
        return EDBEngineError(0, QString());
    }
};

struct ErrorCase
{
    const char *what;
    const char *sql;
    int code;
};

TEST_P(EngineErrorTest, ConstraintFailuresMapToTheOldCodes)
{
    // No case may change the tables, so each one starts from the same two rows. The delete, for
    // example, is refused because unit 10 still refers to commodity 1, and unit 11 is refused
    // because there is no commodity 99.
    const ErrorCase cases[] = {
        {"same primary key", "insert into Commodity (CommodityID, Code, Name) values (1, 'B2', 'Pear')", DBIERR_KEYVIOL},
        {"same unique code", "insert into Commodity (CommodityID, Code, Name) values (2, 'A1', 'Pear')", DBIERR_KEYVIOL},
        {"required column empty", "insert into Commodity (CommodityID, Code, Name) values (3, 'C3', null)", DBIERR_REQDERR},
        {"detail without master", "insert into CommodityUnit (UnitID, CommodityID, UnitName) values (11, 99, 'kg')",
         DBIERR_MASTERMISSING},
        {"master with details deleted", "delete from Commodity where CommodityID = 1", DBIERR_DETAILSEXIST},
        {"statement the engine cannot read", "selec * from Commodity", DBIERR_UNKNOWNSQL},
        {"missing table", "select * from NoSuchTable", DBIERR_UNKNOWNSQL},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.what);
        const EDBEngineError e = failure(QString::fromUtf8(c.sql));
        EXPECT_EQ(e.errorCode(), c.code);
        // An ASSERT leaves the whole test, so after an error with fewer than two entries the
        // remaining cases do not run.
        ASSERT_GE(e.errorCount(), 2);
        // The server's own words are kept as the second entry.
        EXPECT_FALSE(e.errors(1).message.isEmpty());
        // A failed statement must set neither flag, otherwise a plain key violation would look
        // like a connection problem.
        EXPECT_FALSE(e.isLoginRefused());
        EXPECT_FALSE(e.isServerUnreachable());
    }
    // Nothing of the failed statements reached the tables.
    EXPECT_EQ(scalar("select count(*) from Commodity").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from CommodityUnit").toInt(), 1);
}

TEST_P(EngineErrorTest, WriterBlockedByAnotherTransactionGetsDeadlockCode)
{
    // This transaction stays open until the commit near the end, so its lock on the row is held
    // during the whole attempt of the second connection.
    db().StartTransaction();
    exec("update Commodity set Name = 'Locked' where CommodityID = 1");

    auto other = std::make_unique<Database>();
    other->setEndpoint(endpoint());
    other->Params().setValue("DATABASE NAME", databaseName());
    // A short time-out keeps the test quick. A connection without one of its own waits about five
    // seconds, as the next test measures.
    other->Params().setValue("LOCK TIMEOUT", "200");
    other->Open();
    try {
        // The engine may refuse at any of these three calls, and the test accepts the error from
        // whichever raises it.
        other->StartTransaction();
        other->execSQL("update Commodity set Name = 'Other' where CommodityID = 1");
        other->Commit();
        FAIL() << "the second writer was not stopped";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), DBIERR_DEADLOCK);
    }
    // The error does not end the second transaction by itself, so it is rolled back before the
    // first writer commits.
    other->Rollback();
    // The first writer is unharmed and commits.
    db().Commit();
    // 'Locked' proves both halves: 'Other' would mean the refused update got through, and 'Apple'
    // that the first writer's update was lost.
    EXPECT_EQ(scalar("select Name from Commodity where CommodityID = 1").toString(), "Locked");
}

// Without a time-out of its own a connection waits on another's lock as long on both engines,
// five seconds, and then gets the lock message (before, PostgreSQL waited for ever).
TEST_P(EngineErrorTest, AWriterWaitsOnAnotherTransactionsLockAsLongOnBothEngines)
{
    db().StartTransaction();
    exec("update Commodity set Name = 'Locked' where CommodityID = 1");

    auto other = std::make_unique<Database>();
    other->setEndpoint(endpoint());
    other->Params().setValue("DATABASE NAME", databaseName());
    // LOCK TIMEOUT is deliberately left unset here, because the default wait is what is being
    // measured.
    other->Open();
    // PostgreSQL counts this in milliseconds. An endless lock wait would be cancelled after 30
    // seconds, which breaks the upper limit of 25000 below instead of hanging the run.
    if (!isSQLite())
        other->execSQL("set statement_timeout = 30000"); // a failing test ends
    // Started only after the connection is open, so the time to connect does not count as waiting.
    QElapsedTimer clock;
    clock.start();
    try {
        other->StartTransaction();
        other->execSQL("update Commodity set Name = 'Other' where CommodityID = 1");
        other->Commit();
        FAIL() << "the second writer was not stopped";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), DBIERR_DEADLOCK) << e.message().toStdString();
    }
    // The lower limit leaves a second of slack under the expected five, yet still catches a writer
    // that gives up at once. The upper one is wide enough for a slow machine.
    EXPECT_GE(clock.elapsed(), 4000);
    EXPECT_LT(clock.elapsed(), 25000);
    other->Rollback();
    db().Commit();
}

TEST_P(EngineErrorTest, ClosedDatabaseGivesEngineErrorNotCrash)
{
    db().Close();
    EXPECT_THROW(db().execSQL("select 1"), EDBEngineError);
    // The refused start must leave no trace, so InTransaction has to be false afterwards.
    EXPECT_THROW(db().StartTransaction(), EDBEngineError);
    EXPECT_FALSE(db().InTransaction());
    // The same object must be usable again after Close, and the fixture's row must still be there.
    db().Open();
    EXPECT_EQ(scalar("select count(*) from Commodity").toInt(), 1);
}

TEST_P(EngineErrorTest, MissingDatabaseIsNeitherLoginNorServerFailure)
{
    // Uses the fixture's working endpoint, so the database name is the only thing wrong.
    Database missing;
    missing.setEndpoint(endpoint());
    missing.Params().setValue("DATABASE NAME", "no_such_database_here");
    try {
        missing.Open();
        FAIL() << "opened a database that does not exist";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), DBIERR_UNKNOWNSQL);
        EXPECT_FALSE(missing.Connected());
    }
}

// TEST_P bodies run only for an instantiated suite, so the fixture's tests above depend on this
// line.
TAVOR_ENGINE_TEST_SUITE(EngineErrorTest);

// ---- connection failures -----------------------------------------------------

TEST(EngineConnectError, SqliteDirectoryMissingIsServerUnreachable)
{
    Database db;
    Endpoint ep;
    // Only the directory is set, so the endpoint keeps its default engine. A missing directory
    // counts as an unreachable server, while a missing database on a working endpoint gives
    // DBIERR_UNKNOWNSQL.
    ep.directory = "/nonexistent/tavor/data";
    db.setEndpoint(ep);
    db.Params().setValue("DATABASE NAME", "TavorPos");
    try {
        db.Open();
        FAIL();
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.isServerUnreachable());
        // Start-up code tells the failures apart by this phrase.
        EXPECT_TRUE(e.message().contains("Cannot locate or connect"));
    }
}

TEST(EngineConnectError, PostgresWrongPasswordIsLoginRefused)
{
    if (qEnvironmentVariableIsEmpty("TAVOR_TEST_PG"))
        GTEST_SKIP() << "TAVOR_TEST_PG not set";
    Endpoint ep = dbtest::postgresEndpoint();
    // Adding to the configured password makes it wrong whatever it is, and never empty, so the
    // search for it in the message below is a real check.
    ep.password += "-wrong";
    Database db;
    db.setEndpoint(ep);
    try {
        db.Open();
        FAIL();
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.isLoginRefused()) << e.what();
        EXPECT_FALSE(e.isServerUnreachable());
        EXPECT_TRUE(e.message().contains("user name or password"));
        // The server's reason is kept, the password is not.
        EXPECT_FALSE(e.message().contains(ep.password));
    }
}

// A right login that finds no free connection slot must not read as a wrong
// password: callers change or ask for the password on a login refusal.
TEST(EngineConnectError, PostgresRoleAtItsConnectionLimitIsNoLoginRefusal)
{
    if (qEnvironmentVariableIsEmpty("TAVOR_TEST_PG"))
        GTEST_SKIP() << "TAVOR_TEST_PG not set";
    Database admin;
    admin.setEndpoint(dbtest::postgresEndpoint());
    admin.Open();
    // Roles are shared by the whole PostgreSQL server, so the process number keeps parallel runs
    // apart: process 4321 creates tavor_full_4321.
    const QString role = QStringLiteral("tavor_full_%1").arg(QCoreApplication::applicationPid());
    // With a limit of 0 the server turns the role away although the password is right. The role
    // must not be a superuser, because PostgreSQL does not apply the limit to those.
    admin.execSQL(QStringLiteral("create role %1 login password 'right-pw' connection limit 0").arg(role));
    Endpoint ep = dbtest::postgresEndpoint();
    ep.user = role;
    ep.password = QStringLiteral("right-pw");
    Database db;
    db.setEndpoint(ep);
    try {
        db.Open();
        // Not FAIL, which would return here and leave the role behind on the server.
        ADD_FAILURE() << "a role without connection slots connected";
    } catch (const EDBEngineError &e) {
        EXPECT_FALSE(e.isLoginRefused()) << e.what();
        EXPECT_EQ(e.errorCode(), DBIERR_NOFREECONNECTION) << e.what();
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("the database server has no free connection"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("too many connections"))) << e.what();
    }
    admin.execSQL(QStringLiteral("drop role %1").arg(role));
}

TEST(EngineConnectError, PostgresNobodyListeningIsServerUnreachable)
{
    Endpoint ep;
    ep.engine = Engine::PostgreSQL;
    // A literal address needs no name lookup, and no real server is wanted, so this test runs
    // without TAVOR_TEST_PG.
    ep.host = "127.0.0.1";
    ep.port = 1; // nothing listens on port 1
    ep.user = "nobody";
    Database db;
    db.setEndpoint(ep);
    try {
        db.Open();
        FAIL();
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.isServerUnreachable()) << e.what();
        EXPECT_FALSE(e.isLoginRefused());
    }
}

TEST(EngineConnectError, PostgresDroppedConnectionIsReportedAsUnreachable)
{
    if (qEnvironmentVariableIsEmpty("TAVOR_TEST_PG"))
        GTEST_SKIP() << "TAVOR_TEST_PG not set";
    Database victim;
    victim.setEndpoint(dbtest::postgresEndpoint());
    victim.Open();
    QSqlQuery pid = victim.run("select pg_backend_pid()");
    ASSERT_TRUE(pid.next());
    const int backend = pid.value(0).toInt();
    pid.finish();

    // Inside a transaction, where the connection cannot be replaced under it.
    victim.StartTransaction();
    Database killer;
    killer.setEndpoint(dbtest::postgresEndpoint());
    killer.Open();
    // Both connections log in as the same user, which PostgreSQL accepts as permission to end the
    // other's session.
    killer.run("select pg_terminate_backend(:pid)", {{"pid", backend}});

    try {
        victim.execSQL("select 1");
        FAIL();
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.isServerUnreachable()) << e.what();
    }
}

// A session the server ended while it was idle (a database restart between two bills) is
// connected again before the next statement: the next transaction goes through, where
// before it failed once.
TEST(EngineConnectError, AnIdleConnectionTheServerEndedIsReplacedBeforeTheNextStatement)
{
    if (qEnvironmentVariableIsEmpty("TAVOR_TEST_PG"))
        GTEST_SKIP() << "TAVOR_TEST_PG not set";
    Database victim;
    victim.setEndpoint(dbtest::postgresEndpoint());
    victim.Open();
    const auto backendOf = [&victim] {
        QSqlQuery pid = victim.run("select pg_backend_pid()");
        return pid.next() ? pid.value(0).toInt() : -1;
    };
    const int backend = backendOf();
    Database killer;
    killer.setEndpoint(dbtest::postgresEndpoint());
    killer.Open();
    killer.run("select pg_terminate_backend(:pid)", {{"pid", backend}});
    // The backend is gone before the victim speaks again.
    for (int i = 0; i < 500; ++i) {
        // pg_terminate_backend only sends a signal, so the session is polled until it has left the
        // list. The loop allows 500 rounds of 10 ms, at least five seconds, and then goes on
        // regardless.
        QSqlQuery q = killer.run("select count(*) from pg_stat_activity where pid = :pid", {{"pid", backend}});
        if (q.next() && q.value(0).toInt() == 0)
            break;
        QThread::msleep(10);
    }
    EXPECT_TRUE(victim.connectionLost());
    // Static because a lambda that serves as a plain function pointer cannot capture a local. It
    // outlives the test, so it is cleared for repeated runs.
    static QStringList warned;
    warned.clear();
    // The handler is process-wide, so the previous one is put back right after the three calls.
    // Until then warnings are collected and other messages dropped.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                warned << text;
        });
    victim.StartTransaction();
    EXPECT_NO_THROW(victim.execSQL("select 1"));
    victim.Commit();
    qInstallMessageHandler(previous);
    // A different backend number proves that a new session took over.
    EXPECT_NE(backendOf(), backend);
    // The log says what happened.
    EXPECT_EQ(warned.filter(QStringLiteral("the connection to the database server was lost")).size(), 1)
        << warned.join(u'\n').toStdString();
}

// The mapping of the two directions of a foreign key, where only the statement tells them apart.
TEST(EngineErrorMapping, ForeignKeyDirectionFollowsTheStatement)
{
    struct Case
    {
        // The leading blanks, comments and capitals check that the verb is found behind them: the
        // second statement must still count as a delete.
        const char *statement;
        int code;
    } cases[] = {
        {"insert into D values (1)", DBIERR_MASTERMISSING},
        {"  -- note\n  DELETE from M", DBIERR_DETAILSEXIST},
        {"/* x */ delete from M", DBIERR_DETAILSEXIST},
        {"update D set m = 2", DBIERR_MASTERMISSING},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.statement);
        // Code and text are the same for all four statements, so only the statement can decide the
        // result, and both engines must agree on it.
        EXPECT_EQ(EDBEngineError::fromSqlite(787, "FOREIGN KEY constraint failed", c.statement).errorCode(), c.code);
        EXPECT_EQ(EDBEngineError::fromPostgres("23503", "violates foreign key constraint", c.statement).errorCode(),
                  c.code);
    }
}

// The server at its connection limit, however it says so, is named as that, never a
// "General SQL error" nor a wrong password; its own words stay the second entry.
TEST(EngineErrorMapping, NoFreeConnectionIsNamed)
{
    // The first two rows share one text under different states, and all four must end in the same
    // code.
    const struct
    {
        const char *state;
        const char *text;
    } cases[] = {
        { "53300", "FATAL:  sorry, too many clients already" },
        { "", "FATAL:  sorry, too many clients already" },
        { "", "FATAL:  remaining connection slots are reserved for roles with the SUPERUSER attribute" },
        { "53300", "FATAL:  too many connections for role \"tavor_pos\"" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const EDBEngineError e = EDBEngineError::fromPostgres(QString::fromLatin1(c.state), QString::fromLatin1(c.text), QString());
        EXPECT_EQ(e.errorCode(), DBIERR_NOFREECONNECTION);
        EXPECT_EQ(e.errors(0).message, QStringLiteral("the database server has no free connection"));
        EXPECT_EQ(e.errors(1).message, QString::fromLatin1(c.text));
    }
    // A wrong password stays a refused login.
    EXPECT_EQ(EDBEngineError::fromPostgres(QStringLiteral("28P01"), QStringLiteral("password authentication failed"), QString()).errorCode(),
        DBIERR_LOGINREFUSED);
}

TEST(EngineErrorMapping, EntriesOutOfRangeAreEmpty)
{
    const EDBEngineError e(DBIERR_KEYVIOL, "Key violation.", "duplicate key");
    EXPECT_EQ(e.errorCount(), 2);
    // An index past the end or below zero yields an empty entry with code 0, so callers may ask
    // for a second entry without counting first.
    EXPECT_EQ(e.errors(5).errorCode, 0);
    EXPECT_TRUE(e.errors(-1).message.isEmpty());
}

} // namespace
