/*
 * Tests the report plug-in from the outside, as a host program uses it: load registers its
 * functions by name, GlobalCall runs them with a bag of parameters, and unload takes the names
 * back. The tests cover that life cycle, the rights that enable commands in the report list, the
 * login reports are opened with, and printing to a PDF file. The database tests need a connection
 * named "StartupDB" open before the call. GlobalCall blocks while a window is open, so window
 * actions are queued on a timer beforehand, and message boxes get scripted answers.
 */
#include "corelink/interfaceregistry.h"
#include "corelink/units.h"
#include "platform/ui/dialoganswerer.h"
#include "quillonmodule.h"
#include "reportdbfixture.h"
#include "sqlfakes.h"
#include "support/pdftext.h"
#include "userreport/plugin/storedreportlogin.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using userreporttest::QuillonModule;

// Builds the bag that SHOWUSERREPORT reads. The four flags are the user's rights; the keys must
// all be spelled as here, because a missing one such as iAccountBooksID raises an error.
corelink::TSParams rightsBag(bool browse, bool add, bool edit, bool del, const QString &product = {})
{
    corelink::TSParams p;
    p.AddValue(QStringLiteral("Operator"), QStringLiteral("王建国"));
    p.AddValue(QStringLiteral("iAccountBooksID"), 101);
    p.AddValue(QStringLiteral("CanBrowse"), browse);
    p.AddValue(QStringLiteral("CanAddNew"), add);
    p.AddValue(QStringLiteral("CanEdit"), edit);
    p.AddValue(QStringLiteral("CanDelete"), del);
    p.AddValue(QStringLiteral("asProductionName"), product);
    return p;
}

// What the report list offered when it opened; closes it.
struct ListSeen
{
    bool shown = false;
    // Keyed by the caption the user sees, so a reworded command has to be changed in the tests
    // too.
    QMap<QString, bool> enabled;
};

// Opens the list, notes which commands are enabled and closes it. If no window appears, shown
// stays false and the callers' ASSERT stops the test.
ListSeen callAndCloseList(corelink::TSParams &params)
{
    ListSeen seen;
    // Queued before the call because GlobalCall does not return while the list is open; the timer
    // fires inside the list's own event loop.
    QTimer::singleShot(0, [&seen] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        seen.shown = w->windowTitle() == QStringLiteral("自定义报表");
        for (QAction *a : w->findChildren<QAction *>())
            seen.enabled[a->text()] = a->isEnabled();
        // Ends the modal loop, which lets GlobalCall below return.
        w->close();
    });
    corelink::GlobalCall(QStringLiteral("ShowUserReport"), QString(), &params);
    // If the call came back without opening a window, the timer has not fired yet. Running it here
    // matters because it holds a reference to the local variable seen, which is gone after the
    // return.
    QCoreApplication::processEvents();
    return seen;
}

} // namespace

TEST(QuillonEntryPoints, LoadRegistersAndUnloadTakesItBack)
{
    corelink::UnitScope units;
    QuillonModule module;
    // Checks that both entry points were found in the library before calling through them.
    ASSERT_TRUE(module.load && module.unload);
    module.load();
    // Asked for in small letters here and in capitals next: names are matched without regard to
    // case.
    EXPECT_TRUE(corelink::IsFunctionRegistered(QStringLiteral("showuserreport")));
    EXPECT_TRUE(corelink::IsFunctionRegistered(QStringLiteral("PRINTUSERREPORT")));
    try {
        // The refusal must be an exception that names the function already taken. The line after
        // it is reached only if nothing was thrown.
        module.load();
        ADD_FAILURE() << "a second load must be refused";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("接口已经被重复注册:SHOWUSERREPORT"));
    }
    // One unload is enough to remove both names; the refused second load has left nothing extra
    // behind.
    module.unload();
    EXPECT_FALSE(corelink::IsFunctionRegistered(QStringLiteral("SHOWUSERREPORT")));
    EXPECT_FALSE(corelink::IsFunctionRegistered(QStringLiteral("PRINTUSERREPORT")));
    module.load(); // a reload works
    EXPECT_TRUE(corelink::IsFunctionRegistered(QStringLiteral("SHOWUSERREPORT")));
    module.unload();
    module.unload(); // a stray unload changes nothing
}

