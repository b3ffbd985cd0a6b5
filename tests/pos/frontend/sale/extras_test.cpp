// Hung bills, reprint, cash in and out, discounts, salesperson, the day
// report and the commodity search, headless on every engine.
#include "saletest.h"

#include "pos/frontend/devices/ticketprinting.h"
#include "pos/frontend/sale/cashinout.h"
#include "pos/frontend/sale/commoditysearch.h"
#include "pos/frontend/sale/dayreport.h"
#include "pos/frontend/sale/discountentry.h"
#include "pos/frontend/sale/hungbills.h"
#include "pos/frontend/sale/registersettings.h"
#include "pos/frontend/sale/saleextras.h"
#include "pos/frontend/sale/supervisor.h"
#include "pos/frontend/sale/ticketlines.h"

#include "pos/data/billcode.h"
#include "pos/data/billupload.h"
#include "pos/data/posglobals.h"

#include "platform/db/engineerror.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/messagebox.h"

#include "support/cutproxy.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>

using corelink::Currency;
using posfront::SaleController;

namespace {

using saletest::yuan;

class TakeFirst : public posfront::CommodityPicker
{
public:
    int chooseRow(const QList<QSqlRecord> &) override { return 0; }
    QString chooseBatch(int, int, bool) override { return QString(); }
    void notFound() override {}
};

class ExtrasSaleHost : public saletest::FakeSaleHost
{
public:
    int current = 1; // the key (SEQU) of the highlighted line
    QList<Currency> sums;
    QStringList printed;
    int currentLineKey() const override { return current; }
    void saveSumMoney(Currency total) override { sums << total; }
    void printLine(const QString &text) override { printed << text; }
    void printTicketHeader() override { printed << QStringLiteral("header"); }
    void printTicketItem(const QString &d, const QString &, double qty, double price) override
    {
        printed << QStringLiteral("%1 %2 %3").arg(d).arg(qty).arg(price);
    }
};

class ExtrasWindows : public posfront::ExtrasHost
{
public:
    QString chosen;
    int chosenKind = -1;
    int reprints = 0;
    bool reopen = false;
    std::function<void()> onReprint;
    int dayReports = 0;
    QString chooseBill(int kind) override
    {
        chosenKind = kind;
        return chosen;
    }
    void printTicketReport(bool reopenPort) override
    {
        ++reprints;
        reopen = reopenPort;
        if (onReprint)
            onReprint();
    }
    void showDayReport() override { ++dayReports; }
};

class Extras : public saletest::SaleRegister
{
protected:
    void SetUp() override
    {
        SaleRegister::SetUp();
        if (HasFatalFailure())
            return;
        copyToLocal({ QStringLiteral("Commodity"), QStringLiteral("CommodityUnit"), QStringLiteral("VIP"), QStringLiteral("Discount"),
            QStringLiteral("VipDec"), QStringLiteral("SetVIPPoint"), QStringLiteral("Employee") });
        logInAs(QStringLiteral("001"));
        posdata::bOnline = true;
        answers.setAutoConfirm(true);
        controller.store.pause = [](int) {};
        controller.extras = &windows;
        connectController(controller, &picker);
        supervisor.install();
    }

    void scan(const QString &code) { scanInto(controller, code); }
    void key(int id, const QString &typed = QString()) { pressKey(controller, id, typed); }
    int rows(platform::Database &db, const QString &table, const QString &code)
    {
        return scalarInt(db, QStringLiteral("select count(*) from %1 where bilLevelCode = :c").arg(table), { { QStringLiteral("c"), code } });
    }
    int billRows(platform::Database &db, const QString &code)
    {
        return rows(db, QStringLiteral("PosComputerBill"), code) + rows(db, QStringLiteral("PosComputerBillDetail"), code)
            + rows(db, QStringLiteral("MoneyDetail"), code);
    }
    platform::Database &local() { return module().DBLocal; }
    // Hangs a bill of water and milk; returns its code.
    QString hangTwoLines()
    {
        const QString code = posdata::asBillCode;
        scan(QStringLiteral("20001"));
        scan(QStringLiteral("20002"));
        answers.answerButton(platform::IDYES);
        key(posfront::fnHangBill);
        return code;
    }

