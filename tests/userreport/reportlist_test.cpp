/*
 * Drives the report list form the way a user would, with real dialogs and files over a test
 * database, and checks both the form's data set and the table beneath it. Each test starts from
 * one saved report, and a scripted answerer stands in for the message boxes: a test queues its
 * answers first, acts, then reads back the recorded calls. File choosers, the report run and the
 * wizard are replaced through function members of the form. The rename dialog is modal, so the
 * code that fills it must be queued on a timer before the action that opens it.
 */
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/dialoganswerer.h"
#include "reportdbfixture.h"
#include "schemefixture.h"
#include "support/specialfiles.h"
#include "userreport/definitions/forms/frmrename.h"
#include "userreport/definitions/forms/frmuserreport.h"
#include "userreport/definitions/forms/reportlistdataset.h"
#include "userreport/definitions/kvrfile.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/definitions/schemeblob.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace userreport;

namespace {

class ReportListTest : public userreporttest::PrintStyleDbTest
{
protected:
    void SetUp() override
    {
        PrintStyleDbTest::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so without this
        // check the code below would go on with a fixture that is not ready.
        if (HasFatalFailure())
            return;
        dm->SetOperator(QStringLiteral("王建国"));
        TRepQuery q;
        userreporttest::fillSample(q);
        q.Name = UnnamedReport;
        // Id 0 adds a new row, which gets Query_Id 1000; later tests count on that number and on
        // 1001 for the next one. The list shows the name passed here, not the UnnamedReport held
        // in the query.
        dm->reports().save(q, 0, QStringLiteral("销售汇总"), QStringLiteral("001"), QDate(2026, 12, 1));
        form = std::make_unique<TfrmUserReport>(*dm);
        form->setRights(true, true, true);
        guard = std::make_unique<platform::DialogAnswererGuard>(&answerer);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of set-up, and before the base class: the members' own
        // destructors would run only after the base TearDown, with the form still alive on its
        // data module. After a set-up that stopped early both pointers are null and the resets do
        // nothing.
        guard.reset();
        form.reset();
        PrintStyleDbTest::TearDown();
    }
    // Counts in the table itself, so a check does not depend on what the form's data set believes.
    int rowCount() { return scalar(QStringLiteral("select count(*) from MAKEREPORTSQL")).toInt(); }

    platform::ScriptedAnswerer answerer;
    std::unique_ptr<TfrmUserReport> form;
    std::unique_ptr<platform::DialogAnswererGuard> guard;
    QTemporaryDir dir;
};

// Answers the rename dialog once it is up.
void renameTo(const QString &name, bool ok = true)
{
    // Must be queued before the rename action, which blocks in the dialog's event loop; the timer
    // fires inside that loop. The name is captured by value because the caller's string may be
    // gone by then.
    QTimer::singleShot(0, [name, ok] {
        auto *dialog = qobject_cast<TfrmReName *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->edTUpgName->setText(name);
        ok ? dialog->btnOk->click() : dialog->reject();
    });
}

} // namespace

TEST_P(ReportListTest, DeleteAsksAndNoKeepsTheRow)
{
    // Answers are used in order: the first delete gets No and keeps the row, the second gets Yes
    // and removes it. The third finds no row, so the call count stays at 2.
    answerer.answerButton(platform::IDNO).answerButton(platform::IDYES);
    form->btnDeleteClick();
    EXPECT_EQ(rowCount(), 1);
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_EQ(answerer.calls()[0].text, "请确认是否删除当前记录?");
    EXPECT_EQ(answerer.calls()[0].flags, platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    form->btnDeleteClick();
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(form->reports().RecordCount(), 0);
    form->btnDeleteClick(); // an empty list asks nothing
    EXPECT_EQ(answerer.calls().size(), 2);
}

TEST_P(ReportListTest, RenameStoresTheTrimmedNameAndRefusesBlanks)
{
    answerer.answerButton(platform::IDOK);
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TfrmReName *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->edtOldName->text(), "销售汇总");
        // Three blanks trim to nothing, which brings up the one scripted message and leaves the
        // dialog open for a second try.
        dialog->edTUpgName->setText("   ");
        dialog->btnOk->click(); // refused, stays open
        EXPECT_TRUE(dialog->isVisible());
        dialog->edTUpgName->setText(" 月度销售 ");
        dialog->btnOk->click();
    });
    form->actReNameExecute();
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_EQ(answerer.calls()[0].text, "请输入新报表名称!");
    EXPECT_EQ(form->reports().currentName(), "月度销售");

    // Text typed before a cancel must not reach the list.
    renameTo("其他", false);
    form->actReNameExecute();
    EXPECT_EQ(form->reports().currentName(), "月度销售");
}

