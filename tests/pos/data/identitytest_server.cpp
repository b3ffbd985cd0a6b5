// Choosing the account-book server: the dialog, the look-up by account in the
// central registration database, and the wait for the server's reply.
#include "platform/db/dbtest_engines.h"
#include "platform/settings/inifile.h"
#include "platform/settings/paths.h"
#include "platform/settings/registry.h"
#include "platform/ui/messagebox.h"
#include "pos/data/connectwait.h"
#include "pos/data/forms/frmconnectwaiting.h"
#include "pos/data/posglobals.h"
#include "pos/data/forms/selserver_frm.h"
#include "pos/data/serverlookup.h"
#include "posdatatest.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace posdatatest;

namespace {

const QString kNoSuchUser = QStringLiteral("你输入的用户不存在,或密码不正确,请到 当地代理商 注册一用户");

// Opens the file anew on every call, so the result is what the dialog has stored and not a value
// held by an earlier IniFile object.
QString setsIniName()
{
    return platform::IniFile(QStringLiteral("Sets.ini"))
        .ReadString(QStringLiteral("NetInfo"), QStringLiteral("Name"), QString());
}

class ServerLookupTest : public RegisterTest
{
protected:
    // The look-up reads its connection from the stored registration settings, so these have to be
    // written before any test calls it. The base set-up comes first because the endpoint and the
    // name prefix are used here.
    void SetUp() override
    {
        RegisterTest::SetUp();
        const platform::Endpoint ep = serverEndpoint();
        posdata::writeUserRegSettings(
            { QStringLiteral("BOOKSERVER"), names.prefix + QStringLiteral("UserReg"),
                isSQLite() ? QStringLiteral("sa") : ep.user, isSQLite() ? QString() : ep.password });
        answers.setAutoConfirm(true);
    }
};

TEST_P(ServerLookupTest, OnlyTheRightAccountAndPasswordFindTheAddress)
{
    struct Case
    {
        QString account, password;
        std::optional<QString> address;
    };
    // The look-up compares the password exactly, so a trailing blank is already wrong; trimming is
    // left to the dialog. The quoted text would make a pasted SQL condition true for every row,
    // but here it has to count as an unknown account.
    const Case cases[] = {
        { QStringLiteral("tavorsoft"), QStringLiteral("plumcrest"), QStringLiteral("127.0.0.1") },
        { QStringLiteral("tavorsoft"), QStringLiteral("plumcrest "), std::nullopt },
        { QStringLiteral("nobody"), QStringLiteral("plumcrest"), std::nullopt },
        { QStringLiteral("x' or '1'='1"), QStringLiteral("x' or '1'='1"), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.account.toStdString());
        // An account that is not found gives an empty optional and not an empty address, so the
        // two cannot be confused.
        EXPECT_EQ(posdata::lookUpServerAddress(c.account, c.password), c.address);
    }
}

// A row with a weak key would let a stolen table be guessed cheaply.
TEST(UserRegKey, RowsBelowTheMinimumIterationsOrSaltAreRefused)
{
    struct Case
    {
        int iterations;
        QByteArray salt;
        bool matches;
    };
    // The limits are 100000 iterations and 16 bytes of salt, and both have to be met. 99999 with
    // 16 bytes fails, 100000 with 15 bytes fails, and only 100000 with 16 bytes matches.
    const Case cases[] = {
        { 1, QByteArray(), false },
        { 1, QByteArray(16, 's'), false },
        { 99999, QByteArray(16, 's'), false },
        { 100000, QByteArray(15, 's'), false },
        { 100000, QByteArray(), false },
        { 100000, QByteArray(16, 's'), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.iterations) + " iterations, salt " + std::to_string(c.salt.size()));
        // The key is derived with the salt and iterations of the case itself, so the password is
        // right every time. A refusal can therefore come only from the limits.
        const QByteArray key = posdata::userRegKey(QStringLiteral("plumcrest"), c.salt, c.iterations);
        // Key and salt are handed over as hex text, the form in which the table row holds them.
        EXPECT_EQ(posdata::userRegPasswordMatches(QStringLiteral("plumcrest"), QString::fromLatin1(key.toHex()),
                      QString::fromLatin1(c.salt.toHex()), c.iterations),
            c.matches);
    }
}

