/*
 * Checks table access, cached updates, batch copying and stored procedures against a live
 * database, with SQLite and PostgreSQL as the engines. The base fixture supplies the connection
 * and the SQL helpers exec and scalar; SetUp then seeds two commodities and one unit that the
 * expected counts build on. Tests change rows through a Table, BatchMove or StoredProc and then
 * read the result back with plain SQL, so a value that sits only in the dataset's memory does not
 * pass for a stored one. Cached changes follow a fixed order: edit and Post, ApplyUpdates, and,
 * inside a caller's transaction, Commit and then CommitUpdates.
 */
#include "dbtest_engines.h"

#include "platform/db/batchmove.h"
#include "platform/db/memdataset.h"
#include "platform/db/storedproc.h"
#include "platform/db/table.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Fixture with the seed rows that the literals in the tests rely on: commodity 1 is A1 Apple at
// 2.5, commodity 2 is B2 Pear at 3, and unit 10 belongs to commodity 1. Changing a seed row means
// revisiting the counts and names expected below.
class SqlTableTest : public dbtest::EngineTest
{
protected:
    void SetUp() override
    {
        // The base setup has to come first, since the inserts run through the connection it
        // provides.
        dbtest::EngineTest::SetUp();
        exec("insert into Commodity (CommodityID, Code, Name, Price) values (1, 'A1', 'Apple', 2.5)");
        exec("insert into Commodity (CommodityID, Code, Name, Price) values (2, 'B2', 'Pear', 3)");
        exec("insert into CommodityUnit (UnitID, CommodityID, UnitName) values (10, 1, 'box')");
    }

    // Returns the table still closed, so a test can set cached updates or an index before Open.
    // The Table keeps using the fixture's database, and the caller owns it.
    std::unique_ptr<Table> table(const QString &name)
    {
        auto t = std::make_unique<Table>(&db());
        t->setTableName(name);
        return t;
    }

    // The name is joined into the SQL text unquoted, so pass only literal table names. The count
    // comes from the database, not from an open dataset, and therefore leaves out pending cached
    // changes.
    int count(const QString &table) { return scalar("select count(*) from " + table).toInt(); }
};

TEST_P(SqlTableTest, TableNameMustBeOneOfTheDatabasesTables)
{
    // The bad name is accepted by setTableName and rejected at Open. The cases cover an unknown
    // table, a valid name followed by a second statement, one followed by a comment mark, and an
    // empty name.
    for (const char *name : {"NoSuchTable", "Commodity; delete from Commodity", "Commodity --", ""}) {
        SCOPED_TRACE(name);
        auto t = table(name);
        EXPECT_THROW(t->Open(), EDatabaseError);
        EXPECT_FALSE(t->Active());
    }
    // Both seed rows are still there, which shows that the delete inside the second name never
    // ran.
    EXPECT_EQ(count("Commodity"), 2);
    // Letter case and the old owner prefix do not matter.
    auto t = table("dbo.COMMODITY");
    t->Open();
    EXPECT_EQ(t->RecordCount(), 2);
}

TEST_P(SqlTableTest, AppendEditDeleteWriteBackByPrimaryKey)
{
    auto t = table("Commodity");
    t->Open();
    t->Append();
    t->FieldByName("CommodityID")->setAsInteger(3);
    t->FieldByName("Code")->setAsString("C3");
    t->FieldByName("Name")->setAsString("Plum");
    t->Post();
    // The row as the table holds it, defaults included.
    EXPECT_EQ(t->FieldByName("Closed")->AsString(), "F");

    // After the insert the cursor is on Plum, so Locate has to move it to Pear before Edit.
    // Without the move, the price would go to the wrong row.
    ASSERT_TRUE(t->Locate("Code", "B2"));
    t->Edit();
    t->FieldByName("Price")->setAsFloat(4.75);
    t->Post();
    ASSERT_TRUE(t->Locate("Code", "C3"));
    t->Delete();

    // A second Table reads the rows afresh, so the check does not depend on what the first one
    // remembers.
    auto check = table("Commodity");
    check->setIndexFieldNames("CommodityID");
    check->Open();
    ASSERT_EQ(check->RecordCount(), 2);
    // Sorted by CommodityID with Plum deleted, the rows are 1 and 2. Last therefore lands on Pear,
    // whose price went from 3 to 4.75.
    check->Last();
    EXPECT_EQ(check->FieldByName("Price")->AsFloat(), 4.75);
}

