// Statements written for the old server: the owner prefix ("dbo.") and procedure
// calls ("EXEC Name args", "select * from dbo.Name(args)"), on both engines.

#include "dbtest_engines.h"

#include "platform/db/procedurecall.h"
#include "platform/db/query.h"
#include "platform/db/storedproc.h"
#include "support/localzone.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// SQLite holds no procedures: the program registers them in C++, as the real
// procedures are registered by the data layer.
void registerSqliteProcedures()
{
    // NULL in gives NULL out, as an SQL expression would; 2.5 gives 5.0.
    Database::registerFunction("DoublePrice", 1, [](const QVariantList &args) {
        return args.value(0).isNull() ? QVariant() : QVariant(args.value(0).toDouble() * 2);
    });
    // A row procedure hands back its select as the result, which is what lets a call to it be
    // opened like a query.
    StoredProc::registerRowProcedure(
        "CommodityByCode", {"@Code"},
        [](Database &db, TParams &p) {
            return db.run("select CommodityID, Code, Name from Commodity where Code = :c order by CommodityID",
                          {{"c", p.ParamByName("@Code").Value()}});
        },
        Engine::SQLite);
    StoredProc::registerProcedure(
        "FetchKeyValue", {"@TableName"},
        [](Database &db, TParams &p) {
            // The first call for a name inserts 1, each later one adds 1 and returns the new
            // number. upper() makes "bill" and "Bill" share the row BILL.
            QSqlQuery q = db.run("insert into KeyValues (TableName, KeyValue) values (upper(:t), 1) "
                                 "on conflict (TableName) do update set KeyValue = KeyValue + 1 returning KeyValue",
                                 {{"t", p.ParamByName("@TableName").Value()}});
            q.next();
            const QVariant value = q.value(0);
            // The value is copied out beforehand because finish() ends the access to the row.
            q.finish();
            // The output is optional: the registration lists just @TableName, so a caller that
            // wants the number adds @R_KeyValue itself.
            if (TParam *out = p.FindParam("@R_KeyValue"))
                out->setValue(value);
        },
        Engine::SQLite);
}

class SqlProcedureTest : public dbtest::EngineTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the inserts below need its connection. The
        // registration is repeated for every test under the same names.
        dbtest::EngineTest::SetUp();
        registerSqliteProcedures();
        exec("insert into Commodity (CommodityID, Code, Name, Price) values (1, 'A1', 'Apple', 2.5)");
        exec("insert into Commodity (CommodityID, Code, Name, Price) values (2, 'B2', 'Pear', 3)");
    }

    // Binds code only if the statement has a parameter, which must then be named "code"; for a
    // call with a literal argument the value is ignored. The caller owns the opened query.
    std::unique_ptr<Query> open(const QString &sql, const QVariant &code = QVariant())
    {
        auto q = std::make_unique<Query>(&db());
        q->setSQL(sql);
        if (q->ParamCount() > 0)
            q->ParamByName("code").setValue(code);
        q->Open();
        return q;
    }
};

TEST_P(SqlProcedureTest, OwnerPrefixIsDroppedBeforeTablesAndKeptInsideTexts)
{
    // Covers the prefix before a function, before a table in capitals, inside a text and inside a
    // comment. The label must come back with its "dbo." intact.
    auto q = open("select dbo.DoublePrice(Price) as Twice, 'dbo.Commodity' as Label "
                  "from DBO.Commodity where Code = :code -- dbo.nothing",
                  "A1");
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(q->FieldByName("Twice")->AsFloat(), 5.0);
    EXPECT_EQ(q->FieldByName("Label")->AsString(), "dbo.Commodity");

    // Writes go the same way.
    Query upd(&db());
    upd.setSQL("update dbo.Commodity set Price = dbo.DoublePrice(Price) where Code = :code");
    upd.ParamByName("code").setAsString("B2");
    // One row is hit, and its price goes from 3 to 6.
    EXPECT_EQ(upd.ExecSQL(), 1);
    EXPECT_DOUBLE_EQ(scalar("select Price from Commodity where Code = 'B2'").toDouble(), 6.0);
}

TEST_P(SqlProcedureTest, TableValuedProcedureOpensAsAQuery)
{
    // The argument comes as a literal or as a marker, with and without the owner, and once with a
    // closing ';', which does not count as a second statement here.
    for (const char *sql : {"EXEC CommodityByCode 'A1'", "exec dbo.CommodityByCode :code",
                            "select * from dbo.CommodityByCode(:code)", "SELECT * FROM CommodityByCode( 'A1' );"}) {
        SCOPED_TRACE(sql);
        auto q = open(sql, "A1");
        ASSERT_EQ(q->RecordCount(), 1);
        EXPECT_EQ(q->FieldByName("CommodityID")->AsInteger(), 1);
        EXPECT_EQ(q->FieldByName("Name")->AsString(), "Apple");
    }
    // A code without a match gives an open, empty result and no error.
    EXPECT_TRUE(open("EXEC CommodityByCode 'no such code'")->IsEmpty());
}

