/*
 * Runs SetLock and WriteLog against database tables and reads the rows back with SQL. SetLock
 * finds its database by name through the fake host, while WriteLog needs an open StartupDB. Both
 * take the computer's identity from global variables, which the tests set before the call.
 * Failures come back as false; a message box is expected only when another computer's lock causes
 * the refusal and the caller asked for it.
 */
#include "corelink/globals.h"
#include "corelink/oprlog.h"
#include "corelink/units.h"
#include "fakehost.h"
#include "platform/db/table.h"
#include "platform/ui/dialoganswerer.h"
#include "schemadb.h"

#include <QStringList>

using namespace corelink;

namespace {

class SetLockTest : public corelinktest::SchemaDbTest
{
protected:
    QString programSchema() const override { return QStringLiteral("dataconcourse"); }

    void SetUp() override
    {
        corelinktest::SchemaDbTest::SetUp();
        boxes.setAutoConfirm(true);
        LocalComputerIP = QStringLiteral("10.0.0.1");
        AccountID = 1;
        // The host hands objects over as plain integers, so the address of the connection is
        // stored; host.objects does not own it.
        host.objects.insert(QStringLiteral("AccountBooksDB"), quintptr(&db()));
    }

    QStringList shown() const
    {
        QStringList out;
        for (const auto &call : boxes.calls())
            out << call.text;
        return out;
    }

    // The column name is put into the SQL text because a column cannot be a bound parameter; the
    // computer is bound. Flags are stored as the texts "True" and "False".
    QString flag(const QString &computer, const QString &column)
    {
        return scalar(QStringLiteral("select %1 from ExclusiveLock where COMPUTERNOIP = :c").arg(column),
            { { QStringLiteral("c"), computer } })
            .toString();
    }

    UnitScope units;
    corelinktest::FakeHost host;
    platform::ScriptedAnswerer boxes;
    // Declared after boxes, so it is destroyed first and never points at an answerer that is
    // already gone.
    platform::DialogAnswererGuard guard { &boxes };
};

TEST_P(SetLockTest, TakesAndReleasesForThisComputerAndBook)
{
    EXPECT_TRUE(SetLock(QStringLiteral("ACCSHARE"), true, true));
    EXPECT_EQ(
        scalar(QStringLiteral("select AccountbooksID from ExclusiveLock where COMPUTERNOIP = '10.0.0.1'"))
            .toInt(),
        1);
    // The three spellings of this lock reach the same column. Releasing it writes "False" and
    // leaves the row in place, whereas releasing ACCSHARE below removes the row.
    EXPECT_TRUE(SetLock(QStringLiteral("billlock"), true, true));
    EXPECT_EQ(flag(LocalComputerIP, QStringLiteral("BILLLOCK")), QStringLiteral("True"));
    EXPECT_TRUE(SetLock(QStringLiteral("BillLock"), false, true));
    EXPECT_EQ(flag(LocalComputerIP, QStringLiteral("BILLLOCK")), QStringLiteral("False"));
    EXPECT_TRUE(SetLock(QStringLiteral("ACCSHARE"), false, true));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ExclusiveLock")).toInt(), 0);
    // Nothing left to release is no failure.
    EXPECT_TRUE(SetLock(QStringLiteral("ACCSHARE"), false, true));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_P(SetLockTest, RefusalIsShownOnlyWhenAsked)
{
    // Another computer holds ACCLOCK on the same book, which is what makes this computer's request
    // for ACCSHARE fail.
    exec(QStringLiteral(
        "insert into ExclusiveLock (COMPUTERNOIP, AccountbooksID, ACCLOCK) values ('10.0.0.9', 1, 'True')"));
    // An unknown lock name gives true, so false here also shows that the lower-case name was
    // recognised.
    EXPECT_FALSE(SetLock(QStringLiteral("accshare"), true, false));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(SetLock(QStringLiteral("ACCSHARE"), true, true));
    EXPECT_EQ(shown(), QStringList { QStringLiteral("帐套已被锁定，请稍后再试!") });
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().first().caption, asProductionName);
    // Still one row, the other computer's: neither refused request left one for this computer.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ExclusiveLock")).toInt(), 1);
}

TEST_P(SetLockTest, FailuresGiveFalseWithoutABox)
{
    // A name that is no lock kind has nothing to do.
    EXPECT_TRUE(SetLock(QStringLiteral("NOSUCHLOCK"), true, true));

    host.objects.clear();
    EXPECT_FALSE(SetLock(QStringLiteral("ACCSHARE"), true, true));

    // The database is put back so that the next failures come from the missing table and not from
    // the missing host object.
    host.objects.insert(QStringLiteral("AccountBooksDB"), quintptr(&db()));
    exec(QStringLiteral("drop table ExclusiveLock"));
    EXPECT_FALSE(SetLock(QStringLiteral("ACCSHARE"), true, true));
    EXPECT_FALSE(SetLock(QStringLiteral("ACCSHARE"), false, true));
    // A failed SetLock must not leave its transaction open on the connection, which the caller
    // goes on using.
    EXPECT_FALSE(db().InTransaction());
    EXPECT_TRUE(shown().isEmpty());
}

TEST_P(SetLockTest, HostDataSetIsClosedSoItShowsNoStaleFlags)
{
    platform::Table table(&db());
    table.setTableName(QStringLiteral("ExclusiveLock"));
    table.Open();
    // The integer carries no type, so the pointer is converted to the DataSet base first; whoever
    // casts it back must use that same type.
    host.objects.insert(
        QStringLiteral("ExclusiveLock_T"), quintptr(static_cast<platform::DataSet *>(&table)));
    EXPECT_TRUE(SetLock(QStringLiteral("ACCSHARE"), true, false));
    EXPECT_FALSE(table.Active());
}

class WriteLogTest : public corelinktest::SchemaDbTest
{
protected:
    QString programSchema() const override { return QStringLiteral("accountbook"); }