TEST(QuillonEntryPoints, NoRightsShowsTheRefusalOnly)
{
    corelink::UnitScope units;
    QuillonModule module;
    module.load();
    platform::ScriptedAnswerer answerer;
    // Scripts one OK for the one message expected.
    answerer.answerButton(platform::IDOK);
    platform::DialogAnswererGuard guard(&answerer);
    corelink::TSParams bag = rightsBag(false, false, false, false);
    // No "StartupDB" is open: reaching the data module would raise.
    EXPECT_EQ(corelink::GlobalCall(QStringLiteral("SHOWUSERREPORT"), QString(), &bag), 0);
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_EQ(answerer.calls()[0].text, QStringLiteral("你未被授权使用该功能"));
    EXPECT_EQ(answerer.calls()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(answerer.calls()[0].flags, platform::MB_OK | platform::MB_ICONWARNING);
    // Holds the first key but not the account book, so the call has to fail with that key's name
    // instead of going on with a default.
    corelink::TSParams missing;
    missing.AddValue(QStringLiteral("Operator"), QStringLiteral("x"));
    try {
        corelink::GlobalCall(QStringLiteral("SHOWUSERREPORT"), QString(), &missing);
        ADD_FAILURE() << "a missing key must raise";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("无效的参数:iAccountBooksID"));
    }
    module.unload();
}

// Opens the report list on a test database, with a placeholder report login stored where the
// engine has logins.
class QuillonListTest : public userreporttest::ReportDbTest
{
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        // The list opens only with a report login stored; it does not connect under it.
        if (!isSQLite())
            login = std::make_unique<userreporttest::StoredReportLoginScope>(
                userreport::ReportLogin { QStringLiteral("tavor_unused"), QStringLiteral("unused") });
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, while the base fixture is still in place.
        login.reset();
        ReportDbTest::TearDown();
    }
    std::unique_ptr<userreporttest::StoredReportLoginScope> login;
};

TEST_P(QuillonListTest, RightsDecideTheCommands)
{
    corelink::UnitScope units;
    // Kept in a variable so the connection stays open for the whole test; the plug-in finds it by
    // its name.
    auto startup = openAnother(QStringLiteral("StartupDB"));
    QuillonModule module;
    module.load();
    // The right to browse enables opening a report and none of the commands that change or export
    // one.
    corelink::TSParams browseOnly = rightsBag(true, false, false, false);
    ListSeen seen = callAndCloseList(browseOnly);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.enabled.value("打开"));
    for (const char *off : { "新建", "修改", "删除", "重命名", "导入报表方案", "导出报表方案" })
        EXPECT_FALSE(seen.enabled.value(QString::fromUtf8(off))) << off;

    // The right to edit brings renaming and exporting, but creating and importing stay disabled
    // without the right to add.
    corelink::TSParams editOnly = rightsBag(false, false, true, false);
    seen = callAndCloseList(editOnly);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.enabled.value("导出报表方案"));
    EXPECT_TRUE(seen.enabled.value("重命名"));
    EXPECT_FALSE(seen.enabled.value("导入报表方案"));
    EXPECT_FALSE(seen.enabled.value("新建"));
    module.unload();
}

