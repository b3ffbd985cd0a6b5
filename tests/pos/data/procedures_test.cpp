// The register's procedures and functions: the C++ forms on SQLite and the
// schema's on PostgreSQL must answer the same.
#include "posdatatest.h"

#include "platform/db/dbtest_engines.h"

#include "pos/data/localprocedures.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"
#include "pos/data/sqlhelpers.h"

#include "corelink/md5unit.h"
#include "platform/db/query.h"
#include "platform/db/storedproc.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

using namespace posdatatest;
using platform::Database;
using platform::StoredProc;

namespace {

// Adds the register's local database to the server ones and keeps one connection to it open for
// the whole test.
class ProceduresTest : public RegisterTest
{
protected:
    void SetUp() override
    {
        RegisterTest::SetUp();
        posdata::registerLocalProcedures();
        // Uses the endpoint and names that the base SetUp filled in, and must come before
        // openLocal, which connects to the database made here.
        createLocal();
        local = openLocal();
    }
    void TearDown() override
    {
        // Our connection must be gone before the base TearDown, which drops this database on
        // PostgreSQL.
        local.reset();
        RegisterTest::TearDown();
    }

    // The count comes back through the output parameter and not as a row, so the call is an
    // ExecProc and the parameter is read afterwards.
    int fetchRecordCount(int kind)
    {
        StoredProc proc(local.get());
        proc.setStoredProcName(QStringLiteral("FETCHRECORDCOUNT"));
        proc.Params().CreateParam(platform::ftInteger, QStringLiteral("@FLT"), platform::ptInput).setAsInteger(kind);
        proc.Params().CreateParam(platform::ftInteger, QStringLiteral("@TOTALCOUNT"), platform::ptOutput);
        proc.ExecProc();
        return proc.ParamByName(QStringLiteral("@TOTALCOUNT")).AsInteger();
    }

    // Gives the first column of the first row. Without a row the result is an invalid QVariant,
    // which toInt() turns into 0, so a caller that compares integers cannot tell a missing row
    // from a stored 0.
    QVariant scalar(Database &db, const QString &sql, const platform::BoundValues &params = {})
    {
        QSqlQuery q = db.run(sql, params);
        return q.next() ? q.value(0) : QVariant();
    }

    std::unique_ptr<Database> local;
};

// Counts bills by the sign of their returntag, then deletes the hung ones and checks that the sold
// ones keep their lines and payments.
TEST_P(ProceduresTest, RecordCountsByKindAndHungBillDeletion)
{
    addLocalBill(*local, QStringLiteral("S1"), 1);
    addLocalBill(*local, QStringLiteral("R1"), 2);
    addLocalBill(*local, QStringLiteral("H1"), -1);
    addLocalBill(*local, QStringLiteral("T1"), -3);
    local->execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, OperatorID) values (0, :d, 100, 1)"),
                   {{QStringLiteral("d"), QDateTime(QDate(2024, 1, 15), QTime(9, 0))}});

    // Kind 0 counts everything: four bills and the one cash row make 5. Kind 1 takes the bills
    // with positive tags, S1 and R1, and kind 2 those with negative ones, H1 and T1. A kind the
    // procedure does not know, such as 7, gives 0 and no error.
    const struct
    {
        int kind;
        int count;
    } counts[] = {{0, 5}, {1, 2}, {2, 2}, {7, 0}};
    for (const auto &c : counts)
        EXPECT_EQ(fetchRecordCount(c.kind), c.count) << "kind " << c.kind;

    StoredProc hanged(local.get());
    hanged.setStoredProcName(QStringLiteral("HANGEDDELETE"));
    hanged.Params().CreateParam(platform::ftInteger, QStringLiteral("Result"), platform::ptResult);
    hanged.ExecProc();
    // The result is the number of bills, H1 and T1, and does not include the lines and payments
    // deleted with them.
    EXPECT_EQ(hanged.ParamByName(QStringLiteral("Result")).AsInteger(), 2);
    EXPECT_EQ(fetchRecordCount(2), 0);
    EXPECT_EQ(fetchRecordCount(1), 2);
    // Lines and payments went with their bills.
    EXPECT_EQ(scalar(*local, QStringLiteral("select count(*) from PosComputerBillDetail")).toInt(), 2);
    EXPECT_EQ(scalar(*local, QStringLiteral("select count(*) from MoneyDetail")).toInt(), 2);
}