    ExtrasSaleHost saleHost;
    saletest::MapKeyTable keys;
    TakeFirst picker;
    ExtrasWindows windows;
    saletest::FakeSupervisor supervisor;
    SaleController controller { saleHost, keys };
};

TEST_P(Extras, AHungBillIsSavedLocallyWithItsBaseDataAndRecalledUnderItsOwnCode)
{
    // The local copies are stale: the hang brings them up to date.
    local().execSQL(QStringLiteral("delete from CommodityUnit"));
    local().execSQL(QStringLiteral("delete from Commodity"));
    const QString code = hangTwoLines();
    EXPECT_TRUE(boxes().contains(QStringLiteral("挂单成功!")));
    EXPECT_FALSE(controller.bill.hasLines());
    EXPECT_NE(posdata::asBillCode, code);
    EXPECT_EQ(rows(server(), QStringLiteral("PosComputerBill"), code), 0);
    EXPECT_EQ(scalarInt(local(), QStringLiteral("select returntag from PosComputerBill where bilLevelCode = :c"), { { QStringLiteral("c"), code } }), -1);
    EXPECT_EQ(rows(local(), QStringLiteral("PosComputerBillDetail"), code), 2);
    EXPECT_EQ(scalarInt(local(), QStringLiteral("select count(*) from Commodity where CommodityID in (1, 2)")), 2);
    EXPECT_EQ(scalarInt(local(), QStringLiteral("select count(*) from Commodity where CommodityID = 1 and PYASSIST = 'TRKQS'")), 1)
        << "whole commodity rows are copied";

    posdata::NextBillCode(); // the serial hung by this cashier today is not foreign
    windows.chosen = code;
    answers.clear();
    key(posfront::fnUnhangBill);
    EXPECT_EQ(windows.chosenKind, 2);
    ASSERT_EQ(controller.bill.lines.size(), 2u);
    EXPECT_EQ(controller.bill.dAmountDue, yuan(5));
    EXPECT_EQ(controller.bill.iSaleState, posfront::ssSale);
    EXPECT_EQ(posdata::asBillCode, code);
    EXPECT_FALSE(boxes().join(QLatin1Char('|')).contains(QStringLiteral("原单号")));
    EXPECT_TRUE(boxes().contains(QStringLiteral("解挂成功!")));
    EXPECT_EQ(billRows(local(), code), 0) << "header, lines and payments leave together";

    key(posfront::fnCashPayment, QStringLiteral("10"));
    EXPECT_EQ(rows(server(), QStringLiteral("PosComputerBill"), code), 1);
    EXPECT_EQ(rows(server(), QStringLiteral("PosComputerBillDetail"), code), 2);
}

TEST_P(Extras, ABillHungWithPaymentsRefundsAndKeepsThePaymentRows)
{
    scan(QStringLiteral("20004")); // 8.50
    key(posfront::fnCashPayment, QStringLiteral("5"));
    ASSERT_EQ(controller.bill.payments.size(), 1u);
    const QString code = posdata::asBillCode;
    answers.answerButton(platform::IDYES);
    key(posfront::fnHangBill);
    EXPECT_TRUE(boxes().contains(QStringLiteral("此单已收过银,请退还已收金额!")));
    EXPECT_TRUE(saleHost.calls.contains(QStringLiteral("cash:1")));
    EXPECT_TRUE(saleHost.calls.contains(QStringLiteral("drawer")));
    EXPECT_EQ(rows(local(), QStringLiteral("MoneyDetail"), code), 1);
}

TEST_P(Extras, HangingNeedsLinesAndAYes)
{
    key(posfront::fnHangBill);
    EXPECT_EQ(boxes().last(), QStringLiteral("此单为空，不能挂起！"));
    scan(QStringLiteral("20001"));
    answers.answerButton(platform::IDNO);
    key(posfront::fnHangBill);
    EXPECT_TRUE(controller.bill.hasLines());
    EXPECT_EQ(scalarInt(local(), QStringLiteral("select count(*) from PosComputerBill")), 0);
    key(posfront::fnUnhangBill);
    EXPECT_EQ(boxes().last(), QStringLiteral("销售期间不能解挂单据！"));
}

TEST_P(Extras, ABillHungYesterdayIsRecalledUnderTheCurrentCode)
{
    const QString code = hangTwoLines();
    QString old = code;
    old.replace(0, 8, QStringLiteral("20200101"));
    local().execSQL(QStringLiteral("update PosComputerBill set bilLevelCode = :o, billtime = :t where bilLevelCode = :c"),
        { { QStringLiteral("o"), old }, { QStringLiteral("c"), code },
            { QStringLiteral("t"), QDateTime(QDate::currentDate().addDays(-1), QTime(18, 0)) } });
    const QString current = posdata::asBillCode;
    windows.chosen = old;
    key(posfront::fnUnhangBill);
    EXPECT_TRUE(boxes().contains(QStringLiteral("原单号 ") + old + QStringLiteral("\n改为") + current));
    EXPECT_EQ(posdata::asBillCode, current);
    EXPECT_FALSE(posdata::bBillLoaded);
    key(posfront::fnCashPayment);
    EXPECT_EQ(rows(server(), QStringLiteral("PosComputerBill"), current), 1);
    EXPECT_EQ(billRows(local(), old), 0);
}

TEST_P(Extras, RemovingAHungBillLeavesOtherRegistersRowsAlone)
{
    const QString code = QStringLiteral("20261214001002010001");
    // Another register's rows under that code on the server, and a saved bill locally.
    addBill(server(), code, 2, 1, 1, QDate::currentDate(), -1);
    addBill(local(), code, 1, 1, 1, QDate::currentDate(), 1);
    posfront::RemoveHungBill(&server(), local(), code, 1);
    EXPECT_EQ(rows(server(), QStringLiteral("PosComputerBill"), code), 1);
    EXPECT_EQ(rows(server(), QStringLiteral("PosComputerBillDetail"), code), 1);
    EXPECT_EQ(rows(local(), QStringLiteral("PosComputerBill"), code), 1) << "a saved bill is no hung bill";
    EXPECT_EQ(rows(local(), QStringLiteral("PosComputerBillDetail"), code), 1);
}

TEST_P(Extras, TheSearchListShowsServerRowsFirstAndNeverTestBillsAsHung)
{
    addBill(server(), QStringLiteral("S0000000000000000001"), 1, 1, 1, QDate::currentDate(), -1);
    addBill(local(), QStringLiteral("L0000000000000000001"), 1, 1, 1, QDate::currentDate(), -1);
    addBill(local(), QStringLiteral("T0000000000000000001"), 1, 1, 1, QDate::currentDate(), -3);
    addBill(local(), QStringLiteral("A0000000000000000001"), 1, 1, 1, QDate::currentDate(), 1);
    QStringList hung;
    for (const posfront::BillListRow &r : posfront::BillSearchRows(&server(), local(), 2))
        hung << r.code;
    EXPECT_EQ(hung, QStringList({ QStringLiteral("S0000000000000000001"), QStringLiteral("L0000000000000000001") }));
    QStringList all;
    for (const posfront::BillListRow &r : posfront::BillSearchRows(&server(), local(), 0))
        all << r.code;
    EXPECT_EQ(all.size(), 3) << "kind 0 lists the local database only";
}

TEST_P(Extras, TheSearchListTakesTheServersOptionsWhileOnLine)
{
    // The options of a book as "id name=value", in id order.
    auto options = [](platform::Database &db, const char *id) {
        QStringList rows;
        QSqlQuery q = db.run(QStringLiteral("select %1, OpTionName, OptionValue from AccountSetup order by %1").arg(QLatin1String(id)));
        while (q.next())
            rows << QStringLiteral("%1 %2=%3").arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString());
        return rows;
    };
    server().execSQL(QStringLiteral("insert into AccountSetup (SetupID, OpTionName, OptionValue) values (9001, 'SearchCheck', 'server')"));
    const struct
    {
        const char *what;
        bool online;
        bool serverFails;
    } cases[] = { { "on line", true, false }, { "refresh fails", true, true }, { "off line", false, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        local().execSQL(QStringLiteral("delete from AccountSetup"));
        local().execSQL(QStringLiteral("insert into AccountSetup (OptionID, OpTionName, OptionValue) values (1, 'Stale', 'local')"));
        const QStringList before = options(local(), "OptionID");
        posdata::bOnline = c.online;
        if (c.serverFails) {
            server().execSQL(QStringLiteral("alter table AccountSetup rename to AccountSetupGone"));
            EXPECT_THROW(posfront::BillSearchRows(&server(), local(), 2), std::exception);
            server().execSQL(QStringLiteral("alter table AccountSetupGone rename to AccountSetup"));
        } else {
            EXPECT_NO_THROW(posfront::BillSearchRows(&server(), local(), 0));
        }
        EXPECT_EQ(options(local(), "OptionID"), c.online && !c.serverFails ? options(server(), "SetupID") : before);
        EXPECT_FALSE(local().InTransaction());
    }
}

TEST_P(Extras, AReprintLoadsTheBillWithItsExpiredMemberAndReturnsToANewBill)
{
    const QString code = posdata::asBillCode;
    scan(QStringLiteral("20002"));
    controller.bill.CurrentMember.VIPID = 3; // 8800003, expired since 2023
    key(posfront::fnCashPayment, QStringLiteral("5"));
    ASSERT_EQ(rows(server(), QStringLiteral("PosComputerBill"), code), 1);

    posfront::OpenBill seen;
    windows.onReprint = [&] { seen = controller.bill; };
    answers.answerText(code).answerButton(platform::IDYES);
    key(posfront::fnQueryBill);
    EXPECT_EQ(windows.reprints, 1);
    EXPECT_FALSE(windows.reopen);
    EXPECT_EQ(seen.CurrentMember.Code, QStringLiteral("8800003"));
    EXPECT_EQ(seen.loadedCode, code);
    ASSERT_EQ(seen.lines.size(), 1u);
    EXPECT_EQ(seen.dAmountDue, yuan(3));
    EXPECT_FALSE(controller.bill.hasLines()) << "back to the new bill";
    EXPECT_FALSE(boxes().contains(QStringLiteral("该会员卡已过期！")));
}

TEST_P(Extras, AReprintShowsThePaidAmountOfTheBillsPaymentsOnBothTickets)
{
    struct Case
    {
        const char *what;
        bool returning;
        QStringList codes;
        QStringList payments; // typed before each cash key
        double paid;
    };
    const QList<Case> cases = {
        { "two payments, the second with change", false, { "20002", "20004" }, { "5", "10" }, 9.8 },
        { "paid exactly", false, { "20004" }, { "" }, 6.8 },
        { "a return", true, { "20002" }, { "" }, -3 },
    };
    for (const Case &c : cases) {
        if (c.returning)
            key(posfront::fnReturnMode);
        const QString code = posdata::asBillCode;
        for (const QString &commodity : c.codes)
            scan(commodity);
        for (const QString &amount : c.payments)
            key(posfront::fnCashPayment, amount);
        ASSERT_EQ(rows(server(), QStringLiteral("PosComputerBill"), code), 1) << c.what;

        posfront::OpenBill seen;
        windows.onReprint = [&] { seen = controller.bill; };
        answers.answerText(code).answerButton(platform::IDYES);
        key(posfront::fnQueryBill);
        ASSERT_EQ(seen.loadedCode, code) << c.what;
        EXPECT_EQ(seen.dPaid, yuan(c.paid)) << c.what;
        EXPECT_EQ(seen.dChange, Currency()) << c.what;
        const posfront::TicketContext ctx { QString(), QString(), QString(), QString(), code };
        const QStringList footer = posfront::TicketFooterLines(posfront::TicketFooterFor(seen, ctx));
        const QString amount = posfront::TicketNumber(c.paid);
        EXPECT_EQ(footer.at(2), QStringLiteral("应收款:") + amount + QStringLiteral(" 实收:") + amount) << c.what;
        EXPECT_FALSE(footer.join(u'|').contains(QStringLiteral("找赎"))) << c.what;
        for (const auto &[name, value] : posfront::LayoutTicketVars(seen, code, QString())) {
            if (name == QLatin1String("VarRealmoney_count"))
                EXPECT_EQ(value, amount) << c.what;
            if (name == QLatin1String("VarBack"))
                EXPECT_EQ(value, QString()) << c.what;
        }
    }
}

TEST_P(Extras, AReprintReadsQuantitiesToFourDecimals)
{
    const QString code = posdata::asBillCode;
    scan(QStringLiteral("20002"));
    key(posfront::fnCashPayment);
    // A line saved before quantities were kept to four decimals.
    server().execSQL(QStringLiteral("update PosComputerBillDetail set UnitQty = 1.40227272727273 where bilLevelCode = :c"),
        { { QStringLiteral("c"), code } });
    ASSERT_TRUE(posfront::LoadBill(controller, code, true, false));
    ASSERT_EQ(controller.bill.lines.size(), 1u);
    EXPECT_EQ(controller.bill.lines[0].UNITQTY, 1.4023);
    EXPECT_EQ(controller.bill.dTotalQty, 1.4023);
}

TEST_P(Extras, AReturnBillLoadsInTheReturnStateWithNegativeQuantities)
{
    key(posfront::fnReturnMode);
    const QString code = posdata::asBillCode;
    key(posfront::fnQuantity, QStringLiteral("2"));
    scan(QStringLiteral("20002"));
    key(posfront::fnCashPayment);
    ASSERT_EQ(rows(server(), QStringLiteral("PosComputerBill"), code), 1);
    ASSERT_TRUE(posfront::LoadBill(controller, code, true, false));
    EXPECT_EQ(controller.bill.iSaleState, posfront::ssReturn);
    EXPECT_EQ(saleHost.stateText, QStringLiteral("现在处于退货状态!"));
    ASSERT_EQ(controller.bill.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(controller.bill.lines[0].UNITQTY, -2);
    EXPECT_EQ(controller.bill.dAmountDue, yuan(-6));
}

TEST_P(Extras, AReprintFindsALocalBillWhileOnLineAndCutsLongNumbers)
{
    const QString code = QStringLiteral("20261214001001010042");
    addBill(local(), code, 1, 1, 1, QDate::currentDate(), 1);
    EXPECT_TRUE(posfront::LoadBill(controller, code, true, false));
    EXPECT_EQ(controller.bill.loadedCode, code);
    controller.NewBill();

    answers.answerText(QStringLiteral("1234567890123456789012345"));
    EXPECT_EQ(posfront::AskBillNumber(QStringLiteral("查询")), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(boxes().last(), QStringLiteral("单号超过20位,已自动截短为:12345678901234567890"));
    EXPECT_EQ(answers.calls().at(answers.calls().size() - 2).value, posdata::asBillCode.left(16));
    answers.answerText(QStringLiteral("nothing"));
    key(posfront::fnQueryBill);
    EXPECT_EQ(boxes().last(), QStringLiteral("没有你所找的单号,或在当前模式下的数据库中没有该单号。"));
    EXPECT_EQ(windows.reprints, 0);
}

// Cash in and out.

TEST_P(Extras, CashInOnLineWritesAServerRowAndCountsAfterTheWrite)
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
TEST_P(Extras, CashInAndOutAreTakenToTheCent)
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

TEST_P(Extras, TheCashRowNamesWhoAuthorisedIt)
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

TEST_P(Extras, CashOutAsksAgainForBadAmountsAndRecordsLocallyOffLine)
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
TEST_P(Extras, ACashMovementOfNothingIsRefused)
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

TEST_P(Extras, AFailedCashWriteChangesNoDrawerTotal)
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
TEST_P(Extras, ACashMovementWhoseCommitAnswerIsLostIsBookedOnceByTheUpload)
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

TEST_P(Extras, ARefusedSupervisorWritesNothing)
{
    supervisor.grant = false;
    key(posfront::fnCashOut);
    EXPECT_EQ(answers.calls().size(), 0);
    EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from TurnoverCash")), 0);
}

// Discounts and salesperson.

TEST_P(Extras, DiscountEntriesOnTheCurrentLine)
{
    struct Case
    {
        int function;
        const char *typed;
        double unitPrice; // of the line afterwards; 0: the new amount due decides
        double due;
        const char *box; // refused with this text
    };
    // Each case on a fresh bill of one line: oil, quantity 3.
    const Case cases[] = {
        { posfront::fnPriceDiscount, "12.346", 12.35, 37.05, nullptr },
        { posfront::fnSingleBillDiscount, "90", 30, 90, nullptr },
        { posfront::fnDiscountAmount, "100", 0, 100, nullptr },
        { posfront::fnPriceDiscount, "abc", 0, 0, "您输入的数据不规范！" },
        { posfront::fnPriceDiscount, "-1", 0, 0, "销售时优惠单价不能小于零！" },
        { posfront::fnSingleBillDiscount, "0", 0, 0, "单品优惠不能为零！" },
    };
    for (const Case &c : cases) {
        controller.NewBill();
        key(posfront::fnQuantity, QStringLiteral("3"));
        scan(QStringLiteral("20104"));
        ASSERT_EQ(controller.bill.lines.size(), 1u);
        const double p = controller.bill.lines[0].UNITPRICE;
        const Currency before = controller.bill.dAmountDue;
        answers.answerText(QString::fromLatin1(c.typed));
        key(c.function);
        const posfront::SaleLine &l = controller.bill.lines[0];
        if (c.box) {
            EXPECT_EQ(boxes().last(), QString::fromUtf8(c.box)) << c.typed;
            EXPECT_EQ(controller.bill.dAmountDue, before) << c.typed;
            EXPECT_DOUBLE_EQ(l.UNITPRICE, p) << c.typed;
            continue;
        }
        EXPECT_EQ(controller.bill.dAmountDue, yuan(c.due)) << c.typed;
        // Saved with four decimals, the price has no more.
        const double expected = c.unitPrice != 0 ? c.unitPrice : posfront::FourDecimals(p - (before.toDouble() - c.due) / 3);
        EXPECT_NEAR(l.UNITPRICE, expected, 1e-9) << c.typed;
        EXPECT_NEAR(l.DiscountOUNT, expected / p, 1e-9) << c.typed;
        EXPECT_EQ(supervisor.captions.last(), QStringLiteral("直接输入优惠金额"));
    }
}

// The bill is saved with four-decimal prices: over a large quantity a discount typed as an amount
// may need more digits than that. The amount due is what the saved lines give, and a value no
// saved price gives is refused with the amounts that are possible. Saved, the header, the lines
// and the payments agree.
TEST_P(Extras, TheSavedLinesMakeTheBillWhateverTheQuantityAndTheDiscount)
{
    struct Case
    {
        const char *qty;
        const char *code; // water 2.00, oil 69.90
        const char *rate; // an item discount for the line, typed before it is scanned
        int function; // an amount discount on the line, 0 for none
        const char *typed;
        double due; // 0: refused
        const char *box;
    };
    const Case cases[] = {
        { "1000", "20001", nullptr, posfront::fnDiscountAmount, "1000.01", 0,
            "本行数量下单价只保留四位小数，优惠金额得不到 1000.01，只能是 1000.00 或 1000.10！" },
        { "1000", "20001", nullptr, posfront::fnSingleBillDiscount, "1000.1", 1000.1, nullptr },
        { "10000", "20001", nullptr, posfront::fnSingleBillDiscount, "12345.67", 0,
            "本行数量下单价只保留四位小数，单品优惠得不到 12345.67，只能是 12345.00 或 12346.00！" },
        { "10000", "20001", nullptr, posfront::fnDiscountAmount, "15000", 15000, nullptr },
        { "150", "20001", nullptr, posfront::fnDiscountAmount, "200.01", 200.01, nullptr },
        { "3", "20104", nullptr, posfront::fnDiscountAmount, "100", 100, nullptr },
        { "2.5", "20104", nullptr, posfront::fnSingleBillDiscount, "100.01", 100.01, nullptr },
        { "1000", "20001", nullptr, posfront::fnPriceDiscount, "1.37", 1370, nullptr },
        // The oil's 69.90 at 33.33 % is 23.29767: the line is saved at 23.2977.
        { "1000", "20104", "33.33", 0, nullptr, 23297.7, nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.qty) + " x " + c.code + " " + (c.typed ? c.typed : c.rate));
        controller.NewBill();
        const QString code = posdata::asBillCode;
        if (c.rate)
            key(posfront::fnItemDiscount, QString::fromLatin1(c.rate));
        key(posfront::fnQuantity, QString::fromLatin1(c.qty));
        scan(QString::fromLatin1(c.code));
        ASSERT_EQ(controller.bill.lines.size(), 1u);
        const Currency before = controller.bill.dAmountDue;
        if (c.function) {
            answers.answerText(QString::fromLatin1(c.typed));
            key(c.function);
        }
        if (c.box) {
            EXPECT_TRUE(boxes().contains(QString::fromUtf8(c.box))) << boxes().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(controller.bill.dAmountDue, before);
            continue;
        }
        EXPECT_EQ(controller.bill.dAmountDue, yuan(c.due));
        key(posfront::fnCashPayment);
        ASSERT_FALSE(controller.bill.hasLines()) << boxes().join(QLatin1Char('|')).toStdString();

        const auto sumOf = [this, &code](const QString &sql, bool perLine) {
            Currency sum;
            QSqlQuery q = server().run(sql, { { QStringLiteral("c"), code } });
            while (q.next())
                sum += perLine ? posfront::LineAmount(q.value(0).toDouble(), q.value(1).toDouble()) : Currency::fromDouble(q.value(0).toDouble());
            return sum;
        };
        EXPECT_EQ(sumOf(QStringLiteral("select amount from PosComputerBill where bilLevelCode = :c"), false), yuan(c.due));
        EXPECT_EQ(sumOf(QStringLiteral("select UnitQty, UnitPrice from PosComputerBillDetail where bilLevelCode = :c"), true), yuan(c.due));
        EXPECT_EQ(sumOf(QStringLiteral("select amount from MoneyDetail where bilLevelCode = :c"), false), yuan(c.due));
    }
}

// A line whose exact amount lies a hair below half a cent (15.984999 for 1.6001 x 9.99) is
// charged what its stored quantity and price give, to the cent as each engine's round() gives
// it, never the cent above: the bill, the lines and the payments agree.
TEST_P(Extras, ALineIsChargedWhatItsStoredQuantityAndPriceGive)
{
    saletest::FakeSupervisor supervisor;
    supervisor.install();
    struct Case
    {
        const char *qty;
        const char *code; // toothpaste 11.80, oil 69.90, ice tea 3.00
        const char *rate; // an item discount, typed before the line is scanned
        const char *price; // a price cut, typed after
        double exact; // quantity x stored price
        double charged;
    };
    const Case cases[] = {
        { "1.6001", "20002", nullptr, "9.99", 15.984999, 15.98 },
        { "0.5501", "20002", nullptr, "4.99", 2.744999, 2.74 },
        { "0.7001", "20002", nullptr, "19.99", 13.994999, 13.99 },
        { "0.3758", "20104", "95", nullptr, 24.954999, 24.95 },
        { "0.2526", "20104", "33.33", nullptr, 5.88499902, 5.88 },
        { "0.1203", "30003", "87", nullptr, 1.2349998, 1.23 },
        { "0.3659", "20002", "87", nullptr, 0.954999, 0.95 },
        // Exactly half a cent goes up.
        { "0.5", "20002", nullptr, "0.01", 0.005, 0.01 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.qty) + " x " + c.code + " " + (c.rate ? c.rate : c.price));
        controller.NewBill();
        const QString code = posdata::asBillCode;
        if (c.rate)
            key(posfront::fnItemDiscount, QString::fromLatin1(c.rate));
        key(posfront::fnQuantity, QString::fromLatin1(c.qty));
        scan(QString::fromLatin1(c.code));
        ASSERT_EQ(controller.bill.lines.size(), 1u);
        if (c.price) {
            answers.answerText(QString::fromLatin1(c.price));
            key(posfront::fnPriceDiscount);
        }
        const posfront::SaleLine &l = controller.bill.lines[0];
        EXPECT_NEAR(l.UNITQTY * l.UNITPRICE, c.exact, 1e-9);
        EXPECT_EQ(controller.bill.dAmountDue, yuan(c.charged));
        key(posfront::fnCashPayment);
        ASSERT_FALSE(controller.bill.hasLines()) << boxes().join(QLatin1Char('|')).toStdString();

        const auto cents = [this, &code](const QString &sql) {
            QSqlQuery q = server().run(sql, { { QStringLiteral("c"), code } });
            EXPECT_TRUE(q.next()) << sql.toStdString();
            return qRound64(q.value(0).toDouble() * 100);
        };
        const qint64 charged = qRound64(c.charged * 100);
        EXPECT_EQ(cents(QStringLiteral("select round(cast(UnitQty * UnitPrice as numeric), 2) from PosComputerBillDetail where bilLevelCode = :c")),
            charged);
        EXPECT_EQ(cents(QStringLiteral("select amount from PosComputerBill where bilLevelCode = :c")), charged);
        EXPECT_EQ(cents(QStringLiteral("select sum(amount) from MoneyDetail where bilLevelCode = :c")), charged);
    }
}

TEST_P(Extras, ADiscountNeverMakesAPriceNegativeAndZeroPricesAreRefused)
{
    scan(QStringLiteral("20104"));
    scan(QStringLiteral("20001"));
    answers.answerText(QStringLiteral("-50"));
    key(posfront::fnDiscountAmount);
    EXPECT_EQ(boxes().last(), QStringLiteral("销售时优惠金额不能小于零！"));
    // Taking more off the water line than it costs would make its price negative.
    saleHost.current = 2;
    const Currency before = controller.bill.dAmountDue;
    answers.answerText(QStringLiteral("1"));
    key(posfront::fnDiscountAmount);
    EXPECT_EQ(boxes().last(), QStringLiteral("优惠后单价不能小于零！"));
    EXPECT_EQ(controller.bill.dAmountDue, before);
    saleHost.current = 1;
    controller.bill.lines[0].UNITPRICE = 0;
    answers.answerText(QStringLiteral("1"));
    key(posfront::fnPriceDiscount);
    EXPECT_EQ(boxes().last(), QStringLiteral("该货品单价或折扣为零，不能优惠！"));
    controller.bill.lines[0].UNITPRICE = 2;
    controller.bill.lines[0].QUANTITY = 0.5;
    answers.answerText(QStringLiteral("1"));
    key(posfront::fnDiscountAmount);
    EXPECT_EQ(boxes().last(), QStringLiteral("该货品数量不足一个，不能优惠金额！"));
    EXPECT_EQ(posfront::DiscountText(0.855), QStringLiteral("   85.50%"));
}

TEST_P(Extras, TheAmountDueDiscountReprintsTheBillInLineMode)
{
    controller.iPrintMode = 1;
    scan(QStringLiteral("20001"));
    saleHost.printed.clear();
    answers.answerText(QStringLiteral("1.5"));
    key(posfront::fnDiscountAmount);
    EXPECT_TRUE(boxes().contains(QStringLiteral("输入了优惠金额，本单将重新打印！")));
    ASSERT_GE(saleHost.printed.size(), 3);
    EXPECT_EQ(saleHost.printed[0], QStringLiteral("输入了优惠金额，本单将重新打印\n\n"));
    EXPECT_EQ(saleHost.printed[1], QStringLiteral("header"));
    EXPECT_EQ(controller.bill.dAmountDue, yuan(1.5));
}

TEST_P(Extras, TheSalespersonIsSavedOnlyWhenKnown)
{
    answers.answerText(QStringLiteral("102"));
    key(posfront::fnSalesperson);
    EXPECT_EQ(controller.bill.employeeCode, QStringLiteral("102"));
    const QString code = posdata::asBillCode;
    scan(QStringLiteral("20001"));
    key(posfront::fnCashPayment);
    EXPECT_EQ(scalarInt(server(), QStringLiteral("select EmployeeID from PosComputerBill where bilLevelCode = :c"), { { QStringLiteral("c"), code } }), 2);

    answers.answerText(QStringLiteral("103")); // no longer employed
    key(posfront::fnSalesperson);
    EXPECT_EQ(boxes().last(), QStringLiteral("该营业员不存在或已离职！"));
    EXPECT_TRUE(controller.bill.employeeCode.isEmpty());
    const QString next = posdata::asBillCode;
    scan(QStringLiteral("20001"));
    key(posfront::fnCashPayment);
    EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from PosComputerBill where bilLevelCode = :c and EmployeeID is null"),
                  { { QStringLiteral("c"), next } }),
        1);
}

