// Local data checks and the removal of hung bills, on the register's local
// database and the account-book server.
#include "identitytest.h"
#include "platform/db/dbtest_engines.h"
#include "platform/ui/messagebox.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/localchecks.h"
#include "pos/data/posglobals.h"

using namespace identitytest;
using posdata::ComputerNoInfo;

namespace {

// Works as register 1 with its own connection to the local database, through which bills are
// planted and the results checked apart from the module under test.
class LocalChecksTest : public StartedRegister
{
protected:
    void SetUp() override
    {
        StartedRegister::SetUp();
        ComputerNoInfo = posdata::TComputerNoInfo { 1, 1, 1, QStringLiteral("001"), {}, {}, {} };
        local = openLocal();
    }
    void TearDown() override
    {
        local.reset();
        StartedRegister::TearDown();
    }

    // The table and condition are pasted into the SQL as they are, so pass fixed text only; the
    // default condition counts the whole table.
    int count(platform::Database &db, const QString &table, const QString &where = QStringLiteral("1=1"))
    {
        return scalarInt(db, QStringLiteral("select count(*) from %1 where %2").arg(table, where));
    }

    // Hung bills here, and on the server lines with billid -1 of this register and of register 2.
    void hangBills()
    {
        const QDate day = QDate::currentDate();
        // A negative return tag marks a hung bill: H1 and H2 count as hung, and S1, with tag 1, is
        // the one bill to upload.
        addBill(*local, QStringLiteral("H1"), 1, 1, 1, day, -1);
        addBill(*local, QStringLiteral("H2"), 1, 1, 1, day, -2);
        addBill(*local, QStringLiteral("S1"), 1, 1, 1, day, 1);
        addBill(book(), QStringLiteral("OWN"), 1, 1, 1, day, 1, -1);
        addBill(book(), QStringLiteral("OTHER"), 2, 1, 1, day, 1, -1);
        addBill(book(), QStringLiteral("SAVED"), 1, 1, 1, day, 1, 0);
    }