// The time of day does not count: 9:00 and 18:30 on 15 January share one row, whose 3 becomes 7,
// while 16 January gets a row of its own. Shift and cashier stay the same in all three calls, so
// two rows are expected.
TEST_P(ProceduresTest, MaxNoKeepsOneSerialPerDayShiftAndCashier)
{
    auto store = [&](const QDateTime &when, int maxNo) {
        StoredProc proc(local.get());
        // Called with its owner in front, unlike the other procedures here, so the qualified name
        // has to be resolved on both engines.
        proc.setStoredProcName(QStringLiteral("dbo.FETCHMAXNO"));
        proc.Params().CreateParam(platform::ftDateTime, QStringLiteral("@InvoiceDate"), platform::ptInput).setAsDateTime(when);
        proc.Params().CreateParam(platform::ftInteger, QStringLiteral("@ClassID"), platform::ptInput).setAsInteger(1);
        proc.Params().CreateParam(platform::ftInteger, QStringLiteral("@OperatorID"), platform::ptInput).setAsInteger(2);
        proc.Params().CreateParam(platform::ftInteger, QStringLiteral("@MaxNo"), platform::ptInput).setAsInteger(maxNo);
        proc.ExecProc();
    };
    store(QDateTime(QDate(2024, 1, 15), QTime(9, 0)), 3);
    store(QDateTime(QDate(2024, 1, 15), QTime(18, 30)), 7); // same day: replaced
    store(QDateTime(QDate(2024, 1, 16), QTime(9, 0)), 1);
    EXPECT_EQ(scalar(*local, QStringLiteral("select count(*) from MAXBILLNO")).toInt(), 2);
    // The day is bound as a plain date, so the row is found only if the procedure stored the date
    // without its time.
    EXPECT_EQ(scalar(*local, QStringLiteral("select maxno from MAXBILLNO where InvoiceDate = :d"),
                     {{QStringLiteral("d"), QDate(2024, 1, 15)}})
                  .toInt(),
              7);
}

// A new key can be added through parameters or through an EXEC statement, and a code that is
// already there is refused with the same error on both engines.
TEST_P(ProceduresTest, UpgKeyAddsAKeyAndRefusesAKnownOne)
{
    auto insert = [&](const QString &marks, const QString &name) {
        StoredProc proc(local.get());
        proc.setStoredProcName(QStringLiteral("INSERT_UPGKEY"));
        proc.Params().CreateParam(platform::ftString, QStringLiteral("KEYMARKS"), platform::ptInput).setAsString(marks);
        proc.Params().CreateParam(platform::ftString, QStringLiteral("KEYNAME"), platform::ptInput).setAsString(name);
        proc.ExecProc();
    };
    insert(QStringLiteral("66"), QStringLiteral("B"));
    EXPECT_EQ(scalar(*local, QStringLiteral("select keyname from keysets where keymarks = '66'")).toString(),
              QStringLiteral("B"));
    // The statement form names its arguments in the procedure's order.
    local->execSQL(QStringLiteral("EXEC INSERT_UPGKEY '67', 'C'"));
    EXPECT_EQ(scalar(*local, QStringLiteral("select keyname from keysets where keymarks = '67'")).toString(),
              QStringLiteral("C"));
    // Caught by hand and not with EXPECT_THROW, because the error code is checked too. This test
    // does not insert 112 itself, so the refusal relies on a row the fresh database already has.
    try {
        insert(QStringLiteral("112"), QStringLiteral("F1 again"));
        ADD_FAILURE() << "a known key code was added twice";
    } catch (const platform::EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), platform::DBIERR_KEYVIOL);
    }
}

// One look-up with its expected answer. The unit ids are compared as a list, so the order of the
// rows matters as well as their number, and an empty list means that nothing may be found.
struct CommodityCase
{
    const char *code;
    // "T" asks for the code of a weighed article and "F" for an ordinary code or bar code.
    const char *weighed;
    QDate day;
    QList<int> unitIds;
    double discountPrice; // of the first row
};

TEST_P(ProceduresTest, CommodityDataFindsSellableUnitsWithTheirReductions)
{
    const QDate feb1(2024, 2, 1);
    // Code 20006 is asked twice with only the day changed: its reduction gives 1.50 on 1 February
    // and 0 on 1 March, yet the unit is found both times. Code 20001 brings all units of the
    // commodity, while a bar code brings just the unit that carries it.
    const CommodityCase cases[] = {
        {"20001", "F", feb1, {1, 2}, 0},          // bottle and case, by rate
        {"6973112000111", "F", feb1, {2}, 0},     // the case's bar code
        {"20004", "F", feb1, {6}, 6.80},          // long-running reduction
        {"20006", "F", feb1, {8}, 1.50},          // in force
        {"20006", "F", QDate(2024, 3, 1), {8}, 0}, // expired
        {"20110", "F", feb1, {}, 0},              // closed commodity
        {"10001", "T", feb1, {34}, 0},            // scale code
        {"99999", "F", feb1, {}, 0},              // unknown
    };
    for (const CommodityCase &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.weighed + " " + c.day.toString(Qt::ISODate).toStdString());
        platform::Query q(&book());
        posdata::OpenFetchCommmodityData(q, QString::fromLatin1(c.code), QString::fromLatin1(c.weighed), c.day);
        QList<int> units;
        for (q.First(); !q.Eof(); q.Next())
            units << q.FieldByName(QStringLiteral("UNITID"))->AsInteger();
        EXPECT_EQ(units, c.unitIds);
        if (!c.unitIds.isEmpty()) {
            // The loop above left the cursor behind the last row, so it has to go back before
            // fields are read. Looks without a result are skipped because they have no row to
            // read.
            q.First();
            EXPECT_NEAR(q.FieldByName(QStringLiteral("DiscountPRICE"))->AsFloat(), c.discountPrice, 1e-9);
            EXPECT_FALSE(q.FieldByName(QStringLiteral("COMMODITYNAME"))->AsString().isEmpty());
        }
    }
}