// Day report.

TEST_P(Extras, TheDayReportCountsSalesReturnsAndCashOfTheCashierToday)
{
    const QDate today = QDate::currentDate();
    auto bill = [&](platform::Database &db, const char *code, int tag, double amount, const QDate &day, int op = 1) {
        addBill(db, QString::fromLatin1(code), 1, 1, op, day, tag);
        db.execSQL(QStringLiteral("update PosComputerBill set amount = :a where bilLevelCode = :c"),
            { { QStringLiteral("a"), amount }, { QStringLiteral("c"), QString::fromLatin1(code) } });
    };
    auto pay = [](platform::Database &db, const char *code, int type, double amount) {
        db.execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid) values (0, :c, 1, :a, :t)"),
            { { QStringLiteral("c"), QString::fromLatin1(code) }, { QStringLiteral("a"), amount }, { QStringLiteral("t"), type } });
    };
    bill(server(), "S1", 1, 70, today);
    pay(server(), "S1", 1, 50);
    pay(server(), "S1", 3, 20);
    bill(server(), "S2", 2, 10, today); // a return
    pay(server(), "S2", 1, 10);
    bill(server(), "S3", 1, 999, today.addDays(-1)); // yesterday
    bill(server(), "S4", 1, 999, today, 2); // another cashier
    bill(local(), "L1", 1, 10.1, today); // waiting for upload
    pay(local(), "L1", 2, 10.1);
    bill(local(), "L2", -1, 999, today); // hung
    auto cash = [](platform::Database &db, const QVariant &in, const QVariant &out, const QDateTime &when) {
        db.execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, outcash, OperatorID, Operator) values (0, :d, :i, :o, 1, 'x')"),
            { { QStringLiteral("d"), when }, { QStringLiteral("i"), in }, { QStringLiteral("o"), out } });
    };
    const QVariant none(QMetaType(QMetaType::Double));
    cash(server(), 200.0, none, QDateTime(today, QTime(9, 0)));
    cash(local(), none, 50.0, QDateTime(today, QTime(23, 59, 59)));
    cash(server(), 1000.0, none, QDateTime(today.addDays(1), QTime(0, 0)));

    const posfront::DayReport r = posfront::ComputeDayReport(&server(), &local(), 1, today);
    EXPECT_TRUE(r.errors.isEmpty()) << qPrintable(r.errors.join(QLatin1Char('\n')));
    const double expected[posfront::DayFigureCount] = { 70.1, 70.1, 40, 10.1, 20, 200, 50 };
    for (int f = 0; f < posfront::DayFigureCount; ++f) {
        ASSERT_TRUE(r.figures[f].has_value()) << f;
        EXPECT_EQ(*r.figures[f], yuan(expected[f])) << qPrintable(posfront::DayFigureCaption(f));
    }
    EXPECT_EQ(*r.toHandIn(), yuan(220.1));

    const posfront::DayReport empty = posfront::ComputeDayReport(&server(), &local(), 3, today);
    EXPECT_EQ(posfront::DayFigureText(empty.figures[posfront::dfSales]), QStringLiteral("0.00"));
}

