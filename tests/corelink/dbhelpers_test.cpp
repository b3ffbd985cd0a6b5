/*
 * Exercises the database helpers: server time, key allocation, queries, statements with
 * parameters, copying between data sets, temporary tables and field checks. The first fixture
 * opens a second connection to its schema under the name StartupDB, which the helpers look up by
 * themselves; the inherited exec and scalar prepare and inspect the same data. The later tests
 * need no server and work on in-memory data sets or temporary directories. Across the groups the
 * same rule is tested: a failure must surface as an exception or a report, never pass for an empty
 * result.
 */
#include "concurrenttakes.h"
#include "corelink/dbhelpers.h"
#include "corelink/globals.h"
#include "corelink/interfaceregistry.h"
#include "corelink/units.h"
#include "fakehost.h"
#include "platform/db/engineerror.h"
#include "platform/db/memdataset.h"
#include "platform/db/table.h"
#include "platform/ui/dialoganswerer.h"
#include "schemadb.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>

using namespace corelink;
using namespace platform;

namespace {

// Helpers on an account book open under the start-up name.
class DbHelpersTest : public corelinktest::SchemaDbTest
{
protected:
    QString programSchema() const override { return QStringLiteral("accountbook"); }

    void SetUp() override
    {
        corelinktest::SchemaDbTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the code below would go on with no database.
        if (HasFatalFailure())
            return;
        startup = openAnother(QStringLiteral("StartupDB"));
        // Several tests rely on these two rows: their IDs, their codes and their count.
        exec(QStringLiteral(
            "insert into Store (StoreID, Code, Name) values (1, '01', '一号店'), (2, '02', '二号店')"));
    }

    void TearDown() override
    {
        // Its connections (one per thread that used it) go before the database does.
        startup.reset();
        corelinktest::SchemaDbTest::TearDown();
    }