TEST_P(ServerLookupTest, AWeakKeyRowFindsNoAddressEvenWithTheRightPassword)
{
    const platform::Endpoint ep = serverEndpoint();
    platform::Database reg;
    reg.setEndpoint(ep);
    reg.Params().setValue(QStringLiteral("DATABASE NAME"), names.prefix + QStringLiteral("UserReg"));
    reg.Open();
    // The stored key really belongs to the password "weak", so a look-up that compared only the
    // keys would return the address.
    const QByteArray key = posdata::userRegKey(QStringLiteral("weak"), QByteArray(), 1);
    reg.execSQL(QStringLiteral("insert into UserReg (username, upassword, usalt, uiterations, sIP) "
                               "values ('cheap', :k, '', 1, '10.9.9.9')"),
        { { QStringLiteral("k"), QString::fromLatin1(key.toHex()) } });

    EXPECT_EQ(posdata::lookUpServerAddress(QStringLiteral("cheap"), QStringLiteral("weak")), std::nullopt);
}

TEST_P(ServerLookupTest, WithoutAConfiguredRegistrationServerTheLookUpSaysSo)
{
    // The settings are read, changed in one field and written back, so that the missing server is
    // the only difference from a working configuration.
    posdata::UserRegSettings settings = posdata::readUserRegSettings();
    settings.server.clear();
    posdata::writeUserRegSettings(settings);

    // An exception and not an empty result: the caller can then tell a missing configuration from
    // a wrong account or password.
    EXPECT_THROW(posdata::lookUpServerAddress(QStringLiteral("tavorsoft"), QStringLiteral("plumcrest")),
        posdata::EServerLookup);
}

