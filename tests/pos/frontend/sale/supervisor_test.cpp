/*
 * Checks who may open, lock, take over or renumber the register. The tests log in a cashier, feed
 * entries to a check object or function, then compare the returned step with the message boxes and
 * with globals such as the current operator, shift and bill code. Password changes are also
 * compared with the Operator row on the server and in the local copy, since both must agree with
 * the operator in memory. Cashier 001 has password 1111 and supervisor 002 has 2222 throughout.
 */
#include "saletest.h"

#include "pos/frontend/sale/cashierchange.h"
#include "pos/frontend/sale/passwordchange.h"
#include "pos/frontend/sale/screenlock.h"
#include "pos/frontend/sale/supervisor.h"

#include "pos/data/billcode.h"
#include "pos/data/posglobals.h"

#include <QSqlQuery>

namespace {

using Step = posfront::SupervisorCheck::Step;

class GuardTest : public saletest::SaleRegister
{
protected:
    // This override replaces the base set-up, so it has to call it explicitly, and does so before
    // touching the prepared answers.
    void SetUp() override
    {
        SaleRegister::SetUp();
        answers.setAutoConfirm(true);
    }
};

TEST_P(GuardTest, SupervisorCodeAndPassword)
{
    posfront::SupervisorCheck check;
    EXPECT_EQ(check.codeEntered(QString()), Step::EmptyCode);
    EXPECT_EQ(check.codeEntered(QStringLiteral("001")), Step::NotSupervisor);
    // 1111 is the right password for 001, but that code was just refused, so it counts as a wrong
    // supervisor password.
    EXPECT_EQ(check.passwordEntered(QStringLiteral("1111")), Step::WrongPassword) << "a cashier's password opens nothing";
    EXPECT_EQ(check.codeEntered(QStringLiteral("002")), Step::AwaitPassword);
    EXPECT_EQ(check.passwordEntered(QStringLiteral("2222")), Step::Granted);
    // A grant is published through globals: the flag and the supervisor's name are set together.
    EXPECT_TRUE(posfront::bSupervisorOK);
    EXPECT_EQ(posfront::asSupervisorName, QStringLiteral("王建国"));
    EXPECT_EQ(boxes(), (QStringList { QStringLiteral("管理员编号不能为空!"), QStringLiteral("您没有柜长权限！"),
                           QStringLiteral("管理员登录失败,请检查密码!") }));
}

TEST_P(GuardTest, ThreeWrongSupervisorPasswordsCloseWithoutAuthorisation)
{
    posfront::SupervisorCheck check;
    ASSERT_EQ(check.codeEntered(QStringLiteral("002")), Step::AwaitPassword);
    EXPECT_EQ(check.passwordEntered(QStringLiteral("x")), Step::WrongPassword);
    EXPECT_EQ(check.passwordEntered(QStringLiteral("y")), Step::WrongPassword);
    // The third wrong entry returns LockedOut in place of WrongPassword, and the authorisation
    // flag stays off.
    EXPECT_EQ(check.passwordEntered(QStringLiteral("z")), Step::LockedOut);
    EXPECT_FALSE(posfront::bSupervisorOK);
    EXPECT_EQ(boxes().last(), QStringLiteral("您登录的次数超过三次！"));
    EXPECT_EQ(posfront::iLoginTries, 0) << "the supervisor box keeps its own count";
}

TEST_P(GuardTest, ScreenLockOpensWithTheCashiersPasswordAndWantsASupervisorAfterThreeTries)
{
    logInAs(QStringLiteral("001"));
    {
        posfront::ScreenLock lock;
        // 2222 is a valid password, but it belongs to 002; the lock accepts the one of the cashier
        // logged in.
        EXPECT_EQ(lock.passwordEntered(QStringLiteral("2222")), posfront::ScreenLock::Step::Wrong);
        EXPECT_EQ(lock.passwordEntered(QStringLiteral("1111")), posfront::ScreenLock::Step::Unlocked);
    }
    // A new lock, so that a, b and c are its first three entries.
    posfront::ScreenLock lock;
    lock.passwordEntered(QStringLiteral("a"));
    lock.passwordEntered(QStringLiteral("b"));
    EXPECT_EQ(lock.passwordEntered(QStringLiteral("c")), posfront::ScreenLock::Step::SupervisorNeeded);
    // After three failures even the right password no longer opens the lock. A refused supervisor
    // leaves it in the same state, and only a granted one unlocks it.
    EXPECT_EQ(lock.passwordEntered(QStringLiteral("1111")), posfront::ScreenLock::Step::SupervisorNeeded);
    EXPECT_EQ(lock.supervisorAnswered(false), posfront::ScreenLock::Step::SupervisorNeeded);
    EXPECT_EQ(lock.supervisorAnswered(true), posfront::ScreenLock::Step::Unlocked);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_P(GuardTest, PasswordChangeValidatesStoresAndTheLockUsesTheNewOne)
{
    logInAs(QStringLiteral("001"));
    // A reference, not a copy: the change must reach the global operator, which the lock at the
    // end checks against.
    posfront::TOperator &me = posfront::CurrentOperator;
    using PC = posfront::PasswordChange;
    EXPECT_EQ(posfront::ChangeOperatorPassword(me, QStringLiteral("0"), QStringLiteral("n"), QStringLiteral("n")), PC::WrongOld);
    // Eleven characters are one too many; the ten-character password further down is accepted.
    EXPECT_EQ(posfront::ChangeOperatorPassword(me, QStringLiteral("1111"), QStringLiteral("12345678901"),
                  QStringLiteral("12345678901")),
        PC::TooLong);
    EXPECT_EQ(posfront::ChangeOperatorPassword(me, QStringLiteral("1111"), QStringLiteral("abc"), QStringLiteral("abd")),
        PC::Mismatch);
    EXPECT_EQ(posfront::ChangeOperatorPassword(me, QStringLiteral("1111"), QStringLiteral("1234567890"),
                  QStringLiteral("1234567890")),
        PC::Changed);
    EXPECT_EQ(boxes().last(), QStringLiteral("密码修改成功      "));
    // The server and the local copy must hold the same digest, since the password itself is not
    // what gets stored.
    const QString digest = posfront::PasswordDigest(QStringLiteral("1234567890"));
    QSqlQuery server = book().run(QStringLiteral("select Pass from Operator where OperatorCode='001'"));
    ASSERT_TRUE(server.next());
    EXPECT_EQ(server.value(0).toString(), digest);
    auto local = openLocal();
    QSqlQuery copy = local->run(QStringLiteral("select Pass from Operator where OperatorCode='001'"));
    ASSERT_TRUE(copy.next());
    EXPECT_EQ(copy.value(0).toString(), digest);

    posfront::ScreenLock lock;
    // The new password opens the lock without another login, so the operator in memory was updated
    // too.
    EXPECT_EQ(lock.passwordEntered(QStringLiteral("1234567890")), posfront::ScreenLock::Step::Unlocked);
}

// A password is stored as the digest of its GBK bytes: one with a character GBK cannot hold
// would be stored as the digest of "?"s, which "??" then opens. It is refused by name, and
// the stored password stays.
TEST_P(GuardTest, APasswordTheDigestCannotHoldIsRefusedNamingTheCharacter)
{
    logInAs(QStringLiteral("001"));
    const QString before = posfront::CurrentOperator.Pass;
    // Each case pairs a password with the character the message must name. In the second, neither
    // character fits GBK and the first is named; in the third, only the last one is at fault.
    const struct
    {
        QString password;
        QString named;
    } cases[] = {
        { QStringLiteral("😀😀"), QStringLiteral("“😀”(U+1F600)") },
        { QStringLiteral("한😁"), QStringLiteral("“한”(U+D55C)") },
        { QStringLiteral("12®"), QStringLiteral("“®”(U+00AE)") },
    };
    // 1111 serves as the old password in every round, which works only because each refusal leaves
    // the stored one in place.
    for (const auto &c : cases) {
        EXPECT_EQ(posfront::ChangeOperatorPassword(posfront::CurrentOperator, QStringLiteral("1111"), c.password, c.password),
            posfront::PasswordChange::Unstorable)
            << c.password.toStdString();
        ASSERT_FALSE(boxes().isEmpty());
        EXPECT_TRUE(boxes().last().contains(c.named)) << boxes().last().toStdString();
        EXPECT_EQ(posfront::CurrentOperator.Pass, before);
        QSqlQuery server = book().run(QStringLiteral("select Pass from Operator where OperatorCode='001'"));
        ASSERT_TRUE(server.next());
        EXPECT_EQ(server.value(0).toString(), before);
    }
    // Two real question marks are plain ASCII, so this password is accepted, and the next checks
    // can tell it apart from the emoji one.
    EXPECT_EQ(posfront::ChangeOperatorPassword(posfront::CurrentOperator, QStringLiteral("1111"), QStringLiteral("??"),
                  QStringLiteral("??")),
        posfront::PasswordChange::Changed);
    // Nor does such a password open "??" (its digest was that of "??").
    posfront::ScreenLock lock;
    EXPECT_EQ(lock.passwordEntered(QStringLiteral("😀😀")), posfront::ScreenLock::Step::Wrong);
    EXPECT_EQ(posfront::ChangeOperatorPassword(posfront::CurrentOperator, QStringLiteral("😀😀"), QStringLiteral("1"),
                  QStringLiteral("1")),
        posfront::PasswordChange::WrongOld);
    EXPECT_EQ(lock.passwordEntered(QStringLiteral("??")), posfront::ScreenLock::Step::Unlocked);
}

TEST_P(GuardTest, AFailedPasswordStoreLeavesBothDatabasesAsTheyWere)
{
    logInAs(QStringLiteral("001"));
    auto local = openLocal();
    // Renaming the local table makes the local write fail while the server's table stays usable,
    // so the test covers a store that can succeed on one side only.
    local->execSQL(QStringLiteral("alter table Operator rename to OperatorGone"));
    const QString before = posfront::CurrentOperator.Pass;
    EXPECT_EQ(posfront::ChangeOperatorPassword(posfront::CurrentOperator, QStringLiteral("1111"), QStringLiteral("9"),
                  QStringLiteral("9")),
        posfront::PasswordChange::NotStored);
    EXPECT_EQ(posfront::CurrentOperator.Pass, before);
    // The server row must still hold the old digest, or the two databases would disagree about the
    // password.
    QSqlQuery server = book().run(QStringLiteral("select Pass from Operator where OperatorCode='001'"));
    ASSERT_TRUE(server.next());
    EXPECT_EQ(server.value(0).toString(), before);
    EXPECT_TRUE(boxes().contains(QStringLiteral("写数据库错误！")));
}

// On PostgreSQL the server checks the old password itself, so a password the
// back office changed meanwhile stays, and so does the local copy; SQLite
// keeps the register's plain update.
TEST_P(GuardTest, TheServerTakesANewPasswordOnlyFromOneWhoKnowsTheOldOne)
{
    logInAs(QStringLiteral("001"));
    const QString before = posfront::CurrentOperator.Pass;
    const QString meanwhile = posfront::PasswordDigest(QStringLiteral("5555"));
    // The row changes behind the register's back: the operator in memory still carries the digest
    // of 1111, so only the server can tell that 1111 is out of date.
    book().execSQL(QStringLiteral("update Operator set Pass = :p where OperatorCode = '001'"),
        { { QStringLiteral("p"), meanwhile } });
    const posfront::PasswordChange result = posfront::ChangeOperatorPassword(
        posfront::CurrentOperator, QStringLiteral("1111"), QStringLiteral("77"), QStringLiteral("77"));
    // Takes either database, so the server and the local copy are read by the same query. A
    // missing row gives an empty string, which matches no digest.
    auto pass = [](platform::Database &db) {
        QSqlQuery q = db.run(QStringLiteral("select Pass from Operator where OperatorCode='001'"));
        return q.next() ? q.value(0).toString() : QString();
    };
    auto local = openLocal();
    // Here the plain update overwrites the digest of 5555 with that of 77, and the refusal checks
    // below do not apply.
    if (isSQLite()) {
        EXPECT_EQ(result, posfront::PasswordChange::Changed);
        EXPECT_EQ(pass(book()), posfront::PasswordDigest(QStringLiteral("77")));
        return;
    }
    EXPECT_EQ(result, posfront::PasswordChange::NotStored);
    EXPECT_EQ(pass(book()), meanwhile);
    // The local copy keeps the digest of 1111 and the server that of 5555; the refused change
    // touches neither.
    EXPECT_EQ(pass(*local), before);
    EXPECT_EQ(posfront::CurrentOperator.Pass, before);
    EXPECT_TRUE(boxes().contains(QStringLiteral("密码修改不成功     ")));
}

TEST_P(GuardTest, PasswordChangeRefusedOfflineOrWhenTheAccountMayNot)
{
    posfront::TOperator op;
    op.bCanChangePass = true;
    // One condition fails at a time: offline with the right granted, then online without it.
    // Putting bOnline back to true makes the second refusal depend on the account alone.
    posdata::bOnline = false;
    EXPECT_FALSE(posfront::PasswordChangeAllowed(op));
    posdata::bOnline = true;
    op.bCanChangePass = false;
    EXPECT_FALSE(posfront::PasswordChangeAllowed(op));
    EXPECT_EQ(boxes(), (QStringList { QStringLiteral(" 处于单机状态，不能更改密码！"),
                           QStringLiteral("你不能更改密码，请联系系统管理员") }));
}

TEST_P(GuardTest, ChangeOfCashierVerifiesTheLeavingOneAndNumbersForTheNew)
{
    logInAs(QStringLiteral("001"));
    // The shift matches as "1" or "01". Each refusal after that alters one thing only: the
    // password, the cashier code or the shift.
    EXPECT_TRUE(posfront::VerifyLeavingCashier(QStringLiteral("001"), QStringLiteral("1111"), QStringLiteral("1")));
    EXPECT_TRUE(posfront::VerifyLeavingCashier(QStringLiteral("001"), QStringLiteral("1111"), QStringLiteral("01")));
    EXPECT_FALSE(posfront::VerifyLeavingCashier(QStringLiteral("001"), QStringLiteral("1112"), QStringLiteral("01")));
    EXPECT_FALSE(posfront::VerifyLeavingCashier(QStringLiteral("002"), QStringLiteral("1111"), QStringLiteral("01")));
    EXPECT_FALSE(posfront::VerifyLeavingCashier(QStringLiteral("001"), QStringLiteral("1111"), QStringLiteral("02")));

    posfront::TOperator next;
    ASSERT_TRUE(posfront::LoadOperator(QStringLiteral("002"), next));
    // The shift text " 3 " is trimmed and padded to "03".
    EXPECT_EQ(posfront::SwitchCashier(next, 3, QStringLiteral(" 3 ")), posfront::CashierSwitch::Switched);
    EXPECT_EQ(posfront::CurrentOperator.OperatorCode, QStringLiteral("002"));
    EXPECT_EQ(posfront::asClassCode, QStringLiteral("03"));
    // Five characters from index 11 hold the shift and then the cashier: "03" followed by "002".
    EXPECT_EQ(posdata::asBillCode.mid(11, 5), QStringLiteral("03002"));
}

TEST_P(GuardTest, AFailedChangeOfCashierRestoresCashierShiftBillCodeAndSerial)
{
    logInAs(QStringLiteral("001"));
    // The code and serial are noted before the attempt, because the failing switch has to put back
    // exactly these.
    const QString code = posdata::asBillCode;
    const int serial = posdata::iBillSerial;
    posfront::TOperator odd;
    ASSERT_TRUE(posfront::LoadOperator(QStringLiteral("002"), odd));
    odd.OperatorCode = QStringLiteral("0020"); // no room in a bill code
    EXPECT_EQ(posfront::SwitchCashier(odd, 2, QStringLiteral("02")), posfront::CashierSwitch::Restored);
    EXPECT_EQ(boxes().last(), QStringLiteral("单号初始化失败!"));
    // Cashier, shift code, shift number, bill code and serial go back together; a mix of old and
    // new would number bills for the wrong cashier or shift.
    EXPECT_EQ(posfront::CurrentOperator.OperatorCode, QStringLiteral("001"));
    EXPECT_EQ(posfront::asClassCode, QStringLiteral("01"));
    EXPECT_EQ(posfront::iClassID, 1);
    EXPECT_EQ(posdata::asBillCode, code);
    EXPECT_EQ(posdata::iBillSerial, serial);
}

TEST_P(GuardTest, AnEditedBillNumberMustBeThisRegistersWithANumericSerial)
{
    logInAs(QStringLiteral("001"));
    // The first 16 characters end with shift and cashier; the four-digit serial that follows makes
    // 20 in all.
    const QString prefix = posdata::asBillCode.left(16);
    // An empty string means that there is no problem; any other result is the reason for refusal.
    EXPECT_EQ(posfront::EditedBillCodeProblem(prefix + QStringLiteral("0042")), QString());
    // The serial needs exactly four digits and may not be zero: "42" is too short, "00x2" has a
    // letter, and "+042" is refused for its sign although it would read as a number.
    EXPECT_FALSE(posfront::EditedBillCodeProblem(prefix + QStringLiteral("42")).isEmpty());
    EXPECT_FALSE(posfront::EditedBillCodeProblem(prefix + QStringLiteral("00x2")).isEmpty());
    EXPECT_FALSE(posfront::EditedBillCodeProblem(prefix + QStringLiteral("0000")).isEmpty());
    EXPECT_FALSE(posfront::EditedBillCodeProblem(prefix + QStringLiteral("+042")).isEmpty());
    QString other = prefix;
    // Index 10 sits just before the shift. A 9 becomes 8 and anything else becomes 9, so the digit
    // differs whatever till the test runs on.
    other[10] = other[10] == QLatin1Char('9') ? QLatin1Char('8') : QLatin1Char('9'); // another till
    EXPECT_FALSE(posfront::EditedBillCodeProblem(other + QStringLiteral("0042")).isEmpty());
}

// Without this instantiation the TEST_P bodies above would not run.
TAVOR_ENGINE_TEST_SUITE(GuardTest);

} // namespace