// A timed reduction by rate is the list price times the rate as the row holds it (the decimal,
// not the binary value beside it), rounded once at the fourth decimal, halves up, on both engines;
// the lowest reduction in force wins, whether a price or a rate gives it.
TEST_P(ProceduresTest, CommodityDataReducesByRateToTheExactDecimalProduct)
{
    struct Row
    {
        // Pasted into the insert as text, so the database receives the decimal digits as written
        // and not a double. A price of "0" means that the row does not set a price.
        const char *unitPrice;
        const char *rate; // NULL for none
    };
    const struct
    {
        // The same price twice: as text for the database and as a whole number of ten-thousandths
        // for the expected result, for example "1.41" and 14100.
        const char *price;
        qint64 priceUnits; // ten-thousandths
        QList<Row> rows;
        // A factor of 0.875 is held as 875 with 3 places, which keeps the expected value in whole
        // numbers. 0 digits mean that no row has a rate.
        qint64 rateDigits; // the rate row's factor: digits / 10^places
        int ratePlaces;
        std::optional<qint64> priceRow; // the lowest reduction by price, ten-thousandths
    } cases[] = {
        { "1.41", 14100, { { "0", "0.875" } }, 875, 3, {} },        // 1.23375
        { "3.19", 31900, { { "0", "0.875" } }, 875, 3, {} },        // 2.79125
        { "1.2345", 12345, { { "0", "0.9" } }, 9, 1, {} },          // 1.11105
        { "2.4995", 24995, { { "0", "0.9" } }, 9, 1, {} },          // 2.24955
        { "1.0148", 10148, { { "0", "0.875" } }, 875, 3, {} },      // 0.88795
        { "0.0001", 1, { { "0", "0.5" } }, 5, 1, {} },              // half of the smallest price
        { "1.2345", 12345, { { "0", "0.9" }, { "1.111", "NULL" } }, 9, 1, 11110 },
        { "1.2345", 12345, { { "0", "0.9" }, { "1.1112", "NULL" } }, 9, 1, 11112 },
        { "1.2345", 12345, { { "0", "NULL" } }, 0, 0, {} },         // no rate, no price: none
    };
    // Rounds a quotient of non-negative numbers with integers only. For 1.41 at 0.875 the product
    // is 14100 * 875 = 12337500, and (2 * 12337500 + 1000) / 2000 is 12338, so the exact 1.23375
    // becomes 1.2338. For 0.0001 at 0.5 it is (2 * 5 + 10) / 20 = 1, so the smallest price is
    // kept.
    const auto halfUp = [](qint64 numerator, qint64 divisor) { return (2 * numerator + divisor) / (2 * divisor); };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.price) + " with " + std::to_string(c.rows.size()) + " rows");
        book().execSQL(QStringLiteral("update CommodityUnit set SPrice = %1 where UnitID = 3").arg(QLatin1String(c.price)));
        // Clears the demo's rows and those of the case before. As the lowest reduction wins, a row
        // left behind could decide the next case.
        book().execSQL(QStringLiteral("delete from CommodityDiscountountDetail where CommodityID = 2"));
        int item = 90;
        for (const Row &r : c.rows)
            book().execSQL(QStringLiteral("insert into CommodityDiscountountDetail (CommodityDiscountOuntID, ITEMNO, CommodityID, "
                                          "UnitID, UnitPrice, Rate, UseFlag, SPRice) values (1, %1, 2, 3, %2, %3, 1, %4)")
                               .arg(item++)
                               .arg(QLatin1String(r.unitPrice), QLatin1String(r.rate), QLatin1String(c.price)));
        // Without a rate the expected reduction is 0, which stands for none. The inner function
        // gives the divisor as a power of ten, 1000 for 3 places.
        qint64 expected = c.rateDigits == 0 ? 0 : halfUp(c.priceUnits * c.rateDigits, [&] {
            qint64 p = 1;
            for (int i = 0; i < c.ratePlaces; ++i)
                p *= 10;
            return p;
        }());
        // 1.2345 at 0.9 is 1.11105 and rounds to 11111 ten-thousandths. Against a price of 1.1110
        // the price wins with 11110; against 1.1112 the rate wins with 11111. The two cases lie
        // one unit on either side, so a rounding error would pick the wrong row.
        if (c.priceRow)
            expected = std::min(expected, *c.priceRow);
        platform::Query q(&book());
        posdata::OpenFetchCommmodityData(q, QStringLiteral("20002"), QStringLiteral("F"), QDate(2024, 2, 1));
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName(QStringLiteral("UNITID"))->AsInteger(), 3);
        // Compared exactly and not with a tolerance: the result has to be the same double as the
        // four-decimal number, with nothing left over from a binary multiplication.
        EXPECT_EQ(q.FieldByName(QStringLiteral("DiscountPRICE"))->AsFloat(), double(expected) / 10000);
    }
}