// The plug-in opens its report connection with the login stored for reports:
// a login the server refuses makes opening a report fail with the refusal.
TEST_P(QuillonListTest, ReportsOpenUnderTheStoredReportLogin)
{
    if (isSQLite())
        GTEST_SKIP() << "SQLite has no logins";
    corelink::UnitScope units;
    auto startup = openAnother(QStringLiteral("StartupDB"));
    userreport::TRepQuery q;
    // A minimal report of one view and one field, saved so that the list has an entry to open.
    q.Name = userreport::UnnamedReport;
    userreporttest::addView(q, QStringLiteral("商品"), QStringLiteral("Commodity"));
    userreporttest::addField(q, QStringLiteral("商品"), QStringLiteral("Name"), QString(), QStringLiteral("名称"));
    userreport::ReportStore(db()).save(q, 0, QStringLiteral("商品表"), QStringLiteral("DBA"), QDate(2024, 1, 1));
    // Replaces the login stored by SetUp with a role the server does not know.
    userreport::storeReportLogin({ QStringLiteral("tavor_no_such_role"), QStringLiteral("wrong") });

    QuillonModule module;
    module.load();
    platform::ScriptedAnswerer answerer;
    answerer.answerButton(platform::IDOK);
    platform::DialogAnswererGuard guard(&answerer);
    // Runs once the list is open. It triggers the open command there, the answerer confirms the
    // refusal, and the list is then closed so that GlobalCall returns.
    QTimer::singleShot(0, [] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        // A result window that opens after all is closed again, so the test ends either way.
        QTimer::singleShot(200, [w] {
            if (QWidget *other = QApplication::activeModalWidget(); other && other != w)
                other->close();
        });
        for (QAction *a : w->findChildren<QAction *>())
            if (a->text() == QStringLiteral("打开"))
                a->trigger();
        w->close();
    });
    corelink::TSParams bag = rightsBag(true, false, false, false);
    corelink::GlobalCall(QStringLiteral("ShowUserReport"), QString(), &bag);
    // Clearing the login and unloading come before the checks, because a failing ASSERT leaves the
    // function and would skip them.
    userreport::storeReportLogin({});
    module.unload();
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_TRUE(answerer.calls()[0].text.contains(QStringLiteral("user name or password")))
        << answerer.calls()[0].text.toStdString();
}

TAVOR_ENGINE_TEST_SUITE(QuillonListTest);

// "PRINTUSERREPORT" through the registry, with the bag a host fills: the demo
// report over the book with one sale, on the start-up database the host opened.
class QuillonPrintTest : public userreporttest::ReportDbTest
{
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        // A failed ASSERT in the base SetUp only ends that function, so the flag is checked here
        // before the database is used.
        if (HasFatalFailure())
            return;
        userreporttest::loadDemoReport(db());
        userreporttest::insertDemoSale(db());
        startup = openAnother(QStringLiteral("StartupDB"));
        if (!isSQLite()) {
            // Reports are printed under a role made for reading, whose login is stored for the
            // plug-in.
            role = std::make_unique<userreporttest::ReadingRole>(db(), databaseName());
            login = std::make_unique<userreporttest::StoredReportLoginScope>(role->login);
        }
        ASSERT_TRUE(module.load);
        module.load();
        pdf = QDir(dir.path()).filePath(QStringLiteral("报表.pdf"));
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, so the entry point may be empty. If it is there
        // but load was not reached, the extra unload does no harm.
        if (module.unload)
            module.unload();
        // The stored login was made from the role, so it goes before the role does.
        login.reset();
        startup.reset();
        role.reset();
        ReportDbTest::TearDown();
    }

    // Parameters holds one NAME=VALUE pair per line, and PdfFile sends the printout to a file that
    // the tests can read.
    corelink::TSParams printBag(const QString &parameters) const
    {
        corelink::TSParams p;
        p.AddValue(QStringLiteral("Operator"), QStringLiteral("DBA"));
        p.AddValue(QStringLiteral("iAccountBooksID"), 101);
        p.AddValue(QStringLiteral("ReportName"), QStringLiteral("销售单据报表"));
        p.AddValue(QStringLiteral("Parameters"), parameters);
        p.AddValue(QStringLiteral("PdfFile"), pdf);
        return p;
    }

    corelink::UnitScope units;
    QuillonModule module;
    std::unique_ptr<platform::Database> startup;
    std::unique_ptr<userreporttest::ReadingRole> role;
    std::unique_ptr<userreporttest::StoredReportLoginScope> login;
    // The PDF is written in here, so whatever a test leaves behind is deleted with the fixture.
    QTemporaryDir dir;
    QString pdf;
};

