// The register's share lock on the account book, against rows of other
// computers in the lock table.
#include "identitytest.h"
#include "platform/db/dbtest_engines.h"
#include "pos/data/accountbooklock.h"
#include "pos/data/posglobals.h"

using namespace identitytest;

namespace {

const QString kThisRegister = QStringLiteral("register-7");
const QString kLocked = QStringLiteral("帐套已被锁定，请稍后再试!");
const QString kInUse = QStringLiteral("帐套正在被使用，请稍后再试!");

// Plays one register against the lock table. The module takes and releases locks through
// DbDataSet, while concourse() plants and reads the rows from outside.
class ShareLockTest : public StartedRegister
{
protected:
    void SetUp() override
    {
        StartedRegister::SetUp();
        answers.setAutoConfirm(true);
        // Lock rows are keyed by the computer's address, so a fixed source gives the register a
        // name the tests can compare.
        posdata::setComputerNoIPSource([] { return kThisRegister; });
        // The helper below writes book 1 as a literal, so the tests make sense only if the
        // register started on that book.
        ASSERT_EQ(posdata::iAccountBooksID, 1);
    }

    // Another computer's row on the book, with its exclusive flag as given.
    void otherComputer(const QString &name, const QString &accLock)
    {
        concourse().execSQL(
            QStringLiteral("insert into ExclusiveLock (COMPUTERNOIP, AccountbooksID, ACCLOCK) "
                           "values (:n, 1, :l)"),
            { { QStringLiteral("n"), name }, { QStringLiteral("l"), accLock } });
    }

    // Every row as "computer:book:ACCSHARE:ACCLOCK", in order.
    QStringList rows()
    {
        QStringList out;
        QSqlQuery q = concourse().run(QStringLiteral("select COMPUTERNOIP, AccountbooksID, ACCSHARE, ACCLOCK "
                                                     "from ExclusiveLock order by COMPUTERNOIP"));
        while (q.next())
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString());
        return out;
    }

    // The mode is the name of the flag column concerned; take false releases it, and show false
    // keeps a refusal off the screen.
    bool lock(const QString &mode, bool take, bool show = true)
    {
        return posdata::LockAccountBook(module().DbDataSet, mode, take, show);
    }
};

TEST_P(ShareLockTest, TakingTheShareLeavesExactlyOneRowOfThisRegister)
{
    for (bool rowBefore : { false, true }) {
        SCOPED_TRACE(rowBefore);
        concourse().execSQL(QStringLiteral("delete from ExclusiveLock"));
        // The leftover row is for book 2 with its share off. Taking the share must turn it into,
        // or replace it by, one row for book 1, not add a second.
        if (rowBefore)
            concourse().execSQL(
                QStringLiteral("insert into ExclusiveLock (COMPUTERNOIP, AccountbooksID, ACCSHARE) "
                               "values ('register-7', 2, 'False')"));

        EXPECT_TRUE(lock(QStringLiteral("ACCSHARE"), true));

        EXPECT_EQ(rows(), QStringList { QStringLiteral("register-7:1:True:False") });
        EXPECT_EQ(posdata::asComputerNoIP, kThisRegister);
    }
    EXPECT_TRUE(answers.calls().isEmpty());
}

TEST_P(ShareLockTest, AnotherComputersExclusiveLockRefusesTheShare)
{
    otherComputer(QStringLiteral("office-pc"), QStringLiteral("True"));
    // A refused take must leave no trace, so the rows are compared with this snapshot at the end.
    const QStringList before = rows();

    // The lower-case mode has to be recognised like the upper-case one, and the refusal must hold
    // even though nothing is shown.
    EXPECT_FALSE(lock(QStringLiteral("accshare"), true, false));
    EXPECT_TRUE(answers.calls().isEmpty());

    EXPECT_FALSE(lock(QStringLiteral("ACCSHARE"), true, true));
    EXPECT_EQ(posdatatest::boxTexts(answers), QStringList { kLocked });
    EXPECT_EQ(rows(), before);
}

// The register's own share must not stand in the way of its exclusive lock, but a share held by
// any other computer must. Once office-pc is gone the same row gains ACCLOCK and keeps ACCSHARE,
// hence True:True.
TEST_P(ShareLockTest, TheExclusiveModeCountsOnlyOtherComputersRows)
{
    ASSERT_TRUE(lock(QStringLiteral("ACCSHARE"), true));
    otherComputer(QStringLiteral("office-pc"), QStringLiteral("False"));

    EXPECT_FALSE(lock(QStringLiteral("ACCLOCK"), true));
    EXPECT_EQ(posdatatest::boxTexts(answers), QStringList { kInUse });

    concourse().execSQL(QStringLiteral("delete from ExclusiveLock where COMPUTERNOIP='office-pc'"));
    EXPECT_TRUE(lock(QStringLiteral("ACCLOCK"), true));
    EXPECT_EQ(rows(), QStringList { QStringLiteral("register-7:1:True:True") });
}

