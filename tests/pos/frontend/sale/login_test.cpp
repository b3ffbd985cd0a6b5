/*
 * Plays the cashier's side of the login without a window. Each CashierLogin test hands in a code,
 * password and shift, then compares the returned LoginStep, the message boxes and the globals left
 * behind. passwordLeft and confirm both check the password, so one attempt can meet the check
 * twice, and both share the counter iLoginTries. A successful confirm also sets the operator and
 * shift and draws the first bill number. The operator loading underneath is tested on its own
 * first.
 */
#include "saletest.h"

#include "pos/frontend/sale/cashierlogin.h"

#include "pos/data/posglobals.h"

namespace {

using posfront::CashierLogin;
using posfront::LoginStep;
using posfront::PasswordCheck;

class LoginTest : public saletest::SaleRegister
{
};

TEST(OperatorRights, PrivilegeRecordsAndGroupLists)
{
    // A privilege record is 16 bytes, with the id in byte 0 and the flags in byte 12. The rest
    // stays zero, so the results below depend on those two bytes alone.
    auto record = [](quint8 id, quint8 flags) {
        QByteArray r(16, '\0');
        r[0] = char(id);
        r[12] = char(flags);
        return r;
    };
    struct Case
    {
        QByteArray blob;
        bool cashier;
        bool supervisor;
    };
    // Id 179 goes with the cashier right and 180 with the supervisor right, and bit 0x10 must be
    // set. 0x0F sets all four lower bits and still grants nothing. Two records joined make 32
    // bytes, and both are read.
    const Case cases[] = {
        { record(179, 0x10), true, false },
        { record(179, 0x10) + record(180, 0x10), true, true },
        { record(180, 0x0F), false, false }, // no grant bit
        { record(181, 0x10), false, false },
        { record(179, 0x10).left(15), false, false }, // a short tail is no record
    };
    for (const Case &c : cases) {
        // Fresh rights for each case, so that a flag granted by an earlier blob cannot carry over.
        posfront::OperatorRights rights;
        posfront::ReadPrivileges(c.blob, rights);
        EXPECT_EQ(rights.cashier, c.cashier);
        EXPECT_EQ(rights.supervisor, c.supervisor);
    }
    // A group id counts only when a bar closes it: "1|2|" gives 1 and 2, but "1|2" gives only 1.
    // An entry that is not a number is skipped and reading goes on, so "x|3|" still gives 3.
    EXPECT_EQ(posfront::OperatorGroupIds(QStringLiteral("1|2|")), (QList<int> { 1, 2 }));
    EXPECT_EQ(posfront::OperatorGroupIds(QStringLiteral("1|2")), (QList<int> { 1 }));
    EXPECT_EQ(posfront::OperatorGroupIds(QStringLiteral("x|3|")), (QList<int> { 3 }));
    EXPECT_TRUE(posfront::OperatorGroupIds(QString()).isEmpty());
}

TEST_P(LoginTest, RightsComeFromOwnRecordsGroupsOrTheManagerFlag)
{
    struct Case
    {
        const char *code;
        bool cashier;
        bool supervisor;
        bool inUse;
    };
    // A disabled operator still loads and keeps the cashier right. Only bInUse tells him apart, so
    // code that admits a cashier has to look at it as well as at the rights.
    const Case cases[] = {
        { "001", true, false, true },
        { "002", true, true, true },
        { "003", true, false, true }, // through group 1
        { "004", true, false, false }, // disabled
        { "999", true, true, true }, // system manager, no records
    };
    for (const Case &c : cases) {
        posfront::TOperator op;
        ASSERT_TRUE(posfront::LoadOperator(QString::fromLatin1(c.code), op));
        EXPECT_EQ(op.bCashier, c.cashier) << c.code;
        EXPECT_EQ(op.bSupervisor, c.supervisor) << c.code;
        EXPECT_EQ(op.bInUse, c.inUse) << c.code;
    }
    posfront::TOperator nobody;
    // An unknown code is not a failed load: LoadOperator returns true and leaves OperatorID at 0.
    // A caller must test the id to know whether anyone was found.
    ASSERT_TRUE(posfront::LoadOperator(QStringLiteral("777"), nobody));
    EXPECT_EQ(nobody.OperatorID, 0);
    EXPECT_FALSE(nobody.bCashier);
}

TEST_P(LoginTest, RightPasswordLogsInAndNumbersTheFirstBill)
{
    CashierLogin login;
    QStringList sent;
    QString status;
    login.sendLoginMessage = [&](const QString &name) { sent << name; };
    login.setNetworkStatus = [&](const QString &text) { status = text; };
    // Stay means the password was accepted and no field needs correcting; the login itself is
    // completed by confirm.
    EXPECT_EQ(login.passwordLeft(QStringLiteral("001"), QStringLiteral("1111")), LoginStep::Stay);
    EXPECT_EQ(login.confirm(QStringLiteral("001"), QStringLiteral("1111"), QStringLiteral("2")), LoginStep::LoggedIn);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
    EXPECT_EQ(posfront::CurrentOperator.OperatorName, QStringLiteral("张丽"));
    // The shift was typed as "2" and is kept as the two-digit code "02", with id 2.
    EXPECT_EQ(posfront::asClassCode, QStringLiteral("02"));
    EXPECT_EQ(posfront::iClassID, 2);
    EXPECT_EQ(sent, QStringList { QStringLiteral("张丽") });
    EXPECT_EQ(status, QStringLiteral("网络模式"));
    // The parts checked here close the number: 11 leading characters, 2 for the shift, 3 more
    // digits and a 4-digit serial make 20. The serial 0001 marks the first bill.
    ASSERT_EQ(posdata::asBillCode.size(), 20);
    EXPECT_EQ(posdata::asBillCode.mid(11, 2), QStringLiteral("02"));
    EXPECT_EQ(posdata::asBillCode.mid(13, 3), QStringLiteral("001"));
    EXPECT_TRUE(posdata::asBillCode.endsWith(QStringLiteral("0001")));
}

TEST_P(LoginTest, AWrongPasswordConfirmedWithOkCountsOnce)
{
    CashierLogin login;
    answers.setAutoConfirm(true);
    EXPECT_EQ(login.passwordLeft(QStringLiteral("001"), QStringLiteral("0000")), LoginStep::FocusPassword);
    // The same wrong pair comes a second time, now through OK. The box appears again, so two are
    // counted below, but the counter stays at 1 because this attempt was already counted when the
    // field was left.
    EXPECT_EQ(login.confirm(QStringLiteral("001"), QStringLiteral("0000"), QStringLiteral("01")),
        LoginStep::FocusPassword);
    EXPECT_EQ(posfront::iLoginTries, 1);
    EXPECT_EQ(login.confirm(QStringLiteral("001"), QStringLiteral("1111"), QStringLiteral("01")), LoginStep::LoggedIn);
    EXPECT_EQ(posfront::iLoginTries, 0);
    EXPECT_EQ(boxes().count(QStringLiteral("输入密码错误！")), 2);
}

TEST_P(LoginTest, ThreeDifferentFailuresEndTheProgram)
{
    CashierLogin login;
    answers.setAutoConfirm(true);
    // The counter runs across operator codes: "a" for 001 is the first failure, the disabled 004
    // the second and "b" for 001 the third, which ends the program. A disabled account sends the
    // focus to the code, a wrong password to the password.
    EXPECT_EQ(login.passwordLeft(QStringLiteral("001"), QStringLiteral("a")), LoginStep::FocusPassword);
    EXPECT_EQ(login.passwordLeft(QStringLiteral("004"), QStringLiteral("4444")), LoginStep::FocusCode); // disabled
    EXPECT_EQ(login.passwordLeft(QStringLiteral("001"), QStringLiteral("b")), LoginStep::EndProgram);
    EXPECT_TRUE(boxes().contains(QStringLiteral("帐号已停用，请联系系统管理员")));
    EXPECT_EQ(boxes().last(), QStringLiteral("你的输入已经超过三次,系统强制性退出."));
    EXPECT_FALSE(login.loggedIn());
}

TEST_P(LoginTest, TwoWrongAndOneRightLeaveTheCounterAtZero)
{
    CashierLogin login;
    answers.setAutoConfirm(true);
    login.passwordLeft(QStringLiteral("001"), QStringLiteral("a"));
    login.passwordLeft(QStringLiteral("001"), QStringLiteral("b"));
    // The third attempt is right, so the limit of three failures is not reached and the count goes
    // from 2 back to 0.
    EXPECT_EQ(login.passwordLeft(QStringLiteral("001"), QStringLiteral("1111")), LoginStep::Stay);
    EXPECT_EQ(posfront::iLoginTries, 0);
}

TEST_P(LoginTest, ADemandedChangeThatIsCancelledKeepsTheDialogOpen)
{
    book().execSQL(QStringLiteral("update Operator set MustChangePass=1 where OperatorCode='001'"));
    // The changer lambda captures nothing and reaches these through static storage. Statics
    // outlive one run of the test, so both are set again below before use.
    static int changes = 0;
    static bool completes = false;
    changes = 0;
    completes = false;
    posfront::setPasswordChanger([](posfront::TOperator &) {
        ++changes;
        return completes;
    });
    CashierLogin login;
    answers.setAutoConfirm(true);
    // The password is right, but the changer returns false. The login goes back to the code field,
    // and the cancelled change does not count as a failed try.
    EXPECT_EQ(login.passwordLeft(QStringLiteral("001"), QStringLiteral("1111")), LoginStep::FocusCode);
    EXPECT_FALSE(login.loggedIn());
    EXPECT_EQ(posfront::iLoginTries, 0);
    completes = true;
    EXPECT_EQ(login.confirm(QStringLiteral("001"), QStringLiteral("1111"), QStringLiteral("01")), LoginStep::LoggedIn);
    // One call came from passwordLeft and one from confirm. The cancelled change is not remembered
    // as done, so the same password leads to the demand again.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(boxes().count(QStringLiteral("你必须更改密码！")), 2);
}

TEST_P(LoginTest, EmptyCodeAndEmptyShiftAreRefused)
{
    CashierLogin login;
    answers.setAutoConfirm(true);
    // A code of one blank counts as empty.
    EXPECT_EQ(login.passwordEntered(QStringLiteral(" ")), LoginStep::FocusCode);
    EXPECT_EQ(login.confirm(QStringLiteral("001"), QStringLiteral("1111"), QString()), LoginStep::FocusClass);
    EXPECT_EQ(boxes(), (QStringList { QStringLiteral("收银员编号不能为空"), QStringLiteral("班次不能为空") }));
}

// A shift the book does not have is no shift, and the cashier is told it does not exist
// (not that the box is empty): before, the login took it and the bills were saved under shift id 0.
TEST_P(LoginTest, AShiftTheBookDoesNotHaveIsRefused)
{
    // Emptied first, so that the checks in the loop show a refused shift sets neither the shift
    // code nor a bill number.
    posfront::asClassCode.clear();
    posdata::asBillCode.clear();
    CashierLogin login;
    answers.setAutoConfirm(true);
    // A single digit is padded before the look-up, so "9" is reported as "09". Text that is no
    // number is quoted as typed.
    const struct
    {
        QString typed;
        QString box;
    } cases[] = {
        { QStringLiteral("09"), QStringLiteral("班次“09”不存在") },
        { QStringLiteral("9"), QStringLiteral("班次“09”不存在") },
        { QStringLiteral("早班"), QStringLiteral("班次“早班”不存在") },
    };
    for (const auto &[shift, box] : cases) {
        SCOPED_TRACE(shift.toStdString());
        answers.clear();
        EXPECT_EQ(login.confirm(QStringLiteral("001"), QStringLiteral("1111"), shift), LoginStep::FocusClass);
        EXPECT_EQ(boxes(), QStringList { box });
        EXPECT_TRUE(posfront::asClassCode.isEmpty());
        EXPECT_TRUE(posdata::asBillCode.isEmpty());
    }
}

TEST_P(LoginTest, AnUnreachableServerFallsBackToTheLocalCopyAndSaysSo)
{
    // The server cannot answer the look-up.
    book().execSQL(QStringLiteral("alter table Operator rename to OperatorGone"));
    CashierLogin login;
    QString status;
    login.setNetworkStatus = [&](const QString &text) { status = text; };
    answers.setAutoConfirm(true);
    // A single confirm meets the failed query, switches the register off line once and still
    // finishes the login from the local rows.
    const LoginStep step = login.confirm(QStringLiteral("002"), QStringLiteral("2222"), QStringLiteral("01"));
    EXPECT_EQ(host.switchedOffline, 1);
    EXPECT_FALSE(posdata::bOnline);
    EXPECT_TRUE(posfront::bOperatorsFromLocalCopy);
    EXPECT_EQ(step, LoginStep::LoggedIn) << boxes().join('|').toStdString();
    EXPECT_TRUE(status.startsWith(QStringLiteral("单机模式"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("本机收银员资料")));
}

// The TEST_P cases run only through this instantiation. OperatorRights is a plain TEST and uses no
// database.
TAVOR_ENGINE_TEST_SUITE(LoginTest);

} // namespace
