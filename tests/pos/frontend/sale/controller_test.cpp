/*
 * Drives a SaleController with function ids, typed text and key presses, and checks the bill it
 * holds, the boxes it raised and the calls it made to its host. The host is a fake that logs each
 * checked call as a string, the supervisor a fake that grants or refuses by a flag, and the key
 * table a plain map. The grant and the queued box answers must be set before the dispatch that
 * asks for them. Boxes and calls pile up during a test, so steps that compare a whole list either
 * clear it first or skip what is already there.
 */
#include "saletest.h"

#include "pos/frontend/sale/registersettings.h"
#include "pos/frontend/sale/supervisor.h"

#include "pos/data/billcode.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/posglobals.h"

#include "platform/settings/registry.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/messagebox.h"

namespace {

using posfront::SaleController;

// Owns the fakes and the controller under test. The cashier's rights and the supervisor's approval
// are globals, so they are reset before and after each test; without that, a test that sets
// bSupervisor would hand the right to the next one.
class ControllerTest : public posdatatest::PosEnvironment
{
protected:
    void SetUp() override
    {
        PosEnvironment::SetUp();
        posfront::resetCashierState();
        supervisor.install();
        // Boxes are confirmed without a person; a test that needs a certain button queues it with
        // answerButton.
        answers.setAutoConfirm(true);
    }
    void TearDown() override
    {
        posfront::resetCashierState();
        PosEnvironment::TearDown();
    }
    QStringList boxes() const { return posdatatest::boxTexts(answers); }
    // dispatch takes the text by reference and empties it, so it gets a copy. The check holds for
    // refused input too: "abc" as a discount is cleared just as "100" is.
    void run(int id, const QString &typed = {})
    {
        QString text = typed;
        controller.dispatch(id, text);
        EXPECT_TRUE(text.isEmpty());
    }