// A record both books hold (sent, its local copy still here after a lost answer; a restored or
// copied register database) counts once in the day report and is listed once; a local bill under
// a code another till's bill holds on the server counts on both sides.
TEST_P(Extras, ARecordBothBooksHoldCountsOnceInTheDayReportAndTheBillList)
{
    const QDate today = QDate::currentDate();
    const auto bill = [&](platform::Database &db, const QString &code, int till, double amount, const QVariant &uid) {
        addBill(db, code, till, 1, 1, today);
        db.execSQL(QStringLiteral("update PosComputerBill set amount = :a, BillUid = :u where bilLevelCode = :c"),
            { { QStringLiteral("a"), amount }, { QStringLiteral("u"), uid }, { QStringLiteral("c"), code } });
        db.execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid) values (0, :c, 1, :a, 1)"),
            { { QStringLiteral("c"), code }, { QStringLiteral("a"), amount } });
    };
    const QVariant noUid(QMetaType(QMetaType::QString));
    const QString withUid = QStringLiteral("B0000000000000000001");
    const QString older = QStringLiteral("B0000000000000000002");
    const QString clash = QStringLiteral("B0000000000000000003");
    for (platform::Database *db : { &server(), &local() }) {
        bill(*db, withUid, 1, 14.80, QStringLiteral("bill-uid-1")); // the lost answer's bill
        bill(*db, older, 1, 3.50, noUid); // made before bills carried an identity
    }
    bill(server(), clash, 2, 3.50, noUid); // another till's bill
    bill(local(), clash, 1, 3.50, noUid);
    const QVariant none(QMetaType(QMetaType::Double));
    const auto cash = [&](platform::Database &db, int id, int second, const QVariant &in, const QVariant &out, const QVariant &uid) {
        db.execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, outcash, OperatorID, Operator, CashUid) "
                                  "values (:id, :d, :i, :o, 1, 'x', :u)"),
            { { QStringLiteral("id"), id }, { QStringLiteral("d"), QDateTime(today, QTime(10, 20, second, 456)) },
                { QStringLiteral("i"), in }, { QStringLiteral("o"), out }, { QStringLiteral("u"), uid } });
    };
    cash(server(), 0, 1, 50.0, none, QStringLiteral("cash-uid-1"));
    cash(local(), 0, 1, 50.0, none, QStringLiteral("cash-uid-1"));
    cash(server(), 900001, 2, 40.0, none, noUid); // sent by an older register
    cash(local(), 0, 2, 40.0, none, noUid);
    cash(local(), 0, 3, none, 5.0, QStringLiteral("cash-uid-2")); // here only

    const posfront::DayReport r = posfront::ComputeDayReport(&server(), &local(), 1, today);
    EXPECT_TRUE(r.errors.isEmpty()) << qPrintable(r.errors.join(QLatin1Char('\n')));
    const double expected[posfront::DayFigureCount] = { 25.30, 25.30, 25.30, 0, 0, 90, 5 };
    for (int f = 0; f < posfront::DayFigureCount; ++f) {
        ASSERT_TRUE(r.figures[f].has_value()) << f;
        EXPECT_EQ(*r.figures[f], yuan(expected[f])) << qPrintable(posfront::DayFigureCaption(f));
    }
    EXPECT_EQ(*r.toHandIn(), yuan(110.30));

    QStringList listed;
    for (const posfront::BillListRow &row : posfront::BillSearchRows(&server(), local(), 1))
        listed << row.code;
    EXPECT_EQ(listed, QStringList({ withUid, older, clash, clash }));

    // After the upload the server alone holds them, and the figures stay.
    posdata::TBillUpload upload(server(), local());
    upload.LockAccountBook = [] { return true; };
    upload.FilialeID = 1;
    upload.StoreID = 1;
    EXPECT_TRUE(upload.UploadLocalData()) << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalarInt(local(), QStringLiteral("select count(*) from PosComputerBill")), 0);
    const posfront::DayReport after = posfront::ComputeDayReport(&server(), &local(), 1, today);
    for (int f = 0; f < posfront::DayFigureCount; ++f)
        EXPECT_EQ(after.figures[f], r.figures[f]) << qPrintable(posfront::DayFigureCaption(f));
}

