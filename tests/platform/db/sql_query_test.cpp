/*
 * Runs Query against a real table and checks typed reads, bound parameters, affected row counts
 * and the writing back of edited rows. Each test starts from the three rows of SetUp and builds
 * its query with query(), which leaves it closed so that parameters, a key or update statements
 * can be set before Open. Edits go through the dataset states: Edit or Append, field changes, then
 * Post, which returns to browsing or throws and keeps the edit. What reached the database is read
 * with scalar(), past the query's own rows.
 */
#include "dbtest_engines.h"

#include "platform/db/query.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class SqlQueryTest : public dbtest::EngineTest
{
protected:
    void SetUp() override
    {
        dbtest::EngineTest::SetUp();
        // The times lie on both sides of a midnight: row 1 on the last millisecond of 31 January,
        // row 2 one millisecond into 1 February. Row 3 has no price, date or time, for the null
        // checks. Changing these values shifts the ranges and counts expected below.
        const QList<QVariantList> rows = {
            {1, "A1", "Apple", 2.5, QDate(2024, 1, 31), QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59, 999))},
            {2, "B2", "Pear", 3.25, QDate(2024, 2, 1), QDateTime(QDate(2024, 2, 1), QTime(0, 0, 0, 1))},
            {3, "C3", "Plum", QVariant(), QVariant(), QVariant()},
        };
        for (const auto &r : rows)
            exec("insert into Commodity (CommodityID, Code, Name, Price, CreateDate, UpdateTime) "
                 "values (:id, :code, :name, :price, :cd, :ut)",
                 {{"id", r[0]}, {"code", r[1]}, {"name", r[2]}, {"price", r[3]}, {"cd", r[4]}, {"ut", r[5]}});
    }

    std::unique_ptr<Query> query(const QString &sql)
    {
        auto q = std::make_unique<Query>(&db());
        q->setSQL(sql);
        return q;
    }
};

TEST_P(SqlQueryTest, OpenFetchesAllRowsWithTypedFields)
{
    auto q = query("select CommodityID, Code, Price, CreateDate, UpdateTime from Commodity order by CommodityID");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->FieldByName("CreateDate")->DataType(), ftDate);
    EXPECT_EQ(q->FieldByName("UpdateTime")->DataType(), ftDateTime);
    EXPECT_EQ(q->FieldByName("CommodityID")->DataType(), ftInteger);
    EXPECT_EQ(q->FieldByName("Price")->AsFloat(), 2.5);
    EXPECT_EQ(q->FieldByName("CreateDate")->AsDateTime().date(), QDate(2024, 1, 31));
    // Milliseconds survive the round trip on both engines.
    EXPECT_EQ(q->FieldByName("UpdateTime")->AsDateTime(), QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59, 999)));
    // The last row by CommodityID is number 3, the one stored with NULLs. Its fields must read as
    // null although the first row gave those columns values.
    q->Last();
    EXPECT_TRUE(q->FieldByName("Price")->IsNull());
    EXPECT_TRUE(q->FieldByName("CreateDate")->IsNull());
}

TEST_P(SqlQueryTest, BoundDatesCompareAndRangeCorrectly)
{
    // A timestamp bound at the last millisecond of a day is still that day, and the
    // day after does not include it: text forms must sort like the times they hold.
    struct Case
    {
        QVariant from;
        QVariant to;
        QStringList codes;
    } cases[] = {
        {QDateTime(QDate(2024, 1, 31), QTime(0, 0)), QDateTime(QDate(2024, 2, 1), QTime(0, 0)), {"A1"}},
        {QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59, 999)), QDateTime(QDate(2024, 2, 1), QTime(0, 0, 0, 2)),
         {"A1", "B2"}},
        {QDateTime(QDate(2024, 2, 1), QTime(0, 0, 0, 2)), QDateTime(QDate(2025, 1, 1), QTime(0, 0)), {}},
    };
    for (const auto &c : cases) {
        // The lower bound is included and the upper one is not. From 23:59:59.999 up to
        // 00:00:00.002 takes both A1 and B2, which lies at .001; starting at .002 finds neither.
        // Row 3 is in no range, since a comparison with NULL is not true.
        auto q = query("select Code from Commodity where UpdateTime >= :from and UpdateTime < :to order by Code");
        q->ParamByName("from").setValue(c.from);
        q->ParamByName("to").setValue(c.to);
        q->Open();
        QStringList codes;
        for (q->First(); !q->Eof(); q->Next())
            codes << q->FieldByName("Code")->AsString();
        EXPECT_EQ(codes, c.codes) << c.from.toDateTime().toString(Qt::ISODateWithMs).toStdString();
    }
    // A date parameter selects by date column.
    auto q = query("select Code from Commodity where CreateDate = :d");
    q->ParamByName("d").setAsDate(QDate(2024, 2, 1));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("Code")->AsString(), "B2");
}