TEST_P(ProceduresTest, CommodityDataTakesEachUnitOnceWhateverWaysMatchIt)
{
    // X1 is commodity 900's code and its first unit's bar code; X2 is a bar code of 900 and
    // commodity 901's code.
    book().execSQL(QStringLiteral("insert into Commodity (CommodityID, Code, Name) values (900, 'X1', 'one'), (901, 'X2', 'two')"));
    book().execSQL(QStringLiteral("insert into CommodityUnit (UnitID, CommodityID, UnitName, Rate, BarCode) values "
                                  "(900, 900, 'pc', 1, 'X1'), (901, 900, 'box', 6, 'X2'), (902, 901, 'pc', 1, NULL)"));
    // X1 finds both units of commodity 900 by its code and unit 900 a second time by bar code, yet
    // each may appear once. X2 finds unit 901 by bar code and unit 902 through commodity 901. None
    // of the new units has a weight code, so X1 asked as a weighed article finds nothing.
    const struct
    {
        const char *code;
        const char *weighed;
        QList<int> unitIds;
    } cases[] = {{"X1", "F", {900, 901}}, {"X2", "F", {901, 902}}, {"X1", "T", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.weighed);
        platform::Query q(&book());
        posdata::OpenFetchCommmodityData(q, QString::fromLatin1(c.code), QString::fromLatin1(c.weighed), QDate(2024, 2, 1));
        QList<int> units;
        for (q.First(); !q.Eof(); q.Next())
            units << q.FieldByName(QStringLiteral("UNITID"))->AsInteger();
        EXPECT_EQ(units, c.unitIds);
    }
}

// The plan of the catalogue look-up on a large catalogue, one line a step.
QStringList commodityLookUpPlan(Database &db, const QString &code, const QString &weighed)
{
    // PostgreSQL explains a call of the function with its arguments written into the statement,
    // while SQLite explains the text from FetchCommmodityDataSelect with its parameters bound.
    QSqlQuery plan = db.engine() == platform::Engine::PostgreSQL
        ? db.run(QStringLiteral("EXPLAIN select * from dbo.FetchCommmodityData('%1', '%2', CAST('2024-02-01' AS date))")
                     .arg(code, weighed))
        : db.run(QStringLiteral("EXPLAIN QUERY PLAN ") + posdata::FetchCommmodityDataSelect(),
                 {{QStringLiteral("code"), code}, {QStringLiteral("weighed"), weighed}, {QStringLiteral("today"), QStringLiteral("2024-02-01")}});
    // PostgreSQL returns its plan as a single text column; SQLite's EXPLAIN QUERY PLAN has the
    // description in the fourth column, after three numbers.
    const int detail = db.engine() == platform::Engine::PostgreSQL ? 0 : 3;
    QStringList lines;
    // Indentation is trimmed from each line, so the test below can anchor its pattern for SQLite
    // at the start.
    while (plan.next())
        lines << plan.value(detail).toString().trimmed();
    return lines;
}

// Checks the plan before and after ANALYZE on both the server's and the local database, since a
// planner without statistics may choose differently from one that has them.
TEST_P(ProceduresTest, TheCatalogueLookUpGoesByIndexWithOrWithoutStatistics)
{
    // 20,000 commodities of one unit each, as a bulk load leaves them: no statistics yet.
    const bool pg = book().engine() == platform::Engine::PostgreSQL;
    // The numbers 1000 to 20999, which make 20,000 rows. Each engine has its own way of producing
    // them, and both are used as a subquery in the inserts below.
    const QString numbers = pg ? QStringLiteral("select generate_series(1000, 20999) as i")
                               : QStringLiteral("with recursive n(i) as (select 1000 union all select i + 1 from n where i < 20999) select i from n");
    for (Database *db : {&book(), local.get()}) {
        if (pg) {
            // Statistics only where the test takes them.
            for (const char *table : {"Commodity", "CommodityUnit"})
                db->execSQL(QStringLiteral("alter table %1 set (autovacuum_enabled = false)").arg(QLatin1String(table)));
        }
        // Number i becomes commodity and unit 100000 + i, with code "C" + i, bar code "69" + i and
        // weight code "W" + i. The offset keeps the new ids clear of the demo's small ones.
        db->execSQL(QStringLiteral("insert into Commodity (CommodityID, Code, Name) select 100000 + i, 'C' || i, 'bulk' from (%1) s").arg(numbers));
        db->execSQL(QStringLiteral("insert into CommodityUnit (UnitID, CommodityID, UnitName, Rate, BarCode, WeightCode) "
                                   "select 100000 + i, 100000 + i, 'pc', 1, '69' || i, 'W' || i from (%1) s").arg(numbers));
    }
    // One case for each way to match: commodity code, bar code and weight code. All three belong
    // to number 12345 and so to unit 112345.
    const struct
    {
        const char *code;
        const char *weighed;
    } cases[] = {{"C12345", "F"}, {"6912345", "F"}, {"W12345", "T"}};
    // "fresh" has to come first, because statistics once taken stay for the rest of the test.
    for (const char *state : {"fresh", "analysed"}) {
        for (Database *db : {&book(), local.get()}) {
            if (QLatin1String(state) == QLatin1String("analysed"))
                db->execSQL(QStringLiteral("ANALYZE"));
            for (const auto &c : cases) {
                const QStringList plan = commodityLookUpPlan(*db, QString::fromLatin1(c.code), QString::fromLatin1(c.weighed));
                const QString text = plan.join(QLatin1Char('\n'));
                SCOPED_TRACE(std::string(state) + " " + db->DatabaseName().toStdString() + " " + c.code + "\n" + text.toStdString());
                // An empty plan would give the loop below nothing to check, and the test would
                // pass without having looked.
                ASSERT_FALSE(plan.isEmpty());
                // The few reductions of the demo book may be read whole; the catalogue never.
                static const QRegularExpression wholeCatalogue(QStringLiteral("Seq Scan on commodity(unit)? |^SCAN "));
                // For PostgreSQL the table name must be followed by a space, so a scan of
                // commodity or commodityunit is caught but one of the reductions' table is not.
                // SQLite writes SEARCH when it goes to rows by key and SCAN when it runs through a
                // table from end to end.
                for (const QString &line : plan)
                    EXPECT_FALSE(line.contains(wholeCatalogue)) << "a whole table is read: " << line.toStdString();
                // A good plan does not prove a right answer, so the same look-up is also run and
                // must find the unit.
                platform::Query q(db);
                posdata::OpenFetchCommmodityData(q, QString::fromLatin1(c.code), QString::fromLatin1(c.weighed), QDate(2024, 2, 1));
                EXPECT_EQ(q.FieldByName(QStringLiteral("UNITID"))->AsInteger(), 112345);
            }
        }
    }
}

