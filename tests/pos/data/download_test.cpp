// Base-data download from the account book into the register's local
// database, on every engine the database tests run on.
#include "download_support.h"

#include "platform/db/dbtest_engines.h"

#include "pos/data/basedatadownload.h"
#include "pos/data/datatransfer.h"
#include "pos/data/forms/downloadbaseinfofrm.h"

#include "platform/db/field.h"

#include <QPushButton>

using namespace transfertest;
using posdata::TBaseDataDownload;

namespace {

// Runs the base-data download between the two databases of a started register, once per engine.
// Most tests take a snapshot with localCounts, change something on either side, call download and
// compare counts, message boxes and recorded progress. serverBatches works out the expected size
// of the batch table, which is a selection from the server's rows and not a plain copy.
class DownloadTest : public StartedTransferTest
{
protected:
    // A download from the server as the data module runs it.
    bool download(int accType = 1, bool enabled = true)
    {
        // Each call builds a new download object, but they share the fixture's progress recorder,
        // so a test that looks at the messages of a later run has to replace the recorder first.
        TBaseDataDownload d(server(), local(), progress);
        d.AccType = accType;
        d.StoreID = 1;
        // The flag is captured by value, so the callback does not depend on when the download asks
        // for it.
        d.IsComputerEnabled = [enabled] { return enabled; };
        return d.DownloadBaseData(true);
    }

    // Every local table of the plan with its row count.
    QMap<QString, int> localCounts()
    {
        // The snapshot holds row counts and not contents. Tests that must tell old rows from new
        // ones therefore add a marker row as well.
        QMap<QString, int> counts;
        for (const posdata::CopyStep &s : posdata::baseDataCopyPlan())
            counts[s.localTable] = countRows(local(), s.localTable);
        return counts;
    }

    // The batches the server holds for store 1.
    int serverBatches()
    {
        // Counts distinct combinations of commodity, batch and remaining quantity, not rows. Two
        // rows of one batch with InOutFlag 1, InQty 10 and RefQty 4 both leave 6 and count once,
        // while a row with RefQty 3 leaves 7 and counts separately. A batch used up exactly, 10
        // against 10, still counts with 0.
        return scalar(server(), QStringLiteral("select count(*) from (select distinct CommodityID,BatchCode,"
                                               "((InOutFlag*InQty)-RefQty) as ValidQty from DetailBillFluxion "
                                               "where BatchNoCitationID is null and BatchCode is not null and "
                                               "(InOutFlag*InQty)>=RefQty and StoreID=1 and BillKind<>20) b"))
            .toInt();
    }
};

TEST_P(DownloadTest, IntoAnEmptyDatabaseCopiesEveryTableAndMarksTheServerRows)
{
    // Clears the marks first, so that a 1 found on the server afterwards must come from this
    // download.
    server().execSQL(QStringLiteral("update Commodity set IsUpComplete = 0"));

    ASSERT_TRUE(download());

    for (const posdata::CopyStep &s : posdata::baseDataCopyPlan()) {
        // Source and local table can have different names, so each side is counted under its own.
        // Only a step with batchesOnly is measured against the selection.
        const int expected = s.batchesOnly ? serverBatches() : countRows(server(), s.sourceTable);
        EXPECT_EQ(countRows(local(), s.localTable), expected) << s.localTable.toStdString();
    }
    // Without this, an empty batch selection would satisfy the comparison above as 0 against 0.
    EXPECT_GT(countRows(local(), QStringLiteral("BATCHCODE")), 0);
    // Marks on the server; the local rows keep the value from before them.
    for (const char *table : {"Commodity", "CommodityUnit", "Operator", "Class", "VIP", "Discount"})
        EXPECT_EQ(countRows(server(), QLatin1String(table), QStringLiteral("IsUpComplete<>1 or IsUpComplete is null")), 0)
            << table;
    EXPECT_EQ(countRows(local(), QStringLiteral("Commodity"), QStringLiteral("IsUpComplete=1")), 0);
    EXPECT_EQ(boxes(answers), (QList<QPair<QString, unsigned>>{{QStringLiteral("成功下载数据！"), platform::MB_ICONINFORMATION}}));
}

TEST_P(DownloadTest, ValuesArriveWithTheirTypes)
{
    // The value contains zero bytes, so passing it through a null-terminated text on the way would
    // shorten it.
    const QByteArray privilege = QByteArray::fromHex("0b000000000000000000000010000000");
    server().execSQL(QStringLiteral("update Operator set Privilege=:p where OperatorID=1"), {{QStringLiteral("p"), privilege}});
    // The 123 milliseconds are there to show that the fraction of a second survives the copy.
    server().execSQL(QStringLiteral("update VIP set BUILDDATE=:d where VIPID=1"),
                     {{QStringLiteral("d"), QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9, 123))}});

    ASSERT_TRUE(download());

    EXPECT_EQ(scalar(local(), QStringLiteral("select Privilege from Operator where OperatorID=1")).toByteArray(), privilege);
    // SQLite has no date type of its own and may hand the value back in another form, so it is
    // converted to a date and time before comparing.
    EXPECT_EQ(platform::Field::convertValue(platform::ftDateTime,
                                            scalar(local(), QStringLiteral("select BUILDDATE from VIP where VIPID=1"))),
              QVariant(QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9, 123))));
    // The server's option ids become the local ones.
    EXPECT_EQ(scalar(local(), QStringLiteral("select OptionValue from AccountSetup where OptionID=4")).toString(),
              QStringLiteral("1"));
    // Checking the name as well shows that id 4 really is ACCTYPE locally, and not some other
    // option whose value happens to be 1.
    EXPECT_EQ(scalar(local(), QStringLiteral("select OpTionName from AccountSetup where OptionID=4")).toString(),
              QStringLiteral("ACCTYPE"));
    // The price is compared with the server's own value, so the test does not depend on a
    // particular amount.
    EXPECT_DOUBLE_EQ(scalar(local(), QStringLiteral("select SPrice from CommodityUnit where UnitID=6")).toDouble(),
                     scalar(server(), QStringLiteral("select SPrice from CommodityUnit where UnitID=6")).toDouble());
}