    UnitScope units;
    std::unique_ptr<Database> startup;
};

TEST_P(DbHelpersTest, ServerTimeComesFromTheDatabase)
{
    const QDateTime t = FetchSystemTime();
    ASSERT_TRUE(t.isValid());
    // Five minutes of tolerance allow for a server clock that differs from the local one, yet a
    // wrong time zone or an unset time still fails.
    EXPECT_LT(qAbs(t.secsTo(QDateTime::currentDateTime())), 300);
}

TEST_P(DbHelpersTest, KeysCountPerUpperCasedTable)
{
    // Both spellings share one counter, stored as BILL, while Vip starts its own at 1. KeyValues
    // keeps the last key handed out.
    EXPECT_EQ(GeTUpgKeyValue(QStringLiteral("bill")), 1);
    EXPECT_EQ(GeTUpgKeyValue(QStringLiteral("BILL")), 2);
    EXPECT_EQ(GeTUpgKeyValue(QStringLiteral("Vip")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select KeyValue from KeyValues where TableName = 'BILL'")).toInt(), 2);
}

TEST_P(DbHelpersTest, ConcurrentCallersNeverShareAKey)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 15;
    const auto got = corelinktest::takeConcurrently<int>(
        kThreads, kEach, [] { return GeTUpgKeyValue(QStringLiteral("VIPSTOREMONEY")); });
    // A thread stops at its first exception, so a failure would also leave fewer than 60 keys
    // below.
    ASSERT_EQ(got.failures, 0);
    QSet<int> keys;
    for (int k : got.values)
        keys.insert(k);
    // Duplicates collapse in the set, so 60 entries mean that no key was given twice.
    EXPECT_EQ(keys.size(), kThreads * kEach);
}

TEST_P(DbHelpersTest, MissingProcedureRaisesTheEngineError)
{
    TParams params;
    EXPECT_THROW(CreateStoredProc(QStringLiteral("dbo.NoSuchProcedure"), params), EDBEngineError);
}

TEST_P(DbHelpersTest, QueriesReportFailuresInsteadOfNoRows)
{
    EXPECT_THROW(CreateQuery(QStringLiteral("select * from NoSuchTable"), true), EDBEngineError);
    EXPECT_THROW(GetValuesOfSql(QStringLiteral("select * from NoSuchTable")), EDBEngineError);
    EXPECT_THROW(CreateAutoQuery(QStringLiteral("select x from"), true), EDBEngineError);

    // Not opened when not asked: nothing runs yet.
    EXPECT_FALSE(CreateQuery(QStringLiteral("select * from NoSuchTable"), false)->Active());

    // Two rows match, but only the first comes back, as a list of its columns; the ordering makes
    // that row certain.
    const QVariant row
        = GetValuesOfSql(QStringLiteral("select StoreID, Code, Name from Store order by StoreID"));
    EXPECT_EQ(row.toList(), (QVariantList { 1, "01", "一号店" }));
    // No rows gives an invalid value, which callers can tell apart from a failed query because
    // that one throws.
    EXPECT_FALSE(GetValuesOfSql(QStringLiteral("select StoreID from Store where StoreID = 99")).isValid());
}

TEST_P(DbHelpersTest, ExecuteBindsTheFirstTwoParametersByPosition)
{
    // Values follow the order of the parameters in the text: the first goes to :n, the second to
    // :c. The names play no part.
    QryExecute(QStringLiteral("update Store set Name = :n where Code = :c"), QStringLiteral("新名"),
        QStringLiteral("02"), QString());
    EXPECT_EQ(scalar(QStringLiteral("select Name from Store where StoreID = 2")).toString(),
        QStringLiteral("新名"));

    // A value for a parameter the statement lacks, or a parameter left without a value, is an error.
    EXPECT_THROW(QryExecute(QStringLiteral("delete from Store"), QStringLiteral("1"), QString(), QString()),
        EDatabaseError);
    // Running the delete with an unbound parameter could hit the wrong rows or none without
    // notice, so it is refused.
    EXPECT_ANY_THROW(
        QryExecute(QStringLiteral("delete from Store where Code = :c"), QString(), QString(), QString()));
    // Both refused deletes must have left the two rows in place.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Store")).toInt(), 2);

    Query q;
    q.setDatabaseName(QStringLiteral("StartupDB"));
    QryCreate(q, QStringLiteral("select Name from Store where Code = :c"), QStringLiteral("01"), QString());
    // QryCreate also opens the query, so the caller can read fields at once.
    ASSERT_TRUE(q.Active());
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("一号店"));
}

TEST_P(DbHelpersTest, StartupDatabaseComesFromTheHost)
{
    // The two failures have different messages: first no host answers the request, then a host
    // answers but has no database to give.
    try {
        FindStartupDB();
        FAIL() << "no host";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("调用未知的接口:GETSTARTUPDB"));
    }
    corelinktest::FakeHost host;
    try {
        FindStartupDB();
        FAIL() << "no database";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("无效的参数:STARTUPDB"));
    }
    // The host hands the database over as an integer holding its address, which FindStartupDB
    // turns back into a pointer.
    host.startupDb = quintptr(startup.get());
    EXPECT_EQ(FindStartupDB(), startup.get());
}

TEST_P(DbHelpersTest, ListCopyIntoATableReportsRowsKeptOut)
{
    exec(QStringLiteral(
        "create table StoreCopy (StoreID integer primary key, Code varchar(20), Name varchar(50))"));
    // Takes key 2 in advance, so the second source row collides while the first can go in.
    exec(QStringLiteral("insert into StoreCopy values (2, 'old', '旧')"));
    Table copy(startup.get());
    copy.setTableName(QStringLiteral("StoreCopy"));
    const CopyReport r = CalListDataSetSQLEx(
        copy, QStringLiteral("select StoreID, Code, Name from Store"), QString(), QString(), QString());
    EXPECT_EQ(r.moved, 1);
    ASSERT_EQ(r.keyViolations.size(), 1);
    // The report points at the row's position in the source, so a user can be told which record
    // was kept out.
    EXPECT_EQ(r.keyViolations.first().sourceRecNo, 2);
    EXPECT_FALSE(r.complete());
    // The old row and the one moved; the collision neither replaces a row nor ends the copy with
    // an error.
    EXPECT_EQ(copy.RecordCount(), 2);
}