    UnitScope units;
};

TEST_P(WriteLogTest, WritesOneRowWithThisComputersIdentity)
{
    // Without an open StartupDB WriteLog only returns false, so it is opened before the call.
    auto startup = openAnother(QStringLiteral("StartupDB"));
    LocalComputerName = QStringLiteral("POS-01");
    LocalComputerIP = QStringLiteral("10.0.0.1");
    LocalUserName = QStringLiteral("cashier");
    LocalPort = 9191;
    asUserName = QStringLiteral("张三");
    EXPECT_TRUE(
        WriteLog(QLatin1Char('T'), 200, QLatin1Char('F'), QStringLiteral("收银"), QStringLiteral("B001")));
    QSqlQuery q = db().run(
        QStringLiteral("select TYPEID, APPFORMNAME, OPERATION, RESULTION, COMPUTERNAME, COMPUTERIP, "
                       "COMPUTERUSER, PORTNO, LOGUSERNAME, BILLEVELCODE from OprateLog"));
    ASSERT_TRUE(q.next());
    // In the order of the selected columns. Values are compared as strings, so 200 and 9191 match
    // whatever number type the driver returns.
    const QVariantList expected { "T", "收银", 200, "F", "POS-01", "10.0.0.1", "cashier", 9191, "张三",
        "B001" };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(q.value(i).toString(), expected[i].toString()) << i;
    EXPECT_FALSE(q.next());
}

// A caption or a bill code longer than its column is cut to it on both engines; before, PostgreSQL
// refused the row and the operation went unlogged.
TEST_P(WriteLogTest, ATextLongerThanItsColumnIsCutNotLost)
{
    auto startup = openAnother(QStringLiteral("StartupDB"));
    // 120 characters for a column of 100; the code below has 64 for a column of 40.
    const QString caption = QStringLiteral("单据").repeated(60);
    const QString code = QStringLiteral("2605010100101001").repeated(4);
    EXPECT_TRUE(WriteLog(QLatin1Char('T'), 200, QLatin1Char('T'), caption, code));
    QSqlQuery q = db().run(QStringLiteral("select APPFORMNAME, BILLEVELCODE from OprateLog"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), caption.left(100));
    EXPECT_EQ(q.value(1).toString(), code.left(40));
}

// The first `n` characters of a text, a character outside the basic plane counting as one.
QString firstCharacters(const QString &text, qsizetype n)
{
    // One element for each code point, so a surrogate pair counts once; the minimum keeps a
    // shorter text from being read past its end.
    const QList<uint> characters = text.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), std::min(n, characters.size()));
}

// Columns hold characters, not UTF-16 halves: a caption of characters outside the basic plane
// keeps as many as its column holds, and the cut never leaves half a character.
TEST_P(WriteLogTest, CharactersOutsideTheBasicPlaneCountOnceAndStayWhole)
{
    auto startup = openAnother(QStringLiteral("StartupDB"));
    // Two UTF-16 units but one character. The mixed case below has 90 characters in 120 units, so
    // a cut counted in units would wrongly shorten it.
    const QString wide = QStringLiteral("𠀋");
    const struct
    {
        const char *what;
        QString caption;
    } cases[] = {
        { "100 of them fill the column", wide.repeated(100) },
        { "150 of them are cut to 100", wide.repeated(150) },
        { "the 100th is one of them", QStringLiteral("单").repeated(99) + wide + QStringLiteral("x") },
        { "the 101st is one of them", QStringLiteral("单").repeated(100) + wide },
        { "mixed, under the width", QStringLiteral("a𠀋b").repeated(30) },
    };
    for (const auto &c : cases) {
        // Clears the previous case's row, as the query below reads the first row it gets.
        exec(QStringLiteral("delete from OprateLog"));
        EXPECT_TRUE(WriteLog(QLatin1Char('T'), 200, QLatin1Char('T'), c.caption, QStringLiteral("B1"))) << c.what;
        QSqlQuery q = db().run(QStringLiteral("select APPFORMNAME from OprateLog"));
        ASSERT_TRUE(q.next()) << c.what;
        EXPECT_EQ(q.value(0).toString(), firstCharacters(c.caption, 100)) << c.what;
    }
}

TEST_P(WriteLogTest, AFailedWriteIsReportedNotThrown)
{
    // No start-up database at all.
    EXPECT_FALSE(WriteLog(QLatin1Char('T'), 200, QLatin1Char('T'), QStringLiteral("x"), QString()));
    auto startup = openAnother(QStringLiteral("StartupDB"));
    // With StartupDB open, the failure now comes from the insert itself.
    exec(QStringLiteral("drop table OprateLog"));
    EXPECT_FALSE(WriteLog(QLatin1Char('T'), 201, QLatin1Char('T'), QStringLiteral("x"), QString()));
}

// TEST_P bodies run only for an instantiated suite, so a new fixture here needs its own line.
TAVOR_ENGINE_TEST_SUITE(SetLockTest);
TAVOR_ENGINE_TEST_SUITE(WriteLogTest);

} // namespace