TEST_P(DownloadTest, IntoAFilledDatabaseReplacesTheRowsWithoutDuplicates)
{
    ASSERT_TRUE(download());
    const QMap<QString, int> first = localCounts();
    // This row exists only in the local database, so it survives if the download merely adds or
    // updates rows.
    local().execSQL(QStringLiteral("insert into Commodity (CommodityID, Code, Name) values (9999, 'STRAY', 'stray')"));
    // A row removed on the server between two downloads must disappear from the local copy too.
    server().execSQL(QStringLiteral("delete from CommodityDiscountount where CommodityDiscountOuntID=2"));
    answers.clear();

    ASSERT_TRUE(download());

    // Starts from the first run's counts and takes one off the discount table and one off its
    // detail table. Doubled rows in any other table of the plan would break the comparison as
    // well.
    QMap<QString, int> expected = first;
    expected[QStringLiteral("CommodityDiscountount")] -= 1;
    expected[QStringLiteral("CommodityDiscountountDetail")] -= 1;
    EXPECT_EQ(localCounts(), expected);
    EXPECT_EQ(countRows(local(), QStringLiteral("Commodity"), QStringLiteral("CommodityID=9999")), 0);
}

TEST_P(DownloadTest, TheRebuiltTablesGetFreshStatistics)
{
    // Without them the planner guesses at the catalogue's size and can read it whole for one code.
    ASSERT_TRUE(download());
    // SQLite creates sqlite_stat1 only when ANALYZE runs. The test stops here if the table is
    // missing, since the query below reads from it.
    if (isSQLite()) {
        ASSERT_EQ(scalar(local(), QStringLiteral("select count(*) from sqlite_master where name = 'sqlite_stat1'")).toInt(), 1);
    }
    // Both queries give 1 for an analysed table. SQLite can keep several rows per table, one for
    // each index, hence the comparison with 0. PostgreSQL folds unquoted names to lower case, and
    // last_analyze records an explicit ANALYZE, not one made by autovacuum.
    const QString analysed = isSQLite()
        ? QStringLiteral("select count(*) > 0 from sqlite_stat1 where lower(tbl) = lower(:t)")
        : QStringLiteral("select count(*) from pg_stat_user_tables where relname = lower(:t) and last_analyze is not null");
    for (const char *table : {"Commodity", "CommodityUnit", "Operator", "VIP", "AccountSetup"})
        EXPECT_EQ(scalar(local(), analysed, {{QStringLiteral("t"), QString::fromLatin1(table)}}).toInt(), 1) << table;
}