TEST_P(DbHelpersTest, ListCopyBindsYearFirstDatesAsDates)
{
    exec(QStringLiteral("create table DayLog (Day date, Note varchar(20))"));
    exec(QStringLiteral("insert into DayLog values (:d, 'a')"), { { "d", QDate(2024, 1, 5) } });
    exec(QStringLiteral("insert into DayLog values (:d, 'b')"), { { "d", QDate(2024, 1, 20) } });
    MemDataSet out;
    out.addField(QStringLiteral("Note"), ftString, 20);
    out.CreateDataSet();
    // Both year-first spellings, with dashes and with slashes, must become dates. The range then
    // ends on 10 January, so it holds the row of the 5th and leaves out that of the 20th.
    const CopyReport r
        = CalListDataSetSQLEx(out, QStringLiteral("select Note from DayLog where Day between :a and :b"),
            QStringLiteral("2024-01-01"), QStringLiteral("2024/1/10"), QString());
    EXPECT_EQ(r.moved, 1);
    ASSERT_EQ(out.RecordCount(), 1);
    out.First();
    EXPECT_EQ(out.FieldByName(QStringLiteral("Note"))->AsString(), QStringLiteral("a"));

    MemDataSet again;
    again.addField(QStringLiteral("Note"), ftString, 20);
    OldCalListDataSetSQL(
        again, QStringLiteral("select Note from DayLog order by Note"), QString(), QString(), QString());
    EXPECT_EQ(again.RecordCount(), 2);
}

// Fields of every kind QryInsert must copy as they are.
void openTyped(MemDataSet &ds)
{
    // The order of the fields matters, as AppendRecord fills them by position.
    ds.addField(QStringLiteral("Flag"), ftBoolean);
    ds.addField(QStringLiteral("Small"), ftSmallint);
    ds.addField(QStringLiteral("Day"), ftDate);
    ds.addField(QStringLiteral("Name"), ftString, 10);
    ds.addField(QStringLiteral("Amount"), ftCurrency);
    ds.CreateDataSet();
}

TEST(QryInsertTest, CopiesFalseZeroAndEmptyValuesFaithfully)
{
    MemDataSet src;
    openTyped(src);
    src.AppendRecord({ false, 0, QVariant(), QString(), 0.0 });
    src.AppendRecord({ true, 7, QDate(2024, 2, 29), QStringLiteral("x"), 1.5 });
    MemDataSet dst;
    openTyped(dst);
    // These defaults are a trap: a copy that skipped false, zero or null values would leave true,
    // 9 and the year 2000 in the new row.
    dst.OnNewRecord = [](DataSet &d) {
        d.FieldByName(QStringLiteral("Flag"))->setAsBoolean(true);
        d.FieldByName(QStringLiteral("Small"))->setAsInteger(9);
        d.FieldByName(QStringLiteral("Day"))->setAsVariant(QDate(2000, 1, 1));
    };
    QryInsert(dst, src);
    ASSERT_EQ(dst.RecordCount(), 2);
    dst.First();
    EXPECT_EQ(dst.FieldByName(QStringLiteral("Flag"))->AsVariant(), QVariant(false));
    EXPECT_EQ(dst.FieldByName(QStringLiteral("Small"))->AsVariant(), QVariant(0));
    EXPECT_TRUE(dst.FieldByName(QStringLiteral("Day"))->IsNull());
    dst.Next();
    EXPECT_EQ(dst.FieldByName(QStringLiteral("Day"))->AsDateTime().date(), QDate(2024, 2, 29));
    EXPECT_EQ(dst.FieldByName(QStringLiteral("Amount"))->AsFloat(), 1.5);
}

TEST(QryInsertTest, ARefusedRecordLeavesNoHalfRowBehind)
{
    MemDataSet src;
    openTyped(src);
    src.AppendRecord({ true, 1, QVariant(), QStringLiteral("a"), 1.0 });
    src.AppendRecord({ true, 2, QVariant(), QVariant(), 1.0 });
    MemDataSet dst;
    openTyped(dst);
    // Only the destination demands a name, so the source accepts the null in its second row and
    // the copy fails there.
    dst.FieldByName(QStringLiteral("Name"))->setRequired(true);
    EXPECT_ANY_THROW(QryInsert(dst, src));
    // Back in browse state the unfinished insert has been cancelled, while the first row, already
    // posted, stays.
    EXPECT_EQ(dst.State(), dsBrowse);
    EXPECT_EQ(dst.RecordCount(), 1);
}

class TempTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be set before the tests call DropTable or TableCreate, which accept only names that
        // lie inside this directory.
        asTempDirectory = temp.path();
        QFile f(temp.filePath(QStringLiteral("old.db")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    UnitScope units;
    QTemporaryDir temp;
    QTemporaryDir outside;
};

TEST_F(TempTableTest, OnlyFilesInsideTheTemporaryDirectoryAreTouched)
{
    QFile victim(outside.filePath(QStringLiteral("keep.db")));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.close();
    // The link lies inside the temporary directory but leads out of it, so comparing path texts
    // alone would let link/keep.db through.
    ASSERT_TRUE(QFile::link(outside.path(), temp.filePath(QStringLiteral("link"))));

    // Each entry leaves the directory by another route: an absolute path, parent steps with either
    // kind of slash, the parent itself, the link, and an empty name.
    const QString refused[] = {
        outside.filePath(QStringLiteral("keep.db")),
        QStringLiteral("..\\") + QFileInfo(outside.path()).fileName() + QStringLiteral("\\keep.db"),
        QStringLiteral(".."),
        temp.filePath(QStringLiteral("link/keep.db")),
        temp.path() + QStringLiteral("/../") + QFileInfo(outside.path()).fileName()
            + QStringLiteral("/keep.db"),
        QString(),
    };
    for (const QString &name : refused) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(DropTable(name));
        EXPECT_THROW(
            TableCreate(name, QStringLiteral("create table t (a integer)"), QString()), ETempTableError);
    }
    EXPECT_TRUE(victim.exists());

    // A bare name is resolved against the temporary directory.
    EXPECT_TRUE(DropTable(QStringLiteral("old.db")));
    EXPECT_FALSE(QFile::exists(temp.filePath(QStringLiteral("old.db"))));
    // A file that is already absent counts as dropped, so callers need not check first.
    EXPECT_TRUE(DropTable(QStringLiteral("never.db")));
    EXPECT_TRUE(DropTable(temp.path() + QStringLiteral("\\never.db")));
}

TEST(NotNullCheckTest, EmptyFieldIsReportedAndFocused)
{
    ScriptedAnswerer boxes;
    boxes.setAutoConfirm(true);
    DialogAnswererGuard guard(&boxes);
    MemDataSet ds;
    ds.addField(QStringLiteral("Code"), ftString, 10);
    ds.CreateDataSet();
    ds.AppendRecord({ QVariant() });
    QWidget w;
    EXPECT_FALSE(NotNullCheck(*ds.FieldByName(QStringLiteral("Code")), &w, QStringLiteral("编码")));
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().first().text, QStringLiteral("数据字段:'编码'必须有数据!"));
    EXPECT_EQ(boxes.calls().first().caption, QStringLiteral("保存数据失败"));
    // The mask keeps only the icon bits, so the check holds whatever buttons the box has; 0x40 is
    // the information icon.
    EXPECT_EQ(boxes.calls().first().flags & 0xF0u, 0x40u);

    // An empty string counts as data, unlike null. The check passes without a box, and with no
    // widget to focus.
    ds.AppendRecord({ QString() });
    EXPECT_TRUE(NotNullCheck(*ds.FieldByName(QStringLiteral("Code")), nullptr, QStringLiteral("编码")));
    EXPECT_EQ(boxes.calls().size(), 1);
}

TEST(DeleteItemsTest, DeletesEveryRowAfterDroppingPendingChanges)
{
    MemDataSet ds;
    ds.addField(QStringLiteral("Code"), ftString, 10);
    ds.CreateDataSet();
    for (const char *c : { "a", "b", "c" })
        ds.AppendRecord({ QString::fromLatin1(c) });
    // Switched on only after the three rows are in, so they count as loaded and only the fourth is
    // a pending insert.
    ds.setCachedUpdates(true);
    ds.Append();
    ds.FieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("new"));
    ds.Post();
    // Starts from the last row to show that the deletion does not depend on where the cursor
    // stands.
    ds.Last();
    DeleteItems(ds, true);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_FALSE(ds.ControlsDisabled());
    // Only deletions of the rows as loaded are pending, never the dropped insert.
    for (const PendingUpdate &u : ds.pendingUpdates())
        EXPECT_EQ(u.kind, ukDelete);
    EXPECT_EQ(ds.pendingUpdates().size(), 3);
}

// TEST_P bodies run only when their suite is instantiated; the plain TEST and TEST_F cases do not
// need this.
TAVOR_ENGINE_TEST_SUITE(DbHelpersTest);

} // namespace
