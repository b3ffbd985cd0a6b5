// Hung bills and the bill search list. Headless, on the demo book for every engine.
#include "extrastest.h"

using corelink::Currency;
using posfront::SaleController;

namespace {

using saletest::yuan;

// Adds nothing to the fixture; a class of its own gives these tests their own suite name for the
// engine macro at the end.
class HungBills : public extrastest::Extras
{
};

// Follows one bill the whole way: hung, it exists only in the local database; recalled, it leaves
// there and fills the controller again; paid, it is stored on the server under the code it began
// with.
TEST_P(HungBills, AHungBillIsSavedLocallyWithItsBaseDataAndRecalledUnderItsOwnCode)
{
    // The local copies are stale: the hang brings them up to date.
    local().execSQL(QStringLiteral("delete from CommodityUnit"));
    local().execSQL(QStringLiteral("delete from Commodity"));
    const QString code = hangTwoLines();
    EXPECT_TRUE(boxes().contains(QStringLiteral("挂单成功!")));
    EXPECT_FALSE(controller.bill.hasLines());
    EXPECT_NE(posdata::asBillCode, code);
    EXPECT_EQ(rows(server(), QStringLiteral("PosComputerBill"), code), 0);
    // A return tag of -1 marks a hung bill. The tests below use 1 for a saved bill and -3 for a
    // test bill.
    EXPECT_EQ(scalarInt(local(), QStringLiteral("select returntag from PosComputerBill where bilLevelCode = :c"), { { QStringLiteral("c"), code } }), -1);
    EXPECT_EQ(rows(local(), QStringLiteral("PosComputerBillDetail"), code), 2);
    EXPECT_EQ(scalarInt(local(), QStringLiteral("select count(*) from Commodity where CommodityID in (1, 2)")), 2);
    EXPECT_EQ(scalarInt(local(), QStringLiteral("select count(*) from Commodity where CommodityID = 1 and PYASSIST = 'TRKQS'")), 1)
        << "whole commodity rows are copied";

    posdata::NextBillCode(); // the serial hung by this cashier today is not foreign
    windows.chosen = code;
    // Forgets the boxes of the hang, so the checks below see only what the recall shows.
    answers.clear();
    key(posfront::fnUnhangBill);
    // Kind 2 asks the list for hung bills.
    EXPECT_EQ(windows.chosenKind, 2);
    ASSERT_EQ(controller.bill.lines.size(), 2u);
    EXPECT_EQ(controller.bill.dAmountDue, yuan(5));
    EXPECT_EQ(controller.bill.iSaleState, posfront::ssSale);
    EXPECT_EQ(posdata::asBillCode, code);
    // This text belongs to the notice that the bill got another code, which must not appear when
    // the code is kept.
    EXPECT_FALSE(boxes().join(QLatin1Char('|')).contains(QStringLiteral("原单号")));
    EXPECT_TRUE(boxes().contains(QStringLiteral("解挂成功!")));
    EXPECT_EQ(billRows(local(), code), 0) << "header, lines and payments leave together";

    key(posfront::fnCashPayment, QStringLiteral("10"));
    EXPECT_EQ(rows(server(), QStringLiteral("PosComputerBill"), code), 1);
    EXPECT_EQ(rows(server(), QStringLiteral("PosComputerBillDetail"), code), 2);
}

// Paying 5 of 8.50 leaves the bill open with one payment. Hanging it then asks the cashier to give
// the money back and opens the drawer, yet the payment row is still stored with the hung bill.
TEST_P(HungBills, ABillHungWithPaymentsRefundsAndKeepsThePaymentRows)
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

// Covers three refusals in turn: an empty bill cannot be hung, a No leaves the lines in place and
// writes nothing locally, and those remaining lines then block recalling another bill.
TEST_P(HungBills, HangingNeedsLinesAndAYes)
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

TEST_P(HungBills, ABillHungYesterdayIsRecalledUnderTheCurrentCode)
{
    const QString code = hangTwoLines();
    QString old = code;
    // The first eight characters of a code are its date, so 20261214001002010001 would become
    // 20200101001002010001. The bill time is moved back as well, to yesterday evening.
    old.replace(0, 8, QStringLiteral("20200101"));
    local().execSQL(QStringLiteral("update PosComputerBill set bilLevelCode = :o, billtime = :t where bilLevelCode = :c"),
        { { QStringLiteral("o"), old }, { QStringLiteral("c"), code },
            { QStringLiteral("t"), QDateTime(QDate::currentDate().addDays(-1), QTime(18, 0)) } });
    // The code the register moved on to after the hang. The recalled bill must take it over, and
    // the message must name both codes.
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

TEST_P(HungBills, RemovingAHungBillLeavesOtherRegistersRowsAlone)
{
    const QString code = QStringLiteral("20261214001002010001");
    // Another register's rows under that code on the server, and a saved bill locally.
    addBill(server(), code, 2, 1, 1, QDate::currentDate(), -1);
    addBill(local(), code, 1, 1, 1, QDate::currentDate(), 1);
    // Neither bill may go, though both carry the code: the server's belongs to register 2 while
    // the call is for register 1, and the local one has tag 1 instead of -1.
    posfront::RemoveHungBill(&server(), local(), code, 1);
    EXPECT_EQ(rows(server(), QStringLiteral("PosComputerBill"), code), 1);
    EXPECT_EQ(rows(server(), QStringLiteral("PosComputerBillDetail"), code), 1);
    EXPECT_EQ(rows(local(), QStringLiteral("PosComputerBill"), code), 1) << "a saved bill is no hung bill";
    EXPECT_EQ(rows(local(), QStringLiteral("PosComputerBillDetail"), code), 1);
}

TEST_P(HungBills, TheSearchListShowsServerRowsFirstAndNeverTestBillsAsHung)
{
    // One bill of each sort, told apart by the first letter: S is hung on the server, L is hung
    // locally, T is a test bill and A is saved. Kind 2 must give S, then L; kind 0 gives the three
    // local ones and leaves out S.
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

// Opening the search list also refreshes the local options from the server. The cases check that
// this replaces them entirely, or leaves them untouched when the refresh fails or the register is
// off line.
TEST_P(HungBills, TheSearchListTakesTheServersOptionsWhileOnLine)
{
    // The options of a book as "id name=value", in id order.
    auto options = [](platform::Database &db, const char *id) {
        QStringList rows;
        // The id column is called SetupID on the server and OptionID locally, so its name is
        // passed in. The fixed order lets the two lists be compared directly.
        QSqlQuery q = db.run(QStringLiteral("select %1, OpTionName, OptionValue from AccountSetup order by %1").arg(QLatin1String(id)));
        while (q.next())
            rows << QStringLiteral("%1 %2=%3").arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString());
        return rows;
    };
    // A row that only the server has. With the single stale row put into the local table for each
    // case, the two books differ until a refresh has run.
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
            // With the table renamed, reading the server's options fails. The name is put back at
            // once, because the next case needs the table again.
            server().execSQL(QStringLiteral("alter table AccountSetup rename to AccountSetupGone"));
            EXPECT_THROW(posfront::BillSearchRows(&server(), local(), 2), std::exception);
            server().execSQL(QStringLiteral("alter table AccountSetupGone rename to AccountSetup"));
        } else {
            EXPECT_NO_THROW(posfront::BillSearchRows(&server(), local(), 0));
        }
        // Only the on-line case without a failure expects the server's list. The other two expect
        // the stale local row, so a failed refresh must not leave the table emptied.
        EXPECT_EQ(options(local(), "OptionID"), c.online && !c.serverFails ? options(server(), "SetupID") : before);
        // Checked after the exception too: a transaction left open would catch the local writes of
        // the next case.
        EXPECT_FALSE(local().InTransaction());
    }
}

TAVOR_ENGINE_TEST_SUITE(HungBills);

} // namespace