// Body is the one column here that a caller must fill. The next test posts notes with nothing but
// Body set, which works only if Flag and NoteID are not demanded.
TEST_P(SqlTableTest, RequiredColumnsAreRequiredFieldsUnlessTheEngineFillsThem)
{
    auto t = table("Note");
    t->Open();
    EXPECT_TRUE(t->FieldByName("Body")->Required());
    EXPECT_FALSE(t->FieldByName("Flag")->Required()); // has a default
    EXPECT_FALSE(t->FieldByName("NoteID")->Required()); // generated
}

TEST_P(SqlTableTest, GeneratedKeyAndDefaultsComeBackAfterPost)
{
    auto t = table("Note");
    t->Open();
    for (const char *body : {"first", "second"}) {
        t->Append();
        t->FieldByName("Body")->setAsString(body);
        t->Post();
    }
    EXPECT_EQ(t->FieldByName("Flag")->AsString(), "False");
    // The cursor is still on the second note. Its key is above 1 only if the generated value was
    // read back into the row after Post.
    const int second = t->FieldByName("NoteID")->AsInteger();
    EXPECT_GT(second, 1);
    // The fresh row can be changed at once: it is found by its generated key.
    t->Edit();
    t->FieldByName("Flag")->setAsString("True");
    t->Post();
    EXPECT_EQ(scalar("select Flag from Note where NoteID = :id", {{"id", second}}).toString(), "True");
}

TEST_P(SqlTableTest, EmptyTableDeletesEveryRow)
{
    auto t = table("CommodityUnit");
    t->Open();
    t->EmptyTable();
    EXPECT_EQ(t->RecordCount(), 0);
    EXPECT_EQ(count("CommodityUnit"), 0);
    EXPECT_EQ(count("Commodity"), 2);
}

// ---- cached updates ------------------------------------------------------------

TEST_P(SqlTableTest, CachedUpdatesReachTheDatabaseOnlyOnApply)
{
    auto t = table("Commodity");
    t->setCachedUpdates(true);
    t->Open();
    t->Append();
    t->FieldByName("CommodityID")->setAsInteger(3);
    t->FieldByName("Code")->setAsString("C3");
    t->FieldByName("Name")->setAsString("Plum");
    t->Post();
    ASSERT_TRUE(t->Locate("Code", "A1"));
    t->Edit();
    t->FieldByName("Name")->setAsString("Red apple");
    t->Post();
    ASSERT_TRUE(t->Locate("Code", "B2"));
    t->Delete();
    // One insert and one delete cancel out, so the count would be 2 after applying as well. The
    // unchanged name on the next line is what shows that the edit is still pending.
    EXPECT_EQ(count("Commodity"), 2);
    EXPECT_EQ(scalar("select Name from Commodity where CommodityID = 1").toString(), "Apple");

    t->ApplyUpdates();
    EXPECT_FALSE(t->UpdatesPending());
    // With no transaction open beforehand, ApplyUpdates starts and ends its own, and clears the
    // pending changes itself. Compare the test where the caller holds the transaction.
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(scalar("select Name from Commodity where CommodityID = 1").toString(), "Red apple");
    EXPECT_EQ(scalar("select count(*) from Commodity where CommodityID = 2").toInt(), 0);
    EXPECT_EQ(scalar("select Name from Commodity where CommodityID = 3").toString(), "Plum");
}

TEST_P(SqlTableTest, FailedApplyLeavesNothingAndKeepsTheChangesPending)
{
    exec("delete from CommodityUnit");
    auto t = table("Commodity");
    t->setCachedUpdates(true);
    t->Open();
    // The valid edit is made before the clashing insert, so there is an earlier change whose
    // rollback can be observed.
    ASSERT_TRUE(t->Locate("Code", "A1"));
    t->Edit();
    t->FieldByName("Name")->setAsString("Changed");
    t->Post();
    t->Append();
    t->FieldByName("CommodityID")->setAsInteger(3);
    t->FieldByName("Code")->setAsString("B2"); // collides with row 2 at apply time
    t->FieldByName("Name")->setAsString("Clash");
    t->Post();

    try {
        t->ApplyUpdates();
        FAIL() << "a key violation was applied";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), DBIERR_KEYVIOL);
    }
    EXPECT_FALSE(db().InTransaction());
    // The change that went through before the failure was rolled back with it.
    EXPECT_EQ(scalar("select Name from Commodity where CommodityID = 1").toString(), "Apple");
    EXPECT_EQ(count("Commodity"), 2);
    EXPECT_TRUE(t->UpdatesPending());

    // Mended, the same pending changes apply.
    ASSERT_TRUE(t->Locate("CommodityID", 3));
    // The located row exists only as a pending insert. Editing it changes what that insert will
    // send, so the retry adds one row and the count goes from 2 to 3.
    t->Edit();
    t->FieldByName("Code")->setAsString("C3");
    t->Post();
    t->ApplyUpdates();
    EXPECT_EQ(scalar("select Name from Commodity where CommodityID = 1").toString(), "Changed");
    EXPECT_EQ(count("Commodity"), 3);
}

