// Bill numbers: the code's layout, the serial read back from the server, the
// local database and the serial store, the 9999 limit and the change of day.
#include "identitytest.h"
#include "platform/db/dbtest_engines.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/posglobals.h"

#include <optional>

using namespace identitytest;
using posdata::ComputerNoInfo;

namespace {

// The 20 characters are date 6, branch 2, register 3, shift 2, cashier 3 and serial 4, so the
// first case reads 120905 01 007 01 012 0003. Short parts are filled with zeros on the left,
// letters included: "A1" becomes "0A1".
TEST(BillCodeLayout, PartsArePaddedToTheirPlaces)
{
    struct Case
    {
        QDate day;
        int filiale;
        QString reg, shift, cashier;
        int serial;
        QString code;
    };
    const Case cases[] = {
        { QDate(2012, 9, 5), 1, "7", "1", "12", 3, "12090501007010120003" },
        { QDate(2099, 12, 31), 12, "123", "12", "123", 9999, "99123112123121239999" },
        { QDate(2000, 1, 1), 0, "A1", "B", "x", 1, "000101000A10B00x0001" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const QString code = posdata::ComposeBillCode(c.day, c.filiale, c.reg, c.shift, c.cashier, c.serial);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(code.size(), posdata::BillCodeLength);
    }
}

// The serial is found by its place at the end, so a part that is too long has to throw rather than
// be cut or push the rest along.
TEST(BillCodeLayout, PartsThatWouldMoveTheSerialAreRefused)
{
    struct Case
    {
        const char *why;
        int filiale;
        QString reg, shift, cashier;
        int serial;
    };
    // Length decides, not numeric value: "0007" is refused although "7" would fill to "007". An
    // empty code is refused too instead of being filled up to zeros.
    const Case cases[] = {
        { "register code of four characters", 1, "0007", "01", "012", 1 },
        { "shift code of three characters", 1, "007", "001", "012", 1 },
        { "cashier code of four characters", 1, "007", "01", "0012", 1 },
        { "empty cashier code", 1, "007", "01", "", 1 },
        { "empty register code", 1, "", "01", "012", 1 },
        { "branch above 99", 100, "007", "01", "012", 1 },
        { "unset branch", -1, "007", "01", "012", 1 },
        { "serial past the limit", 1, "007", "01", "012", 10000 },
        { "serial before the first", 1, "007", "01", "012", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THROW(
            posdata::ComposeBillCode(QDate(2024, 3, 7), c.filiale, c.reg, c.shift, c.cashier, c.serial),
            posdata::EBillCodeError);
    }
}

// Two codes that fill to the same text would number two tills' (or two
// cashiers') bills alike.
TEST(BillCodeLayout, CodesThatFillToTheSamePartClash)
{
    using posdata::BillCodePart;
    struct Case
    {
        BillCodePart part;
        QStringList codes;
        QString clash; // the two codes named, empty when they can stand together
    };
    // "7" and "007" both fill to "007" and clash, while "7", "70" and "700" fill to "007", "070"
    // and "700" and do not. "0012" is too long for the cashier's three places, so it can never
    // share a part with "12". "12 " already has three characters, and its trailing space keeps it
    // apart from "012".
    const Case cases[] = {
        { BillCodePart::Register, { "7", "007" }, "“7”与“007”" },
        { BillCodePart::Register, { "001", "07", "7" }, "“07”与“7”" },
        { BillCodePart::Register, { "7", "70", "700" }, "" },
        { BillCodePart::Cashier, { "001", "12", "002", "012" }, "“12”与“012”" },
        { BillCodePart::Cashier, { "12", "0012" }, "" },
        { BillCodePart::Cashier, { "12", "12 " }, "" },
        { BillCodePart::Shift, { "1", "01", "02" }, "“1”与“01”" },
        { BillCodePart::Shift, { "1", "001" }, "" },
        { BillCodePart::Shift, {}, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codes.join(QLatin1Char(',')).toStdString());
        const QString message = posdata::BillCodePartClash(c.part, c.codes);
        if (c.clash.isEmpty()) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        } else {
            // The message must quote both codes as they were entered, in list order, not in their
            // filled form, which would be the same for both.
            EXPECT_TRUE(message.contains(c.clash)) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("请询问系统管理员"))) << message.toStdString();
        }
    }
}