TEST_P(QuillonPrintTest, TheRangeInTheBagChoosesTheBills)
{
    // The demo sale falls on 2026-06-15. A range starting one day later finds no bill, while one
    // that starts and ends on that day finds it, so both ends are included. Dates go in as
    // month/day/year and come out in the header as year-month-day.
    const struct
    {
        const char *parameters;
        const char *header;
        bool billShown;
        const char *total;
    } cases[] = {
        // The total's line as printed: over no bill the total is blank (zero values are hidden).
        { "开始日期=6/16/2026\n结束日期=12/31/2099", "日期: 2026-06-16 至 2099-12-31", false, "^[ \\t]*合计[ \\t]*$" },
        { "开始日期=6/15/2026\n结束日期=6/15/2026", "日期: 2026-06-15 至 2026-06-15", true,
            "^[ \\t]*合计[ \\t]+13\\.00[ \\t]*$" },
    };
    for (const auto &c : cases) {
        corelink::TSParams bag = printBag(QString::fromUtf8(c.parameters));
        EXPECT_GE(corelink::GlobalCall(QStringLiteral("PRINTUSERREPORT"), QString(), &bag), 1) << c.parameters;
        // Text taken from a PDF can hold compatibility forms of characters, such as full-width
        // ones. KC normalization folds them into the usual ones so that the searches below match.
        const QString text = testsupport::pdfText(pdf, true).normalized(QString::NormalizationForm_KC);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.header))) << c.parameters << "\n" << text.toStdString();
        EXPECT_EQ(text.contains(userreporttest::DemoSaleBill), c.billShown) << c.parameters;
        // With the multiline option ^ and $ match at each line, so the total's line must hold
        // exactly the label and the amount, or the label alone.
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(c.total), QRegularExpression::MultilineOption)))
            << c.parameters << "\n" << text.toStdString();
        // Removed so that the next case cannot pass on the file printed by this one.
        QFile::remove(pdf);
    }
}

TEST_P(QuillonPrintTest, RefusalsMakeNoFile)
{
    // In order: an unknown parameter, no equals sign, no name, a day that does not exist and an
    // empty value. For the last two the test asks only that the message name the parameter.
    const struct
    {
        const char *parameters;
        const char *reason;
    } cases[] = {
        { "a=1", "报表没有这个参数: a" },
        { "开始日期", "参数应写成 NAME=VALUE: 开始日期" },
        { "=6/15/2026", "参数应写成 NAME=VALUE: =6/15/2026" },
        { "开始日期=2/30/2026", "开始日期" },
        { "结束日期=", "结束日期" },
    };
    for (const auto &c : cases) {
        corelink::TSParams bag = printBag(QString::fromUtf8(c.parameters));
        try {
            corelink::GlobalCall(QStringLiteral("PRINTUSERREPORT"), QString(), &bag);
            ADD_FAILURE() << "printed with " << c.parameters;
        } catch (const platform::Exception &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message().toStdString();
        }
        // The refusal must come before any output is written, so that a host does not pick up an
        // empty or partial file.
        EXPECT_FALSE(QFile::exists(pdf)) << c.parameters;
    }
    try {
        // Without a bag there is no report name to go by; the call must raise an error naming the
        // function rather than return a number.
        corelink::GlobalCall(QStringLiteral("PRINTUSERREPORT"), QString(), nullptr);
        ADD_FAILURE() << "a call without a bag answered as if it printed";
    } catch (const platform::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("PRINTUSERREPORT"))) << e.message().toStdString();
    }
}

TAVOR_ENGINE_TEST_SUITE(QuillonPrintTest);