// PostgreSQL cannot hold a NUL in text (libpq would store "ab" of "ab\0cd"), so neither engine
// takes one: the write is refused with the reason and what went before it is rolled back.
TEST_P(SqlTableTest, ATextWithANulIsRefusedOnBothEngines)
{
    // Built from parts as a QString, which carries its own length, so all five characters survive,
    // the NUL among them.
    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    try {
        db().execSQL("insert into Commodity (CommodityID, Code, Name) values (3, 'C3', :name)", {{"name", withNul}});
        // ADD_FAILURE records the failure and carries on, so the cached-update half below still
        // runs; FAIL would leave the test here.
        ADD_FAILURE() << "a text with a NUL was written";
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.message().contains("NUL")) << e.message().toStdString();
    }
    EXPECT_EQ(count("Commodity"), 2);

    auto t = table("Commodity");
    t->setCachedUpdates(true);
    t->Open();
    ASSERT_TRUE(t->Locate("Code", "A1"));
    t->Edit();
    t->FieldByName("Name")->setAsString("Changed");
    t->Post();
    t->Append();
    t->FieldByName("CommodityID")->setAsInteger(3);
    t->FieldByName("Code")->setAsString("C3");
    t->FieldByName("Name")->setAsString(withNul);
    t->Post();
    EXPECT_THROW(t->ApplyUpdates(), EDBEngineError);
    EXPECT_EQ(scalar("select Name from Commodity where CommodityID = 1").toString(), "Apple");
    EXPECT_EQ(count("Commodity"), 2);
    EXPECT_TRUE(t->UpdatesPending());
}

TEST_P(SqlTableTest, ApplyInsideCallersTransactionFollowsItsRollback)
{
    auto t = table("Commodity");
    t->setCachedUpdates(true);
    t->Open();
    // The later checks read commodity 1, so the edit counts on First landing on Apple.
    t->First();
    t->Edit();
    t->FieldByName("Name")->setAsString("Inside");
    t->Post();

    db().StartTransaction();
    t->ApplyUpdates();
    EXPECT_TRUE(db().InTransaction());
    EXPECT_TRUE(t->UpdatesPending()); // final only when the caller commits
    db().Rollback();
    EXPECT_EQ(scalar("select Name from Commodity where CommodityID = 1").toString(), "Apple");

    // The rollback left the edit pending, so the same change can be sent again without another
    // Edit.
    db().StartTransaction();
    t->ApplyUpdates();
    db().Commit();
    // Call this only after Commit has succeeded: it drops the pending state, and a rollback after
    // it would leave nothing to send again.
    t->CommitUpdates();
    EXPECT_FALSE(t->UpdatesPending());
    EXPECT_EQ(scalar("select Name from Commodity where CommodityID = 1").toString(), "Inside");
}

TEST_P(SqlTableTest, CachedInsertsGetTheirGeneratedKeysAtApply)
{
    auto t = table("Note");
    t->setCachedUpdates(true);
    t->Open();
    for (const char *body : {"first", "second"}) {
        t->Append();
        t->FieldByName("Body")->setAsString(body);
        t->Post();
    }
    EXPECT_TRUE(t->FieldByName("NoteID")->IsNull());
    t->ApplyUpdates();

    for (const char *body : {"first", "second"}) {
        SCOPED_TRACE(body);
        // Looking up each note by its body and comparing keys catches two generated keys that were
        // handed to the wrong rows, which a mere null check would miss.
        ASSERT_TRUE(t->Locate("Body", body));
        EXPECT_EQ(t->FieldByName("NoteID")->AsInteger(),
                  scalar("select NoteID from Note where Body = :b", {{"b", body}}).toInt());
        EXPECT_EQ(t->FieldByName("Flag")->AsString(), "False"); // the default, as stored
    }
    // The key finds the row again: a later change is written to it, not lost.
    ASSERT_TRUE(t->Locate("Body", "second"));
    t->Edit();
    t->FieldByName("Flag")->setAsString("True");
    t->Post();
    t->ApplyUpdates();
    EXPECT_EQ(scalar("select Flag from Note where Body = 'second'").toString(), "True");
    // The second apply sent just the changed flag. Had the inserts been sent again, there would be
    // more than two notes.
    EXPECT_EQ(scalar("select count(*) from Note").toInt(), 2);
}

