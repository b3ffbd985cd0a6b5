// Base-data import from a directory of exported tables (one CSV file each),
// and the CSV reading underneath it.
#include "download_support.h"

#include "platform/db/dbtest_engines.h"

#include "pos/data/basedatadownload.h"
#include "pos/data/basedataimport.h"
#include "pos/data/csvtable.h"
#include "pos/data/datatransfer.h"
#include "pos/data/forms/importbaseinfofrm.h"

#include "platform/text/gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace transfertest;
using posdata::CsvTable;

namespace {

// ---- CSV ----

struct ParseCase
{
    // Printed with a failed check, so the case can be told from the others in the list.
    const char *name;
    QString text;
    QStringList header;
    QList<QStringList> rows;
};

TEST(CsvTable, ReadsQuotedFieldsLineBreaksAndBlankLines)
{
    // Inside quotes a comma or line break belongs to the field, and a doubled quote stands for
    // one. A line of commas alone is a row of empty fields, while a line with nothing in it is
    // skipped. Blanks around header names are cut off.
    const QList<ParseCase> cases = {
        {"plain, LF", QStringLiteral("a,b\n1,2\n3,4\n"), {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
        {"CRLF, no final break", QStringLiteral("a,b\r\n1,2\r\n3,4"), {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
        {"quoted comma, quote and break", QStringLiteral("a,b\n\"x,y\",\"say \"\"hi\"\"\nthere\"\n"), {"a", "b"},
         {{"x,y", "say \"hi\"\nthere"}}},
        {"empty fields", QStringLiteral("a,b,c\n,,\n\"\",x,\n"), {"a", "b", "c"}, {{"", "", ""}, {"", "x", ""}}},
        {"blank lines skipped", QStringLiteral("a\n\n1\n\n"), {"a"}, {{"1"}}},
        {"header only", QStringLiteral(" A , B \n"), {"A", "B"}, {}},
        {"Chinese text", QStringLiteral("名称\n可口可乐\n"), {"名称"}, {{"可口可乐"}}},
    };
    for (const ParseCase &c : cases) {
        // The file name is only for error messages; the text is passed in already decoded.
        const CsvTable t = posdata::parseCsv(c.text, QStringLiteral("t.csv"));
        EXPECT_EQ(t.header, c.header) << c.name;
        EXPECT_EQ(t.rows, c.rows) << c.name;
    }
}

TEST(CsvTable, RefusesMalformedFilesNamingTheLine)
{
    // The message has to lead the user to the place: a row with too few fields is named by its
    // line, as is a quote never closed or text after a closing quote. Header faults name the
    // repeated column or the position of the blank one.
    struct Bad
    {
        QString text;
        QString mentions;
    } cases[] = {
        {QStringLiteral("a,b\n1,2\n3\n"), QStringLiteral("第3行")},
        {QStringLiteral("a,b\n1,\"open\n"), QStringLiteral("第2行")},
        {QStringLiteral("a,b\n\"x\"y,2\n"), QStringLiteral("第2行")},
        {QStringLiteral("a,a\n1,2\n"), QStringLiteral("a")},
        {QStringLiteral("a,,b\n1,2,3\n"), QStringLiteral("第2列")},
        {QString(), QStringLiteral("t.csv")},
    };
    for (const Bad &c : cases) {
        try {
            posdata::parseCsv(c.text, QStringLiteral("t.csv"));
            // Reached only if nothing was thrown, so malformed text that is accepted counts as a
            // failure.
            ADD_FAILURE() << "accepted: " << c.text.toStdString();
        } catch (const posdata::ECsvError &e) {
            EXPECT_TRUE(e.message().contains(c.mentions)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("t.csv"))) << e.message().toStdString();
        }
    }
}

TEST(CsvTable, ReadsUtf8WithOrWithoutMarkAndGbkOtherwise)
{
    const QString text = QStringLiteral("名称,規格\n");
    EXPECT_EQ(posdata::decodeCsvText(text.toUtf8()), text);
    // The three leading bytes are the UTF-8 byte order mark. They have to be dropped, or the first
    // column would not be found by its name.
    EXPECT_EQ(posdata::decodeCsvText("\xEF\xBB\xBF" + text.toUtf8()), text);
    const QString gbkText = QStringLiteral("名称,规格\n");
    // The GBK bytes of this text are not valid UTF-8, which is what lets the decoder tell the two
    // encodings apart without a mark.
    EXPECT_EQ(posdata::decodeCsvText(platform::toGbk(gbkText)), gbkText);
}

// ---- import ----

struct Export
{
    // Holds one exported table in memory until write() turns it into a file; gbk selects that
    // file's encoding.
    QStringList header;
    QList<QStringList> rows;
    bool gbk = false;
};

class ImportTest : public StartedTransferTest
{
protected:
    void SetUp() override
    {
        StartedTransferTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // One file per table of the copy plan, each with its columns and no rows.
        for (const posdata::CopyStep &s : posdata::baseDataCopyPlan()) {
            // The headers come from the copy plan itself, so a column added to the plan appears
            // here too. The rows below are filled by position and have to follow the plan's column
            // order.
            QStringList header;
            for (const posdata::CopyColumn &c : s.requiredSourceColumns())
                header << c.name;
            files[s.sourceTable] = Export{header, {}};
        }
        QList<QStringList> &goods = files[QStringLiteral("Commodity")].rows;
        // The second article carries a comma, quotes and a line break in its name, so it survives
        // only if writing and reading agree on the quoting. Its empty abbreviation is checked
        // later as NULL.
        goods << QStringList{"1", "20001", "可乐", "可口可乐", "3", "F", "1", "", "330ml", "", "KKKL"}
              << QStringList{"2", "20002", "", "饼干, \"夹心\"\n大包", "3", "F", "1", "", "", "", ""};
        // One file in GBK among UTF-8 ones shows that the encoding is decided for each file and
        // not once for the whole directory.
        files[QStringLiteral("Commodity")].gbk = true;
        files[QStringLiteral("CommodityUnit")].rows << QStringList{"11", "1", "瓶", "3.5", "6901", "1", "", "3.2"};
        files[QStringLiteral("Operator")].rows
            << QStringList{"1", "001", "张丽", "b59c67bf196a4758191e42f76670ceba", "0x0b000000000000000000000010000000", "", "", "0", "0", "0", "0", "0"};
        files[QStringLiteral("VIP")].rows << QStringList{"5", "8800001", "王", "", "", "", "", "", "2", "2023-05-06 07:08:09.123", "", "", "1", "", "0", "", "", "0", "", "0", "0", ""};
        files[QStringLiteral("AccountSetup")].rows << QStringList{"4", "ACCTYPE", "1", ""};
        // The two batches belong to stores 1 and 2. The import runs for store 1, so only B1 may
        // arrive.
        files[QStringLiteral("DetailBillFluxion")].rows << QStringList{"1", "B1", "1", "10", "2", "", "1", "1"}
                                                        << QStringList{"1", "B2", "1", "10", "2", "", "2", "1"};
    }

    void write()
    {
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QString text = it->header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
            // The row is taken by value because quoting changes its fields, and the originals in
            // the map have to stay as they are.
            for (QStringList row : it->rows) {
                for (QString &f : row) {
                    // Only fields that need it are quoted. Quotes inside are doubled before the
                    // outer pair is added; the other way round would double the outer pair as
                    // well. A field a"b is written as "a""b".
                    if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\n')))
                        f = QLatin1Char('"') + QString(f).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
                }
                text += row.join(QLatin1Char(',')) + QStringLiteral("\r\n");
            }
            // File names are written in lower case, so the import has to find the table
            // "Commodity" in "commodity.csv".
            QFile file(m_dir.filePath(it.key().toLower() + QStringLiteral(".csv")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(it->gbk ? platform::toGbk(text) : text.toUtf8());
        }
    }

    // Writes the files at the moment of the call, so a test has to change the map beforehand. The
    // directory is supplied by a callback, which keeps the dialog out of these runs.
    bool import()
    {
        write();
        posdata::TBaseDataImport i(local(), progress);
        i.StoreID = 1;
        i.ChooseDirectory = [this] { return m_dir.path(); };
        return i.ImportBaseData();
    }

    // What must survive a failed import.
    void putMarker() { local().execSQL(QStringLiteral("insert into Commodity (CommodityID, Code, Name) values (9999, 'KEEP', 'kept')")); }
    // Row 9999 exists only locally. It is gone after a successful import, which replaces the
    // table, and must still be there after a failed one.
    bool markerKept() { return countRows(local(), QStringLiteral("Commodity"), QStringLiteral("CommodityID=9999")) == 1; }
    QString onlyBoxText()
    {
        const auto shown = boxes(answers);
        // If there is not exactly one box, the count is returned as text, so the failed comparison
        // shows how many appeared.
        return shown.size() == 1 ? shown.first().first : QStringLiteral("<%1 boxes>").arg(shown.size());
    }

    // Keyed by the source table's name as the copy plan spells it.
    QMap<QString, Export> files;
    QTemporaryDir m_dir;
};

TEST_P(ImportTest, CopiesTheExportedTablesAndLeavesTheServerAlone)
{
    putMarker();
    // Kept for comparison at the end, because an import from files must not change how the server
    // is reached.
    const QStringList serverParams = server().Params().lines();

    ASSERT_TRUE(import());

    EXPECT_FALSE(markerKept());
    EXPECT_EQ(countRows(local(), QStringLiteral("Commodity")), 2);
    EXPECT_EQ(scalar(local(), QStringLiteral("select Name from Commodity where CommodityID=1")).toString(), QStringLiteral("可口可乐"));
    EXPECT_EQ(scalar(local(), QStringLiteral("select Name from Commodity where CommodityID=2")).toString(),
              QStringLiteral("饼干, \"夹心\"\n大包"));
    // An empty field in the file has to arrive as NULL and not as an empty text.
    EXPECT_TRUE(scalar(local(), QStringLiteral("select Abbreviation from Commodity where CommodityID=2")).isNull());
    EXPECT_DOUBLE_EQ(scalar(local(), QStringLiteral("select SPrice from CommodityUnit where UnitID=11")).toDouble(), 3.5);
    // The file holds the privileges as hex text with a leading 0x, and the table has to hold the
    // bytes themselves.
    EXPECT_EQ(scalar(local(), QStringLiteral("select Privilege from Operator where OperatorID=1")).toByteArray(),
              QByteArray::fromHex("0b000000000000000000000010000000"));
    // The value is converted to the date-time type first, so the comparison does not depend on the
    // form in which an engine returns it. The milliseconds have to survive.
    EXPECT_EQ(platform::Field::convertValue(platform::ftDateTime, scalar(local(), QStringLiteral("select BUILDDATE from VIP"))),
              QVariant(QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9, 123))));
    EXPECT_EQ(scalar(local(), QStringLiteral("select OpTionName from AccountSetup where OptionID=4")).toString(), QStringLiteral("ACCTYPE"));
    // Only this register's store's batches.
    EXPECT_EQ(countRows(local(), QStringLiteral("BATCHCODE")), 1);
    EXPECT_EQ(scalar(local(), QStringLiteral("select BatchCode from BATCHCODE")).toString(), QStringLiteral("B1"));
    EXPECT_EQ(onlyBoxText(), QStringLiteral("成功下载数据！"));
    // No marks on the server, and its connection as it was.
    EXPECT_TRUE(server().Connected());
    EXPECT_EQ(server().Params().lines(), serverParams);
    // The import reads files, so no article on the server may be marked as downloaded.
    EXPECT_EQ(countRows(server(), QStringLiteral("Commodity"), QStringLiteral("IsUpComplete=1")), 0);
}

TEST_P(ImportTest, WorksOfflineAndLeavesTheClosedServerClosed)
{
    // The server is closed and the till is off line, so the import has to work from the files
    // alone and must not open the connection again.
    server().Close();
    posdata::bOnline = false;

    ASSERT_TRUE(import());

    EXPECT_FALSE(server().Connected());
    EXPECT_EQ(countRows(local(), QStringLiteral("Commodity")), 2);
}

struct BadExport
{
    const char *name;
    // Changes the tables in memory before they are written, so each case differs from a good
    // export in one point.
    std::function<void(QMap<QString, Export> &)> spoil;
    QStringList mentions;
};

TEST_P(ImportTest, BadInputIsNamedAndChangesNothing)
{
    const QList<BadExport> cases = {
        {"missing file", [](QMap<QString, Export> &f) { f.remove(QStringLiteral("Operator")); }, {"Operator.csv"}},
        {"missing column", [](QMap<QString, Export> &f) { f[QStringLiteral("Commodity")].header[3] = QStringLiteral("Title"); },
         {"commodity.csv", "name"}},
        {"not a number", [](QMap<QString, Export> &f) { f[QStringLiteral("CommodityUnit")].rows[0][3] = QStringLiteral("3,5元"); },
         {"commodityunit.csv", "第2行", "SPrice"}},
        {"not hex", [](QMap<QString, Export> &f) { f[QStringLiteral("Operator")].rows[0][4] = QStringLiteral("0xZZ"); },
         {"operator.csv", "Privilege"}},
        {"duplicate key", [](QMap<QString, Export> &f) { f[QStringLiteral("Commodity")].rows << f[QStringLiteral("Commodity")].rows[0]; },
         {}},
    };
    for (const BadExport &c : cases) {
        SCOPED_TRACE(c.name);
        QMap<QString, Export> saved = files;
        // write() does not delete files, so one left from an earlier round would hide a table that
        // has been taken out of the map.
        for (const QString &file : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(file));
        c.spoil(files);
        // The marker was kept by the previous round, so the table is emptied before the same key
        // is inserted again.
        local().execSQL(QStringLiteral("delete from Commodity"));
        putMarker();
        answers.clear();

        EXPECT_FALSE(import());

        EXPECT_TRUE(markerKept());
        const auto shown = boxes(answers);
        // Stops here when the count is wrong, because the checks below read the first box.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().first.startsWith(QStringLiteral("数据下载未成功！")));
        EXPECT_EQ(shown.first().second, platform::MB_ICONERROR);
        // Upper and lower case are ignored because the messages may spell a file or column
        // differently from these lists.
        for (const QString &m : c.mentions)
            EXPECT_TRUE(shown.first().first.contains(m, Qt::CaseInsensitive)) << shown.first().first.toStdString();
        // Each case has to start from the unspoiled tables.
        files = saved;
    }
}

TEST_P(ImportTest, ADirectoryWithoutRowsCopiesNothingAndSaysSo)
{
    // The headers stay, so every file is well formed and merely empty. This has to end in a
    // warning, not an error, and must not empty the local tables.
    for (Export &e : files)
        e.rows.clear();
    putMarker();

    EXPECT_FALSE(import());

    EXPECT_TRUE(markerKept());
    const auto shown = boxes(answers);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().first, QStringLiteral("没有找到可导入的数据，本地资料没有改变！"));
    EXPECT_EQ(shown.first().second, platform::MB_ICONWARNING);
}

TEST_P(ImportTest, TheDirectoryComesFromTheImportDialog)
{
    // The files are written directly because this test goes through the public entry point and its
    // dialog, not through the import() helper.
    write();
    const QString dir = m_dir.path();
    host.onDialog = [dir](QDialog &dialog) {
        auto *form = qobject_cast<posdata::TImportBaseInfoFrm *>(&dialog);
        // ASSERT cannot be used in a lambda that returns a value, so the check is followed by a
        // separate test that rejects the dialog.
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        form->setDirectory(dir);
        // Compared as directories and not as text, so a different spelling of the same path does
        // not matter.
        EXPECT_EQ(QDir(form->directory()), QDir(dir));
        return int(QDialog::Accepted);
    };

    ASSERT_TRUE(posdata::ImportBaseData(module(), &progress));

    EXPECT_EQ(countRows(local(), QStringLiteral("Commodity")), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportTest, testing::ValuesIn(dbtest::engines()), dbtest::engineName);

} // namespace
