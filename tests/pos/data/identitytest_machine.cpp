// Machine identity: registration of a till on the server, the start-up
// re-check, and the identity kept in "Set.ini".
#include "identitytest.h"
#include "platform/db/dbtest_engines.h"
#include "platform/settings/inifile.h"
#include "pos/data/forms/computerno_frm.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/posglobals.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>

using namespace identitytest;
using posdata::ComputerNoInfo;

namespace {

// The tests compare these box texts word for word, so a change of wording in the product has to be
// repeated here.
const QString kNeedsRegistration = QStringLiteral("该机器需要在服务器上注册，请询问系统管理员。");
const QString kFailed = QStringLiteral("注册失败！");
const QString kGiven = QStringLiteral("你输入的机器编号已分配！请询问系统管理员！");
const QString kTakenBack = QStringLiteral("原机器代号被系统管理员收回,请重新注册!");

class MachineIdentityTest : public StartedRegister
{
protected:
    // The base set-up has to run first. Message boxes are then confirmed without a user, and their
    // texts can still be read back with boxTexts.
    void SetUp() override
    {
        StartedRegister::SetUp();
        answers.setAutoConfirm(true);
    }

    // The cashier types these numbers, one per dialog, and presses Enter.
    void typeNumbers(const QStringList &numbers)
    {
        // The list sits behind a shared pointer because the handler's captures are const and the
        // handler may be copied. takeFirst can still shorten the list, and all copies see the same
        // remaining numbers.
        auto remaining = std::make_shared<QStringList>(numbers);
        host.onDialog = [remaining](QDialog &dialog) {
            auto *form = dynamic_cast<posdata::TComputerNo_Frm *>(&dialog);
            // A dialog of another type, or one that comes after the last number, is rejected. With
            // an empty list, any dialog at all counts as cancelled.
            if (!form || remaining->isEmpty())
                return int(QDialog::Rejected);
            form->Edit3->setText(remaining->takeFirst());
            // The handler calls the form's Enter routine directly and passes back the result the
            // form has set, so the form itself decides whether the number was accepted.
            form->Edit3Enter();
            return dialog.result();
        };
    }

    // Puts an identity into "Set.ini" without touching the server. The global is filled first
    // because WriteMachineIdentity takes no argument, and reset afterwards so that a later start
    // has to read the file. A failed ASSERT here leaves only this helper, not the calling test.
    void storeIdentity(int id, const QString &code)
    {
        ComputerNoInfo
            = posdata::TComputerNoInfo { id, 1, 1, code, QStringLiteral("收银台"), QString(), QString() };
        ASSERT_TRUE(posdata::WriteMachineIdentity());
        posdata::ResetComputerNoInfo(ComputerNoInfo);
    }