TEST_P(SqlQueryTest, StoredDateTimeTextHasBlankAndMilliseconds)
{
    if (!isSQLite())
        GTEST_SKIP() << "PostgreSQL keeps a typed timestamp";
    // SQLite compares these values as text, so all must share one form. With a "T" in place of the
    // blank a time would sort after every blank form of the same day, and the fraction needs its
    // leading zeros for .001 to sort before .002.
    EXPECT_EQ(scalar("select UpdateTime from Commodity where CommodityID = 2").toString(), "2024-02-01 00:00:00.001");
    EXPECT_EQ(scalar("select CreateDate from Commodity where CommodityID = 2").toString(), "2024-02-01");
}

TEST_P(SqlQueryTest, ParametersBindNullsAndRefuseMissingValues)
{
    auto q = query("update Commodity set Price = :price where Code = :code");
    q->ParamByName("price").setAsFloat(1);
    // Clear after a value leaves the parameter given but null, so the update runs and writes NULL.
    // That differs from a parameter that was not set at all, which is refused further down.
    q->ParamByName("price").Clear();
    q->ParamByName("code").setAsString("A1");
    EXPECT_EQ(q->ExecSQL(), 1);
    EXPECT_TRUE(scalar("select Price from Commodity where Code = 'A1'").isNull());

    // A value that looks like SQL stays a value.
    q->ParamByName("code").setAsString("A1' or '1'='1");
    // No code equals the whole text, so no row is hit. Joined into the statement, it would have
    // matched every row.
    EXPECT_EQ(q->ExecSQL(), 0);

    auto unbound = query("select * from Commodity where Code = :code");
    // The missing value is reported by an exception, and the query must stay closed afterwards.
    EXPECT_THROW(unbound->Open(), EDatabaseError);
    EXPECT_FALSE(unbound->Active());
    EXPECT_THROW(unbound->ParamByName("nosuch"), EDatabaseError);
}

TEST_P(SqlQueryTest, ExecSqlReportsRowsAffected)
{
    auto q = query("update Commodity set Closed = 'T' where CommodityID >= :low");
    q->ParamByName("low").setAsInteger(2);
    // Rows 2 and 3 satisfy the condition. The second run reuses the query with a new value, and a
    // count of 0 is a normal result.
    EXPECT_EQ(q->ExecSQL(), 2);
    EXPECT_EQ(q->RowsAffected(), 2);
    q->ParamByName("low").setAsInteger(99);
    EXPECT_EQ(q->ExecSQL(), 0);
}

TEST_P(SqlQueryTest, QueryWithoutKeyIsReadOnly)
{
    // Neither an update table nor update statements are set, so the query has no way to write a
    // row back. Edit must throw and leave the state at browsing.
    auto q = query("select Code, Name from Commodity");
    q->Open();
    EXPECT_FALSE(q->CanModify());
    EXPECT_ANY_THROW(q->Edit());
    EXPECT_EQ(q->State(), dsBrowse);
}

TEST_P(SqlQueryTest, KeyedQueryWritesBackAndKeepsSpelling)
{
    auto q = query("select CommodityID, Code, Name from Commodity order by CommodityID");
    // The key column is part of the select, which lets a write find its row. The table is named in
    // another case than in the select.
    q->setUpdateTable("commodity", "CommodityID");
    q->Open();
    // The programs' spelling of the columns, also where the engine folds case.
    EXPECT_EQ(q->Fields(1)->FieldName(), "Code");
    q->Edit();
    q->FieldByName("Name")->setAsString("Green apple");
    q->Post();
    EXPECT_EQ(scalar("select Name from Commodity where CommodityID = 1").toString(), "Green apple");

    q->Append();
    q->FieldByName("CommodityID")->setAsInteger(4);
    q->FieldByName("Code")->setAsString("D4");
    q->FieldByName("Name")->setAsString("Date");
    q->Post();
    // The table's default filled the column the query did not give.
    EXPECT_EQ(scalar("select Closed from Commodity where CommodityID = 4").toString(), "F");

    // After Post the query stands on the row just appended, so this removes number 4.
    q->Delete();
    EXPECT_EQ(scalar("select count(*) from Commodity where CommodityID = 4").toInt(), 0);
}