TEST_P(DownloadTest, AFailureInTheLastStepLeavesBothDatabasesAsTheyWere)
{
    ASSERT_TRUE(download());
    // The extra row makes the local table differ from the server's. A copy that was wrongly kept
    // would lose it and change the count, so the snapshot can tell a rollback from a finished
    // copy.
    local().execSQL(QStringLiteral("insert into Commodity (CommodityID, Code, Name) values (9999, 'KEEP', 'kept')"));
    const QMap<QString, int> before = localCounts();
    server().execSQL(QStringLiteral("update Commodity set IsUpComplete = 0"));
    // AccountSetup is the source of the last step, so the steps before it have already replaced
    // their rows when the error comes, and there is real work to undo.
    server().execSQL(QStringLiteral("alter table AccountSetup rename to AccountSetupGone"));
    answers.clear();
    // A new recorder drops the messages of the first download, so the last message below belongs
    // to the failed one.
    progress = RecordingProgress();

    EXPECT_FALSE(download());

    EXPECT_EQ(localCounts(), before);
    // The marks on the server have to be undone together with the local rows, or these goods would
    // count as downloaded when they were not.
    EXPECT_EQ(countRows(server(), QStringLiteral("Commodity"), QStringLiteral("IsUpComplete=1")), 0);
    const auto shown = boxes(answers);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().first.startsWith(QStringLiteral("数据下载未成功！")));
    EXPECT_EQ(shown.first().second, platform::MB_ICONERROR);
    EXPECT_EQ(progress.messages.last(), QStringLiteral("正在下载帐套信息，请稍候..."));
    // A transaction left open on either side would draw later statements into it.
    EXPECT_FALSE(local().InTransaction());
    EXPECT_FALSE(server().InTransaction());
}

// The source's connection lost between two batches of a table fails the download: the
// table is never taken as shorter, and nothing local changes.
TEST_P(DownloadTest, ASourceLostWhileReadingATableChangesNothing)
{
    // The rest relies on generate_series, pg_backend_pid and pg_terminate_backend, which belong to
    // PostgreSQL.
    if (isSQLite())
        GTEST_SKIP() << "an SQLite source has no connection to lose";
    ASSERT_TRUE(download());
    // In the last table read, so no later read on the lost connection fails in its place.
    server().execSQL(QStringLiteral("insert into AccountSetup (SetupID, OpTionName, OptionValue) select 1000 + g, "
                                    "'Extra' || g, 'x' from generate_series(1, :n) g"),
                     {{QStringLiteral("n"), 3 * 1000}});
    const QMap<QString, int> before = localCounts();
    // Asked over the connection the download will read from, so the id names the session that has
    // to be ended.
    const int backend = scalar(server(), QStringLiteral("select pg_backend_pid()")).toInt();
    // A second connection to the same database is needed, because the first is busy with the
    // download when its session is ended.
    platform::Database other;
    other.setEndpoint(server().endpoint());
    other.Params().setValue(QStringLiteral("DATABASE NAME"), server().Params().Values(QStringLiteral("DATABASE NAME")));
    other.Open();
    bool lost = false;
    // Runs inside the copy. The count goes over the download's own local connection and so sees
    // rows that are not yet committed. The lost flag makes sure the session is ended only once.
    progress.onProcessEvents = [&](bool) {
        // Halfway through the first batch of options.
        if (!lost && countRows(local(), QStringLiteral("AccountSetup")) >= 500) {
            other.run(QStringLiteral("select pg_terminate_backend(:pid)"), {{QStringLiteral("pid"), backend}});
            lost = true;
        }
    };
    answers.clear();

    // Read outside a transaction, as an import reads: no commit on the server follows to fail instead.
    TBaseDataDownload d(server(), local(), progress);
    // Set up by hand because the helper download() always passes true.
    d.AccType = 1;
    d.StoreID = 1;
    EXPECT_FALSE(d.DownloadBaseData(false));

    // Proves that the session was ended during the copy, so the failure above has the intended
    // cause.
    ASSERT_TRUE(lost);
    EXPECT_EQ(localCounts(), before);
    const auto shown = boxes(answers);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().first.startsWith(QStringLiteral("数据下载未成功！"))) << shown.first().first.toStdString();
    EXPECT_FALSE(local().InTransaction());
    // The old session is gone, so the connection is opened again before the fixture is taken down.
    server().Close();
    server().Open();
}