TEST_P(SqlTableTest, KeyOfAnApplyInsideARolledBackTransactionIsNotReused)
{
    auto t = table("Note");
    t->setCachedUpdates(true);
    t->Open();
    t->Append();
    t->FieldByName("Body")->setAsString("master");
    t->Post();

    db().StartTransaction();
    t->ApplyUpdates();
    // Inside the caller's transaction the key is there at once (details need it).
    EXPECT_FALSE(t->FieldByName("NoteID")->IsNull());
    db().Rollback();

    // Another writer takes the next key meanwhile; the retried insert gets its own.
    exec("insert into Note (Body) values ('other')");
    db().StartTransaction();
    t->ApplyUpdates();
    db().Commit();
    t->CommitUpdates();
    // The key in the dataset must be the one stored for 'master'. If the key from the rolled-back
    // attempt had been kept, it could now point at the 'other' note.
    EXPECT_EQ(t->FieldByName("NoteID")->AsInteger(),
              scalar("select NoteID from Note where Body = 'master'").toInt());
    EXPECT_EQ(scalar("select count(*) from Note").toInt(), 2);
}

// ---- batch copy ------------------------------------------------------------------

class BatchMoveTest : public SqlTableTest
{
protected:
    // Builds five rows in the order key, code, name. Record numbers start at 1: records 1 and 5
    // can be inserted, record 2 repeats a primary key, record 3 repeats a code and record 4 lacks
    // the required name. The fields must be added before Open.
    std::unique_ptr<MemDataSet> source()
    {
        auto m = std::make_unique<MemDataSet>();
        m->addField("CommodityID", ftInteger);
        m->addField("Code", ftString, 20);
        m->addField("Name", ftString, 60);
        m->Open();
        const QList<QVariantList> rows = {
            {5, "E5", "Fig"},
            {1, "X1", "Same key as Apple"},
            {6, "B2", "Same code as Pear"},
            {7, "G7", QVariant()}, // name required
            {8, "H8", "Kiwi"},
        };
        for (const auto &r : rows)
            m->AppendRecord(r);
        return m;
    }
};

TEST_P(BatchMoveTest, ReportsEveryKeyViolationAndProblemRecord)
{
    auto src = source();
    auto dst = table("Commodity");
    BatchMove bm;
    // BatchMove gets plain pointers, so src and dst must outlive its use; the unique_ptrs in the
    // test keep ownership.
    bm.Source = src.get();
    bm.Destination = dst.get();
    // With both abort flags off, a bad record is noted and the copy goes on to the next. The five
    // records split into 2 moved, 2 key violations and 1 problem, and the table grows from 2 to 4
    // rows.
    bm.AbortOnKeyViol = false;
    bm.AbortOnProblem = false;
    bm.Execute();

    EXPECT_EQ(bm.MovedCount(), 2);
    ASSERT_EQ(bm.KeyViolCount(), 2);
    EXPECT_EQ(bm.keyViolations()[0].sourceRecNo, 2);
    EXPECT_EQ(bm.keyViolations()[1].sourceRecNo, 3);
    // Index 1 is the second source column, Code; the rejected record's values are kept with its
    // report.
    EXPECT_EQ(bm.keyViolations()[1].values.value(1).toString(), "B2");
    ASSERT_EQ(bm.ProblemCount(), 1);
    EXPECT_EQ(bm.problems()[0].sourceRecNo, 4);
    EXPECT_EQ(bm.problems()[0].errorCode, DBIERR_REQDERR);
    EXPECT_EQ(count("Commodity"), 4);
    EXPECT_EQ(scalar("select Name from Commodity where CommodityID = 1").toString(), "Apple");
}