    std::unique_ptr<platform::Database> local;
};

// The two valid kinds are counted first so that a leftover result, 2 or 1, would show up if the
// unknown kind reused it. The answer has to be -1 together with an error box.
TEST_P(LocalChecksTest, AnUnknownKindIsAnErrorNotTheKindBefore)
{
    answers.setAutoConfirm(true);
    hangBills();
    ASSERT_EQ(posdata::FetchRecordCount(module(), posdata::rcHungBills), 2);
    ASSERT_EQ(posdata::FetchRecordCount(module(), posdata::rcBillsToUpload), 1);
    ASSERT_TRUE(answers.calls().isEmpty());

    EXPECT_EQ(posdata::FetchRecordCount(module(), 7), -1);
    EXPECT_EQ(posdatatest::boxTexts(answers), QStringList { QStringLiteral("计算本地数据出错！") });
}

// The result is the sum over both tables, so one commodity and three cashiers give 4, and a row in
// either table is enough to make it nonzero.
TEST_P(LocalChecksTest, BaseDataCountsCommoditiesAndCashiersAlike)
{
    struct Case
    {
        int commodities, operators;
    };
    for (const Case c : { Case { 0, 0 }, Case { 2, 0 }, Case { 0, 1 }, Case { 1, 3 } }) {
        SCOPED_TRACE(testing::Message() << c.commodities << " " << c.operators);
        local->execSQL(QStringLiteral("delete from Commodity"));
        local->execSQL(QStringLiteral("delete from Operator"));
        for (int i = 1; i <= c.commodities; ++i)
            local->execSQL(
                QStringLiteral("insert into Commodity (CommodityID, Code, Name) values (:i, :c, 'x')"),
                { { QStringLiteral("i"), i }, { QStringLiteral("c"), QString::number(i) } });
        for (int i = 1; i <= c.operators; ++i)
            local->execSQL(
                QStringLiteral(
                    "insert into Operator (OperatorID, OperatorCode, OperatorName) values (:i, :c, 'x')"),
                { { QStringLiteral("i"), i }, { QStringLiteral("c"), QString::number(i) } });

        EXPECT_EQ(posdata::HasLocalBaseData(module()), c.commodities + c.operators);
    }
}

TEST_P(LocalChecksTest, OnlyATillEnabledOnTheServerMayDownload)
{
    struct Case
    {
        bool online;
        int till;
        QString enabled;
        bool expected;
    };
    // Till 42 is refused although till 1 is enabled, since the flag has to belong to the till
    // asking. Off line the server's flag cannot be consulted, and the till is let through even
    // with "F" stored.
    const Case cases[] = {
        { true, 1, QStringLiteral("T"), true },
        { true, 1, QStringLiteral("F"), false },
        { true, 1, QString(""), false },
        { true, 42, QStringLiteral("T"), false },
        { false, 1, QStringLiteral("F"), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.online << " " << c.till << " " << c.enabled.toStdString());
        book().execSQL(QStringLiteral("update ComputerNo set Enabled=:e where ComputerNoID=1"),
            { { QStringLiteral("e"), c.enabled } });
        posdata::bOnline = c.online;
        ComputerNoInfo.ComputerNoID = c.till;
        EXPECT_EQ(posdata::IsComputerEnabled(module()), c.expected);
    }
}

TEST_P(LocalChecksTest, NoHungBillsAsksNothing)
{
    // The return value tells whether hung bills remain: false here because there were none, true
    // when they are kept or the deletion fails, and false again once they are deleted.
    EXPECT_FALSE(posdata::DeleteHangedBills(module()));
    EXPECT_TRUE(answers.calls().isEmpty());
}

TEST_P(LocalChecksTest, KeepingTheHungBillsDeletesNothing)
{
    hangBills();
    answers.answerButton(platform::IDNO);

    EXPECT_TRUE(posdata::DeleteHangedBills(module()));

    EXPECT_EQ(
        posdatatest::boxTexts(answers), QStringList { QStringLiteral("系统检测到有2条挂单记录，要删除吗?") });
    EXPECT_EQ(count(*local, QStringLiteral("PosComputerBill")), 3);
    EXPECT_EQ(count(book(), QStringLiteral("PosComputerBillDetail"), QStringLiteral("billid=-1")), 2);
}

TEST_P(LocalChecksTest, DeletingLeavesOtherRegistersLinesOnTheServer)
{
    struct Case
    {
        bool online;
        QStringList serverLinesLeft;
    };
    // On line OWN goes, as a line of register 1 with billid -1. OTHER stays because it belongs to
    // register 2, SAVED because its billid is 0. Off line the server keeps all three.
    const Case cases[] = {
        { true, { QStringLiteral("OTHER"), QStringLiteral("SAVED") } },
        { false, { QStringLiteral("OTHER"), QStringLiteral("OWN"), QStringLiteral("SAVED") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.online);
        local->execSQL(QStringLiteral("delete from PosComputerBill"));
        // Bills from the round before must go first. The exact list of lines compared below also
        // relies on the detail rows disappearing along with their headers.
        book().execSQL(QStringLiteral("delete from PosComputerBill"));
        hangBills();
        posdata::bOnline = c.online;
        answers.clear();
        // Two boxes come up in a fixed order, so the answers are queued the same way: yes to the
        // question, then OK to the result.
        answers.answerButton(platform::IDYES).answerButton(platform::IDOK);

        EXPECT_FALSE(posdata::DeleteHangedBills(module()));

        // value(1) gives an empty string if the second box never came, so the check fails instead
        // of reading past the end.
        EXPECT_EQ(posdatatest::boxTexts(answers).value(1), QStringLiteral("成功删除挂单记录！"));
        EXPECT_EQ(count(*local, QStringLiteral("PosComputerBill")), 1);
        QStringList left;
        QSqlQuery q = book().run(
            QStringLiteral("select bilLevelCode from PosComputerBillDetail order by bilLevelCode"));
        while (q.next())
            left << q.value(0).toString();
        EXPECT_EQ(left, c.serverLinesLeft);
    }
}

// The deletion spans two databases, so a failure in the local one must also undo what was already
// removed on the server; otherwise the two sides would disagree about which hung bills exist.
TEST_P(LocalChecksTest, AFailedDeletionChangesNeitherDatabase)
{
    hangBills();
    answers.answerButton(platform::IDYES).answerButton(platform::IDOK);
    // The server deletion goes through, the local one cannot.
    if (isSQLite()) {
        // raise(abort) makes the delete statement itself fail. PostgreSQL has no such inline form
        // and needs a trigger function that raises an exception.
        local->execSQL(QStringLiteral("create trigger keep_bills before delete on PosComputerBill "
                                      "begin select raise(abort, 'kept'); end"));
    } else {
        local->execSQL(
            QStringLiteral("create function public.keep_bills() returns trigger language plpgsql as "
                           "$$ begin raise exception 'kept'; end $$"));
        local->execSQL(QStringLiteral("create trigger keep_bills before delete on PosComputerBill "
                                      "for each row execute function public.keep_bills()"));
    }

    EXPECT_TRUE(posdata::DeleteHangedBills(module()));

    EXPECT_EQ(posdatatest::boxTexts(answers).value(1), QStringLiteral("删除挂单记录失败！"));
    EXPECT_EQ(count(*local, QStringLiteral("PosComputerBill")), 3);
    // Both lines with billid -1 are still there, OWN included, which shows that the server's
    // deletion was taken back.
    EXPECT_EQ(count(book(), QStringLiteral("PosComputerBillDetail"), QStringLiteral("billid=-1")), 2);
}

TAVOR_ENGINE_TEST_SUITE(LocalChecksTest);

} // namespace
