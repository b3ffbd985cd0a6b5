// Cash in and out. Headless, on the demo book for every engine.
#include "extrastest.h"

using corelink::Currency;
using posfront::SaleController;

namespace {

using saletest::yuan;

class CashMovements : public extrastest::Extras
{
};

TEST_P(CashMovements, CashInOnLineWritesAServerRowAndCountsAfterTheWrite)
{
    controller.dSumMoney = yuan(100);
    answers.answerText(QStringLiteral("200"));
    key(posfront::fnCashIn);
    QSqlQuery r = server().run(QStringLiteral("select id, incash, outcash, OperatorID, Operator from TurnoverCash"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toInt(), 0);
    EXPECT_DOUBLE_EQ(r.value(1).toDouble(), 200);
    EXPECT_TRUE(r.value(2).isNull());
    EXPECT_EQ(r.value(3).toInt(), posfront::CurrentOperator.OperatorID);
    EXPECT_EQ(r.value(4).toString(), posfront::CurrentOperator.OperatorName);
    EXPECT_FALSE(r.next());
    EXPECT_EQ(controller.dSumMoney, yuan(300));
    EXPECT_EQ(saleHost.sums, QList<Currency> { yuan(300) });
    EXPECT_TRUE(saleHost.calls.contains(QStringLiteral("drawer")));
    EXPECT_EQ(supervisor.captions.last(), QStringLiteral("入款授权"));
    EXPECT_FALSE(posfront::bSupervisorOK);
}

// What is kept of cash is what every figure of it shows: two decimals.
TEST_P(CashMovements, CashInAndOutAreTakenToTheCent)
{
    controller.dSumMoney = yuan(100);
    answers.answerText(QStringLiteral("50.125"));
    key(posfront::fnCashIn);
    // Nothing to the cent is no movement: asked again, and given up here.
    answers.answerText(QStringLiteral("0.004")).answerText(QString());
    key(posfront::fnCashOut);
    answers.answerText(QStringLiteral("14.795"));
    key(posfront::fnCashOut);
    // As the money columns keep them (four decimals), ins and outs in order of size.
    QList<Currency> ins, outs;
    QSqlQuery r = server().run(QStringLiteral("select incash, outcash from TurnoverCash"));
    while (r.next()) {
        if (!r.value(0).isNull())
            ins.append(Currency::fromDouble(r.value(0).toDouble()));
        if (!r.value(1).isNull())
            outs.append(Currency::fromDouble(r.value(1).toDouble()));
    }
    std::sort(outs.begin(), outs.end());
    EXPECT_EQ(ins, QList<Currency>({ yuan(50.13) }));
    EXPECT_EQ(outs, QList<Currency>({ yuan(14.80) }));
    EXPECT_EQ(controller.dSumMoney, yuan(135.33)) << "100 + 50.13 - 14.80";
}

TEST_P(CashMovements, TheCashRowNamesWhoAuthorisedIt)
{
    struct Case
    {
        bool cashierIsSupervisor;
        const char *operatorName;
    };
    const Case cases[] = { { false, "王建国" }, { true, "张丽" } };
    for (const Case &c : cases) {
        server().execSQL(QStringLiteral("delete from TurnoverCash"));
        posfront::CurrentOperator.bSupervisor = c.cashierIsSupervisor;
        posfront::asSupervisorName = QStringLiteral("王建国"); // left from the last authorisation
        answers.answerText(QStringLiteral("1"));
        key(posfront::fnCashOut);
        QSqlQuery r = server().run(QStringLiteral("select Operator from TurnoverCash"));
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.value(0).toString(), QString::fromUtf8(c.operatorName)) << c.cashierIsSupervisor;
    }
}

TEST_P(CashMovements, CashOutAsksAgainForBadAmountsAndRecordsLocallyOffLine)
{
    posdata::bOnline = false;
    answers.answerText(QStringLiteral("abc")).answerText(QStringLiteral("-5")).answerText(QStringLiteral("50"));
    key(posfront::fnCashOut);
    const QStringList texts = boxes();
    EXPECT_TRUE(texts.contains(QStringLiteral("请输入数字")));
    EXPECT_TRUE(texts.contains(QStringLiteral("您的输入不能小于零")));
    EXPECT_EQ(scalarInt(local(), QStringLiteral("select count(*) from TurnoverCash where incash is null and outcash = 50")), 1);
    EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from TurnoverCash")), 0);
    EXPECT_EQ(controller.dSumMoney, yuan(-50));

    answers.answerText(QString());
    key(posfront::fnCashIn);
    EXPECT_EQ(scalarInt(local(), QStringLiteral("select count(*) from TurnoverCash")), 1) << "an empty answer ends it";
}

// A movement of nothing ("0", "-0", what rounds to no cent) is refused and asked again: no row,
// no drawer opened. Before, it wrote a 0.00 movement and opened the drawer.
TEST_P(CashMovements, ACashMovementOfNothingIsRefused)
{
    for (const bool out : { false, true }) {
        for (const char *typed : { "0", "-0", "0.004", "1e-3", "0.00" }) {
            SCOPED_TRACE(std::string(out ? "out " : "in ") + typed);
            answers.clear();
            saleHost.calls.clear();
            answers.answerText(QString::fromLatin1(typed)).answerText(QString());
            key(out ? posfront::fnCashOut : posfront::fnCashIn);
            EXPECT_TRUE(boxes().contains(out ? QStringLiteral("出款金额不能为零！") : QStringLiteral("入款金额不能为零！")))
                << boxes().join(u'|').toStdString();
            EXPECT_EQ(answers.pending(), 0);
            EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from TurnoverCash")), 0);
            EXPECT_EQ(controller.dSumMoney, Currency());
            EXPECT_FALSE(saleHost.calls.contains(QStringLiteral("drawer")));
        }
    }
}

TEST_P(CashMovements, AFailedCashWriteChangesNoDrawerTotal)
{
    posdata::bOnline = false;
    local().execSQL(QStringLiteral("drop table TurnoverCash"));
    answers.answerText(QStringLiteral("20"));
    key(posfront::fnCashIn);
    EXPECT_EQ(boxes().last(), QStringLiteral("写数据库错误，出入款金额不能存盘！"));
    EXPECT_EQ(controller.dSumMoney, Currency());
    EXPECT_TRUE(saleHost.sums.isEmpty());
    EXPECT_FALSE(saleHost.calls.contains(QStringLiteral("drawer")));
}

// The answer to the movement's COMMIT is lost on line (a relay cuts the connection while the
// server commits): the register goes off line and keeps the movement here under the same
// identity, so the upload books it once.
TEST_P(CashMovements, ACashMovementWhoseCommitAnswerIsLostIsBookedOnceByTheUpload)
{
    if (isSQLite())
        GTEST_SKIP() << "a SQLite server has no connection to cut";
    const platform::Endpoint direct = server().endpoint();
    testsupport::CutProxy proxy(direct.host, direct.port);
    platform::Endpoint relayed = direct;
    relayed.port = proxy.port();
    const auto connectTo = [this](const platform::Endpoint &at) {
        server().Close();
        server().setEndpoint(at);
        server().Open();
    };
    // The COMMIT waits a second on the server; PostgreSQL finishes it whatever became of its client.
    server().execSQL(QStringLiteral("create or replace function HoldCommitOfCash() returns trigger language plpgsql as $$ begin "
                                    "perform pg_sleep(1); return null; end $$"));
    server().execSQL(QStringLiteral("create constraint trigger HoldCommitOfCash after insert on TurnoverCash deferrable initially "
                                    "deferred for each row execute function HoldCommitOfCash()"));
    connectTo(relayed);
    // Armed by the COMMIT itself: the catalogue query before the insert names the table too,
    // and a loaded machine may take longer than the delay between that query and the COMMIT.
    proxy.cutAfterCommit(300);
    answers.answerText(QStringLiteral("50"));
    key(posfront::fnCashIn);
    ASSERT_TRUE(proxy.hasCut());
    EXPECT_FALSE(posdata::bOnline);

    connectTo(direct);
    QDeadlineTimer limit(30000);
    while (scalarInt(server(), QStringLiteral("select count(*) from TurnoverCash")) < 1 && !limit.hasExpired())
        QThread::msleep(50);
    server().execSQL(QStringLiteral("drop trigger HoldCommitOfCash on TurnoverCash"));
    server().execSQL(QStringLiteral("drop function HoldCommitOfCash()"));
    ASSERT_EQ(scalarInt(server(), QStringLiteral("select count(*) from TurnoverCash")), 1) << "the COMMIT went through";
    ASSERT_EQ(scalarInt(local(), QStringLiteral("select count(*) from TurnoverCash where incash = 50")), 1);
    EXPECT_EQ(controller.dSumMoney, yuan(50));

    posdata::bOnline = true;
    posdata::TBillUpload upload(server(), local());
    upload.LockAccountBook = [] { return true; };
    upload.FilialeID = 1;
    upload.StoreID = 1;
    EXPECT_TRUE(upload.UploadLocalData()) << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from TurnoverCash where incash = 50 and CashUid is not null")), 1);
    EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from TurnoverCash")), 1);
    EXPECT_EQ(scalarInt(local(), QStringLiteral("select count(*) from TurnoverCash")), 0);
}

TEST_P(CashMovements, ARefusedSupervisorWritesNothing)
{
    supervisor.grant = false;
    key(posfront::fnCashOut);
    EXPECT_EQ(answers.calls().size(), 0);
    EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from TurnoverCash")), 0);
}

TAVOR_ENGINE_TEST_SUITE(CashMovements);

} // namespace