    // Reads the registration counter straight from the server table. In these tests 0 means the
    // number is free and 1 or more means it is given.
    int maxLogId(int id)
    {
        return scalarInt(book(), QStringLiteral("select MaxLogID from ComputerNo where ComputerNoID=:id"),
            { { QStringLiteral("id"), id } });
    }
};

TEST_P(MachineIdentityTest, FirstStartRegistersAFreeNumberAndStoresTheWholeIdentity)
{
    // The blanks are deliberate: "  002 " has to find the till with code "002", and the trimmed
    // code is what ends up in "Set.ini".
    typeNumbers({ QStringLiteral("  002 ") });

    ASSERT_TRUE(posdata::EnsureMachineIdentity(server()));

    EXPECT_EQ(posdatatest::boxTexts(answers), QStringList { kNeedsRegistration });
    EXPECT_EQ(maxLogId(2), 1);
    // The number typed is the code, not the key: "002" leads to ComputerNoID 2. The branch, store
    // and names below were never typed, so they have to come from the server.
    EXPECT_EQ(setIniValue(QStringLiteral("ComputerNoID")), QStringLiteral("2"));
    EXPECT_EQ(setIniValue(QStringLiteral("FilialeID")), QStringLiteral("1"));
    EXPECT_EQ(setIniValue(QStringLiteral("StoreID")), QStringLiteral("1"));
    EXPECT_EQ(setIniValue(QStringLiteral("ComputerNoCode")), QStringLiteral("002"));
    EXPECT_EQ(setIniValue(QStringLiteral("ComputerNoName")), QStringLiteral("二号收银台"));
    EXPECT_EQ(setIniValue(QStringLiteral("StoreName")), QStringLiteral("一号店卖场"));
    EXPECT_EQ(setIniValue(QStringLiteral("FilialeName")), QStringLiteral("禾丰里超市总店"));

    // The next start only re-checks it.
    posdata::ResetComputerNoInfo(ComputerNoInfo);
    // Both records are cleared so that the checks below see the second start alone.
    answers.clear();
    host.dialogs = 0;
    ASSERT_TRUE(posdata::EnsureMachineIdentity(server()));
    EXPECT_EQ(host.dialogs, 0);
    EXPECT_TRUE(answers.calls().isEmpty());
    // The identity in memory was reset and no dialog was shown, so the 2 has to come from the
    // stored identity.
    EXPECT_EQ(ComputerNoInfo.ComputerNoID, 2);
}

TEST_P(MachineIdentityTest, ANumberThatCannotBeHadIsAskedFourTimesThenRegistrationFails)
{
    struct Case
    {
        QString number;
        QString refusal;
    };
    // Three different reasons to refuse: 999 has no row, 001 is already registered, and 003 is
    // disabled. The counter of 003 is still 0, so being disabled is enough by itself.
    const Case cases[] = {
        { QStringLiteral("999"), QStringLiteral("没有此机器编号,请询问系统管理员！") },
        { QStringLiteral("001"), kGiven },
        { QStringLiteral("003"), QStringLiteral("该机器已被停用,服务器不可以本机登录！") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        answers.clear();
        host.dialogs = 0;
        // Exactly four numbers are supplied. A fifth dialog would be rejected by the handler but
        // still counted, and the check for 4 would fail.
        typeNumbers(QStringList(4, c.number));

        EXPECT_FALSE(posdata::EnsureMachineIdentity(server()));

        EXPECT_EQ(host.dialogs, 4);
        // Six boxes are expected in order: the notice that registration is needed, one refusal for
        // each of the four attempts, then the final failure.
        QStringList expected { kNeedsRegistration };
        for (int i = 0; i < 4; ++i)
            expected << c.refusal;
        expected << kFailed;
        EXPECT_EQ(posdatatest::boxTexts(answers), expected);
        // A refused number must leave no ID behind. The next case depends on this too, since it
        // has to start as an unregistered till.
        EXPECT_TRUE(setIniValue(QStringLiteral("ComputerNoID")).isEmpty());
    }
    // Refused attempts must not move the counters: 1 stays at 1 and 3 stays at 0.
    EXPECT_EQ(maxLogId(1), 1);
    EXPECT_EQ(maxLogId(3), 0);
}

TEST_P(MachineIdentityTest, ANumberRegisteredTwiceStillCountsAsGiven)
{
    // A counter of 2 must be refused just like 1, so the check cannot simply compare with 1.
    book().execSQL(QStringLiteral("update ComputerNo set MaxLogID=2 where ComputerNoID=1"));

    EXPECT_FALSE(posdata::ValidateComputerNo(server(), QStringLiteral("001"), false));

    EXPECT_EQ(posdatatest::boxTexts(answers), QStringList { kGiven });
}

TEST_P(MachineIdentityTest, TwoRegistersRacingForOneNumberCannotBothHoldIt)
{
    // Both registers have checked number 002 while it was still free.
    ASSERT_TRUE(posdata::ValidateComputerNo(server(), QStringLiteral("002"), false));
    // Register B is given this copy later, so it starts its registration still believing that the
    // number is free.
    const posdata::TComputerNoInfo checked = ComputerNoInfo;
    const QString setIniA = posdata::setIniFileName();
    const QString setIniB = QDir(home()).filePath(QStringLiteral("other/Set.ini"));
    // The folder is created up front, so that an ID missing from B's file can be put down to the
    // refused registration and not to a missing folder.
    QDir().mkpath(QFileInfo(setIniB).path());

    // Register A registers first.
    ASSERT_TRUE(posdata::RegisterComputerNo(server(), checked.ComputerNoID));

    // Register B, on its own connection, comes second.
    posdata::asSetIniFile = setIniB;
    // Both registers live in one process and share the globals. The file name and the identity
    // therefore have to be switched to B's before B registers.
    ComputerNoInfo = checked;
    // A second connection makes B meet A's registration in the database, as a separate till would,
    // and not through A's own session.
    platform::Database other;
    other.setEndpoint(serverEndpoint());
    other.Params().setValue(QStringLiteral("DATABASE NAME"), names.prefix + QStringLiteral("Sample1"));
    other.Open();

    // The earlier check has already passed, so the refusal has to come from the registration step
    // itself. B must not raise the counter either: it ends at 1, not 2.
    EXPECT_FALSE(posdata::RegisterComputerNo(other, checked.ComputerNoID));

    EXPECT_EQ(posdatatest::boxTexts(answers), QStringList { kGiven });
    EXPECT_EQ(maxLogId(2), 1);
    EXPECT_FALSE(
        platform::IniFile(setIniB).ValueExists(QStringLiteral("set"), QStringLiteral("ComputerNoID")));
    // A's file is opened by its saved path because asSetIniFile now points to B's.
    EXPECT_EQ(platform::IniFile(setIniA).ReadString(
                  QStringLiteral("set"), QStringLiteral("ComputerNoID"), QString()),
        QStringLiteral("2"));
}

TEST_P(MachineIdentityTest, ARegistrationThatCannotBeStoredGivesTheNumberBack)
{
    // The check also fills ComputerNoInfo, whose ID is passed to the registration below.
    ASSERT_TRUE(posdata::ValidateComputerNo(server(), QStringLiteral("002"), false));
    // "Set.ini" cannot be written where a folder stands in its place.
    posdata::asSetIniFile = QDir(home()).filePath(QStringLiteral("blocked"));
    QDir().mkpath(posdata::asSetIniFile);

    // The number must not stay given on the server when no till has stored it. The counter has to
    // be back at 0, otherwise nobody could register 002 again.
    EXPECT_FALSE(posdata::RegisterComputerNo(server(), ComputerNoInfo.ComputerNoID));

    EXPECT_EQ(posdatatest::boxTexts(answers), QStringList { QStringLiteral("保存机器代号出错！") });
    EXPECT_EQ(maxLogId(2), 0);
}

TEST_P(MachineIdentityTest, ANumberTakenBackClearsOnlyTheIdentityAndRegistersAgain)
{
    storeIdentity(1, QStringLiteral("001"));
    // These three settings are not part of the identity but share the file with it. They have to
    // survive when the identity is cleared.
    setIni(QStringLiteral("POSYear"), QStringLiteral("2024"));
    setIni(QStringLiteral("主窗口标题"), QStringLiteral("一号台"));
    setIni(QStringLiteral("bNeedSelAccount"), QStringLiteral("false"));
    // Setting the counter to 0 while the till still has its stored identity is how an
    // administrator's taking back of a number looks to the till.
    book().execSQL(QStringLiteral("update ComputerNo set MaxLogID=0 where ComputerNoID=1"));
    typeNumbers({ QStringLiteral("002") });

    ASSERT_TRUE(posdata::EnsureMachineIdentity(server()));

    // The order matters: the cashier first learns that the old number is gone, and only then is
    // asked to register.
    EXPECT_EQ(posdatatest::boxTexts(answers), (QStringList { kTakenBack, kNeedsRegistration }));
    EXPECT_EQ(setIniValue(QStringLiteral("ComputerNoID")), QStringLiteral("2"));
    EXPECT_EQ(setIniValue(QStringLiteral("POSYear")), QStringLiteral("2024"));
    EXPECT_EQ(setIniValue(QStringLiteral("主窗口标题")), QStringLiteral("一号台"));
    EXPECT_EQ(setIniValue(QStringLiteral("bNeedSelAccount")), QStringLiteral("false"));
}

// A till named in "Set.ini" by hand (its number only, as a first till's is set up) that was
// never registered is told apart from one taken back; a number given beforehand answers the
// registration box, once, and the dialog never shows.
TEST_P(MachineIdentityTest, ATillNamedByHandIsRegisteredWithTheNumberGivenBeforehand)
{
    // The server counter is 0 here, as in the test of a number taken back. In "Set.ini" the
    // difference is that no ComputerNoName is written, whereas storeIdentity stores one.
    for (const auto &[key, value] : { std::pair { "ComputerNoID", "2" }, std::pair { "FilialeID", "1" },
             std::pair { "StoreID", "1" }, std::pair { "ComputerNoCode", "002" } })
        setIni(QString::fromLatin1(key), QString::fromLatin1(value));
    // With no numbers to type, a dialog that did appear would be rejected, and the count of
    // dialogs would show it.
    typeNumbers({});

    ASSERT_TRUE(posdata::EnsureMachineIdentity(server(), QStringLiteral(" 002 ")));

    EXPECT_EQ(posdatatest::boxTexts(answers),
        (QStringList { QStringLiteral("机器编号002还没有在服务器上注册,请注册本机!"), kNeedsRegistration }));
    EXPECT_EQ(host.dialogs, 0);
    EXPECT_EQ(maxLogId(2), 1);
    // The name was missing from the identity set up by hand, so finding it now shows that
    // registration completed the identity from the server.
    EXPECT_EQ(setIniValue(QStringLiteral("ComputerNoName")), QStringLiteral("二号收银台"));

    // A number that cannot be had is tried once: no dialog, no second ask.
    posdata::ClearMachineIdentity();
    answers.clear();
    EXPECT_FALSE(posdata::EnsureMachineIdentity(server(), QStringLiteral("001")));
    // Three boxes and not six: a number given beforehand is refused once and is not asked for
    // again. The dialog count was not reset, so the 0 below covers both halves of the test.
    EXPECT_EQ(posdatatest::boxTexts(answers), (QStringList { kNeedsRegistration, kGiven, kFailed }));
    EXPECT_EQ(host.dialogs, 0);
}

TEST_P(MachineIdentityTest, OffLineStartKeepsAStoredIdentityAndCannotRegister)
{
    posdata::bOnline = false;
    // Nothing is stored yet, so an off-line start has to fail, and it does so without a box or a
    // dialog.
    EXPECT_FALSE(posdata::EnsureMachineIdentity(server()));
    EXPECT_EQ(host.dialogs, 0);
    EXPECT_TRUE(answers.calls().isEmpty());

    storeIdentity(1, QStringLiteral("001"));
    // Even a till the server has disabled meanwhile: off line nothing is asked.
    book().execSQL(QStringLiteral("update ComputerNo set Enabled='F' where ComputerNoID=1"));
    EXPECT_TRUE(posdata::EnsureMachineIdentity(server()));
    EXPECT_EQ(ComputerNoInfo.ComputerNoCode, QStringLiteral("001"));
    EXPECT_TRUE(answers.calls().isEmpty());
}

TEST_P(MachineIdentityTest, ACodeChangedOnTheServerIsAnnouncedAndStored)
{
    storeIdentity(1, QStringLiteral("001"));
    // Only the code changes while the ID stays 1. The till must be recognised by its ID, otherwise
    // the new code would look like an unknown number.
    book().execSQL(QStringLiteral("update ComputerNo set Code='011' where ComputerNoID=1"));

    ASSERT_TRUE(posdata::EnsureMachineIdentity(server()));

    EXPECT_EQ(posdatatest::boxTexts(answers), QStringList { QStringLiteral("原机器代号001改为011") });
    EXPECT_EQ(setIniValue(QStringLiteral("ComputerNoCode")), QStringLiteral("011"));
}

TEST_P(MachineIdentityTest, ATillWhoseCodeCannotNumberBillsIsRefusedAtRegistration)
{
    struct Case
    {
        QString code;
        int filiale;
    };
    // Each case breaks one part only: "0002" is one character longer than the usual code, and
    // branch 100 has three digits while the code is a normal "002".
    const Case cases[] = { { QStringLiteral("0002"), 1 }, { QStringLiteral("002"), 100 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        answers.clear();
        // Both columns are written in every round, so the second case does not inherit the code
        // "0002" from the first.
        book().execSQL(QStringLiteral("update ComputerNo set Code=:c, FilialeID=:f where ComputerNoID=2"),
            { { QStringLiteral("c"), c.code }, { QStringLiteral("f"), c.filiale } });

        EXPECT_FALSE(posdata::ValidateComputerNo(server(), c.code, false));

        const QStringList texts = posdatatest::boxTexts(answers);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts.first().contains(QStringLiteral("无法生成单号"))) << texts.first().toStdString();
        // After a refusal the ID is -1 and not the candidate's, so nothing is left in memory that
        // could be registered by mistake.
        EXPECT_EQ(ComputerNoInfo.ComputerNoID, -1);
    }
}

TEST_P(MachineIdentityTest, ATillWhoseCodeFillsToAnotherTillsInItsBranchIsRefusedAtRegistration)
{
    struct Case
    {
        QString code;
        int filiale;
        bool refused;
    };
    // Till 2 is "002" of branch 1.
    const Case cases[] = {
        { QStringLiteral("2"), 1, true },
        { QStringLiteral("02"), 1, true },
        { QStringLiteral("2"), 2, false },
        { QStringLiteral("20"), 1, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString() + " in branch " + std::to_string(c.filiale));
        answers.clear();
        // An accepted case leaves ID 7 in the global, so it is reset before the next one.
        posdata::ResetComputerNoInfo(ComputerNoInfo);
        // Till 7 is created anew for each case, enabled and with counter 0, so that a clash of
        // codes is the only ground for refusing it.
        book().execSQL(QStringLiteral("delete from ComputerNo where ComputerNoID=7"));
        book().execSQL(QStringLiteral("insert into ComputerNo (ComputerNoID, Code, Name, FilialeID, StoreID, "
                                      "Enabled, MaxLogID) values (7, :c, 'x', :f, 1, 'T', 0)"),
            { { QStringLiteral("c"), c.code }, { QStringLiteral("f"), c.filiale } });

        EXPECT_EQ(posdata::ValidateComputerNo(server(), c.code, false), !c.refused);

        const QStringList texts = posdatatest::boxTexts(answers);
        if (c.refused) {
            ASSERT_EQ(texts.size(), 1);
            // The box has to name both codes, the refused one first, so that the administrator can
            // see which two tills collide.
            EXPECT_TRUE(texts.first().contains(QStringLiteral("“%1”与“002”").arg(c.code)))
                << texts.first().toStdString();
            EXPECT_EQ(ComputerNoInfo.ComputerNoID, -1);
        } else {
            EXPECT_TRUE(texts.isEmpty());
            EXPECT_EQ(ComputerNoInfo.ComputerNoID, 7);
        }
    }
    // Only the registration refuses: the till already registered keeps working.
    storeIdentity(2, QStringLiteral("002"));
    book().execSQL(QStringLiteral("update ComputerNo set MaxLogID=1 where ComputerNoID=2"));
    // The last case left till 7 with "20", so the clash with till 2 has to be put back before the
    // re-check is tried.
    book().execSQL(QStringLiteral("update ComputerNo set Code='2', FilialeID=1 where ComputerNoID=7"));
    answers.clear();
    EXPECT_TRUE(posdata::EnsureMachineIdentity(server()));
    EXPECT_EQ(ComputerNoInfo.ComputerNoID, 2);
}

TEST_P(MachineIdentityTest, StandAloneIdentityComesFromTheAccountBook)
{
    // Without a server registration the till gets ID 0 and code "000", while branch and store are
    // taken from the account book.
    ASSERT_TRUE(posdata::SetupStandAloneIdentity(server()));
    EXPECT_EQ(ComputerNoInfo.ComputerNoID, 0);
    EXPECT_EQ(ComputerNoInfo.ComputerNoCode, QStringLiteral("000"));
    EXPECT_EQ(ComputerNoInfo.FilialeID, 1);
    EXPECT_EQ(ComputerNoInfo.StoreID, 1);
    EXPECT_EQ(ComputerNoInfo.StoreName, QStringLiteral("一号店卖场"));

    // A store ID of 0 means that no store is assigned, and the set-up has to refuse with a box.
    book().execSQL(QStringLiteral("update AccountState set POSStoreID=0"));
    EXPECT_FALSE(posdata::SetupStandAloneIdentity(server()));
    EXPECT_EQ(posdatatest::boxTexts(answers), QStringList { QStringLiteral("POS前台没有对应的仓库！") });
}

TAVOR_ENGINE_TEST_SUITE(MachineIdentityTest);

} // namespace
