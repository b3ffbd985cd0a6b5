// Privileges asked of the host, the edition tokens and the wait-cursor blink.
#include "corelink/globals.h"
#include "corelink/privileges.h"
#include "corelink/stringlist.h"
#include "corelink/units.h"
#include "corelink/waitcursor.h"
#include "fakehost.h"
#include "raisedmessage.h"
#include "platform/ui/dialoganswerer.h"

#include <gtest/gtest.h>

using namespace corelink;
using corelinktest::FakeHost;

namespace {

// Gives each test a fake host that records its calls and a scripted answerer in place of real
// message boxes. The current user is a global that some tests change, so it is saved at
// construction and put back at the end.
class PrivilegeTest : public ::testing::Test
{
protected:
    ~PrivilegeTest() override { iUserID = m_userID; }

    qint32 m_userID = iUserID;
    UnitScope units;
    FakeHost host;
    platform::ScriptedAnswerer answerer;
    platform::DialogAnswererGuard guard{&answerer};
};

TEST_F(PrivilegeTest, ItemAsksTheHostWithModuleAndAction)
{
    // Grants exactly one pair, so a swapped or dropped module or action would change one of the
    // two answers.
    host.grants = [](int module, int action) { return module == 30 && action == 4; };
    EXPECT_TRUE(GetUPrivilegeItem(30, 4));
    EXPECT_FALSE(GetUPrivilegeItem(30, 5));
    ASSERT_EQ(host.calls.size(), 2);
    EXPECT_EQ(host.calls[0].name, QStringLiteral("GETPRIVILEGE"));
    EXPECT_EQ(host.calls[0].params.GetValue(QStringLiteral("ModuleID")).toInt(), 30);
    EXPECT_EQ(host.calls[0].params.GetValue(QStringLiteral("index")).toInt(), 4);
}

TEST_F(PrivilegeTest, RefusalIsShownOnlyWhenAsked)
{
    host.privilege = false;
    EXPECT_FALSE(HasUpgPrivilege2(7, 1, false));
    EXPECT_TRUE(answerer.calls().isEmpty());
    // The answer is scripted before the call that opens the box; the silent call above needed
    // none.
    answerer.answerButton(platform::IDOK);
    EXPECT_FALSE(HasUpgPrivilege2(7, 1, true));
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_EQ(answerer.calls()[0].text, QStringLiteral("你未被授权使用该功能"));
    EXPECT_EQ(answerer.calls()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(answerer.calls()[0].flags, 0x30u);
}

// A plain TEST, because the fixture would create the host that has to be missing here. The caller
// gets false after one error box, not an exception.
TEST(Privilege, MissingHostCountsAsNoPrivilege)
{
    UnitScope units;
    platform::ScriptedAnswerer answerer;
    platform::DialogAnswererGuard guard(&answerer);
    answerer.setAutoConfirm(true);
    EXPECT_FALSE(GetUPrivilegeItem(1, 1));
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_EQ(answerer.calls()[0].caption, QStringLiteral("调用接口出错"));
}

TEST_F(PrivilegeTest, UserPrivilegeNeedsAPositiveUser)
{
    host.grants = [](int, int action) { return action == 2; };
    EXPECT_TRUE(GetUserPrivilege(5, 9, 2));
    EXPECT_EQ(host.calls.last().params.GetValue(QStringLiteral("UserID")).toInt(), 5);
    EXPECT_EQ(host.calls.last().name, QStringLiteral("GETUSERPRIVILEGE"));
    // User 0 must be rejected before the host is asked, so the number of recorded calls may not
    // grow.
    const qsizetype before = host.calls.size();
    EXPECT_NE(corelinktest::messageOf([] { GetUserPrivilege(0, 9, 2); }), QStringLiteral("<nothing raised>"));
    EXPECT_EQ(host.calls.size(), before);
}

TEST_F(PrivilegeTest, SetUserPrivilegeStoresTheUserFirst)
{
    iUserID = 3;
    SetUserPrivilege(12);
    EXPECT_EQ(iUserID, 12);
    ASSERT_EQ(host.calls.size(), 1);
    EXPECT_EQ(host.calls[0].name, QStringLiteral("SETUSERPRIVILEGE"));
    EXPECT_EQ(host.calls[0].params.GetValue(QStringLiteral("UserID")).toInt(), 12);
    // A negative user raises before anything changes: the global stays 12 and the host gets no
    // second call.
    EXPECT_NE(corelinktest::messageOf([] { SetUserPrivilege(-1); }), QStringLiteral("<nothing raised>"));
    EXPECT_EQ(iUserID, 12);
    EXPECT_EQ(host.calls.size(), 1);
}

TEST_F(PrivilegeTest, AliasCallsPassTheAlias)
{
    SetDBAliasName(QStringLiteral("Books1"));
    UpOldGradePrivilege(QStringLiteral("Books2"));
    ASSERT_EQ(host.calls.size(), 2);
    EXPECT_EQ(host.calls[0].name, QStringLiteral("SETDBALIASNAME"));
    EXPECT_EQ(host.calls[0].params.GetValue(QStringLiteral("AliasName")).toString(), QStringLiteral("Books1"));
    EXPECT_EQ(host.calls[1].name, QStringLiteral("DEPRIUPGRAVILEGE"));
    EXPECT_EQ(host.calls[1].params.GetValue(QStringLiteral("AliasName")).toString(), QStringLiteral("Books2"));
}

TEST_F(PrivilegeTest, OperatorWindowGetsUserAndEditionTokens)
{
    iUserID = 8;
    QStringList received;
    // Copies the tokens while the call is running, so the check afterwards does not depend on the
    // list still existing. Other calls are skipped because only this one is known to carry mdSet.
    host.onCall = [&](const FakeHost::Call &call) {
        if (call.name != QStringLiteral("SHOWFRMOPERATOR"))
            return;
        const auto *list = variantToObject<StringList>(call.params.GetValue(QStringLiteral("mdSet")));
        for (int i = 0; i < list->Count(); ++i)
            received << list->Strings(i);
    };
    ShowfrmOperator();
    // Two calls in a fixed order: first the privilege question for module 192, action 5, then the
    // window itself with the user and the tokens.
    ASSERT_EQ(host.calls.size(), 2);
    EXPECT_EQ(host.calls[0].params.GetValue(QStringLiteral("ModuleID")).toInt(), 192);
    EXPECT_EQ(host.calls[0].params.GetValue(QStringLiteral("index")).toInt(), 5);
    EXPECT_EQ(host.calls[1].params.GetValue(QStringLiteral("UserID")).toInt(), 8);
    EXPECT_EQ(received, QStringList({"mdNetWork", "mdTSCORVANTAPOS", "mdMEDICINE", "mdVantrelR5"}));
}

TEST_F(PrivilegeTest, OperatorWindowRefusedCallsNothingMore)
{
    host.privilege = false;
    answerer.answerButton(platform::IDOK);
    ShowfrmOperator();
    // Only the privilege question was sent; the refusal is shown in one box and the window is
    // never requested.
    ASSERT_EQ(host.calls.size(), 1);
    EXPECT_EQ(answerer.calls().size(), 1);
}

// A switch needs more than 100 ms since the last one, so on a 10 ms grid it comes after 110.
TEST(CursorWink, CalledEvery10msSwitchesAbout100msApart)
{
    CursorWink wink;
    QList<qint64> switches;
    for (qint64 now = 1000; now <= 2000; now += 10) {
        if (wink.wink(now))
            switches << now;
    }
    // At 1000, 1110, 1220 and so on up to 1990; the next would fall at 2100, after the loop has
    // ended.
    ASSERT_EQ(switches.size(), 10);
    EXPECT_EQ(switches.first(), 1000);
    for (int i = 1; i < switches.size(); ++i)
        EXPECT_EQ(switches[i] - switches[i - 1], 110);
}

TEST(CursorWink, FirstSwitchShowsTheHourglassThenAlternates)
{
    CursorWink wink;
    ASSERT_TRUE(wink.wink(500));
    EXPECT_EQ(wink.shape(), Qt::WaitCursor);
    // Exactly 100 ms after the switch at 500 is still too early, and the shape must stay as it
    // was; 101 ms is enough.
    EXPECT_FALSE(wink.wink(600));
    EXPECT_EQ(wink.shape(), Qt::WaitCursor);
    ASSERT_TRUE(wink.wink(601));
    EXPECT_EQ(wink.shape(), Qt::BusyCursor);
}

} // namespace