TEST_P(SqlQueryTest, FailedPostKeepsEditStateValuesAndDatabase)
{
    auto q = query("select CommodityID, Code, Name from Commodity order by CommodityID");
    q->setUpdateTable("Commodity", "CommodityID");
    q->Open();
    q->Append();
    q->FieldByName("CommodityID")->setAsInteger(9);
    q->FieldByName("Code")->setAsString("A1"); // taken by row 1
    q->FieldByName("Name")->setAsString("Duplicate");
    try {
        q->Post();
        FAIL() << "a duplicate code was posted";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), DBIERR_KEYVIOL);
    }
    // The refused insert stays open with its values, so the user can correct one field and post
    // again without typing the rest. The table still has its three rows.
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(q->FieldByName("CommodityID")->AsInteger(), 9);
    EXPECT_EQ(q->FieldByName("Code")->AsString(), "A1");
    EXPECT_EQ(scalar("select count(*) from Commodity").toInt(), 3);
    // Mending the value lets the same insert through.
    q->FieldByName("Code")->setAsString("E9");
    q->Post();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(scalar("select Name from Commodity where Code = 'E9'").toString(), "Duplicate");
}

TEST_P(SqlQueryTest, RowChangedByAnotherUserGivesRecordDeleted)
{
    auto q = query("select CommodityID, Code, Name from Commodity order by CommodityID");
    q->setUpdateTable("Commodity", "CommodityID");
    q->Open();

    // A second connection deletes the row while the query still holds its copy of it, as another
    // till might.
    auto other = openAnother();
    other->execSQL("delete from Commodity where CommodityID = 1");

    q->Edit();
    q->FieldByName("Name")->setAsString("Gone");
    try {
        q->Post();
        FAIL() << "an update that touched no row passed";
    } catch (const EDBEngineError &e) {
        // The update runs without an SQL error but touches no row, and that count is what turns
        // into DBIERR_KEYDELETED.
        EXPECT_EQ(e.errorCode(), DBIERR_KEYDELETED);
    }
    EXPECT_EQ(q->State(), dsEdit);
    // The refused Post left the row in edit state, so the edit is dropped before moving on.
    q->Cancel();
    q->Next(); // row 2 still exists, row 1 is gone for deletes too
    q->Prior();
    EXPECT_THROW(q->Delete(), EDBEngineError);
    // The refused delete must not take the row out of the query either, so all three are still
    // counted.
    EXPECT_EQ(q->RecordCount(), 3);
}

TEST_P(SqlQueryTest, UpdateStatementsWriteWithOldAndNewValues)
{
    auto q = query("select Code, Name from Commodity order by Code");
    UpdateSQL u;
    // :Code takes the edited value and :OLD_Code the one read before the edit. The condition needs
    // the old one because the edit changes the key itself: A1 becomes A9, and a search for A9
    // would find nothing.
    u.ModifySQL = "update Commodity set Code = :Code, Name = :Name where Code = :OLD_Code";
    // The select has no CommodityID, so the statement supplies a fixed number, which the check
    // after Append looks for.
    u.InsertSQL = "insert into Commodity (CommodityID, Code, Name) values (50, :Code, :Name)";
    u.DeleteSQL = "delete from Commodity where Code = :OLD_Code";
    q->setUpdateObject(u);
    q->Open();
    ASSERT_TRUE(q->CanModify());
    q->Edit();
    q->FieldByName("Code")->setAsString("A9");
    q->Post();
    // Asking for CommodityID 1 as well shows that the existing row was renamed and not replaced by
    // a new one.
    EXPECT_EQ(scalar("select count(*) from Commodity where Code = 'A9' and CommodityID = 1").toInt(), 1);

    q->Append();
    q->FieldByName("Code")->setAsString("Z50");
    q->FieldByName("Name")->setAsString("Zest");
    q->Post();
    EXPECT_EQ(scalar("select Name from Commodity where CommodityID = 50").toString(), "Zest");

    // Moves to the row to be deleted; its code goes into :OLD_Code.
    ASSERT_TRUE(q->Locate("Code", "B2"));
    q->Delete();
    EXPECT_EQ(scalar("select count(*) from Commodity where Code = 'B2'").toInt(), 0);
}

TEST_P(SqlQueryTest, SessionNameFindsTheDatabase)
{
    // This connection carries a name, and the query, created without a database, finds it by that
    // name in another case.
    auto named = openAnother("TestStartupDB");
    Query q;
    q.setDatabaseName("teststartupdb");
    q.setSQL("select count(*) as n from Commodity");
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 3);
    // Once the named connection is released, its name leads nowhere and Open must throw, even
    // though the fixture's own connection is still there.
    named.reset();
    Query lost;
    lost.setDatabaseName("TestStartupDB");
    lost.setSQL("select 1");
    EXPECT_THROW(lost.Open(), EDatabaseError);
}

TAVOR_ENGINE_TEST_SUITE(SqlQueryTest);

} // namespace
