// Reprints of saved bills. Headless, on the demo book for every engine.
#include "extrastest.h"

using corelink::Currency;
using posfront::SaleController;

namespace {

using saletest::yuan;

// Adds nothing to Extras; the separate name lets these tests be instantiated as their own suite.
class Reprints : public extrastest::Extras
{
};

TEST_P(Reprints, AReprintLoadsTheBillWithItsExpiredMemberAndReturnsToANewBill)
{
    // Read before paying, because the payment saves this bill and a new one is opened after it.
    const QString code = posdata::asBillCode;
    scan(QStringLiteral("20002"));
    // Set directly on the bill, so that it is saved with an expired member without a card being
    // entered.
    controller.bill.CurrentMember.VIPID = 3; // 8800003, expired since 2023
    key(posfront::fnCashPayment, QStringLiteral("5"));
    ASSERT_EQ(rows(server(), QStringLiteral("PosComputerBill"), code), 1);

    posfront::OpenBill seen;
    // The loaded bill is in the controller only while the reprint window is open, so it is copied
    // here. Afterwards the controller holds an empty new bill.
    windows.onReprint = [&] { seen = controller.bill; };
    // The answers are queued in the order of the questions: first the bill number, then yes to the
    // reprint.
    answers.answerText(code).answerButton(platform::IDYES);
    key(posfront::fnQueryBill);
    EXPECT_EQ(windows.reprints, 1);
    EXPECT_FALSE(windows.reopen);
    EXPECT_EQ(seen.CurrentMember.Code, QStringLiteral("8800003"));
    EXPECT_EQ(seen.loadedCode, code);
    ASSERT_EQ(seen.lines.size(), 1u);
    EXPECT_EQ(seen.dAmountDue, yuan(3));
    EXPECT_FALSE(controller.bill.hasLines()) << "back to the new bill";
    // The expiry check must not stand in the way of a bill that was already sold.
    EXPECT_FALSE(boxes().contains(QStringLiteral("该会员卡已过期！")));
}

TEST_P(Reprints, AReprintShowsThePaidAmountOfTheBillsPaymentsOnBothTickets)
{
    struct Case
    {
        const char *what;
        bool returning;
        QStringList codes;
        QStringList payments; // typed before each cash key
        double paid;
    };
    // 20002 costs 3.00 and 20004 costs 6.80. In the first case 9.80 is due: 5 leaves 4.80, and 10
    // then gives 5.20 change, so 9.80 was really paid. An empty amount pays exactly what is due.
    const QList<Case> cases = {
        { "two payments, the second with change", false, { "20002", "20004" }, { "5", "10" }, 9.8 },
        { "paid exactly", false, { "20004" }, { "" }, 6.8 },
        { "a return", true, { "20002" }, { "" }, -3 },
    };
    for (const Case &c : cases) {
        // Only the last case turns return mode on, so no later case has to leave it.
        if (c.returning)
            key(posfront::fnReturnMode);
        const QString code = posdata::asBillCode;
        for (const QString &commodity : c.codes)
            scan(commodity);
        for (const QString &amount : c.payments)
            key(posfront::fnCashPayment, amount);
        ASSERT_EQ(rows(server(), QStringLiteral("PosComputerBill"), code), 1) << c.what;

        // Starts empty for each case, so the loadedCode check also proves that the reprint window
        // opened for this bill.
        posfront::OpenBill seen;
        windows.onReprint = [&] { seen = controller.bill; };
        answers.answerText(code).answerButton(platform::IDYES);
        key(posfront::fnQueryBill);
        ASSERT_EQ(seen.loadedCode, code) << c.what;
        // The reloaded bill carries the payments net of change, 9.80 and not the 15 handed over,
        // and therefore shows no change of its own.
        EXPECT_EQ(seen.dPaid, yuan(c.paid)) << c.what;
        EXPECT_EQ(seen.dChange, Currency()) << c.what;
        const posfront::TicketContext ctx { QString(), QString(), QString(), QString(), code };
        const QStringList footer = posfront::TicketFooterLines(posfront::TicketFooterFor(seen, ctx));
        const QString amount = posfront::TicketNumber(c.paid);
        // Amount due and amount received are equal on a reprint, also for a return, where both are
        // -3. The footer must then have no change entry.
        EXPECT_EQ(footer.at(2), QStringLiteral("应收款:") + amount + QStringLiteral(" 实收:") + amount) << c.what;
        EXPECT_FALSE(footer.join(u'|').contains(QStringLiteral("找赎"))) << c.what;
        // The designed ticket takes its values by variable name. It must agree with the fixed
        // footer: the same paid amount and an empty change field.
        for (const auto &[name, value] : posfront::LayoutTicketVars(seen, code, QString())) {
            if (name == QLatin1String("VarRealmoney_count")) {
                EXPECT_EQ(value, amount) << c.what;
            }
            if (name == QLatin1String("VarBack")) {
                EXPECT_EQ(value, QString()) << c.what;
            }
        }
    }
}

TEST_P(Reprints, AReprintReadsQuantitiesToFourDecimals)
{
    const QString code = posdata::asBillCode;
    scan(QStringLiteral("20002"));
    key(posfront::fnCashPayment);
    // A line saved before quantities were kept to four decimals.
    server().execSQL(QStringLiteral("update PosComputerBillDetail set UnitQty = 1.40227272727273 where bilLevelCode = :c"),
        { { QStringLiteral("c"), code } });
    ASSERT_TRUE(posfront::LoadBill(controller, code, true, false));
    ASSERT_EQ(controller.bill.lines.size(), 1u);
    // The fifth decimal of 1.40227 is 7, so the quantity rounds up to 1.4023. The total must
    // follow the rounded line, not the stored value.
    EXPECT_EQ(controller.bill.lines[0].UNITQTY, 1.4023);
    EXPECT_EQ(controller.bill.dTotalQty, 1.4023);
}

TEST_P(Reprints, AReturnBillLoadsInTheReturnStateWithNegativeQuantities)
{
    key(posfront::fnReturnMode);
    const QString code = posdata::asBillCode;
    // The quantity is typed without a sign and return mode turns it negative: -2 at 3.00 makes
    // -6.00.
    key(posfront::fnQuantity, QStringLiteral("2"));
    scan(QStringLiteral("20002"));
    key(posfront::fnCashPayment);
    ASSERT_EQ(rows(server(), QStringLiteral("PosComputerBill"), code), 1);
    // Loading directly, without the reprint key, leaves the bill in the controller for the checks
    // below.
    ASSERT_TRUE(posfront::LoadBill(controller, code, true, false));
    EXPECT_EQ(controller.bill.iSaleState, posfront::ssReturn);
    EXPECT_EQ(saleHost.stateText, QStringLiteral("现在处于退货状态!"));
    ASSERT_EQ(controller.bill.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(controller.bill.lines[0].UNITQTY, -2);
    EXPECT_EQ(controller.bill.dAmountDue, yuan(-6));
}

TEST_P(Reprints, AReprintFindsALocalBillWhileOnLineAndCutsLongNumbers)
{
    const QString code = QStringLiteral("20261214001001010042");
    // The bill is put into the local database only, while the register stays on line, so the
    // look-up has to go beyond the server.
    addBill(local(), code, 1, 1, 1, QDate::currentDate(), 1);
    EXPECT_TRUE(posfront::LoadBill(controller, code, true, false));
    EXPECT_EQ(controller.bill.loadedCode, code);
    controller.NewBill();

    // 25 digits are typed and the first 20 are kept.
    answers.answerText(QStringLiteral("1234567890123456789012345"));
    EXPECT_EQ(posfront::AskBillNumber(QStringLiteral("查询")), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(boxes().last(), QStringLiteral("单号超过20位,已自动截短为:12345678901234567890"));
    // The last call is the notice about the cut and the one before it is the question. That one
    // proposes the current bill number without its four-digit serial, 16 of 20 characters.
    EXPECT_EQ(answers.calls().at(answers.calls().size() - 2).value, posdata::asBillCode.left(16));
    answers.answerText(QStringLiteral("nothing"));
    key(posfront::fnQueryBill);
    EXPECT_EQ(boxes().last(), QStringLiteral("没有你所找的单号,或在当前模式下的数据库中没有该单号。"));
    // Neither the direct load nor the unknown number opened a reprint window.
    EXPECT_EQ(windows.reprints, 0);
}

TAVOR_ENGINE_TEST_SUITE(Reprints);

} // namespace