TEST_P(SqlProcedureTest, ExecRunsAProcedureThatWrites)
{
    Query call(&db());
    call.setSQL("EXEC dbo.FetchKeyValue 'bill'");
    call.ExecSQL();
    call.setSQL("EXEC FetchKeyValue :t");
    call.ParamByName("t").setAsString("Bill");
    call.ExecSQL();
    // The calls with 'bill' and 'Bill' counted on the same row, 1 and then 2, so the call by name
    // below must return 3.
    EXPECT_EQ(scalar("select KeyValue from KeyValues where TableName = 'BILL'").toInt(), 2);

    // The same procedure by name, with its output.
    StoredProc sp(&db());
    sp.setStoredProcName("dbo.FetchKeyValue");
    sp.Params().CreateParam(ftString, "@TableName", ptInput).setAsString("bill");
    // The output parameter has to exist before ExecProc, because the procedure fills it only if it
    // finds it.
    sp.Params().CreateParam(ftInteger, "@R_KeyValue", ptOutput);
    sp.ExecProc();
    EXPECT_EQ(sp.ParamByName("@R_KeyValue").AsInteger(), 3);
}

TEST_P(SqlProcedureTest, UnknownOrMalformedCallsFailWithoutSideEffects)
{
    // An unknown name, a second statement after a valid call, and a list that ends in a comma.
    // Open and ExecSQL must both refuse each, and the final count of 2 shows that the delete did
    // not run.
    for (const char *sql : {"EXEC NoSuchProcedure 1", "EXEC CommodityByCode 'A1'; delete from Commodity",
                            "EXEC dbo.CommodityByCode 'A1', "}) {
        SCOPED_TRACE(sql);
        Query q(&db());
        q.setSQL(sql);
        EXPECT_THROW(q.Open(), EDBEngineError);
        EXPECT_THROW(q.ExecSQL(), EDBEngineError);
    }
    EXPECT_EQ(scalar("select count(*) from Commodity").toInt(), 2);
}

TAVOR_ENGINE_TEST_SUITE(SqlProcedureTest);

// The prefix rule itself: SQLite has no owners at all; PostgreSQL keeps the
// functions in dbo and the tables in public.
TEST(OwnerPrefix, DroppedWhereTheEngineHasNoSuchOwner)
{
    struct Case
    {
        const char *sql;
        const char *sqlite;
        const char *postgres;
    };
    // On PostgreSQL a "(" after the name marks a function and keeps the prefix, even past a blank
    // as in dbo.G (y). In master.dbo.sysdatabases the dbo is a middle part, and in xdbo.a and :dbo
    // it is no owner, so those texts stay as they are on both engines.
    const Case cases[] = {
        {"select * from dbo.T", "select * from T", "select * from T"},
        {"select dbo.F(x), dbo.G (y) from dbo.T", "select F(x), G (y) from T", "select dbo.F(x), dbo.G (y) from T"},
        {"select 'dbo.T', \"dbo.T\" from x", "select 'dbo.T', \"dbo.T\" from x", "select 'dbo.T', \"dbo.T\" from x"},
        {"select * from master.dbo.sysdatabases", "select * from master.dbo.sysdatabases",
         "select * from master.dbo.sysdatabases"},
        {"select xdbo.a, :dbo from t", "select xdbo.a, :dbo from t", "select xdbo.a, :dbo from t"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(dropOwnerPrefix(Engine::SQLite, c.sql), c.sqlite);
        EXPECT_EQ(dropOwnerPrefix(Engine::PostgreSQL, c.sql), c.postgres);
    }
}

} // namespace

// A date read as a date-time is its midnight as the till's clock reads it, also on a
// day whose midnight the zone skips (Qt's start of that day is 01:00).
TEST(ProcedureDateParameter, ReadsAsTheMidnightOfItsDayWhereTheZoneSkipsIt)
{
    const testsupport::LocalZone santiago("America/Santiago");
    // In Santiago the clock jumps from 00:00 to 01:00 on 8 September 2024. The 9th is an ordinary
    // day, and at the midnight that begins 7 April the clock goes back to 23:00 of the 6th.
    for (const QDate day : {QDate(2024, 9, 8), QDate(2024, 9, 9), QDate(2024, 4, 7)}) {
        // The parameter is declared as a date-time but set as a date, so the read has to supply
        // the time of day.
        TParam param(QStringLiteral("@Day"), ftDateTime);
        param.setAsDate(day);
        const QDateTime read = param.AsDateTime();
        EXPECT_EQ(read.date(), day);
        EXPECT_EQ(read.time(), QTime(0, 0)) << qPrintable(day.toString(Qt::ISODate));
    }
}