// Numbers bills as register 001 of branch 1, with shift 01 and cashier 001. The codes go into the
// bill code, while the numeric ids, 1 for each, select rows in the databases.
class BillNumberTest : public StartedRegister
{
protected:
    void SetUp() override
    {
        StartedRegister::SetUp();
        ComputerNoInfo = posdata::TComputerNoInfo { 1, 1, 1, QStringLiteral("001"), {}, {}, {} };
        billHost.who = posdata::BillCashier { 1, QStringLiteral("01"), 1, QStringLiteral("001") };
        local = openLocal();
        today = billHost.clock.date();
        // The stored serial is looked up by business date, and the reset in the base SetUp left
        // that date null.
        posdata::dtBusinessDate = today;
    }
    void TearDown() override
    {
        // The test's own local connection is closed before the base class takes the register down.
        local.reset();
        StartedRegister::TearDown();
    }

    // Builds the code this till would give a serial, with shift 01 and cashier 001 fixed;
    // computerNo 2 becomes register "002". An invalid day stands for today, since a member cannot
    // serve as a default argument.
    QString codeWith(int serial, int computerNo = 1, const QDate &day = {})
    {
        return posdata::ComposeBillCode(day.isValid() ? day : today, 1,
            QStringLiteral("%1").arg(computerNo, 3, 10, QLatin1Char('0')), QStringLiteral("01"),
            QStringLiteral("001"), serial);
    }
    // Writes the row directly, for shift 1 and cashier 1, so a test can seed the store without
    // relying on SaveMaxBillNo.
    void storeSerial(int serial, const QDate &day)
    {
        local->execSQL(QStringLiteral("insert into MAXBILLNO (ClassId, OperatorID, InvoiceDate, maxno) "
                                      "values (1, 1, :d, :n)"),
            { { QStringLiteral("d"), day }, { QStringLiteral("n"), serial } });
    }

    std::unique_ptr<platform::Database> local;
    QDate today;
};

// GetMaxBillSerial returns the last serial used, not the next one, so with no bills and no stored
// row it gives 0 and the first code ends in 0001.
TEST_P(BillNumberTest, TheNextSerialFollowsTheLargestOfServerLocalAndStore)
{
    struct Case
    {
        bool online;
        std::optional<int> server, localBill, stored;
        int expected;
    };
    // In the first row 12, 15 and 14 give 15, and the next code ends in 0016. In the fifth the
    // server's 40 is left out because the till is off line, so the local 3 decides.
    const Case cases[] = {
        { true, 12, 15, 14, 15 },
        { true, 20, 15, 14, 20 },
        { true, 12, 15, 30, 30 },
        { true, std::nullopt, std::nullopt, std::nullopt, 0 },
        { false, 40, 3, std::nullopt, 3 },
        { false, std::nullopt, std::nullopt, 7, 7 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "online " << c.online << " expected " << c.expected);
        book().execSQL(QStringLiteral("delete from PosComputerBill"));
        local->execSQL(QStringLiteral("delete from PosComputerBill"));
        local->execSQL(QStringLiteral("delete from MAXBILLNO"));
        if (c.server)
            addBill(book(), codeWith(*c.server), 1, 1, 1, today);
        if (c.localBill)
            addBill(*local, codeWith(*c.localBill), 1, 1, 1, today);
        if (c.stored)
            storeSerial(*c.stored, today);
        // Bills of another register, another day and another shift never count.
        addBill(book(), codeWith(900, 2), 2, 1, 1, today);
        addBill(*local, codeWith(901, 1, today.addDays(-1)), 1, 1, 1, today.addDays(-1));
        // The X keeps the length but spoils the date at the front, so this row differs both in its
        // shift column and in its code.
        addBill(*local, QStringLiteral("X") + codeWith(902).mid(1), 1, 2, 1, today);
        posdata::bOnline = c.online;

        EXPECT_EQ(posdata::GetMaxBillSerial(1, 1), c.expected);

        // NextBillCode counts on from this global, so the serial just read has to be put there
        // first.
        posdata::iBillSerial = c.expected;
        ASSERT_TRUE(posdata::NextBillCode());
        EXPECT_EQ(posdata::asBillCode, codeWith(c.expected + 1));
    }
}