// Each bill gives one row, with the names of its lines joined by commas. Bills without lines must
// still appear, and the kind selects by the sign of the returntag as in the record counts.
TEST_P(ProceduresTest, CodeAndCommodityJoinsTheLineNamesInLineOrder)
{
    // Commodity 2 has no name, so its abbreviation has to take the name's place in the list.
    local->execSQL(QStringLiteral("insert into Commodity (CommodityID, Code, Name, Abbreviation) values "
                                  "(1, '20001', '矿泉水', 'KQS'), (2, '20002', NULL, 'ABBR')"));
    addLocalBill(*local, QStringLiteral("A1"), 1);  // one line of commodity 1
    // Added after the line that addLocalBill made, but with item number 0 against that line's 1.
    // "ABBR" must therefore come first, which shows that the item number decides and not the order
    // of insertion.
    local->execSQL(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid) values ('A1', 0, 2)"));
    addLocalBill(*local, QStringLiteral("H1"), -1);
    // A header alone, without lines or payments: it has to come out as "E1=" with an empty list
    // and must not drop out of the join.
    local->execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                                  "returntag) values ('E1', 1, '2024-01-15 10:00:00.000', 1, 1, 1)"));

    const struct
    {
        int kind;
        QStringList rows;
    } cases[] = {
        {0, {QStringLiteral("A1=ABBR,矿泉水"), QStringLiteral("E1="), QStringLiteral("H1=矿泉水")}},
        {1, {QStringLiteral("A1=ABBR,矿泉水"), QStringLiteral("E1=")}},
        {2, {QStringLiteral("H1=矿泉水")}},
    };
    for (const auto &c : cases) {
        platform::Query q(local.get());
        posdata::OpenFetchCodeAndCommodity(q, c.kind);
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << q.FieldByName(QStringLiteral("BILLEVELCODE"))->AsString() + QLatin1Char('=')
                    + q.FieldByName(QStringLiteral("ALLNAMES"))->AsString();
        EXPECT_EQ(rows, c.rows) << "kind " << c.kind;
    }
}