TEST_P(ReportListTest, ExportThenImportAddsTheSameReport)
{
    const QString file = dir.filePath("out.kvr");
    QString suggested;
    form->chooseExportFile = [&](const QString &s) {
        suggested = s;
        return file;
    };
    form->actExportExecute();
    EXPECT_EQ(suggested, "销售汇总.kvr");
    ASSERT_TRUE(QFile::exists(file));
    // The mask keeps just the group and other read and write bits; zero means only the owner can
    // read or write the exported file.
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);

    form->chooseImportFile = [&] { return file; };
    form->actImportExecute();
    EXPECT_TRUE(answerer.calls().isEmpty());
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(form->reports().currentId(), 1001); // the imported report is current
    EXPECT_EQ(scalar("select Owner from MAKEREPORTSQL where Query_Id = 1001").toString(), "王建国");
    // The scheme must survive the round trip byte for byte, not merely load again.
    EXPECT_EQ(scalar("select PrintStyleData from MAKEREPORTSQL where Query_Id = 1001").toByteArray(),
        scalar("select PrintStyleData from MAKEREPORTSQL where Query_Id = 1000").toByteArray());
}

// An export that cannot be written whole says so and leaves what the path held: an old file
// on a disk that fills up, a device node that refuses every byte.
TEST_P(ReportListTest, AFailedExportKeepsTheOldFileOrNode)
{
    const QString old = dir.filePath("old.kvr");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const QString full = testsupport::fullDevice(dir.path());
    struct
    {
        const char *what;
        QString path;
        // Greater than 0 caps the file size in bytes; 0 means no cap and marks the device case,
        // which also picks the check made afterwards.
        long long limit;
    } cases[] = { { "full disk", old, 64 }, { "full device", full, 0 } };
    for (const auto &c : cases) {
        if (c.path.isEmpty())
            continue; // no device node can be made or used safely here
        answerer.clear();
        answerer.answerButton(platform::IDOK);
        form->chooseExportFile = [&](const QString &) { return c.path; };
        {
            // The inner block ends the cap before the checks run, so it covers the export alone.
            std::optional<testsupport::FileSizeLimit> limit;
            if (c.limit > 0)
                limit.emplace(c.limit);
            form->actExport->trigger();
        }
        ASSERT_EQ(answerer.calls().size(), 1) << c.what;
        EXPECT_TRUE(answerer.calls()[0].text.startsWith(QStringLiteral("无法写入文件 ") + c.path)) << c.what;
        if (c.limit > 0) {
            QFile f(c.path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "old") << c.what;
        } else {
            EXPECT_TRUE(testsupport::isCharacterDevice(c.path)) << c.what << ": the node was replaced";
        }
    }
    // Hidden entries are listed too, so a leftover temporary with a dotted name would show up; a
    // device node is not, since QDir::Files leaves out special files.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, QStringList { "old.kvr" }); // no temporary stays behind
}