TEST_P(Extras, AFailedDayQueryIsReportedNotCountedAsZero)
{
    local().execSQL(QStringLiteral("drop table TurnoverCash"));
    const posfront::DayReport r = posfront::ComputeDayReport(&server(), &local(), 1, QDate::currentDate());
    EXPECT_EQ(r.errors.size(), 1);
    EXPECT_FALSE(r.figures[posfront::dfSales].has_value());
    EXPECT_FALSE(r.toHandIn().has_value());
    EXPECT_EQ(posfront::DayFigureText(r.figures[posfront::dfCash]), QStringLiteral("读取失败"));
}

TEST_P(Extras, TheDayReportNeedsTheSupervisorAndTheServer)
{
    key(posfront::fnTodaySales);
    EXPECT_EQ(windows.dayReports, 1);
    posdata::bOnline = false;
    key(posfront::fnTodaySales);
    EXPECT_EQ(boxes().last(), QStringLiteral("在单机模式下无法统计销售情况！"));
    EXPECT_EQ(windows.dayReports, 1);
}

// Commodity search.

TEST_P(Extras, TheCommoditySearchMatchesAnyColumnWithOneBoundPattern)
{
    using posfront::SearchPlace;
    const int all = scalarInt(server(), QStringLiteral("select count(*) from Commodity G left join CommodityUnit U on U.CommodityID = G.CommodityID"));
    EXPECT_EQ(posfront::SearchCommodities(&server(), &local(), posfront::CommoditySearchPattern(QString(), SearchPlace::Anywhere), 1).size(), all);
    const QList<QSqlRecord> water = posfront::SearchCommodities(&server(), &local(), posfront::CommoditySearchPattern(QStringLiteral(" trk "), SearchPlace::Start), 1);
    ASSERT_FALSE(water.isEmpty());
    EXPECT_EQ(water.first().value(QStringLiteral("CommodityCode")).toString(), QStringLiteral("20001"));
    EXPECT_TRUE(posfront::SearchCommodities(&server(), &local(), posfront::CommoditySearchPattern(QStringLiteral("'; drop table Commodity; --"), SearchPlace::Anywhere), 1).isEmpty());
    EXPECT_GT(scalarInt(server(), QStringLiteral("select count(*) from Commodity")), 0);
    EXPECT_EQ(posfront::CommoditySearchPattern(QStringLiteral("ml"), SearchPlace::End), QStringLiteral("%ML"));
}

TEST_P(Extras, ThePrintModeSwitchIsStoredForTheNextStart)
{
    answers.answerButton(platform::IDYES).answerButton(platform::IDNO);
    key(posfront::fnPrintMode);
    EXPECT_EQ(controller.iPrintMode, 0);
    EXPECT_EQ(answers.calls().first().text, QStringLiteral("当前打印方式为整张打印\n您想更改为逐条打印吗?"));
    EXPECT_EQ(posfront::ReadRegisterSettings().printMode, 1);
    EXPECT_FALSE(saleHost.calls.contains(QStringLiteral("close")));
}

TAVOR_ENGINE_TEST_SUITE(Extras);

} // namespace