TEST_P(ServerLookupTest, DynamicAddressFillsTheServerAndRemembersAChangedAccountName)
{
    platform::IniFile(QStringLiteral("Sets.ini"))
        .WriteString(QStringLiteral("NetInfo"), QStringLiteral("Name"), QStringLiteral("TAVORSOFT"));
    posdata::TSelserver_Frm form;
    // The form is never displayed, so its show routine is called by hand; it fills in the
    // remembered account name.
    form.FormShow();
    EXPECT_EQ(form.edt_Name->text(), QStringLiteral("TAVORSOFT"));
    // Ticking the box enables the group with account and password. From then on the address is
    // looked up and not typed.
    form.ckIP->click();
    ASSERT_TRUE(form.GB->isEnabled());

    // A wrong password: told so, and the dialog stays.
    form.edt_Name->setText(QStringLiteral("tavorsoft"));
    form.edt_Pwd->setText(QStringLiteral("wrong"));
    form.Button1Click();
    EXPECT_EQ(boxTexts(answers), QStringList { kNoSuchUser });
    // A QDialog starts with the result Rejected, so this shows that the failed look-up did not
    // accept the dialog.
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(posdata::asServerName.isEmpty());

    // The same name in other letters is not stored again; a trimmed password still matches.
    answers.clear();
    // The dialog trims the password before the look-up, which by itself would refuse the blanks.
    form.edt_Pwd->setText(QStringLiteral(" plumcrest "));
    // The look-up supplies only the address; the port still comes from this field.
    form.Edit2->setText(QStringLiteral("9300"));
    form.Button1Click();
    EXPECT_TRUE(answers.calls().isEmpty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(posdata::asServerName, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(posdata::iServerPort, 9300);
    // The capitals are still in the file: the names are compared without regard to case, so
    // "tavorsoft" does not replace "TAVORSOFT".
    EXPECT_EQ(setsIniName(), QStringLiteral("TAVORSOFT"));

    // A different account name is remembered after it was found.
    platform::IniFile(QStringLiteral("Sets.ini"))
        .WriteString(QStringLiteral("NetInfo"), QStringLiteral("Name"), QStringLiteral("oldshop"));
    // A second form is needed because the remembered name has just been changed in the file and is
    // read when the form is shown.
    posdata::TSelserver_Frm again;
    again.FormShow();
    again.ckIP->click();
    again.edt_Name->setText(QStringLiteral("tavorsoft"));
    again.edt_Pwd->setText(QStringLiteral("plumcrest"));
    again.Button1Click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(setsIniName(), QStringLiteral("tavorsoft"));
}

TAVOR_ENGINE_TEST_SUITE(ServerLookupTest);

// These tests use TEST_F and so run once, not once for each database engine.
class ServerDialogTest : public PosEnvironment
{
};

TEST_F(ServerDialogTest, OnlyANamedServerAndAPortFrom1To65535CloseTheDialog)
{
    answers.setAutoConfirm(true);
    struct Case
    {
        QString server, port;
        QString box; // empty: accepted
    };
    const QString badPort = QStringLiteral("请输入1~65535的整数！");
    // The port is tried at both ends of its range and one step outside: 1 and 65535 pass, 0 and
    // 65536 do not. "91a" has to be refused as a whole and not read as 91.
    const Case cases[] = {
        { QStringLiteral("shop-server"), QStringLiteral("0"), badPort },
        { QStringLiteral("shop-server"), QStringLiteral("65536"), badPort },
        { QStringLiteral("shop-server"), QStringLiteral("91a"), badPort },
        { QString(), QStringLiteral("9191"), QStringLiteral("服务器名不能为空!") },
        { QStringLiteral("shop-server"), QStringLiteral("65535"), QString() },
        { QStringLiteral("shop-server"), QStringLiteral("1"), QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.server + QLatin1Char(':') + c.port).toStdString());
        answers.clear();
        // A server and port from an earlier choice are in place before each case, so it shows
        // whether a refusal leaves the old server standing.
        posdata::asServerName = QStringLiteral("previous");
        posdata::iServerPort = 9191;
        posdata::TSelserver_Frm form;
        form.FormShow();
        EXPECT_EQ(form.Edit1->text(), QStringLiteral("previous"));
        form.Edit1->setText(c.server);
        form.Edit2->setText(c.port);

        form.Button1Click();

        if (c.box.isEmpty()) {
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(posdata::asServerName, c.server);
            EXPECT_EQ(QString::number(posdata::iServerPort), c.port);
            EXPECT_TRUE(answers.calls().isEmpty());
        } else {
            EXPECT_NE(form.result(), QDialog::Accepted);
            // Any refusal empties the server name, even when only the port was wrong and a server
            // was already set.
            EXPECT_TRUE(posdata::asServerName.isEmpty());
            EXPECT_EQ(boxTexts(answers), QStringList { c.box });
        }
    }
}

TEST_F(ServerDialogTest, CancelLeavesNoServerAndTheDefaultPort)
{
    posdata::asServerName = QStringLiteral("shop-server");
    posdata::iServerPort = 9300;
    host.onDialog = [](QDialog &dialog) {
        // The cast is to a reference, so a dialog of another type throws instead of being used
        // through a null pointer.
        auto &form = dynamic_cast<posdata::TSelserver_Frm &>(dialog);
        form.Edit1->setText(QStringLiteral("typed"));
        form.Button2->click();
        return dialog.result();
    };

    posdata::ShowSelectServer();

    EXPECT_EQ(host.dialogs, 1);
    // Neither the typed name nor the earlier server may remain after Cancel, and the port goes
    // back from 9300 to 9191.
    EXPECT_TRUE(posdata::asServerName.isEmpty());
    EXPECT_EQ(posdata::iServerPort, 9191);
}

class ConnectWaitTest : public PosEnvironment
{
protected:
    // Ticks until the wait ends; the reply arrives before tick `replyAt` (0: never).
    int ticksUntilEnd(int replyAt, posdata::WaitTick &outcome, int socketErrorAt = 0)
    {
        // The limit of 200 lies well above the 50 ticks the tests use. A wait that never ends
        // returns -1 instead of hanging the run.
        for (int tick = 1; tick <= 200; ++tick) {
            // The server's reply is represented by its main directory being filled in, which is
            // what the tick looks for.
            if (tick == replyAt)
                posdata::asServerMainDir = QStringLiteral("D:\\Data");
            // A socket error is imitated by cutting the remaining ticks to 1. The wait therefore
            // does not end in the same tick: an error at tick 10 counts down to 0, and tick 11
            // gives up.
            if (tick == socketErrorAt)
                posdata::iWaitTicks = 1;
            outcome = posdata::ConnectWaitTick({});
            if (outcome != posdata::WaitTick::Waiting)
                return tick;
        }
        return -1;
    }

    // Reads back the values that a successful connection stores for the machine.
    QString systemSet(const QString &name)
    {
        platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
        reg.OpenKey(QStringLiteral("\\Software\\Vantrel\\TavorPos\\SystemSet"), true);
        return reg.ReadString(name);
    }
};

TEST_F(ConnectWaitTest, TheWaitEndsOnTheReplyOrWhenTheTicksRunOut)
{
    struct Case
    {
        int replyAt, socketErrorAt;
        int endsAt;
        posdata::WaitTick outcome;
    };
    // With 50 ticks and no reply, ticks 1 to 50 count down to 0 and tick 51 gives up. A reply
    // before tick 4 ends the wait in that same tick.
    const Case cases[] = {
        { 0, 0, 51, posdata::WaitTick::GaveUp },
        { 4, 0, 4, posdata::WaitTick::Connected },
        { 0, 10, 11, posdata::WaitTick::GaveUp },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.replyAt << " " << c.socketErrorAt);
        posdata::asServerName = QStringLiteral("shop-server");
        posdata::iServerPort = 9300;
        posdata::asServerMainDir.clear();
        posdata::iWaitTicks = 50;
        posdata::bOnline = !(c.outcome == posdata::WaitTick::GaveUp);

        posdata::WaitTick outcome = posdata::WaitTick::Waiting;
        EXPECT_EQ(ticksUntilEnd(c.replyAt, outcome, c.socketErrorAt), c.endsAt);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(posdata::bOnline, c.outcome == posdata::WaitTick::Connected);
        if (c.outcome == posdata::WaitTick::Connected) {
            EXPECT_EQ(systemSet(QStringLiteral("VTServer")), QStringLiteral("shop-server"));
            EXPECT_EQ(systemSet(QStringLiteral("ServerPort")), QStringLiteral("9300"));
        } else {
            EXPECT_TRUE(posdata::asServerMainDir.isEmpty());
        }
    }
}