    saletest::FakeSaleHost saleHost;
    saletest::MapKeyTable keys;
    saletest::FakeSupervisor supervisor;
    // Declared after saleHost and keys, because members are built in the order of declaration and
    // the controller is given both.
    SaleController controller { saleHost, keys };
};

TEST_F(ControllerTest, ItemDiscountRangeAndSupervisor)
{
    struct Case
    {
        const char *typed;
        bool grant;
        double rate;
        int mode;
        const char *box;
    };
    // Both ends of 0 to 100 are allowed. A refused rate leaves 100 and mode -1, and a supervisor's
    // refusal does the same without a box, which the nullptr stands for.
    const Case cases[] = {
        { "100", true, 100, 1, "现在处于单折状态" },
        { "0", true, 0, 1, "现在处于单折状态" },
        { "100.0002", true, 100, -1, "折扣率超出范围        " },
        { "-1", true, 100, -1, "折扣率超出范围        " },
        { "abc", true, 100, -1, "请输入正确的数字       " },
        { "", true, 100, -1, "请输入正确的数字       " },
        { "85", false, 100, -1, nullptr },
    };
    for (const Case &c : cases) {
        // Each case starts from a new bill: "0" leaves rate 0 and mode 1, which must not reach
        // "100.0002" after it.
        controller.NewBill();
        answers.clear();
        supervisor.grant = c.grant;
        run(posfront::fnItemDiscount, QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(controller.bill.dBillDiscountRate, c.rate) << c.typed;
        EXPECT_EQ(controller.bill.iDiscountMode, c.mode) << c.typed;
        EXPECT_EQ(boxes(), c.box ? QStringList { QString::fromUtf8(c.box) } : QStringList()) << c.typed;
        EXPECT_FALSE(posfront::bSupervisorOK) << "cleared after use";
    }
}

TEST_F(ControllerTest, BillDiscountRefusedWithLinesAndItemDiscountRefusedAfterIt)
{
    run(posfront::fnBillDiscount, QStringLiteral("90"));
    EXPECT_EQ(controller.bill.iDiscountMode, posfront::dmBill);
    run(posfront::fnItemDiscount, QStringLiteral("80"));
    EXPECT_EQ(boxes().last(), QStringLiteral("复折状态下不能再单项折扣！"));
    // Setting the count stands in for a sold line. The 70 is then refused and the 90 taken earlier
    // stays.
    controller.bill.iLineCount = 1;
    run(posfront::fnBillDiscount, QStringLiteral("70"));
    EXPECT_EQ(boxes().last(), QStringLiteral("销售或退货过程中不能复折"));
    EXPECT_DOUBLE_EQ(controller.bill.dBillDiscountRate, 90);
}

TEST_F(ControllerTest, QuantityTable)
{
    const QString wrong = QStringLiteral("请在输入框内正确的数量，然后按数量键!");
    struct Case
    {
        const char *typed;
        double quantity;
        bool refused;
    };
    // The typed number is rounded to four decimals before it is judged: 1.23456 becomes 1.2346 and
    // 0.00006 becomes 0.0001, while 0.00004 becomes 0 and is refused. 10000 is the highest
    // quantity allowed.
    const Case cases[] = { { "3", 3, false }, { "10000", 10000, false }, { "10000.5", 1, true }, { "0", 1, true },
        { "-2", 1, true }, { "x", 1, true }, { "0.5", 0.5, false }, { "0.00001", 1, true }, { "0.00004", 1, true },
        { "-0.00001", 1, true }, { "0.00006", 0.0001, false }, { "1.23456", 1.2346, false } };
    for (const Case &c : cases) {
        answers.clear();
        // There is no new bill between cases, so a refusal is seen to put the quantity back to 1:
        // "10000.5" follows an accepted 10000 and must not leave it standing.
        run(posfront::fnQuantity, QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(controller.bill.dQuantity, c.quantity) << c.typed;
        EXPECT_EQ(!boxes().isEmpty(), c.refused) << c.typed;
    }
    answers.clear();
    run(posfront::fnQuantity, QStringLiteral("-2"));
    EXPECT_EQ(boxes(), QStringList { QStringLiteral("数量不能为负！") });
}

TEST_F(ControllerTest, ReturnStateNeedsASupervisorAndAllowsOnlyCashWithoutAmount)
{
    supervisor.grant = false;
    run(posfront::fnReturnMode);
    EXPECT_EQ(controller.bill.iSaleState, posfront::ssSale);
    supervisor.grant = true;
    run(posfront::fnReturnMode);
    EXPECT_EQ(controller.bill.iSaleState, posfront::ssReturn);
    EXPECT_EQ(saleHost.stateText, QStringLiteral("现在处于退货状态!"));
    // Two captions, because the refused attempt asked as well.
    EXPECT_EQ(supervisor.captions, (QStringList { QStringLiteral("退货授权"), QStringLiteral("退货授权") }));

    for (int id : { posfront::fnStoredValueCard, posfront::fnChequePayment, posfront::fnCreditCard })
        run(id, QStringLiteral("10"));
    EXPECT_EQ(boxes(), (QStringList { QStringLiteral("退货不能用储值卡支付!"), QStringLiteral("退货不能用支票支付!"),
                           QStringLiteral("退货不能用信用卡支付!") }));
    saleHost.calls.clear();
    QString typed = QStringLiteral("50");
    controller.dispatch(posfront::fnCashPayment, typed);
    // The typed amount is dropped and the payment is taken; with nothing due it is refused.
    EXPECT_EQ(boxes().mid(3), (QStringList { QStringLiteral("退货不能收取客户的钱,收款被至零!"), QStringLiteral("收款金额不能为0!") }));
    EXPECT_TRUE(controller.bill.payments.empty());

    controller.bill.iLineCount = 2;
    run(posfront::fnReturnMode);
    EXPECT_EQ(boxes().last(), QStringLiteral("已在退货状态！    "));
    // The return state lasts for one bill; the next starts as a sale.
    controller.NewBill();
    EXPECT_EQ(controller.bill.iSaleState, posfront::ssSale);
}

TEST_F(ControllerTest, ACashierWithTheSupervisorRightIsNeverAsked)
{
    posfront::CurrentOperator.bSupervisor = true;
    run(posfront::fnReturnMode);
    EXPECT_EQ(supervisor.asked, 0);
    EXPECT_EQ(controller.bill.iSaleState, posfront::ssReturn);
}

TEST_F(ControllerTest, LockShowsItsStateAroundTheDialog)
{
    run(posfront::fnLock);
    // The order counts: the lock text must be up before the host's lock call, and the sale text
    // may come back only after it.
    EXPECT_EQ(saleHost.calls, (QStringList { QStringLiteral("state:现在处于锁机状态!"), QStringLiteral("lock"),
                                  QStringLiteral("state:现在处于销售状态!") }));
}

TEST_F(ControllerTest, TestStateFromItsMenuItemBehindTheSupervisorUntilTheNextBill)
{
    supervisor.grant = false;
    // Called directly instead of by an id through dispatch, so its result tells whether the state
    // was entered.
    EXPECT_FALSE(controller.enterTestState());
    EXPECT_EQ(controller.bill.iSaleState, posfront::ssSale);
    supervisor.grant = true;
    EXPECT_TRUE(controller.enterTestState());
    EXPECT_EQ(controller.bill.iSaleState, posfront::ssTest);
    EXPECT_EQ(saleHost.stateText, QStringLiteral("现在处于测试状态!"));
    controller.NewBill();
    EXPECT_EQ(controller.bill.iSaleState, posfront::ssSale);
}

TEST_F(ControllerTest, ChangeOfCashierRefusedDuringABill)
{
    controller.bill.iLineCount = 1;
    run(posfront::fnChangeCashier);
    EXPECT_EQ(boxes(), QStringList { QStringLiteral("此单未结束,不能换收款员!     ") });
    EXPECT_FALSE(saleHost.calls.contains(QStringLiteral("changeCashier")));
    controller.bill.iLineCount = 0;
    run(posfront::fnChangeCashier);
    EXPECT_TRUE(saleHost.calls.contains(QStringLiteral("changeCashier")));
}

TEST_F(ControllerTest, ClearingABillWithMoneyTakenAndNoRefundKeepsThePayments)
{
    controller.bill.iLineCount = 2;
    controller.bill.dPaid = corelink::Currency::fromRaw(500000);
    controller.bill.payments.push_back(posfront::PaymentRow());
    // Answers are used in the order they are queued: yes to clearing the bill, then no to the
    // refund. The lines go, but the payment stays on the bill.
    answers.answerButton(platform::IDYES).answerButton(platform::IDNO);
    run(posfront::fnClearBill);
    EXPECT_EQ(controller.bill.iLineCount, 0);
    EXPECT_EQ(controller.bill.payments.size(), 1u);
    EXPECT_FALSE(saleHost.calls.contains(QStringLiteral("clearBill"))) << "no new bill";
    EXPECT_TRUE(saleHost.calls.contains(QStringLiteral("cash:1")));

    answers.answerButton(platform::IDYES).answerButton(platform::IDYES);
    run(posfront::fnClearBill);
    EXPECT_TRUE(controller.bill.payments.empty());
    EXPECT_TRUE(saleHost.calls.contains(QStringLiteral("drawer")));
    EXPECT_TRUE(saleHost.calls.contains(QStringLiteral("cash:2")));
    // The call log is not cleared between the two runs, but clearBill was absent after the first,
    // so it comes from this one.
    EXPECT_TRUE(saleHost.calls.contains(QStringLiteral("clearBill")));
}

TEST_F(ControllerTest, ADrawerErrorIsReported)
{
    saleHost.drawerFails = true;
    run(posfront::fnOpenDrawer);
    EXPECT_EQ(boxes(), QStringList { QStringLiteral("钱箱错误!") });
}

TEST_F(ControllerTest, PrintPauseInvertsTheSettingAndTheStatus)
{
    run(posfront::fnPrintPause);
    EXPECT_TRUE(controller.bPausePrint);
    EXPECT_EQ(saleHost.printText, QStringLiteral("整张打印时,暂停打印"));
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    reg.OpenKey(posfront::SystemSetKey(), false);
    // The setting is stored as text, and is read back here to show that it reached the registry
    // and not just the flag.
    EXPECT_EQ(reg.ReadString(QStringLiteral("IsPausePrint")), QStringLiteral("true"));
    run(posfront::fnPrintPause);
    EXPECT_FALSE(controller.bPausePrint);
    EXPECT_EQ(reg.ReadString(QStringLiteral("IsPausePrint")), QStringLiteral("false"));
}

TEST_F(ControllerTest, DataTransfersNeedTheSupervisor)
{
    // On line, so that the supervisor's refusal is the one reason left for the host not being
    // called.
    posdata::bOnline = true;
    supervisor.grant = false;
    answers.answerButton(platform::IDYES);
    run(posfront::fnFunctionChoice, QStringLiteral("102"));
    run(posfront::fnFunctionChoice, QStringLiteral("103"));
    run(posfront::fnFunctionChoice, QStringLiteral("104"));
    run(posfront::fnFunctionChoice, QStringLiteral("105"));
    run(posfront::fnFunctionChoice, QStringLiteral("106"));
    EXPECT_TRUE(saleHost.calls.isEmpty()) << saleHost.calls.join('|').toStdString();
    EXPECT_EQ(supervisor.asked, 5);
    supervisor.grant = true;
    answers.answerButton(platform::IDYES);
    for (const char *n : { "102", "103", "104", "105", "106", "107" })
        run(posfront::fnFunctionChoice, QString::fromLatin1(n));
    // Six choices give five calls. The whole list is compared, so an extra call or another order
    // fails.
    EXPECT_EQ(saleHost.calls, (QStringList { QStringLiteral("upload"), QStringLiteral("switchMode"), QStringLiteral("download"),
                                  QStringLiteral("import"), QStringLiteral("commodityInfo") }));
    posdata::bOnline = false;
    run(posfront::fnFunctionChoice, QStringLiteral("104"));
    EXPECT_EQ(boxes().last(), QStringLiteral("单机模式不能下载数据，请先转换到网络模式！"));
    QString bad = QStringLiteral("1x");
    // A choice that is not a number raises no box of its own; the exception leaves dispatch for
    // the caller to handle.
    EXPECT_THROW(controller.dispatch(posfront::fnFunctionChoice, bad), platform::Exception);
}

TEST_F(ControllerTest, EveryFunctionIdIsReachedAndTheOthersDoNothing)
{
    // With the rights given and the register on line, an id that calls nothing has no action here,
    // and was not merely refused; the empty box list at the end confirms it.
    posfront::CurrentOperator.bSupervisor = true;
    posfront::CurrentOperator.bCanChangePass = true;
    posdata::bOnline = true;
    // Hung bills, cash in and out, discounts, print mode and the day report: extras_test.cpp.
    const std::pair<int, const char *> own[] = { { posfront::fnHotKeys, "hotkeys" },
        { posfront::fnSystemSettings, "settings:SysParam" }, { posfront::fnHardwareSettings, "settings:DrawSet" },
        { posfront::fnTicketDesigner, "designer" }, { posfront::fnChangePassword, "password" } };
    for (auto [id, call] : own) {
        saleHost.calls.clear();
        run(id);
        EXPECT_EQ(saleHost.calls, QStringList { QString::fromLatin1(call) }) << id;
    }
    // 102 is a function id here and does nothing, though the same number typed as a function
    // choice is one of the transfers.
    for (int id : { 0, 4, 6, 7, 8, 22, 24, 26, 27, 28, 33, 46, 102, 999 }) {
        saleHost.calls.clear();
        run(id);
        EXPECT_TRUE(saleHost.calls.isEmpty()) << id;
    }
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
}

TEST_F(ControllerTest, KeysGoThroughTheTranslator)
{
    keys.keys = { { platform::VK_F11, posfront::fnLock } };
    QString text = QStringLiteral("abc");
    EXPECT_TRUE(controller.keyDown(platform::VK_F11, text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(saleHost.calls.contains(QStringLiteral("lock")));
    text = QStringLiteral("6901");
    // Return is not in the key table, yet it is handled: the typed text goes to the host.
    EXPECT_TRUE(controller.keyDown(platform::VK_RETURN, text));
    EXPECT_EQ(saleHost.calls.last(), QStringLiteral("enter:6901"));
    text = QStringLiteral("69");
    // A key without a function returns false and leaves the text alone, so the caller can treat it
    // as ordinary typing.
    EXPECT_FALSE(controller.keyDown('1', text));
    EXPECT_EQ(text, QStringLiteral("69"));
}

} // namespace
