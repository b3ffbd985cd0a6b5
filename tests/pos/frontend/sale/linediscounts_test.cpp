// Discounts and the salesperson. Headless, on the demo book for every engine.
#include "extrastest.h"

using corelink::Currency;
using posfront::SaleController;

namespace {

using saletest::yuan;

class LineDiscounts : public extrastest::Extras
{
protected:
    // A new bill rung up with `qty` of `goods`, under an item discount of `rate` when given: its code.
    QString ringUpOneLine(const char *qty, const char *goods, const char *rate)
    {
        controller.NewBill();
        const QString code = posdata::asBillCode;
        if (rate)
            key(posfront::fnItemDiscount, QString::fromLatin1(rate));
        key(posfront::fnQuantity, QString::fromLatin1(qty));
        scan(QString::fromLatin1(goods));
        return code;
    }
};

TEST_P(LineDiscounts, DiscountEntriesOnTheCurrentLine)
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
TEST_P(LineDiscounts, TheSavedLinesMakeTheBillWhateverTheQuantityAndTheDiscount)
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
        const QString code = ringUpOneLine(c.qty, c.code, c.rate);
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
TEST_P(LineDiscounts, ALineIsChargedWhatItsStoredQuantityAndPriceGive)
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
        const QString code = ringUpOneLine(c.qty, c.code, c.rate);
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

TEST_P(LineDiscounts, ADiscountNeverMakesAPriceNegativeAndZeroPricesAreRefused)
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

TEST_P(LineDiscounts, TheAmountDueDiscountReprintsTheBillInLineMode)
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

TEST_P(LineDiscounts, TheSalespersonIsSavedOnlyWhenKnown)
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

TAVOR_ENGINE_TEST_SUITE(LineDiscounts);

} // namespace