// Every column of every row, so two ways of opening the same procedure can be compared whole.
QStringList allRows(platform::Query &q)
{
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList cells;
        // Each cell carries its column name, so a missing, added or moved column shows up as a
        // difference too. Names are put in upper case because only their spelling may differ
        // between the two ways.
        for (int i = 0; i < q.FieldCount(); ++i)
            cells << q.Fields(i)->FieldName().toUpper() + QLatin1Char('=') + q.Fields(i)->AsString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The same data opened through a helper and through a written statement must agree in every
// column: EXEC for the procedure on the local database, and a select from the function on the
// account book.
TEST_P(ProceduresTest, StatementCallsOpenTheSameRowsAsTheHelpers)
{
    local->execSQL(QStringLiteral("insert into Commodity (CommodityID, Code, Name, Abbreviation) values (1, '20001', '矿泉水', 'KQS')"));
    addLocalBill(*local, QStringLiteral("A1"), 1);
    addLocalBill(*local, QStringLiteral("H1"), -1);
    for (int kind : {0, 1, 2}) {
        platform::Query helper(local.get());
        posdata::OpenFetchCodeAndCommodity(helper, kind);
        platform::Query exec(local.get());
        exec.setSQL(QStringLiteral("EXEC FetchCodeAndCommodity %1").arg(kind));
        exec.Open();
        const QStringList expected = allRows(helper);
        // The size is checked on its own, because two empty results would also be equal. Kind 0
        // sees A1 and H1, while kinds 1 and 2 see one of them each.
        EXPECT_EQ(expected.size(), kind == 0 ? 2 : 1) << "kind " << kind;
        EXPECT_EQ(allRows(exec), expected) << "kind " << kind;
    }

    // The row counts match the units expected for the same codes in the look-up test above: 20001
    // has two, the others one.
    const struct
    {
        const char *code;
        const char *weighed;
        QDate day;
        int rows;
    } cases[] = {{"20001", "F", QDate(2024, 2, 1), 2}, {"20006", "F", QDate(2024, 2, 1), 1}, {"10001", "T", QDate(2024, 2, 1), 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        const QString weighed = QString::fromLatin1(c.weighed);
        platform::Query helper(&book());
        posdata::OpenFetchCommmodityData(helper, code, weighed, c.day);
        platform::Query select(&book());
        // The function is selected from as if it were a table, and both engines must accept this
        // same text with named parameters.
        select.setSQL(QStringLiteral("select * from dbo.FetchCommmodityData(:code, :weighed, :today)"));
        select.ParamByName(QStringLiteral("code")).setValue(code);
        select.ParamByName(QStringLiteral("weighed")).setValue(weighed);
        select.ParamByName(QStringLiteral("today")).setValue(c.day);
        select.Open();
        const QStringList expected = allRows(helper);
        EXPECT_EQ(expected.size(), c.rows);
        EXPECT_EQ(allRows(select), expected);
    }
}

// The function the registers' login changes a password through on
// PostgreSQL: only for the right old password of an account in use that may
// change it and may work a till, and only to a digest; anything else raises
// and changes nothing.
TEST_P(ProceduresTest, PasswordFunctionChangesOnlyForTheRightOldPassword)
{
    if (isSQLite())
        GTEST_SKIP() << "SQLite keeps the register's plain update";
    Database &db = book();
    // Accounts hold digests, so the cases can name readable passwords and the digest is taken
    // where the account is written.
    const auto digest = [](const char *password) { return corelink::RivestStr(QString::fromUtf8(password)); };
    // Mind the sense of the column: with CanChangePass = 1 and its right password, 003 stands
    // among the refused cases below as an account that may not change its password.
    db.execSQL(QStringLiteral("update Operator set Pass = :p, CanChangePass = 1 where OperatorCode = '003'"),
        { { QStringLiteral("p"), digest("3333") } });
    // 004 gets a known password, so that a refusal below is due to the account's state and not to
    // a wrong old password.
    db.execSQL(QStringLiteral("update Operator set Pass = :p where OperatorCode = '004'"),
        { { QStringLiteral("p"), digest("4444") } });
    // Raised beforehand so that the successful change at the end can show that it is cleared
    // again.
    db.execSQL(QStringLiteral("update Operator set MustChangePass = 1 where OperatorCode = '001'"));
    // The cashier right comes from the operator's own records or a group's (an id followed by "|").
    const QByteArray cashierRight = QByteArray::fromHex("b3000000000000000000000010000000");
    // Differs from the granted record in a single byte, so a refusal that rests on it depends on
    // that one right and on nothing else in the record.
    const QByteArray notGranted = QByteArray::fromHex("b3000000000000000000000000000000");
    db.execSQL(QStringLiteral("update Operator set Privilege = :p where OperatorCode = '001'"),
        { { QStringLiteral("p"), cashierRight } });
    db.execSQL(QStringLiteral("update OperatorGroupType set Privilege = :p where ID = 1"),
        { { QStringLiteral("p"), cashierRight } });
    db.execSQL(QStringLiteral("update OperatorGroupType set Privilege = :p where ID = 2"),
        { { QStringLiteral("p"), notGranted } });
    // Gets a known password and the cashier right, which leaves being the system manager as the
    // reason for its refusal.
    db.execSQL(QStringLiteral("update Operator set Pass = :p, SysManager = 1, Privilege = :r where OperatorCode = '999'"),
        { { QStringLiteral("p"), digest("9999") }, { QStringLiteral("r"), cashierRight } });
    // These accounts are given no right of their own, so it can only come from their groups. Group
    // 1 grants it and group 2 does not: 005 has just group 2, 006 names group 1 without the
    // closing "|", 007 reaches group 1 as its second entry, and 008 has group 1 directly.
    const struct
    {
        int id;
        const char *code;
        const char *password;
        const char *groups;
    } others[] = { { 5, "005", "5555", "2|" }, { 6, "006", "6666", "1" }, { 7, "007", "7777", "2| 1|" }, { 8, "008", "??", "1|" } };
    for (const auto &o : others)
        db.execSQL(QStringLiteral("insert into Operator (OperatorID, OperatorCode, OperatorName, Pass, OperatorGroupType) "
                                  "values (:id, :code, :code, :pass, :groups)"),
            { { QStringLiteral("id"), o.id }, { QStringLiteral("code"), QString::fromLatin1(o.code) },
                { QStringLiteral("pass"), digest(o.password) }, { QStringLiteral("groups"), QByteArray(o.groups) } });
    // Takes in every operator and not just the one a case is about, so a refused call that changed
    // another account would be noticed as well.
    const auto rows = [&db] {
        QStringList all;
        QSqlQuery q = db.run(QStringLiteral("select OperatorCode, Pass, MustChangePass from Operator order by OperatorCode"));
        while (q.next())
            all << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
        return all;
    };
    const QStringList before = rows();
    const QString fresh = digest("新密码");
    struct Case
    {
        const char *code;
        const char *old;
        QString newDigest;
        const char *why;
    };
    // Each case is meant to fail for the one reason it names, with the rest of its data in order,
    // so a rule that stopped working would show up under its own text.
    const Case refused[] = {
        { "001", "1112", fresh, "wrong old password" },
        { "001", "", fresh, "no old password" },
        { "001", "1111", fresh.toUpper(), "a digest in upper case" },
        { "001", "1111", QStringLiteral("1234"), "not a digest" },
        { "001", "1111", fresh + QLatin1Char('0'), "a digest and more" },
        { "003", "3333", fresh, "the account may not change its password" },
        { "004", "4444", fresh, "the account is disabled" },
        { "nobody", "1111", fresh, "no such operator" },
        { "001", "b5aac561971e001cf5fc9bf6e531be17", fresh, "the stored digest as the old password" },
        { "999", "9999", fresh, "the system manager, cashier right or not" },
        { "005", "5555", fresh, "a back-office account: its group does not grant the right" },
        { "006", "6666", fresh, "a group id without its \"|\" is none" },
        // Sent as the bytes "??" it opened the password "??".
        { "008", "😀😀", fresh, "an old password GBK cannot hold" },
    };
    for (const Case &c : refused) {
        // The call is put together inside the checked block, so a refusal counts whether it is
        // raised while building the statement or by the database.
        EXPECT_THROW(
            {
                const posdata::SqlCall call = posdata::ChangeOperatorPasswordCall(
                    engine(), true, QString::fromUtf8(c.code), QString::fromUtf8(c.old), c.newDigest);
                db.execSQL(call.sql, call.params);
            },
            platform::Exception)
            << c.why;
        EXPECT_EQ(rows(), before) << c.why;
    }

    // A cashier by its own right, one by its second group, and the one whose password is "??".
    for (const char *who : { "001 1111", "007 7777", "008 ??" }) {
        // Code and password are split at the space, so neither may contain one.
        const QStringList codeAndPassword = QString::fromLatin1(who).split(u' ');
        const posdata::SqlCall call
            = posdata::ChangeOperatorPasswordCall(engine(), true, codeAndPassword[0], codeAndPassword[1], fresh);
        db.execSQL(call.sql, call.params);
        QSqlQuery q = db.run(QStringLiteral("select Pass, MustChangePass from Operator where OperatorCode = :c"),
            { { QStringLiteral("c"), codeAndPassword[0] } });
        ASSERT_TRUE(q.next()) << who;
        EXPECT_EQ(q.value(0).toString(), fresh) << who;
        EXPECT_EQ(q.value(1).toInt(), 0) << who;
    }
}

// Whatever the name says, the function rounds to two decimals, with halves going away from zero:
// 12.345 gives 12.35 and -0.005 gives -0.01, while 12.3449 stays at 12.34. Null in gives null out.
TEST_P(ProceduresTest, TruncateCurrencyInSql)
{
    const struct
    {
        QVariant in;
        QVariant out;
    } cases[] = {{12.345, 12.35},
                 {12.3449, 12.34},
                 {-0.005, -0.01},
                 {2.675, 2.68},
                 // Just below 0.00495 in binary; 15 digits read it as the server does.
                 {1.5 * 0.0033, 0.01},
                 {-1.5 * 0.0033, -0.01},
                 {QVariant(), QVariant()},
                 // Beyond what money can hold: no amount at all, never a flipped sign.
                 {std::numeric_limits<double>::quiet_NaN(), QVariant()},
                 {std::numeric_limits<double>::infinity(), QVariant()},
                 {-std::numeric_limits<double>::infinity(), QVariant()},
                 {1e15, QVariant()},
                 {-1e19, QVariant()}};
    // The server's and the local database each need the function, so both are asked.
    for (Database *db : {local.get(), &book()}) {
        for (const auto &c : cases) {
            // The cast gives the parameter a type even when it is null, where the value itself
            // would not tell the server which type is meant.
            const QVariant got = scalar(*db, QStringLiteral("select CriterionTruncateCurrency(CAST(:v AS double precision))"),
                                        {{QStringLiteral("v"), c.in}});
            EXPECT_EQ(got.isNull(), c.out.isNull()) << c.in.toString().toStdString();
            if (!c.out.isNull()) {
                EXPECT_NEAR(got.toDouble(), c.out.toDouble(), 1e-9) << c.in.toString().toStdString();
            }
        }
    }
}

// The helpers that find the data module's databases by their session names.
class AliasHelpersTest : public ProceduresTest
{
protected:
    void SetUp() override
    {
        ProceduresTest::SetUp();
        // The session name given here is how the helpers find the connection. It is a second
        // connection to the same database that book() opens, so a test can close it without
        // disturbing the other.
        server = std::make_unique<Database>(posdata::dbServerAlias());
        server->setEndpoint(serverEndpoint());
        server->Params().setValue(QStringLiteral("DATABASE NAME"), names.prefix + QStringLiteral("Sample1"));
        server->Open();
        localAlias = std::make_unique<Database>(posdata::dbLocalAlias());
        localAlias->setEndpoint(localEndpoint());
        localAlias->Params().setValue(QStringLiteral("DATABASE NAME"), names.local);
        localAlias->Open();
        // A global that a test may leave false, as the one with the failing server does, so it is
        // set anew for each test.
        posdata::bOnline = true;
    }
    void TearDown() override
    {
        // Both named connections have to go before the base TearDown drops the databases they are
        // open on.
        server.reset();
        localAlias.reset();
        ProceduresTest::TearDown();
    }
    std::unique_ptr<Database> server;
    std::unique_ptr<Database> localAlias;
};

// Ids are handed out by a counter for each table and not read from the table alone, so two calls
// without a write between them still differ.
TEST_P(AliasHelpersTest, IdsComeFromTheCounterAndNeverRepeat)
{
    const QString stored = QStringLiteral("Select Max(VipStoreMoneyID) From VipStoreMoney");
    const int first = posdata::GetMaxIDSQL(stored, QStringLiteral("dbserver"));
    // The alias is spelled in another case than in the call before, and both must reach the same
    // connection and the same counter.
    const int second = posdata::GetMaxIDSQL(stored, QStringLiteral("DbServer"));
    EXPECT_EQ(first, 2); // after the demo's id 1
    EXPECT_EQ(second, 3); // not written yet, still never given twice

    // A table the counter does not know yet starts after its largest id.
    server->execSQL(QStringLiteral("insert into VipStoreMoney (VipStoreMoneyID, VipID, StoreAmount, InvoiceDate) "
                                   "values (40, 2, -1, :d)"),
                    {{QStringLiteral("d"), QDateTime(QDate(2024, 2, 1), QTime(9, 0))}});
    // The calls above had brought the counter to 3, but the row just written has id 40. The larger
    // of the two decides, so the next id is 41.
    EXPECT_EQ(posdata::GetMaxIDSQL(stored, QStringLiteral("DbServer")), 41);
    EXPECT_EQ(posdata::GetMaxIDSQL(QStringLiteral("select max(OperatorID) from Operator"), QStringLiteral("DbServer")),
              scalar(*server, QStringLiteral("select max(OperatorID) from Operator")).toInt() + 1);

    // The text must be a single "select max" on a table that exists. Anything else has to raise an
    // error, since a made-up number could collide with a stored id.
    for (const char *bad : {"select max(x) from NoSuchTable", "delete from Operator", "select max(OperatorID) from Operator; drop table Operator"})
        EXPECT_THROW(posdata::GetMaxIDSQL(QString::fromLatin1(bad), QStringLiteral("DbServer")), posdata::EIdAllocation) << bad;
    EXPECT_THROW(posdata::GetMaxIDSQL(stored, QStringLiteral("NoSuchAlias")), posdata::EIdAllocation);
}

TEST_P(AliasHelpersTest, SalespersonLookUps)
{
    // A salesperson who is not found gives -8888 and not an error, and one who has left counts as
    // not found.
    EXPECT_EQ(posdata::GetEmployeeIDByEmpCode(QStringLiteral("101")), 1);
    EXPECT_EQ(posdata::GetEmployeeIDByEmpCode(QStringLiteral("103")), -8888); // has left
    // The quotes have to stay part of the code that is looked up; read as SQL, the condition would
    // hold for every employee.
    EXPECT_EQ(posdata::GetEmployeeIDByEmpCode(QStringLiteral("' or '1'='1")), -8888);
    EXPECT_EQ(posdata::GetEmpCodeByEmployeeID(2), QStringLiteral("102"));
    // In this direction "not found" is an empty text, not the number used above.
    EXPECT_EQ(posdata::GetEmpCodeByEmployeeID(3), QString());
}

TEST_P(AliasHelpersTest, OptionsAndPeriodComeFromTheServerWhileOnline)
{
    EXPECT_EQ(posdata::GetAccountOption(QStringLiteral("weightprecode")), QStringLiteral("28"));
    EXPECT_EQ(posdata::GetAccountOption(QStringLiteral("NoSuchOption")), QString());
    // Starts from values that are no real period, so the checks below show that the call filled in
    // both.
    int year = 0, month = 0;
    ASSERT_TRUE(posdata::ReadPosPeriod(year, month));
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 1);
}

// Closing the server's connection plays the failure. The helper must still answer, from the local
// copy, and leave the register in stand-alone mode.
TEST_P(AliasHelpersTest, AFailingServerSwitchesToTheLocalCopy)
{
    // The local copy gets 29 where the server's demo data has 28, so the answer tells which
    // database it came from.
    localAlias->execSQL(QStringLiteral("insert into AccountSetup (OptionID, OpTionName, OptionValue) values (1, 'WeightPreCode', '29')"));
    server->Close();

    EXPECT_EQ(posdata::GetAccountOption(QStringLiteral("WeightPreCode")), QStringLiteral("29"));
    EXPECT_FALSE(posdata::bOnline);
    // The fake host counts the calls, so this also shows that a single failure switches over once
    // and not repeatedly.
    EXPECT_EQ(host.switchedOffline, 1);
}

// Parameterised suites are instantiated by fixture name, so the derived fixture needs a line of
// its own.
TAVOR_ENGINE_TEST_SUITE(ProceduresTest);
TAVOR_ENGINE_TEST_SUITE(AliasHelpersTest);

} // namespace