TEST_F(ConnectWaitTest, OneTickEndsOnLineOffLineOrCountsDown)
{
    struct Case
    {
        int ticks;
        const char *mainDir;
        posdata::WaitTick outcome;
        int ticksAfter;
        bool online;
    };
    // The order of the checks is fixed by these rows: first the remaining ticks, then the reply,
    // then the countdown. With 1 tick left the result is still Waiting, and only the following
    // call gives up.
    const Case cases[] = {
        { 0, "/srv/", posdata::WaitTick::GaveUp, 0, false }, // out of ticks wins over a late reply
        { 3, "/srv/", posdata::WaitTick::Connected, 3, true },
        { 3, "", posdata::WaitTick::Waiting, 2, false },
        { 1, "", posdata::WaitTick::Waiting, 0, false },
    };
    for (const Case &c : cases) {
        // Each row has to start from the default globals, because a tick changes the on-line flag,
        // the remaining ticks and the main directory.
        posdata::resetPosGlobals();
        posdata::asServerName = QStringLiteral("shop-server");
        posdata::iServerPort = 9300;
        posdata::iWaitTicks = c.ticks;
        posdata::asServerMainDir = QString::fromLatin1(c.mainDir);
        EXPECT_EQ(posdata::ConnectWaitTick({}), c.outcome) << c.ticks << c.mainDir;
        // A tick that connects does not use up a count: 3 stays 3, while a waiting tick takes it
        // to 2.
        EXPECT_EQ(posdata::iWaitTicks, c.ticksAfter) << c.ticks << c.mainDir;
        EXPECT_EQ(posdata::bOnline, c.online) << c.ticks << c.mainDir;
        // Giving up also clears a reply that came too late, so no server directory is left behind
        // for an off-line till.
        if (c.outcome == posdata::WaitTick::GaveUp)
            EXPECT_TRUE(posdata::asServerMainDir.isEmpty());
    }
    // Going on line stored the server that answered.
    EXPECT_EQ(systemSet(QStringLiteral("VTServer")), QStringLiteral("shop-server"));
    EXPECT_EQ(systemSet(QStringLiteral("ServerPort")), QStringLiteral("9300"));
}

TEST_F(ConnectWaitTest, ASettingsFailureClosesTheConnectionAndLeavesTheStateAlone)
{
    QFile hive(QDir(platform::settingsRoot()).filePath(QStringLiteral("machine.reg")));
    ASSERT_TRUE(hive.open(QIODevice::WriteOnly));
    // With this text the machine settings cannot be read as a hive, so storing the server that
    // answered has to fail.
    hive.write("this is no hive line\n");
    hive.close();
    // A reply is present and ticks remain, so without the damaged settings this tick would end as
    // Connected.
    posdata::asServerMainDir = QStringLiteral("D:\\Data");
    posdata::iWaitTicks = 50;
    posdata::bOnline = false;
    int closed = 0;

    EXPECT_EQ(posdata::ConnectWaitTick([&closed] { ++closed; }), posdata::WaitTick::Failed);

    // The callback has to run exactly once, and the till may not be left on line when the server
    // could not be stored.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(posdata::bOnline);
}

TEST_F(ConnectWaitTest, TheWaitWindowClosesWithTheOutcome)
{
    posdata::asServerName = QStringLiteral("shop-server");
    posdata::iServerPort = 9191;
    int ticks = 0;
    host.onDialog = [&ticks](QDialog &dialog) {
        auto &window = dynamic_cast<posdata::TFrmConnectWaiting &>(dialog);
        EXPECT_EQ(window.Label2->text(), QStringLiteral("正在与服务器连接,请稍候..."));
        // The ticks are driven by hand. The loop ends when the window stops its own timer, and the
        // limit of 100 keeps a window that never stops it from blocking the test.
        while (window.Timer1->isActive() && ticks < 100) {
            if (++ticks == 3)
                posdata::asServerMainDir = QStringLiteral("D:\\Data");
            window.Timer1Timer();
        }
        return dialog.result();
    };

    posdata::WaitForServer(50);

    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(posdata::bOnline);
    // Ticks 1 and 2 each take one from 50, and the third connects without taking any, which leaves
    // 48.
    EXPECT_EQ(posdata::iWaitTicks, 48);
}

} // namespace