// Cashier and shift codes that fill to the same text would give two cashiers'
// (or shifts') bills the same codes; such a download changes nothing.
TEST_P(DownloadTest, CashierOrShiftCodesThatFillAlikeAreRefused)
{
    // Each case adds rows on the server and names the pair of codes that the refusal must quote.
    struct Case
    {
        const char *insert;
        QString clash; // empty: the download goes through
    };
    // Cashier codes fill with zeros to three places and shift codes to two: "12" becomes "012",
    // "1" becomes "001" and "2" becomes "02". The cases insert neither "001" nor "02", so those
    // clash with rows already on the server. "0012" is longer than three places and stays
    // different from "012".
    const Case cases[] = {
        { "insert into Operator (OperatorID, OperatorCode, OperatorName) values (20, '12', 'a'), "
          "(21, '012', 'b')",
            QStringLiteral("收银员编号“012”与“12”") },
        { "insert into Operator (OperatorID, OperatorCode, OperatorName) values (20, '1', 'a')",
            QStringLiteral("收银员编号“001”与“1”") },
        { "insert into Class (ClassID, ClassCode, ClassName) values (20, '2', 'a')",
            QStringLiteral("班次编号“02”与“2”") },
        // "004" has left (IsUse 1) and rings up no more bills.
        { "insert into Operator (OperatorID, OperatorCode, OperatorName) values (20, '4', 'a')", QString() },
        { "insert into Operator (OperatorID, OperatorCode, OperatorName) values (20, '0012', 'a'), "
          "(21, '12', 'b')",
            QString() },
    };
    ASSERT_TRUE(download());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.insert);
        // Rows of the previous case go first. If a clashing pair stayed behind, the download that
        // prepares this case would be refused as well.
        server().execSQL(QStringLiteral("delete from Operator where OperatorID >= 20"));
        server().execSQL(QStringLiteral("delete from Class where ClassID >= 20"));
        ASSERT_TRUE(download());
        const QMap<QString, int> before = localCounts();
        server().execSQL(QString::fromUtf8(c.insert));
        // Drops the success box of the preparing download, so that the one box counted below
        // belongs to the run under test.
        answers.clear();

        // An empty clash means the download must succeed, so one comparison covers both outcomes.
        EXPECT_EQ(download(), c.clash.isEmpty());

        const auto shown = boxes(answers);
        ASSERT_EQ(shown.size(), 1);
        if (c.clash.isEmpty())
            continue;
        EXPECT_TRUE(shown.first().first.startsWith(QStringLiteral("数据下载未成功！")));
        EXPECT_TRUE(shown.first().first.contains(c.clash)) << shown.first().first.toStdString();
        EXPECT_EQ(localCounts(), before);
        EXPECT_FALSE(local().InTransaction());
    }
}

TEST_P(DownloadTest, ADisabledRegisterIsRefusedBeforeAnythingHappens)
{
    // The local tables are still empty after start-up, so a count of 0 together with no progress
    // message shows that the refusal comes before the first step.
    EXPECT_FALSE(download(1, false));

    EXPECT_EQ(countRows(local(), QStringLiteral("Commodity")), 0);
    EXPECT_TRUE(progress.messages.isEmpty());
    EXPECT_FALSE(local().InTransaction());
    EXPECT_EQ(boxes(answers),
              (QList<QPair<QString, unsigned>>{{QStringLiteral("该机器已被停用，不可以下载数据！"), platform::MB_ICONERROR}}));
}

// An account type, and whether a download for that type replaces the local batches.
struct BatchCase
{
    int accType;
    bool copied;
};

