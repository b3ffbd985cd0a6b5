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

class ShareLockTest : public StartedRegister
{
protected:
    void SetUp() override
    {
        StartedRegister::SetUp();
        answers.setAutoConfirm(true);
        posdata::setComputerNoIPSource([] { return kThisRegister; });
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
    const QStringList before = rows();

    EXPECT_FALSE(lock(QStringLiteral("accshare"), true, false));
    EXPECT_TRUE(answers.calls().isEmpty());

    EXPECT_FALSE(lock(QStringLiteral("ACCSHARE"), true, true));
    EXPECT_EQ(posdatatest::boxTexts(answers), QStringList { kLocked });
    EXPECT_EQ(rows(), before);
}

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

TEST_P(ShareLockTest, ReleasingTheShareRemovesTheRowAndIsHarmlessWithoutOne)
{
    otherComputer(QStringLiteral("office-pc"), QStringLiteral("False"));
    ASSERT_TRUE(lock(QStringLiteral("ACCSHARE"), true));

    EXPECT_TRUE(lock(QStringLiteral("ACCSHARE"), false));
    EXPECT_EQ(rows(), QStringList { QStringLiteral("office-pc:1:True:False") });

    EXPECT_TRUE(lock(QStringLiteral("ACCSHARE"), false));
    EXPECT_EQ(rows(), QStringList { QStringLiteral("office-pc:1:True:False") });
}

TEST_P(ShareLockTest, ALockThatCannotBeRecordedIsNeverReportedAsHeld)
{
    // No address of this register: its row could not be told apart.
    posdata::setComputerNoIPSource([] { return QString(); });
    EXPECT_FALSE(lock(QStringLiteral("ACCSHARE"), true));
    EXPECT_TRUE(rows().isEmpty());

    // No lock table in that database: failed, silently, for the caller to handle.
    posdata::setComputerNoIPSource([] { return kThisRegister; });
    EXPECT_FALSE(posdata::LockAccountBook(module().DBLocal, QStringLiteral("ACCSHARE"), true, true));
    EXPECT_TRUE(answers.calls().isEmpty());
}

TAVOR_ENGINE_TEST_SUITE(ShareLockTest);

} // namespace