TEST_P(BatchMoveTest, AbortOnKeyViolationLeavesTheTableAsItWas)
{
    auto src = source();
    auto dst = table("Commodity");
    BatchMove bm;
    bm.Source = src.get();
    bm.Destination = dst.get();
    try {
        bm.Execute();
        FAIL();
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), DBIERR_KEYVIOL);
    }
    // The abort flags keep their defaults here, so the copy stops at record 2 and never reaches
    // the duplicate code in record 3. The violation can still be read after the exception.
    EXPECT_EQ(bm.KeyViolCount(), 1);
    EXPECT_EQ(count("Commodity"), 2);
    // Record 1, with key 5, came before the violation and could be inserted, so its absence shows
    // that the whole copy was undone.
    EXPECT_EQ(scalar("select count(*) from Commodity where CommodityID = 5").toInt(), 0);
}

TEST_P(BatchMoveTest, MappingsRenameColumns)
{
    MemDataSet src;
    src.addField("ID", ftInteger);
    src.addField("Label", ftString, 20);
    src.Open();
    src.AppendRecord({20, "Melon"});
    auto dst = table("Store");
    BatchMove bm;
    bm.Source = &src;
    bm.Destination = dst.get();
    // Each entry reads destination=source: the source's ID value 20 goes into StoreID, and Label
    // goes into Name.
    bm.Mappings = QStringList{"StoreID=ID", "Name=Label"};
    bm.Execute();
    EXPECT_EQ(scalar("select Name from Store where StoreID = 20").toString(), "Melon");

    bm.Mappings = QStringList{"NoColumn=ID"};
    EXPECT_THROW(bm.Execute(), EDatabaseError);
}

// ---- stored procedures -----------------------------------------------------------

TEST_P(SqlTableTest, StoredProcedureByNameFillsOutputs)
{
    if (isSQLite()) {
        // SQLite holds no procedures: the program registers the same procedure in C++.
        StoredProc::registerProcedure("FetchKeyValue", [](Database &d, TParams &p) {
            const QString table = p.ParamByName("@TableName").AsString().toUpper();
            // The first call inserts the row with 1; the second hits the conflict on TableName and
            // raises it to 2. Upper-casing the name first makes "bill" and "BILL" share one
            // counter.
            d.execSQL("insert into KeyValues (TableName, KeyValue) values (:t, 1) "
                      "on conflict (TableName) do update set KeyValue = KeyValue + 1",
                      {{"t", table}});
            QSqlQuery q = d.run("select KeyValue from KeyValues where TableName = :t", {{"t", table}});
            // A QSqlQuery starts before its first row, so next must run before value can be read.
            q.next();
            p.ParamByName("@R_KeyValue").setValue(q.value(0));
        }, Engine::SQLite);
    }
    // A new StoredProc is made for each pass, so the step from 1 to 2 can come only from the
    // stored counter.
    for (int expected : {1, 2}) {
        StoredProc sp(&db());
        // The "dbo." prefix is not part of the registered name, so the lookup has to ignore it. In
        // the same way, the output is declared as "@R_KeyValue" but read back without the "@".
        sp.setStoredProcName("dbo.FetchKeyValue");
        sp.Params().CreateParam(ftInteger, "Result", ptResult);
        sp.Params().CreateParam(ftString, "@TableName", ptInput).setAsString("bill");
        sp.Params().CreateParam(ftInteger, "@R_KeyValue", ptOutput);
        sp.ExecProc();
        EXPECT_EQ(sp.ParamByName("R_KeyValue").AsInteger(), expected);
    }

    StoredProc missing(&db());
    missing.setStoredProcName("dbo.NoSuchProcedure");
    EXPECT_THROW(missing.ExecProc(), EDBEngineError);
    StoredProc hostile(&db());
    // A name that carries SQL text must fail just as an unknown one does, and the count below
    // shows that the drop had no effect.
    hostile.setStoredProcName("x(); drop table Commodity; --");
    EXPECT_THROW(hostile.ExecProc(), EDBEngineError);
    EXPECT_EQ(count("Commodity"), 2);
}

// googletest runs TEST_P bodies only for suites that are instantiated by name. BatchMoveTest is a
// suite of its own despite its base class, so it needs its own line.
TAVOR_ENGINE_TEST_SUITE(SqlTableTest);
TAVOR_ENGINE_TEST_SUITE(BatchMoveTest);

} // namespace
