// Selling end to end without a window, on every engine: scan, quantity,
// payments, members, return, and the bill saved on the server or, when the
// server fails, locally, from where the upload delivers it once.
#include "exactprices.h"
#include "saletest.h"

#include "pos/frontend/sale/billsaving.h"
#include "pos/frontend/sale/commoditylookup.h"

#include "pos/data/billcode.h"
#include "pos/data/billupload.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"
#include "pos/data/storedvalue.h"
#include "corelink/storedmoney.h"

#include "platform/db/engineerror.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/messagebox.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <functional>

using corelink::Currency;
using posfront::SaleController;

namespace {

using saletest::yuan;

TEST(WeighedCode, OnlyThirteenCharactersWithThePrefixAreWeighed)
{
    struct Case
    {
        const char *code;
        bool weighed;
        const char *lookup;
        int value;
        bool readable;
    };
    const Case cases[] = {
        { "2812345123450", true, "12345", 12345, true },
        { "281234512345", false, "281234512345", 0, true },
        { "28123451234500", false, "28123451234500", 0, true },
        { "2912345123450", false, "2912345123450", 0, true },
        { "28123451x3450", true, "12345", 0, false },
        { "2812345-12340", true, "12345", 0, false },
    };
    for (const Case &c : cases) {
        const posfront::WeighedCode w = posfront::ParseWeighedCode(QString::fromLatin1(c.code), QStringLiteral("28"));
        EXPECT_EQ(w.weighed, c.weighed) << c.code;
        EXPECT_EQ(w.lookupCode, QString::fromLatin1(c.lookup)) << c.code;
        EXPECT_EQ(w.readable, c.readable) << c.code;
        if (c.readable)
            EXPECT_EQ(w.value, c.value) << c.code;
    }
}

// The exact product of the four-decimal quantity and price, to the cent, halves away from zero:
// a product a hair below half a cent stays below, whatever its binary product rounds to.
TEST(LineAmount, TheExactProductIsRoundedHalfAwayFromZeroWithoutTolerance)
{
    const struct
    {
        double qty, price, cents;
    } cases[] = {
        { 1.6001, 9.99, 1598 },         // 15.984999
        { 1.713, 11.223, 1922 },        // 19.224999
        { 0.2526, 23.2977, 588 },       // 5.88499902
        { 0.1203, 10.266, 123 },        // 1.2349998
        { -1.6001, 9.99, -1598 },
        { 0.5, 0.01, 1 },               // exactly half a cent
        { -0.5, 0.01, -1 },
        { 2.675, 1, 268 },              // held as 2.67499..., stored as 2.6750
        { 0.0001, 0.0001, 0 },
        { 10000, 99999.9999, 99999999900 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(posfront::LineAmount(c.qty, c.price), Currency::fromRaw(qint64(c.cents) * 100)) << c.qty << " x " << c.price;
    EXPECT_THROW(posfront::LineAmount(1e9, 1e9), platform::EConvertError);
}

// A line's amount before its discount is rounded to the cent once, from the exact product:
// taking it to four decimals first turns 99.49995 cents into a whole cent more.
TEST(LineAmount, AnAmountBeforeTheDiscountIsRoundedOnce)
{
    const struct
    {
        double qty, price, divisor, cents;
    } cases[] = {
        { 1, 0.9949, 0.9999, 99 },   // 0.99499949... (old: 0.9950, then 1.00)
        { -1, 0.9949, 0.9999, -99 },
        { 3, 2.8433, 1, 853 },       // no discount: the line amount itself
        { 2, 4.5, 0.9, 1000 },
        { 1, 0.01, 2, 1 },           // exactly half a cent, away from zero
        { 1, 2.2275, 0.9, 248 },     // 2.475: 0.9 is a shade above nine tenths as a double
        { -1, 2.2275, 0.9, -248 },
        { 1, -2.2275, 0.9, -248 },
        { 3, 0.7425, 0.9, 248 },
        { 1, 2.2274, 0.9, 247 },     // 2.47488...
        { 1, 0.0425, 0.85, 5 },      // 0.05 exactly
        { 1, 4.3956, 0.8791, 500 },  // a member's four-decimal rate
        { 1, 10, 1.25, 800 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(posfront::AmountToCent(c.qty, c.price, c.divisor), Currency::fromRaw(qint64(c.cents) * 100))
            << c.qty << " x " << c.price << " / " << c.divisor;
}

// What the cashier types is taken to the cent from its digits: the third decimal alone
// decides, halves away from zero; what is no number is none.
TEST(TypedAmount, RoundsTheDigitsAsTypedToTheCent)
{
    const struct
    {
        const char *typed;
        std::optional<qint64> cents;
    } cases[] = {
        { "5", 500 }, { " 12.5 ", 1250 }, { "+3", 300 }, { ".5", 50 }, { "2.675", 268 }, { "2.6749", 267 },
        { "2.67496", 267 }, // old: 2.6750 at four decimals, then 2.68
        { "-0.005", -1 }, { "-5", -500 }, { "1e2", 10000 }, { "0.004", 0 },
        { "", std::nullopt }, { "abc", std::nullopt }, { "1.2.3", std::nullopt }, { "inf", std::nullopt },
        { "nan", std::nullopt }, { "1e13", std::nullopt }, { "10000000000000", std::nullopt },
    };
    for (const auto &c : cases) {
        const std::optional<Currency> got = posfront::TypedAmount(QString::fromUtf8(c.typed));
        ASSERT_EQ(got.has_value(), c.cents.has_value()) << c.typed;
        if (got)
            EXPECT_EQ(*got, Currency::fromRaw(*c.cents * 100)) << c.typed;
    }
}

TEST(ApplicablePrice, DiscountPriceForAllMemberPriceForMembersNotOfTypeOne)
{
    struct Case
    {
        double unit, vip, discount;
        int vipId, vipType;
        double expected;
    };
    const Case cases[] = {
        { 10, 8, 0, 0, 0, 10 },  // no member
        { 10, 8, 0, 5, 1, 10 },  // discount-rate member pays the unit price
        { 10, 8, 0, 5, 2, 8 },   // member price
        { 10, 0, 0, 5, 2, 10 },  // no member price
        { 10, 4, 5, 5, 2, 5 },   // discount price for members too
        { 10, 4, 5, 0, 0, 5 },
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(posfront::ApplicablePrice(c.unit, c.vip, c.discount, c.vipId, c.vipType), c.expected);
}

TEST(CardNumber, AllButTheLastFourAreMasked)
{
    EXPECT_EQ(posfront::MaskedCardNumber(QStringLiteral("6222020200112233")), QStringLiteral("************2233"));
    EXPECT_EQ(posfront::MaskedCardNumber(QStringLiteral("123")), QStringLiteral("123"));
}

class PickFirst : public posfront::CommodityPicker
{
public:
    int choose = 0;
    QString batch;
    int notFound_ = 0;
    int chooseRow(const QList<QSqlRecord> &) override { return choose; }
    QString chooseBatch(int, int, bool) override { return batch; }
    void notFound() override { ++notFound_; }
};

class SellingHost : public saletest::FakeSaleHost
{
public:
    int current = 0; // the key (SEQU) of the highlighted line
    QString card = QStringLiteral("8800002");
    bool cardOk = true;
    QList<Currency> sums;
    int currentLineKey() const override { return current; }
    void saveSumMoney(Currency total) override { sums << total; }
    bool memberCardDialog(QString &c, QString &) override
    {
        c = card;
        return cardOk;
    }
};

class Selling : public saletest::SaleRegister
{
protected:
    void SetUp() override
    {
        SaleRegister::SetUp();
        if (HasFatalFailure())
            return;
        copyToLocal({ QStringLiteral("Commodity"), QStringLiteral("CommodityUnit"), QStringLiteral("VIP"),
            QStringLiteral("Discount"), QStringLiteral("VipDec"), QStringLiteral("SetVIPPoint") });
        logInAs(QStringLiteral("001"));
        posdata::bOnline = true;
        answers.setAutoConfirm(true);
        controller.store.pause = [this](int ms) { pauses << ms; };
        connectController(controller, &picker);
    }

    void scan(const QString &code) { scanInto(controller, code); }
    // A bill of `quantity` x 3.00 paid by the demo card 8800002: the typed amount, or the rest.
    void billPaidByCard(const QString &quantity, const QString &typed = QString())
    {
        key(posfront::fnQuantity, quantity);
        scan(QStringLiteral("20002"));
        answers.answerText(QStringLiteral("1234"));
        key(posfront::fnStoredValueCard, typed);
    }
    void key(int id, const QString &typed = QString()) { pressKey(controller, id, typed); }
    int count(platform::Database &db, const QString &sql, const QString &code)
    {
        return scalarInt(db, sql, { { QStringLiteral("c"), code } });
    }
    int bills(platform::Database &db, const QString &code)
    {
        return count(db, QStringLiteral("select count(*) from PosComputerBill where bilLevelCode = :c"), code);
    }
    QSqlQuery row(platform::Database &db, const QString &sql, const QString &code)
    {
        QSqlQuery q = db.run(sql, { { QStringLiteral("c"), code } });
        EXPECT_TRUE(q.next()) << sql.toStdString();
        return q;
    }

    SellingHost saleHost;
    saletest::MapKeyTable keys;
    PickFirst picker;
    SaleController controller { saleHost, keys };
    QList<int> pauses;
};

TEST_P(Selling, ScanQuantityAndCashWithChangeSavesOnTheServer)
{
    const QString code = posdata::asBillCode;
    key(posfront::fnQuantity, QStringLiteral("3"));
    scan(QStringLiteral("6973112000104")); // water 2.00 by bar code
    scan(QStringLiteral("20003"));         // milk: box 3.50 or pack of 12, the first row taken
    ASSERT_EQ(controller.bill.lines.size(), 2u);
    EXPECT_EQ(controller.bill.dAmountDue, yuan(9.5));
    EXPECT_EQ(controller.bill.lines[1].SEQU, 2);
    key(posfront::fnCashPayment, QStringLiteral("20"));

    EXPECT_EQ(bills(server(), code), 1);
    EXPECT_EQ(bills(module().DBLocal, code), 0);
    QSqlQuery h = row(server(), QStringLiteral("select billid, returntag, amount from PosComputerBill where bilLevelCode = :c"), code);
    EXPECT_EQ(h.value(0).toInt(), 0);
    EXPECT_EQ(h.value(1).toInt(), 1);
    EXPECT_DOUBLE_EQ(h.value(2).toDouble(), 9.5);
    EXPECT_EQ(count(server(), QStringLiteral("select count(*) from PosComputerBillDetail where bilLevelCode = :c and billid = 0"), code), 2);
    QSqlQuery m = row(server(), QStringLiteral("select amount, Paytypeid from MoneyDetail where bilLevelCode = :c"), code);
    EXPECT_DOUBLE_EQ(m.value(0).toDouble(), 9.5) << "only what stays in the drawer";
    EXPECT_EQ(saleHost.sums, QList<Currency> { yuan(9.5) });
    EXPECT_TRUE(saleHost.calls.contains(QStringLiteral("cash:2")));
    EXPECT_NE(posdata::asBillCode, code) << "the next bill has its own code";
    EXPECT_FALSE(controller.bill.hasLines());
}

TEST_P(Selling, WeighedAmountCodeGivesTheQuantityAndKeepsTheAmount)
{
    scan(QStringLiteral("2810001012345")); // apples 8.80/kg for 12.34
    ASSERT_EQ(controller.bill.lines.size(), 1u);
    // Four decimals, as the bill's columns and the line ticket keep a quantity.
    EXPECT_EQ(controller.bill.lines[0].UNITQTY, 1.4023);
    EXPECT_EQ(controller.bill.dTotalQty, 1.4023);
    EXPECT_EQ(controller.bill.lines[0].MoneySum(), yuan(12.34));
    EXPECT_EQ(controller.bill.dAmountDue, yuan(12.34));
    EXPECT_DOUBLE_EQ(controller.bill.dQuantity, 1.0);
    posdata::bWeightIsAmount = false; // the code carries a weight
    scan(QStringLiteral("2810001012345"));
    ASSERT_EQ(controller.bill.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(controller.bill.lines[1].UNITQTY, 1.234);
    EXPECT_DOUBLE_EQ(controller.bill.lines[1].UNITPRICE, 8.8);
    scan(QStringLiteral("28100010abc05"));
    EXPECT_EQ(boxes().last(), QStringLiteral("数据转换出错！"));
    scan(QStringLiteral("nothing-here"));
    EXPECT_EQ(picker.notFound_, 1);
    EXPECT_EQ(controller.bill.lines.size(), 2u);
}

// A weighed label of no weight, or of no amount, sells nothing: it is refused by its code,
// not sold as a line of nothing nor asked about a price.
TEST_P(Selling, AWeighedLabelOfNothingIsRefusedByName)
{
    for (const bool carriesAmount : { true, false }) {
        SCOPED_TRACE(carriesAmount ? "amount" : "weight");
        posdata::bWeightIsAmount = carriesAmount;
        answers.clear();
        scan(QStringLiteral("2810001000005"));
        EXPECT_EQ(boxes(), QStringList { carriesAmount ? QStringLiteral("称重标签2810001000005的金额为0，不能销售！")
                                                       : QStringLiteral("称重标签2810001000005的重量为0，不能销售！") });
        EXPECT_TRUE(controller.bill.lines.empty());
        EXPECT_EQ(controller.bill.dAmountDue, Currency());
    }
}

TEST_P(Selling, EveryLineKeepsItsQuantityToFourDecimalsAndAWeighedLineItsAmount)
{
    struct Case
    {
        const char *code; // apples at 8.80/kg, the amount in the code
        double qty;
        double amount;
    };
    const Case cases[] = {
        { "2810001012345", 1.4023, 12.34 },
        { "2810001000015", 0.0011, 0.01 },
        { "2810001003335", 0.3784, 3.33 },
        { "2810001999995", 113.6352, 999.99 },
    };
    const QString code = posdata::asBillCode;
    Currency due;
    for (const Case &c : cases) {
        scan(QString::fromLatin1(c.code));
        ASSERT_FALSE(controller.bill.lines.empty()) << c.code;
        const posfront::SaleLine &l = controller.bill.lines.back();
        EXPECT_EQ(l.UNITQTY, c.qty) << c.code;
        EXPECT_EQ(l.MoneySum(), yuan(c.amount)) << c.code;
        due += yuan(c.amount);
    }
    key(posfront::fnQuantity, QStringLiteral("0.33333"));
    scan(QStringLiteral("6973112000104")); // water 2.00
    EXPECT_EQ(controller.bill.lines.back().UNITQTY, 0.3333);
    due += yuan(0.67);
    EXPECT_EQ(controller.bill.dAmountDue, due);
    key(posfront::fnCashPayment, QStringLiteral("2000"));
    // The saved lines give back the same quantities and amounts.
    QSqlQuery q = server().run(QStringLiteral("select UnitQty, UnitPrice from PosComputerBillDetail where bilLevelCode = :c order by itemno"),
        { { QStringLiteral("c"), code } });
    int i = 0;
    while (q.next()) {
        const double qty = Currency::fromDouble(q.value(0).toDouble()).toDouble();
        const double amount = posdata::RoundMoney(qty * q.value(1).toDouble());
        if (i < int(std::size(cases))) {
            EXPECT_EQ(qty, cases[i].qty) << cases[i].code;
            EXPECT_DOUBLE_EQ(amount, cases[i].amount) << cases[i].code;
        }
        ++i;
    }
    EXPECT_EQ(i, int(std::size(cases)) + 1);
}

// One bill, stored alike on either engine: a weighed line's price (what 12.34 for 1.4023 kg leaves)
// at four decimals as every amount, and the bill time in the one stored form.
TEST_P(Selling, ABillIsStoredAlikeOnBothEngines)
{
    const QString code = posdata::asBillCode;
    scan(QStringLiteral("2810001012345")); // apples 8.80/kg for 12.34
    key(posfront::fnCashPayment, QStringLiteral("20"));
    ASSERT_EQ(bills(server(), code), 1);
    QSqlQuery l = row(server(), QStringLiteral("select UnitPrice, price, UnitQty, amount from PosComputerBillDetail where bilLevelCode = :c"), code);
    EXPECT_EQ(l.value(0).toDouble(), 8.7998);
    EXPECT_EQ(l.value(1).toDouble(), 8.7998);
    EXPECT_EQ(l.value(2).toDouble(), 1.4023);
    EXPECT_EQ(l.value(3).toDouble(), 1.4023);
    // PostgreSQL's text of a timestamp drops trailing zeros of the fraction (".7"): ask for milliseconds.
    const QString time = server().engine() == platform::EDBEngineError::Engine::SQLite ? QStringLiteral("billtime")
                                                                                   : QStringLiteral("to_char(billtime, 'YYYY-MM-DD HH24:MI:SS.MS')");
    QSqlQuery h = row(server(), QStringLiteral("select amount, %1 from PosComputerBill where bilLevelCode = :c").arg(time), code);
    EXPECT_EQ(h.value(0).toDouble(), 12.34);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")).match(h.value(1).toString()).hasMatch())
        << h.value(1).toString().toStdString();
}

TEST_P(Selling, ADeadlockRetriesAndTheBillIsWrittenOnce)
{
    int attempts = 0;
    controller.store.beforeServerAttempt = [&](int n) {
        attempts = n;
        if (n == 1)
            throw platform::EDBEngineError(platform::DBIERR_DEADLOCK, QStringLiteral("deadlock"));
    };
    const QString code = posdata::asBillCode;
    scan(QStringLiteral("20001"));
    key(posfront::fnCashPayment);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(pauses, QList<int> { 1000 });
    EXPECT_EQ(bills(server(), code), 1);
    EXPECT_TRUE(posdata::bOnline);
}

TEST_P(Selling, FiveDeadlocksSaveLocallyAndTheUploadDeliversOnce)
{
    controller.store.beforeServerAttempt = [](int) {
        throw platform::EDBEngineError(platform::DBIERR_DEADLOCK, QStringLiteral("deadlock"));
    };
    const QString code = posdata::asBillCode;
    scan(QStringLiteral("20001"));
    scan(QStringLiteral("20002"));
    key(posfront::fnCashPayment, QStringLiteral("10"));
    EXPECT_EQ(pauses.size(), 4);
    EXPECT_TRUE(boxes().contains(QStringLiteral("其他用户正在保存单据，服务器忙。")));
    EXPECT_FALSE(posdata::bOnline);
    EXPECT_EQ(bills(server(), code), 0);
    EXPECT_EQ(bills(module().DBLocal, code), 1);
    EXPECT_EQ(count(module().DBLocal, QStringLiteral("select count(*) from PosComputerBillDetail where bilLevelCode = :c"), code), 2);

    posdata::bOnline = true;
    for (int round = 0; round < 2; ++round) {
        posdata::TBillUpload upload(server(), module().DBLocal);
        upload.FilialeID = 1;
        upload.StoreID = 1;
        upload.LockAccountBook = [] { return true; };
        ASSERT_TRUE(upload.UploadLocalData());
    }
    EXPECT_EQ(bills(server(), code), 1);
    EXPECT_EQ(count(server(), QStringLiteral("select count(*) from PosComputerBillDetail where bilLevelCode = :c"), code), 2);
    EXPECT_EQ(bills(module().DBLocal, code), 0);
}

// A line without a batch code and a cash payment without a card keep no value on either
// engine: saved on the server, and saved here then uploaded.
TEST_P(Selling, ALineWithoutABatchCodeAndCashWithoutACardAreNullOnTheServer)
{
    auto nulls = [this](platform::Database &db, const QString &code) {
        QSqlQuery l = row(db, QStringLiteral("select count(*), sum(case when BatchCode is null then 1 else 0 end) "
                                             "from PosComputerBillDetail where bilLevelCode = :c"), code);
        QSqlQuery p = row(db, QStringLiteral("select count(*), sum(case when card is null then 1 else 0 end) "
                                             "from MoneyDetail where bilLevelCode = :c"), code);
        return QStringLiteral("%1/%2 lines, %3/%4 payments")
            .arg(l.value(1).toInt()).arg(l.value(0).toInt()).arg(p.value(1).toInt()).arg(p.value(0).toInt());
    };
    const QString online = posdata::asBillCode;
    scan(QStringLiteral("20001"));
    key(posfront::fnCashPayment, QStringLiteral("10"));
    ASSERT_EQ(bills(server(), online), 1);
    EXPECT_EQ(nulls(server(), online), QStringLiteral("1/1 lines, 1/1 payments"));

    controller.store.beforeServerAttempt = [](int) {
        throw platform::EDBEngineError(platform::DBIERR_DEADLOCK, QStringLiteral("deadlock"));
    };
    const QString offline = posdata::asBillCode;
    ASSERT_NE(offline, online);
    scan(QStringLiteral("20001"));
    scan(QStringLiteral("20002"));
    key(posfront::fnCashPayment, QStringLiteral("10"));
    ASSERT_EQ(bills(module().DBLocal, offline), 1);
    EXPECT_EQ(nulls(module().DBLocal, offline), QStringLiteral("2/2 lines, 1/1 payments"));
    posdata::bOnline = true;
    posdata::TBillUpload upload(server(), module().DBLocal);
    upload.FilialeID = 1;
    upload.StoreID = 1;
    upload.LockAccountBook = [] { return true; };
    ASSERT_TRUE(upload.UploadLocalData()) << boxes().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(bills(server(), offline), 1);
    EXPECT_EQ(nulls(server(), offline), QStringLiteral("2/2 lines, 1/1 payments"));
}

TEST_P(Selling, AFailedSaveKeepsTheBillAndCountsNothing)
{
    controller.store.beforeServerAttempt = [](int) { throw platform::EDBEngineError(platform::DBIERR_UNKNOWNSQL, QStringLiteral("gone")); };
    controller.store.beforeLocalCommit = [] { throw platform::EDBEngineError(platform::DBIERR_UNKNOWNSQL, QStringLiteral("disk")); };
    const QString code = posdata::asBillCode;
    scan(QStringLiteral("20001"));
    key(posfront::fnCashPayment);
    EXPECT_TRUE(boxes().contains(QStringLiteral("本单未保存!")));
    EXPECT_EQ(bills(module().DBLocal, code), 0);
    EXPECT_EQ(bills(server(), code), 0);
    EXPECT_TRUE(controller.bill.hasLines());
    EXPECT_EQ(posdata::asBillCode, code);
    EXPECT_TRUE(saleHost.sums.isEmpty());
    EXPECT_FALSE(saleHost.calls.contains(QStringLiteral("cash:2")));
}

TEST_P(Selling, AReturnStoresPositiveAmountsWithReturnTagTwo)
{
    saletest::FakeSupervisor supervisor;
    supervisor.install();
    key(posfront::fnReturnMode);
    ASSERT_EQ(controller.bill.iSaleState, posfront::ssReturn);
    const QString code = posdata::asBillCode;
    key(posfront::fnQuantity, QStringLiteral("2"));
    scan(QStringLiteral("20002")); // 2 x 3.00
    EXPECT_EQ(controller.bill.dAmountDue, yuan(-6));
    key(posfront::fnCashPayment);
    QSqlQuery h = row(server(), QStringLiteral("select returntag, amount from PosComputerBill where bilLevelCode = :c"), code);
    EXPECT_EQ(h.value(0).toInt(), 2);
    EXPECT_DOUBLE_EQ(h.value(1).toDouble(), 6);
    QSqlQuery d = row(server(), QStringLiteral("select UnitQty, amount from PosComputerBillDetail where bilLevelCode = :c"), code);
    EXPECT_DOUBLE_EQ(d.value(0).toDouble(), 2);
    EXPECT_DOUBLE_EQ(d.value(1).toDouble(), 2);
    QSqlQuery m = row(server(), QStringLiteral("select amount from MoneyDetail where bilLevelCode = :c"), code);
    EXPECT_DOUBLE_EQ(m.value(0).toDouble(), 6);
    EXPECT_EQ(saleHost.sums, QList<Currency> { yuan(-6) });
}

TEST_P(Selling, StoredValueIsDebitedWithTheBillAndNeverBeyondTheBalance)
{
    const QString code = posdata::asBillCode;
    scan(QStringLiteral("20104")); // oil
    const Currency due = controller.bill.dAmountDue;
    key(posfront::fnCashPayment, QStringLiteral("30"));
    answers.answerText(QStringLiteral("1234"));
    key(posfront::fnStoredValueCard, QStringLiteral("900"));
    EXPECT_EQ(bills(server(), code), 1);
    QSqlQuery v = row(server(), QStringLiteral("select StoreAmount from VipStoreMoney where VipID = 2 and Memo = :c"), QStringLiteral("POS消费"));
    EXPECT_EQ(Currency::fromDouble(v.value(0).toDouble()), yuan(30) - due) << "the rest due, not the typed 900";
    QSqlQuery h = row(server(), QStringLiteral("select VIPID from PosComputerBill where bilLevelCode = :c"), code);
    EXPECT_EQ(h.value(0).toInt(), 2);
}

// The book's balance of the demo card 8800002 (500.00 to begin with) and its movements.
Currency cardBalance(platform::Database &book)
{
    QSqlQuery q = book.run(QStringLiteral("select StoreMoney from VIP where VIPID = 2"));
    return q.next() ? Currency::fromDouble(q.value(0).toDouble()) : Currency::fromRaw(-1);
}

TEST_P(Selling, ACardPaysOnlyWhatItStillHolds)
{
    billPaidByCard(QStringLiteral("12.5")); // 12.5 x 3.00 = 37.50
    EXPECT_EQ(cardBalance(server()), yuan(462.5));

    const QString second = posdata::asBillCode;
    billPaidByCard(QStringLiteral("250")); // 750.00
    const QStringList told = boxes().filter(QStringLiteral("此卡将扣除"));
    ASSERT_FALSE(told.isEmpty()) << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(told.last(), QStringLiteral("结账保存时此卡将扣除:462.5  扣除后余额为: 0"));
    EXPECT_EQ(controller.bill.dPaid, yuan(462.5));
    key(posfront::fnCashPayment);

    EXPECT_EQ(bills(server(), second), 1);
    EXPECT_EQ(cardBalance(server()), Currency());
    EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from VipStoreMoney where VipID = 2 and StoreAmount < 0")), 2);
    billPaidByCard(QStringLiteral("1"));
    EXPECT_EQ(boxes().last(), posdata::kStoredValueShort) << "an empty card pays nothing";
    EXPECT_TRUE(controller.bill.payments.empty());
}

TEST_P(Selling, TwoCardPaymentsOfOneBillShareTheBalance)
{
    billPaidByCard(QStringLiteral("200"), QStringLiteral("300")); // 600.00
    answers.answerText(QStringLiteral("1234"));
    key(posfront::fnStoredValueCard);
    EXPECT_EQ(controller.bill.dPaid, yuan(500)) << "the second payment takes only the 200.00 left";
    key(posfront::fnCashPayment);
    EXPECT_FALSE(controller.bill.hasLines());
    EXPECT_EQ(cardBalance(server()), Currency());
}

// Register B has taken a card payment; before B's bill is saved, another
// register spends the same card. B's save is refused by the book: nothing is
// charged, the card payment comes off the bill and the cashier takes the rest
// another way.
TEST_P(Selling, AnotherRegisterSpendingTheCardFirstGetsTheCardPaymentRefused)
{
    const QString code = posdata::asBillCode;
    billPaidByCard(QStringLiteral("200"), QStringLiteral("300")); // 600.00
    ASSERT_EQ(controller.bill.dPaid, yuan(300));
    {
        platform::Database &other = book();
        other.StartTransaction();
        posdata::BookStoredValuePayment(other, 2, yuan(300), QDateTime::currentDateTime());
        other.Commit();
    }
    key(posfront::fnCashPayment);

    EXPECT_TRUE(boxes().contains(posdata::kStoredValueShort));
    EXPECT_EQ(bills(server(), code), 0);
    EXPECT_EQ(bills(module().DBLocal, code), 0);
    EXPECT_EQ(cardBalance(server()), yuan(200));
    EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from VipStoreMoney where VipID = 2")), 2);
    EXPECT_TRUE(posdata::bOnline) << "a refused card is no server failure";
    EXPECT_EQ(controller.bill.dPaid, yuan(300));
    ASSERT_EQ(controller.bill.payments.size(), 1u);
    EXPECT_EQ(controller.bill.payments[0].PayTypeID, posfront::ptCash);
    EXPECT_EQ(boxes().last(), QStringLiteral("所付金额不够！还差 300.00 元。"));
    EXPECT_TRUE(saleHost.sums.isEmpty());

    key(posfront::fnCashPayment);
    EXPECT_EQ(bills(server(), code), 1);
    EXPECT_EQ(cardBalance(server()), yuan(200));
}

// Whatever stops the save, the card keeps its balance and its payment comes
// off the bill; a bill paid by card is never kept locally, where no card can be charged.
TEST_P(Selling, AFailedSaveLeavesTheCardsBalanceAsItWas)
{
    struct Case
    {
        const char *what;
        std::function<void(const QString &code)> arrange;
    };
    const Case cases[] = {
        {"server gone before the save",
         [this](const QString &) {
             controller.store.beforeServerAttempt = [](int) {
                 throw platform::EDBEngineError(platform::DBIERR_UNKNOWNSQL, QStringLiteral("gone"));
             };
         }},
        {"bill refused after the card's movement was written",
         [this](const QString &code) {
             controller.store.beforeServerAttempt = nullptr;
             // Another bill holds the code and no other code is to be had: the key violation stands,
             // and the register, whose server only refused the code, stays on line.
             controller.store.renumber = [](const posfront::BillIdentity &, int) { return std::optional<posfront::BillIdentity>(); };
             server().execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, "
                                             "classid, returntag) values (:c, 9, :t, 1, 1, 1)"),
                              { { QStringLiteral("c"), code }, { QStringLiteral("t"), QDateTime::currentDateTime() } });
         }},
        {"register off line between payment and save", [](const QString &) {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        posdata::bOnline = true;
        const QString code = posdata::asBillCode;
        c.arrange(code);
        billPaidByCard(QStringLiteral("10"), QStringLiteral("20")); // 30.00
        ASSERT_EQ(controller.bill.dPaid, yuan(20));
        if (QByteArray(c.what).startsWith("register off line"))
            posdata::bOnline = false;
        key(posfront::fnCashPayment); // the rest, 10.00

        EXPECT_EQ(cardBalance(server()), yuan(500));
        if (QByteArray(c.what).startsWith("bill refused")) {
            // Never kept locally under a code the server holds: the bill waits, not saved.
            EXPECT_TRUE(posdata::bOnline);
            EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from VipStoreMoney where VipID = 2")), 1);
            EXPECT_EQ(count(server(), QStringLiteral("select count(*) from MoneyDetail where bilLevelCode = :c"), code), 0);
            EXPECT_EQ(bills(module().DBLocal, code), 0);
            EXPECT_TRUE(boxes().contains(QStringLiteral("本单未保存!"))) << boxes().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(controller.bill.hasLines());
            controller.NewBill();
            posdata::NextBillCode();
            controller.store.renumber = nullptr;
            answers.clear();
            answers.setAutoConfirm(true);
            continue;
        }
        EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from VipStoreMoney where VipID = 2")), 1);
        EXPECT_EQ(count(server(), QStringLiteral("select count(*) from MoneyDetail where bilLevelCode = :c"), code), 0);
        EXPECT_EQ(bills(module().DBLocal, code), 0);
        EXPECT_TRUE(boxes().contains(QStringLiteral("单机模式下不能用储值卡!")));
        EXPECT_EQ(controller.bill.dPaid, yuan(10)) << "the card payment is off the bill";
        EXPECT_EQ(boxes().last(), QStringLiteral("所付金额不够！还差 20.00 元。"));
        EXPECT_TRUE(controller.bill.hasLines());

        // Paid another way, the bill is saved (locally, the register being off line now).
        key(posfront::fnCashPayment);
        EXPECT_FALSE(controller.bill.hasLines());
        EXPECT_EQ(bills(module().DBLocal, code), 1);
        EXPECT_EQ(count(module().DBLocal, QStringLiteral("select count(*) from MoneyDetail where bilLevelCode = :c and Paytypeid = 4"), code), 0);
        answers.clear();
        answers.setAutoConfirm(true);
    }
}

// The customer tendered more cash than the rest; without the card payment that
// cash still covers the bill, which is then saved as paid in cash.
TEST_P(Selling, CashTenderedBeyondTheRestPaysTheBillWhenTheCardPaymentComesOff)
{
    const QString code = posdata::asBillCode;
    billPaidByCard(QStringLiteral("10"), QStringLiteral("20")); // 30.00
    posdata::bOnline = false;
    key(posfront::fnCashPayment, QStringLiteral("50"));

    EXPECT_FALSE(controller.bill.hasLines());
    EXPECT_EQ(bills(module().DBLocal, code), 1);
    QSqlQuery m = row(module().DBLocal, QStringLiteral("select sum(amount), count(*), min(Paytypeid) from MoneyDetail where bilLevelCode = :c"), code);
    EXPECT_EQ(Currency::fromDouble(m.value(0).toDouble()), yuan(30));
    EXPECT_EQ(m.value(1).toInt(), 1);
    EXPECT_EQ(m.value(2).toInt(), posfront::ptCash);
    EXPECT_EQ(saleHost.sums, QList<Currency> { yuan(30) });
    EXPECT_EQ(cardBalance(server()), yuan(500));
}

TEST_P(Selling, AWrongCardPasswordTakesNothing)
{
    scan(QStringLiteral("20001"));
    answers.answerText(QStringLiteral("0000"));
    key(posfront::fnStoredValueCard);
    EXPECT_EQ(boxes().last(), QStringLiteral("密码错误!"));
    EXPECT_TRUE(controller.bill.payments.empty());
    EXPECT_EQ(controller.bill.dPaid, Currency());
}

TEST_P(Selling, ADiscountMemberGetsTheClassRateAndOthersTheMemberPrice)
{
    key(posfront::fnMemberCard); // 8800002, type 1, class 0.9
    EXPECT_DOUBLE_EQ(controller.bill.dBillDiscountRate, 90);
    scan(QStringLiteral("20002"));
    EXPECT_EQ(controller.bill.dAmountDue, yuan(2.7));
    EXPECT_EQ(controller.bill.dTotalAmount, yuan(3));

    controller.bill.lines.clear();
    controller.NewBill();
    saleHost.card = QStringLiteral("8800003"); // expired
    key(posfront::fnMemberCard);
    EXPECT_EQ(boxes().last(), QStringLiteral("该会员卡已过期！"));
    EXPECT_EQ(controller.bill.CurrentMember.VIPID, 0);
    saleHost.card = QStringLiteral("880000"); // a code matches only whole
    key(posfront::fnMemberCard);
    EXPECT_EQ(boxes().last(), QStringLiteral("没有找到该会员资料！"));
}

// A member's 0.9 on goods at 2.475: the line comes to 2.2275, 2.23 due, and the amount before
// the discount to 2.475 exactly, 2.48 on the 总金额 and 0.25 off on the ticket.
TEST_P(Selling, AnExactHalfCentBeforeTheMembersDiscountRoundsUp)
{
    for (platform::Database *db : { &server(), &module().DBLocal })
        db->execSQL(QStringLiteral("update CommodityUnit set SPrice = 2.475 where UnitID = 3"));
    key(posfront::fnMemberCard); // 8800002, class 0.9
    ASSERT_DOUBLE_EQ(controller.bill.dBillDiscountRate, 90);
    scan(QStringLiteral("20002"));
    ASSERT_EQ(controller.bill.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(controller.bill.lines[0].UNITPRICE, 2.2275);
    EXPECT_EQ(controller.bill.dAmountDue, yuan(2.23));
    EXPECT_EQ(controller.bill.dTotalAmount, yuan(2.48));
    EXPECT_EQ(posfront::FormatMoney(controller.bill.dTotalAmount - controller.bill.dAmountDue), QStringLiteral("0.25"));
}

// A timed reduction given by its rate alone charges the list price times the rate as the decimal
// the row holds, rounded once at the fourth decimal, halves up: read from the server's book on
// line and from the register's copy off line alike. Every figure is worked out here.
TEST_P(Selling, AReductionByRateIsTheExactDecimalProductOnLineAndOff)
{
    copyToLocal({ QStringLiteral("CommodityDiscountount") });
    const struct
    {
        const char *price;
        qint64 priceUnits; // ten-thousandths
        exactprices::TypedRate rate;
        qint64 qty;
    } cases[] = {
        { "1.41", 14100, { "87.5", 875, 1 }, 100 },  // 1.23375 (old: 123.37)
        { "3.19", 31900, { "87.5", 875, 1 }, 100 },  // 2.79125 (old: 279.12)
        { "1.2345", 12345, { "90", 90, 0 }, 100 },   // 1.11105 (old: 111.10 on SQLite)
        { "7.0005", 70005, { "90", 90, 0 }, 3 },     // 6.30045
        { "1.0148", 10148, { "87.5", 875, 1 }, 12 }, // 0.88795
        { "2.2", 22000, { "33.3", 333, 1 }, 7 },     // 0.7326
        { "99999.9999", 999999999, { "95", 95, 0 }, 1 },
    };
    for (const bool online : { true, false }) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(online ? "on line: " : "off line: ") + c.price + " at " + c.rate.text + "%");
            for (platform::Database *db : { &server(), &module().DBLocal }) {
                db->execSQL(QStringLiteral("update CommodityUnit set SPrice = %1 where UnitID = 3").arg(QLatin1String(c.price)));
                db->execSQL(QStringLiteral("delete from CommodityDiscountountDetail where CommodityID = 2"));
                db->execSQL(QStringLiteral("insert into CommodityDiscountountDetail (CommodityDiscountOuntID, ITEMNO, CommodityID, UnitID, "
                                           "UnitPrice, Rate, StartDate, EndDate, UseFlag, SPRice, Quantity) "
                                           "values (1, 90, 2, 3, 0, %1, NULL, NULL, 1, %2, 0)")
                                .arg(exactprices::factorText(c.rate), QLatin1String(c.price)));
            }
            posdata::bOnline = online;
            controller.bill.lines.clear();
            controller.NewBill();
            key(posfront::fnQuantity, QString::number(c.qty));
            scan(QStringLiteral("20002"));
            ASSERT_EQ(controller.bill.lines.size(), 1u) << boxes().join(QLatin1Char('|')).toStdString();
            const qint64 unit = exactprices::discounted(c.priceUnits, c.rate);
            const qint64 due = exactprices::amount(c.qty, unit);
            EXPECT_EQ(Currency::fromDouble(controller.bill.lines[0].UNITPRICE).raw, unit);
            EXPECT_EQ(controller.bill.dAmountDue, Currency::fromRaw(due * 100));
            // The reduced price is the line's own price: nothing is taken off it again.
            EXPECT_EQ(controller.bill.dTotalAmount, Currency::fromRaw(due * 100));
        }
    }
}

// A list price written with five decimals is the book's price to four, rounded once from that
// decimal: PostgreSQL's numeric keeps 1.00185 as 1.0019, and SQLite's binary value of it
// (1.0018499...) is read as the same. Plain and at a timed rate, on line and off; the paid bill
// reaches the server at the amount worked out here.
TEST_P(Selling, AFiveDecimalListPriceIsRoundedOnceFromItsDecimalOnLineAndOff)
{
    copyToLocal({ QStringLiteral("CommodityDiscountount") });
    const struct
    {
        const char *price;
        qint64 priceUnits; // ten-thousandths
    } cases[] = {
        { "1.00185", 10019 },   // its binary value lies below the half
        { "19.99995", 200000 }, // below the half, carried into the whole
        { "1.00015", 10002 },   // its binary value lies above the half
        { "2.00004", 20000 },
    };
    const exactprices::TypedRate rate { "90", 90, 0 };
    const qint64 qty = 1000;
    for (const bool online : { true, false }) {
        for (const bool reduced : { false, true }) {
            for (const auto &c : cases) {
                SCOPED_TRACE(std::string(online ? "on line: " : "off line: ") + c.price + (reduced ? " at 90%" : ""));
                for (platform::Database *db : { &server(), &module().DBLocal }) {
                    db->execSQL(QStringLiteral("update CommodityUnit set SPrice = %1 where UnitID = 3").arg(QLatin1String(c.price)));
                    db->execSQL(QStringLiteral("delete from CommodityDiscountountDetail where CommodityID = 2"));
                    if (reduced)
                        db->execSQL(QStringLiteral("insert into CommodityDiscountountDetail (CommodityDiscountOuntID, ITEMNO, CommodityID, "
                                                   "UnitID, UnitPrice, Rate, StartDate, EndDate, UseFlag, SPRice, Quantity) "
                                                   "values (1, 90, 2, 3, 0, %1, NULL, NULL, 1, %2, 0)")
                                        .arg(exactprices::factorText(rate), QLatin1String(c.price)));
                }
                posdata::bOnline = online;
                controller.bill.lines.clear();
                controller.NewBill();
                key(posfront::fnQuantity, QString::number(qty));
                scan(QStringLiteral("20002"));
                ASSERT_EQ(controller.bill.lines.size(), 1u) << boxes().join(QLatin1Char('|')).toStdString();
                const qint64 unit = reduced ? exactprices::discounted(c.priceUnits, rate) : c.priceUnits;
                EXPECT_EQ(Currency::fromDouble(controller.bill.lines[0].UNITPRICE).raw, unit);
                EXPECT_EQ(controller.bill.dAmountDue, Currency::fromRaw(exactprices::amount(qty, unit) * 100));
            }
        }
    }
    for (platform::Database *db : { &server(), &module().DBLocal }) {
        db->execSQL(QStringLiteral("update CommodityUnit set SPrice = 1.00185 where UnitID = 3"));
        db->execSQL(QStringLiteral("delete from CommodityDiscountountDetail where CommodityID = 2"));
    }
    posdata::bOnline = true;
    controller.bill.lines.clear();
    controller.NewBill();
    const QString code = posdata::asBillCode;
    key(posfront::fnQuantity, QString::number(qty));
    scan(QStringLiteral("20002"));
    key(posfront::fnCashPayment, QStringLiteral("1001.90"));
    QSqlQuery h = row(server(), QStringLiteral("select amount from PosComputerBill where bilLevelCode = :c"), code);
    EXPECT_EQ(corelink::storedMoney(h.value(0)), Currency::fromRaw(10019000)) << h.value(0).toString().toStdString();
}

TEST_P(Selling, ALargeChangeFinishesTheBillAndATooLargeOneIsRefused)
{
    const QString code = posdata::asBillCode;
    scan(QStringLiteral("20001"));
    key(posfront::fnCashPayment, QStringLiteral("10002"));
    EXPECT_EQ(boxes().last(), QStringLiteral("收款金额过大，请重新输入。"));
    EXPECT_EQ(controller.bill.dPaid, Currency());
    key(posfront::fnCashPayment, QStringLiteral("200"));
    EXPECT_EQ(bills(server(), code), 1);
    EXPECT_FALSE(controller.bill.hasLines());
}

TEST_P(Selling, DeletingTheLastLineOfAPaidBillRefunds)
{
    scan(QStringLiteral("20001"));
    scan(QStringLiteral("20004"));
    key(posfront::fnCashPayment, QStringLiteral("5"));
    ASSERT_EQ(controller.bill.payments.size(), 1u);
    saleHost.current = 2;
    key(posfront::fnDeleteLine); // 8.50 off: 2.00 due, 5.00 paid -> bill finished
    const QString code = posdata::asBillCode;
    EXPECT_FALSE(controller.bill.hasLines());

    scan(QStringLiteral("20001"));
    key(posfront::fnCashPayment, QStringLiteral("1"));
    saleHost.current = 1;
    saleHost.calls.clear();
    key(posfront::fnDeleteLine);
    EXPECT_TRUE(controller.bill.payments.empty());
    EXPECT_TRUE(saleHost.calls.contains(QStringLiteral("drawer")));
    EXPECT_EQ(bills(server(), code), 0);
}

TEST_P(Selling, TheHundredAndFirstLineIsRefused)
{
    controller.bill.iLineCount = 100;
    scan(QStringLiteral("20001"));
    EXPECT_TRUE(controller.bill.lines.empty());
    EXPECT_EQ(boxes().last(), QStringLiteral("本单已有100行货品，请先结账！"));
}

TAVOR_ENGINE_TEST_SUITE(Selling);

} // namespace