// Another home registered under this till number (another ComputerNoid, the same codes) sold
// today under this shift and cashier: the counter continues past its codes, on line from both
// databases, off line from this one, so the first code made is free and none is refused.
TEST_P(BillNumberTest, CodesAnotherHomeWithTheTillNumberUsedMoveTheCounterToo)
{
    const struct
    {
        bool online;
        int server, localBill, expected;
    } cases[] = { { true, 37, 12, 37 }, { true, 5, 12, 12 }, { false, 37, 12, 12 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "online " << c.online << " expected " << c.expected);
        book().execSQL(QStringLiteral("delete from PosComputerBill"));
        local->execSQL(QStringLiteral("delete from PosComputerBill"));
        // The row carries ComputerNoid 2 but its code still says register 001, so a search by
        // ComputerNoid alone would miss it and the till would make the same code again.
        addBill(book(), codeWith(c.server), 2, 1, 1, today);
        addBill(*local, codeWith(c.localBill), 2, 1, 1, today);
        posdata::bOnline = c.online;

        EXPECT_EQ(posdata::GetMaxBillSerial(1, 1), c.expected);
        // Another shift's codes are its own.
        EXPECT_EQ(posdata::GetMaxBillSerial(2, 1), 0);

        posdata::iBillSerial = posdata::GetMaxBillSerial(1, 1);
        ASSERT_TRUE(posdata::NextBillCode());
        EXPECT_EQ(posdata::asBillCode, codeWith(c.expected + 1));
    }
}

// The second save meets an entry for the same day, shift and cashier, and 42 must be what is read
// back. Other shifts, cashiers and days have nothing stored and start from 0.
TEST_P(BillNumberTest, SavedSerialIsReadBackForItsDayShiftAndCashierOnly)
{
    posdata::SaveMaxBillNo(1, 1, 41);
    posdata::SaveMaxBillNo(1, 1, 42);
    EXPECT_EQ(posdata::GetMaxBillSerial(1, 1), 42);
    EXPECT_EQ(posdata::GetMaxBillSerial(2, 1), 0);
    EXPECT_EQ(posdata::GetMaxBillSerial(1, 2), 0);

    // A loaded bill is saved under its old code: the counter is not moved.
    posdata::bBillLoaded = true;
    posdata::SaveMaxBillNo(1, 1, 3);
    posdata::bBillLoaded = false;
    EXPECT_EQ(posdata::GetMaxBillSerial(1, 1), 42);

    posdata::dtBusinessDate = today.addDays(1);
    EXPECT_EQ(posdata::GetMaxBillSerial(1, 1), 0);
}

// A read error taken for "nothing stored" would give 0 and start the numbering again at 1, over
// codes already used; a lost save would let the store fall behind. Both calls therefore have to
// throw.
TEST_P(BillNumberTest, AFailingSerialStoreIsReportedNotIgnored)
{
    storeSerial(50, today);
    local->execSQL(QStringLiteral("drop table MAXBILLNO"));

    EXPECT_ANY_THROW(posdata::GetMaxBillSerial(1, 1));
    EXPECT_ANY_THROW(posdata::SaveMaxBillNo(1, 1, 51));
}

// Counting on from the recalled bill's 4 would make serial 5. With bBillLoaded set the counter is
// read afresh, 25 comes from the store and the code ends in 0026. The sale window is told of the
// new bill exactly once.
TEST_P(BillNumberTest, AfterALoadedBillTheSerialIsReadAgain)
{
    storeSerial(25, today);
    posdata::iBillSerial = 4; // left behind by a recalled bill
    posdata::bBillLoaded = true;

    ASSERT_TRUE(posdata::NextBillCode());

    EXPECT_EQ(posdata::asBillCode, codeWith(26));
    EXPECT_EQ(billHost.newBills, 1);
}

// The host's clock is one day ahead of the business date, so NextBillCode first moves the date on
// and reads that day's serial: the stored 4 leads to 5, where yesterday's counter would have given
// 58.
TEST_P(BillNumberTest, TheFirstCodeOfANewDayContinuesFromThatDaysStore)
{
    posdata::dtBusinessDate = today.addDays(-1);
    posdata::iBillSerial = 57;
    storeSerial(4, today);

    ASSERT_TRUE(posdata::NextBillCode());

    EXPECT_EQ(posdata::dtBusinessDate, today);
    EXPECT_EQ(posdata::asBillCode, codeWith(5));
}