TEST_P(ReportListTest, BadImportFilesAddNoRow)
{
    const QString missing = dir.filePath("missing.kvr");
    const QString crafted = dir.filePath("crafted.kvr");
    QFile f(crafted);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The explicit length 11 is 8 leading bytes plus 3 letters; without it the array would stop at
    // the first zero byte. The literal is split because a, b and c are hex digits and would be
    // read as part of the \x0f escape.
    f.write(QByteArray("\x02\0\0\0\xff\xff\xff\x0f" "abc", 11)); // name length past the end
    f.close();
    answerer.answerButton(platform::IDOK).answerButton(platform::IDOK);
    form->chooseImportFile = [&] { return missing; };
    form->actImportExecute();
    form->chooseImportFile = [&] { return crafted; };
    form->actImportExecute();
    ASSERT_EQ(answerer.calls().size(), 2);
    EXPECT_EQ(answerer.calls()[0].text, "文件不存在!");
    EXPECT_EQ(answerer.calls()[0].flags, platform::MB_ICONWARNING);
    EXPECT_EQ(answerer.calls()[1].text, "文件格式错误!");
    EXPECT_EQ(answerer.calls()[1].flags, platform::MB_OK);
    EXPECT_EQ(rowCount(), 1);

    // The message says what is wrong: a file too large, or what this book lacks.
    const QString huge = dir.filePath("huge.kvr");
    QFile big(huge);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest file that must be refused; resizing sets the length
    // without writing the content.
    ASSERT_TRUE(big.resize(MaxKvrFileBytes + 1));
    big.close();
    TRepQuery foreign;
    userreporttest::fillSample(foreign);
    // The scheme is well formed apart from this view id, so the refusal comes from the check on
    // views and not from the file format.
    foreign.Views[0]->View_Id = QStringLiteral("ViewOfAnotherBook");
    const QString other = dir.filePath("other.kvr");
    SaveKvrFile(other, WriteKvr({ QStringLiteral("外来报表"), SaveSchemeBlob(foreign), QString(), std::nullopt }));
    const struct
    {
        QString path;
        QString text;
    } cases[] = {
        { huge, QStringLiteral("文件太大(超过64MB),不是报表方案文件!") },
        { dir.path(), QStringLiteral("文件无法读取: 是一个目录") },
        { other, QStringLiteral("本账套没有报表用到的数据视图 ViewOfAnotherBook,不能导入!") },
    };
    for (const auto &c : cases) {
        answerer.answerButton(platform::IDOK);
        form->chooseImportFile = [&] { return c.path; };
        form->actImportExecute();
        // Calls pile up over the whole test, so the newest one belongs to this case.
        EXPECT_EQ(answerer.calls().last().text, c.text);
    }
    EXPECT_EQ(rowCount(), 1);
}

TEST_P(ReportListTest, DamagedSchemeIsNotOpened)
{
    // The scheme stops after 16 bytes, 11 letters and 5 more; the length is given because of the
    // zero bytes among them.
    exec("update MAKEREPORTSQL set PrintStyleData = :d", { { "d", QByteArray("KVCUSTOMREP\0\2\0\0\0", 16) } });
    // Set by either hook, so it shows that neither opening nor editing got as far as using the
    // damaged scheme.
    bool ran = false;
    form->runReport = [&](TRepQuery &, int) { ran = true; };
    form->runWizard = [&](TRepQuery &, int) { ran = true; };
    answerer.answerButton(platform::IDOK).answerButton(platform::IDOK);
    form->btnOpenClick();
    form->btnEditClick();
    EXPECT_FALSE(ran);
    ASSERT_EQ(answerer.calls().size(), 2);
    EXPECT_EQ(answerer.calls()[0].text, "报表方案已损坏，不能打开!");
}

TEST_P(ReportListTest, OpenSqlLeavesTheResultOrClosesOnError)
{
    ASSERT_TRUE(dm->OpenSQL(QStringLiteral("select max(Query_Id) maxid from MAKEREPORTSQL"), true));
    EXPECT_EQ(dm->qryTmp().FieldByName(QStringLiteral("maxid"))->AsVariant().toInt(), 1000);
    EXPECT_FALSE(dm->OpenSQL(QStringLiteral("select * from NoSuchTable"), false));
    // The successful statement before left this query open, so being inactive now shows that the
    // failed one closed it. The second argument only decides whether a failure returns false or
    // raises.
    EXPECT_FALSE(dm->qryTmp().Active());
    try {
        dm->OpenSQL(QStringLiteral("select * from NoSuchTable"), true);
        ADD_FAILURE() << "must raise";
    } catch (const platform::Exception &e) {
        // Compared without case because PostgreSQL folds an unquoted table name to lower case in
        // its message.
        EXPECT_TRUE(e.message().contains(QStringLiteral("nosuchtable"), Qt::CaseInsensitive)) << e.message().toStdString();
    }
    EXPECT_FALSE(dm->qryTmp().Active());
}

TEST_P(ReportListTest, ScreenshotOfTheList)
{
    form->show();
    const QImage shot = form->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(523, 300));
    const QString out = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    // The size is checked on every run, but the picture is written only when the variable names a
    // folder.
    if (!out.isEmpty())
        shot.save(QDir(out).filePath(QStringLiteral("userreport-list.png")));
}

TAVOR_ENGINE_TEST_SUITE(ReportListTest);