TEST_P(DownloadTest, BatchesFollowTheAccountType)
{
    for (const BatchCase c : {BatchCase{1, true}, BatchCase{2, false}, BatchCase{3, false}}) {
        local().execSQL(QStringLiteral("delete from BATCHCODE"));
        // The row OLD is the marker. If batches are copied it has to go and the server's selection
        // takes its place; if not, it must be the only row left.
        local().execSQL(QStringLiteral("insert into BATCHCODE (CommodityID, BatchCode, ValidQty) values (1, 'OLD', 1)"));
        // Messages of the previous account type would otherwise still be in the list searched
        // below.
        progress = RecordingProgress();

        ASSERT_TRUE(download(c.accType));

        EXPECT_EQ(countRows(local(), QStringLiteral("BATCHCODE"), QStringLiteral("BatchCode='OLD'")), c.copied ? 0 : 1)
            << c.accType;
        EXPECT_EQ(countRows(local(), QStringLiteral("BATCHCODE")), c.copied ? serverBatches() : 1) << c.accType;
        EXPECT_EQ(progress.messages.contains(QStringLiteral("正在下载批号资料，请稍候...")), c.copied) << c.accType;
    }
}

TEST_P(DownloadTest, TheProgressNamesEachStepAndNeverLetsKeysIntoTheTransaction)
{
    bool keysLetIn = false;
    // Once userInput has been true the flag stays set, so a single wrong call among many is
    // noticed.
    progress.onProcessEvents = [&](bool userInput) { keysLetIn = keysLetIn || userInput; };

    ASSERT_TRUE(download());

    EXPECT_EQ(progress.messages,
              (QStringList{QStringLiteral("正在下载营业员资料，请稍候..."), QStringLiteral("正在下载货品资料，请稍候..."),
                           QStringLiteral("正在下载收银员资料，请稍候..."), QStringLiteral("正在下载班次资料，请稍候..."),
                           QStringLiteral("正在下载会员卡资料，请稍候..."), QStringLiteral("正在下载会员积分资料，请稍候..."),
                           QStringLiteral("正在下载会员积分设置资料，请稍候..."), QStringLiteral("正在下载折扣设置，请稍候..."),
                           QStringLiteral("正在下载限时打折资料，请稍候..."), QStringLiteral("正在下载批号资料，请稍候..."),
                           QStringLiteral("正在下载帐套信息，请稍候...")}));
    // There are 14 positions but only 11 messages, so the text does not change with each position.
    EXPECT_EQ(progress.maximum, 14);
    EXPECT_EQ(progress.positions.last(), 14);
    // At least as many calls as positions, so the window gets to repaint during the copy.
    EXPECT_GE(progress.breaths, 14);
    EXPECT_FALSE(keysLetIn);
}

TEST_P(DownloadTest, TheChoiceDialogStartsTheDownloadFromTheNetwork)
{
    // Takes the user's place when the choice dialog is run, and the number it returns is handed
    // back as the dialog's result. Rejected is cast to int because both returns of the lambda need
    // the same type.
    host.onDialog = [](QDialog &dialog) {
        auto *form = qobject_cast<posdata::TDownLoadBaseInfoFrm *>(&dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        form->btnNetLoad->click();
        return dialog.result();
    };

    // This goes through the data module and the real form, where the other tests build the
    // download object directly.
    posdata::OfferBaseDataDownload(module(), &progress);

    EXPECT_EQ(countRows(local(), QStringLiteral("Operator")), countRows(server(), QStringLiteral("Operator")));
    EXPECT_EQ(boxes(answers).size(), 1);
}

TEST_P(DownloadTest, CancellingTheChoiceDownloadsNothing)
{
    // Presses the cancel button on the real form, and the result then comes from the form itself.
    host.onDialog = [](QDialog &dialog) {
        auto *form = qobject_cast<posdata::TDownLoadBaseInfoFrm *>(&dialog);
        if (form)
            form->btnCancel->click();
        return dialog.result();
    };

    posdata::OfferBaseDataDownload(module(), &progress);

    EXPECT_EQ(countRows(local(), QStringLiteral("Operator")), 0);
    // Cancelling is the user's own choice, so no box follows, neither of success nor of failure.
    EXPECT_TRUE(answers.calls().isEmpty());
}

// Repeats each test for every engine in the list, with engineName supplying the suffix of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, DownloadTest, testing::ValuesIn(dbtest::engines()), dbtest::engineName);

} // namespace