// 9999 is the last serial that fits four digits. Without a change of cashier the call fails and
// also clears asBillCode, so the code of the previous bill cannot be used a second time.
TEST_P(BillNumberTest, AtTheLimitNoCodeIsMadeUntilShiftOrCashierChanges)
{
    answers.setAutoConfirm(true);
    const QString limit = QStringLiteral("本班本收银员收银单数已超出限额,请更换班次或收银员");
    posdata::asBillCode = codeWith(9999);
    posdata::iBillSerial = 9999;

    EXPECT_FALSE(posdata::NextBillCode());
    EXPECT_TRUE(posdata::asBillCode.isEmpty());
    EXPECT_EQ(billHost.newBills, 0);
    EXPECT_EQ(posdatatest::boxTexts(answers), QStringList { limit });

    // The cashier changes shift: numbering goes on from what that shift has used.
    answers.clear();
    storeSerial(9, today);
    // storeSerial writes for shift 1, so the row is moved to shift 2, where its 9 makes the next
    // serial 10.
    local->execSQL(QStringLiteral("update MAXBILLNO set ClassId=2"));
    // The host's cashier data must be changed before true is returned: the expected code has shift
    // "02", which NextBillCode can learn only by asking the host again.
    billHost.onChangeCashier = [](FakeBillHost &h) {
        h.who.classId = 2;
        h.who.classCode = QStringLiteral("02");
        return true;
    };

    ASSERT_TRUE(posdata::NextBillCode());
    EXPECT_EQ(posdata::asBillCode, posdata::ComposeBillCode(today, 1, "001", "02", "001", 10));
    EXPECT_EQ(posdatatest::boxTexts(answers), QStringList { limit });
}

TEST_P(BillNumberTest, AStoredSerialAtTheLimitNeverYieldsAFiveDigitSerial)
{
    answers.setAutoConfirm(true);
    storeSerial(9999, today);
    // The flag forces a fresh read, which brings in the stored 9999; the counter itself was 0 and
    // would have given an acceptable 1.
    posdata::bBillLoaded = true;

    EXPECT_FALSE(posdata::NextBillCode());
    EXPECT_TRUE(posdata::asBillCode.isEmpty());
}

// Four characters do not fit the cashier's three places. Here the refusal comes back as false and
// one message naming the code, not as an exception that reaches the sale window.
TEST_P(BillNumberTest, ACashierCodeTooLongForTheCodeIsRefusedWithAMessage)
{
    answers.setAutoConfirm(true);
    billHost.who.operatorCode = QStringLiteral("1234");

    EXPECT_FALSE(posdata::NextBillCode());

    EXPECT_TRUE(posdata::asBillCode.isEmpty());
    const QStringList texts = posdatatest::boxTexts(answers);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(QStringLiteral("1234")));
}

TEST_P(BillNumberTest, ForeignCodesAreThoseOfAnotherRegisterShiftCashierOrDay)
{
    const QString own = codeWith(7);
    struct Case
    {
        QString code;
        QDateTime billTime;
        bool foreign;
    };
    const QDateTime now = billHost.clock;
    // The same code is own or foreign depending on the bill's time, because its date part is
    // compared with the day the bill was started. The last case is cut inside the shift part,
    // after 6+2+3 characters and one more, so it cannot match.
    const Case cases[] = {
        { own, now, false },
        { own, now.addDays(-1), true },
        { codeWith(7, 2), now, true },
        { posdata::ComposeBillCode(today, 1, "001", "02", "001", 7), now, true },
        { posdata::ComposeBillCode(today, 1, "001", "01", "002", 7), now, true },
        { own.left(12), now, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // Sets the time of the bill without moving the host's clock, so now() stays on today
        // throughout.
        billHost.billStarted = c.billTime;
        EXPECT_EQ(posdata::IsForeignBillCode(c.code), c.foreign);
    }
}

TAVOR_ENGINE_TEST_SUITE(BillNumberTest);

} // namespace