// Release deletes just this register's row and leaves office-pc alone. The second release finds
// nothing to delete and still succeeds, so callers need not track whether the share is held.
TEST_P(ShareLockTest, ReleasingTheShareRemovesTheRowAndIsHarmlessWithoutOne)
{
    otherComputer(QStringLiteral("office-pc"), QStringLiteral("False"));
    ASSERT_TRUE(lock(QStringLiteral("ACCSHARE"), true));

    EXPECT_TRUE(lock(QStringLiteral("ACCSHARE"), false));
    EXPECT_EQ(rows(), QStringList { QStringLiteral("office-pc:1:True:False") });

    EXPECT_TRUE(lock(QStringLiteral("ACCSHARE"), false));
    EXPECT_EQ(rows(), QStringList { QStringLiteral("office-pc:1:True:False") });
}

// A take that fails says why, to the cashier and to its caller, whose sale or upload it stops.
TEST_P(ShareLockTest, ALockThatCannotBeRecordedIsNeverReportedAsHeldAndSaysWhy)
{
    // No address of this register: its row could not be told apart.
    posdata::setComputerNoIPSource([] { return QString(); });
    QString noAddress;
    EXPECT_FALSE(posdata::LockAccountBook(module().DbDataSet, QStringLiteral("ACCSHARE"), true, true, &noAddress));
    EXPECT_EQ(noAddress, QStringLiteral("本机与服务器的连接已断开，不能登记本机对账套的使用！"));
    EXPECT_TRUE(rows().isEmpty());

    // No lock table in that database.
    posdata::setComputerNoIPSource([] { return kThisRegister; });
    QString noTable;
    EXPECT_FALSE(posdata::LockAccountBook(module().DBLocal, QStringLiteral("ACCSHARE"), true, true, &noTable));
    EXPECT_TRUE(noTable.startsWith(QStringLiteral("不能登记本机对账套的使用！\n"))) << noTable.toStdString();
    // Compared without regard to case because PostgreSQL folds unquoted table names to lower case
    // in its errors, while SQLite repeats the name as written.
    EXPECT_TRUE(noTable.contains(QStringLiteral("exclusivelock"), Qt::CaseInsensitive)) << noTable.toStdString();
    // The text handed back through the last argument is the same as the one shown, in the order of
    // the two calls.
    EXPECT_EQ(posdatatest::boxTexts(answers), (QStringList { noAddress, noTable }));
    // Shown only when asked to.
    answers.clear();
    EXPECT_FALSE(posdata::LockAccountBook(module().DBLocal, QStringLiteral("ACCSHARE"), true, false));
    EXPECT_TRUE(answers.calls().isEmpty());
}

// Another writer holds the lock table past the wait (another till's save on a busy SQLite book,
// a back-office job on PostgreSQL): the share is refused as a busy book, in the engine's words.
TEST_P(ShareLockTest, ABusyLockTableIsNamedAsTheLockThatIsHeld)
{
    platform::Database &other = concourse();
    // The lock lasts only as long as this transaction. On SQLite the uncommitted insert blocks
    // other writers; on PostgreSQL exclusive mode still lets others read the table, but makes
    // their writes wait.
    other.StartTransaction();
    if (isSQLite())
        other.execSQL(QStringLiteral("insert into ExclusiveLock (COMPUTERNOIP, AccountbooksID) values ('office-pc', 1)"));
    else
        other.execSQL(QStringLiteral("lock table ExclusiveLock in exclusive mode"));
    QString why;
    const bool taken = posdata::LockAccountBook(module().DbDataSet, QStringLiteral("ACCSHARE"), true, true, &why);
    // Rolled back before the checks, so the table is free again and the planted office-pc row is
    // gone when rows() is expected to be empty.
    other.Rollback();
    EXPECT_FALSE(taken);
    EXPECT_TRUE(why.startsWith(QStringLiteral("账套正忙（其他收款机或后台正在使用账套锁），请稍后再试！\n"))) << why.toStdString();
    EXPECT_EQ(posdatatest::boxTexts(answers), QStringList { why });
    EXPECT_TRUE(rows().isEmpty());
}

TAVOR_ENGINE_TEST_SUITE(ShareLockTest);

} // namespace
