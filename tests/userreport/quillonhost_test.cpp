// quillonhost as a user runs it: a shop's two databases, named as the
// machine's settings name them, the demo report over one sale, a stored report
// printed to a PDF file with the range given on the command line.
#include "corelink/edition.h"
#include "corelink/regsettings.h"
#include "platform/db/schemarunner.h"
#include "platform/settings/inifile.h"
#include "platform/sheet/f1book.h"
#include "userreport/definitions/kvrfile.h"
#include "userreport/definitions/printstyleworkbook.h"
#include "userreport/definitions/reportstore.h"
#include "userreport/definitions/schemeblob.h"
#include "userreport/plugin/storedreportlogin.h"
#include "userreport/sql/exprbounds.h"
#include "userreport/sql/exprtranslator.h"
#include "userreport/sql/reportsql.h"
#include "userreport/sql/sqlgenerator.h"
#include "quillonmodule.h"
#include "reportdbfixture.h"
#include "support/pdftext.h"
#include "support/scratchbook.h"
#include "support/specialfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace userreporttest;

const char *const PasswordVariable = "TAVOR_QUILLONHOST_TEST_PASSWORD";

class QuillonHostTest : public dbtest::EngineTest
{
protected:
    QString schemaName() const override { return QString(); }
    void SetUp() override
    {
        EngineTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(home.isValid());
        // The machine's settings set this run's databases apart, as a demo's are
        // beside a shop's; quillonhost is told nothing of it.
        corelink::SetDatabasePrefix(
            QStringLiteral("tavorhost_%1_").arg(QUuid::createUuid().toString(QUuid::Id128).left(8)));
        prefix = corelink::GetDBPrefix();
        shop = endpoint();
        if (isSQLite()) {
            shop.directory = QDir(home.path()).filePath(QStringLiteral("Data"));
            QDir().mkpath(shop.directory);
        }
        // Copies of the demo databases made once per test program.
        const QString root = platform::SchemaRunner::defaultRoot();
        const QDir demo(QDir(root).filePath(QStringLiteral("demo")));
        testsupport::createSeeded(shop, prefix + QStringLiteral("DataConcourse"), root, QStringLiteral("dataconcourse"),
            { demo.filePath(QStringLiteral("dataconcourse.sql")) });
        created << QStringLiteral("DataConcourse");
        testsupport::createSeeded(shop, prefix + QStringLiteral("Sample1"), root, QStringLiteral("accountbook"),
            { demo.filePath(QStringLiteral("accountbook.sql")), demoReportFile(shop.engine) });
        created << QStringLiteral("Sample1");
        book = std::make_unique<platform::Database>();
        book->setEndpoint(shop);
        book->Params().setValue(QStringLiteral("DATABASE NAME"), prefix + QStringLiteral("Sample1"));
        book->Open();
        insertDemoSale(*book);
        if (!isSQLite())
            role = std::make_unique<ReadingRole>(*book, prefix + QStringLiteral("Sample1"));
        pdf = QDir(home.path()).filePath(QStringLiteral("销售.pdf"));
    }
    void TearDown() override
    {
        role.reset();
        book.reset();
        if (!isSQLite()) {
            for (const QString &name : std::as_const(created))
                platform::Database::dropDatabase(shop, prefix + name);
        }
        corelink::SetDatabasePrefix(QString());
        EngineTest::TearDown();
    }

    // On PostgreSQL the report login the set-up stores; nothing on SQLite.
    std::unique_ptr<StoredReportLoginScope> storedLogin() const
    {
        return role ? std::make_unique<StoredReportLoginScope>(role->login) : nullptr;
    }

    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // quillonhost --report 销售单据报表 with these --param values, printing to `pdf`.
    Run print(const QStringList &params, const QString &report = QStringLiteral("销售单据报表"))
    {
        QStringList args { QStringLiteral("--report"), report, QStringLiteral("--pdf"), pdf };
        for (const QString &p : params)
            args << QStringLiteral("--param") << p;
        return host(args);
    }

    // quillonhost on this run's shop, without a display, with these arguments.
    Run host(QStringList args)
    {
        args.prepend(home.path());
        args.prepend(QStringLiteral("--home"));
        QProcess process;
        // As a service starts it: no display and no platform named, the report list too.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!serverName.isEmpty())
            args << QStringLiteral("--server") << serverName;
        else if (!isSQLite())
            args << QStringLiteral("--server") << QStringLiteral("%1:%2").arg(shop.host).arg(shop.port);
        if (!isSQLite() && !asStoredLogin) {
            args << QStringLiteral("--user") << shop.user << QStringLiteral("--password-env")
                 << QString::fromUtf8(PasswordVariable);
            env.insert(QString::fromUtf8(PasswordVariable), shop.password);
        }
        process.setProcessEnvironment(env);
        process.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quillonhost")), args);
        Run run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "quillonhost did not finish";
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // The shipped report (1000) saved as `q` holds it, then printed for its one day.
    Run printSaved(userreport::TRepQuery &q)
    {
        userreport::ReportStore(*book).save(q, 1000, QString(), q.Owner, QDate(2026, 6, 15));
        return print({ QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026") });
    }

    // `q` as a crafted .kvr file brings it, the stored report's layout beside
    // it: imported as the report list imports one, then printed by its name.
    Run printImported(const userreport::TRepQuery &q)
    {
        userreport::ReportStore store(*book);
        userreport::KvrReport file = store.exportReport(1000);
        file.name = QStringLiteral("导入的报表%1").arg(++imported);
        file.scheme = userreport::SaveSchemeBlob(q);
        store.importReport(userreport::ReadKvr(userreport::WriteKvr(file)), QStringLiteral("DBA"), QDate(2026, 6, 15));
        return print({ QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026") }, file.name);
    }

    QTemporaryDir home;
    int imported = 0;
    // --server as given; empty: the shop's own address (nothing on SQLite).
    QString serverName;
    // No --user nor --password-env: the host's own choice of login.
    bool asStoredLogin = false;
    QString prefix;
    QStringList created; // the databases to drop, without the prefix
    platform::Endpoint shop;
    std::unique_ptr<platform::Database> book;
    std::unique_ptr<ReadingRole> role;
    QString pdf;
};

TEST_P(QuillonHostTest, PrintsTheRangeGivenOnTheCommandLine)
{
    const auto login = storedLogin();
    const struct
    {
        QStringList params;
        const char *header;
        bool billShown;
        const char *total;
    } cases[] = {
        // The total's line as printed: over no bill the total is blank (zero values are hidden).
        { { QStringLiteral("开始日期=6/16/2026"), QStringLiteral("结束日期=12/31/2099") }, "日期: 2026-06-16 至 2099-12-31",
            false, "^[ \\t]*合计[ \\t]*$" },
        { { QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026") }, "日期: 2026-06-15 至 2026-06-15",
            true, "^[ \\t]*合计[ \\t]+13\\.00[ \\t]*$" },
        // Quoted dates are read alike by the statement and by the heading's 参数().
        { { QStringLiteral("开始日期='6/15/2026'"), QStringLiteral("结束日期=\"6/15/2026\"") },
            "日期: 2026-06-15 至 2026-06-15", true, "^[ \\t]*合计[ \\t]+13\\.00[ \\t]*$" },
        // Every form the program shows a date in, with a time of day or without.
        { { QStringLiteral("开始日期=2026-06-15"), QStringLiteral("结束日期=2026/6/15") }, "日期: 2026-06-15 至 2026-06-15",
            true, "^[ \\t]*合计[ \\t]+13\\.00[ \\t]*$" },
        { { QStringLiteral("开始日期=2026.06.15 0:00"), QStringLiteral("结束日期=06/15/2026 23:59:59.999") },
            "日期: 2026-06-15 至 2026-06-15", true, "^[ \\t]*合计[ \\t]+13\\.00[ \\t]*$" },
    };
    for (const auto &c : cases) {
        const Run run = print(c.params);
        const std::string seen = c.params.join(u' ').toStdString();
        ASSERT_EQ(run.exitCode, 0) << seen << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral(": 1 page"))) << run.out.toStdString();
        const QString text = testsupport::pdfText(pdf, true).normalized(QString::NormalizationForm_KC);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.header))) << seen << "\n" << text.toStdString();
        EXPECT_EQ(text.contains(DemoSaleBill), c.billShown) << seen;
        // A range without a bill has no group to head or close: "单号" only as the column heading.
        if (!c.billShown) {
            EXPECT_EQ(text.count(QStringLiteral("单号")), 1) << seen << "\n" << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("小计"))) << seen << "\n" << text.toStdString();
        }
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(c.total), QRegularExpression::MultilineOption)))
            << seen << "\n" << text.toStdString();
        QFile::remove(pdf);
    }
}

// Without a login given, the book is opened under the report login stored on this machine,
// the one a set-up that made the passwords up leaves: before, only the administrator's login
// opened the PostgreSQL demo's report.
TEST_P(QuillonHostTest, WithoutALoginItReadsTheBookAsTheStoredReportLogin)
{
    if (isSQLite())
        GTEST_SKIP() << "SQLite has no logins";
    const auto login = storedLogin();
    // The directory's rows, as the set-up grants the reports' role.
    platform::Database concourse;
    concourse.setEndpoint(shop);
    concourse.Params().setValue(QStringLiteral("DATABASE NAME"), prefix + QStringLiteral("DataConcourse"));
    concourse.Open();
    const QString user = role->login.user;
    concourse.execSQL(QStringLiteral("grant connect on database \"%1DataConcourse\" to %2").arg(prefix, user));
    concourse.execSQL(QStringLiteral("grant usage on schema public to %1").arg(user));
    concourse.execSQL(QStringLiteral("grant select on Accountbooks to %1").arg(user));
    asStoredLogin = true;
    const Run run = print({ QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026") });
    // Taken back before the role goes: a right in another database keeps a role from being dropped.
    concourse.execSQL(QStringLiteral("revoke all on Accountbooks from %1").arg(user));
    concourse.execSQL(QStringLiteral("revoke all on schema public from %1").arg(user));
    concourse.execSQL(QStringLiteral("revoke all on database \"%1DataConcourse\" from %2").arg(prefix, user));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("on postgresql://%1@").arg(user))) << run.err.toStdString();
    const QString text = testsupport::pdfText(pdf, true).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(DemoSaleBill)) << text.toStdString();
}

TEST_P(QuillonHostTest, RefusesABadParameterAndMakesNoFile)
{
    const auto login = storedLogin();
    const struct
    {
        QStringList params;
        QString reason;
    } cases[] = {
        { { QStringLiteral("a=1") }, QStringLiteral("报表没有这个参数: a") },
        { { QStringLiteral("开始日期") }, QStringLiteral("参数应写成 NAME=VALUE: 开始日期") },
        { { QStringLiteral("开始日期=2/30/2026") }, QStringLiteral("开始日期") },
        { { QStringLiteral("开始日期=2026-02-30") }, QStringLiteral("开始日期") },
        { { QStringLiteral("开始日期=15/06/2026") }, QStringLiteral("开始日期") },
        { { QStringLiteral("开始日期=2026-06/15") }, QStringLiteral("开始日期") },
        // Which of two values was meant cannot be told.
        { { QStringLiteral("开始日期=6/15/2026"), QStringLiteral("开始日期=6/16/2026") }, QStringLiteral("参数重复: 开始日期") },
        // Before, an empty report that looked like a day without sales. The end left out is the
        // report's own (12/31/2099).
        { { QStringLiteral("开始日期=6/16/2026"), QStringLiteral("结束日期=6/15/2026") },
            QStringLiteral("参数\"开始日期\"的值\"6/16/2026\"晚于\"结束日期\"的值\"6/15/2026\"") },
        { { QStringLiteral("结束日期=12/31/2023") }, QStringLiteral("晚于\"结束日期\"的值\"12/31/2023\"") },
        { { QStringLiteral("开始日期=1/1/2100") }, QStringLiteral("参数\"开始日期\"的值\"1/1/2100\"晚于\"结束日期\"") },
    };
    for (const auto &c : cases) {
        const Run run = print(c.params);
        const std::string seen = c.params.join(u' ').toStdString();
        EXPECT_NE(run.exitCode, 0) << seen;
        EXPECT_TRUE(run.err.contains(c.reason)) << seen << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << seen;
    }
}

// The book's id is the one the directory lists under its name, so the company
// name the report prints is the book's own; an id or a name the directory lacks
// is refused, naming it, and no file is made.
TEST_P(QuillonHostTest, TheBookIdIsTheDirectorysOwn)
{
    const auto login = storedLogin();
    const QStringList day { QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026") };
    QSqlQuery q = book->run(QStringLiteral("select ReportFile from MAKEREPORTSQL where Query_Id = 1000"));
    ASSERT_TRUE(q.next());
    platform::TF1Book style;
    userreport::loadPrintStyleWorkbook(style, q.value(0).toByteArray());
    bool placed = false;
    for (int r = 1; r <= style.LastRow() && !placed; ++r)
        for (int c = 1; c <= style.LastCol() && !placed; ++c)
            if (style.TextRC(r, c).contains(QStringLiteral("报表名称()"))) {
                style.SetTextRC(r, c, QStringLiteral("{公司名称() + '/' + 报表名称()}"));
                placed = true;
            }
    ASSERT_TRUE(placed);
    book->execSQL(QStringLiteral("update MAKEREPORTSQL set ReportFile = :f where Query_Id = 1000"),
        { { QStringLiteral("f"), style.SaveToBytes(platform::F1FileFormulaOne5) } });

    Run run = print(day);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = testsupport::pdfText(pdf, true).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(QStringLiteral("禾丰里超市有限公司/销售单据报表"))) << text.toStdString();
    QFile::remove(pdf);

    const struct
    {
        QStringList args;
        const char *reason;
    } refused[] = {
        { { QStringLiteral("--book-id"), QStringLiteral("101") }, "账套目录中没有编号为 101 的账套" },
        { { QStringLiteral("--book-id"), QStringLiteral("x1") }, "账套目录中没有编号为 x1 的账套" },
    };
    for (const auto &c : refused) {
        QStringList args { QStringLiteral("--report"), QStringLiteral("销售单据报表"), QStringLiteral("--pdf"), pdf };
        run = host(args + c.args);
        EXPECT_EQ(run.exitCode, 1) << c.reason;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.reason))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << c.reason;
    }
    run = host({ QStringLiteral("--book-id"), QStringLiteral("1"), QStringLiteral("--report"),
        QStringLiteral("销售单据报表"), QStringLiteral("--pdf"), pdf, QStringLiteral("--param"), day[0],
        QStringLiteral("--param"), day[1] });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile::remove(pdf);

    // The book is there, but the directory lists it under another name.
    {
        platform::Database books;
        books.setEndpoint(shop);
        books.Params().setValue(QStringLiteral("DATABASE NAME"), prefix + QStringLiteral("DataConcourse"));
        books.Open();
        books.execSQL(QStringLiteral("update Accountbooks set AccountBooksName = 'Sample9' where AccountBooksID = 1"));
    }
    run = print(day);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("账套目录中没有账套 Sample1"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

// Bill codes are texts of 20 digits in a shop's book: the demo report prints
// them digit for digit, not as a number in exponent form.
TEST_P(QuillonHostTest, BillCodesPrintDigitForDigit)
{
    const auto login = storedLogin();
    const QString longBill = QStringLiteral("24061500000000000001");
    book->execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                                 "returntag, amount) values (:bill, 1, '2026-06-15 11:00:00.000', 1, 1, 1, 2.50)"),
        { { QStringLiteral("bill"), longBill } });
    book->execSQL(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, "
                                 "UnitPrice, amount) values (:bill, 1, 1, 1, 2.50, 2.50)"),
        { { QStringLiteral("bill"), longBill } });
    const Run run = print({ QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026") });
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = testsupport::pdfText(pdf, true).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(longBill)) << text.toStdString();
    EXPECT_TRUE(text.contains(DemoSaleBill)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("E+"))) << text.toStdString();
}

// The report as a shop edits it: an amount divided by the quantity (a gift line
// has none) and a condition typed over two lines. The printed page is the same
// on both engines: the gift's amount blank, the other lines and the total whole.
TEST_P(QuillonHostTest, PrintsTheSameOnBothEngines)
{
    const auto login = storedLogin();
    book->execSQL(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, "
                                 "UnitPrice, amount) values (:bill, 3, 2, 0, 3.50, 0)"),
        { { QStringLiteral("bill"), DemoSaleBill } });
    using namespace userreport;
    const int demoReportId = 1000;
    ReportStore store(*book);
    TRepQuery report;
    ASSERT_EQ(store.load(demoReportId, report), ReportStore::Load::Loaded);
    TRepField *amount = FindOutputField(&report, QStringLiteral("金额"));
    ASSERT_NE(amount, nullptr);
    amount->EName = QStringLiteral("ROUND([销售明细.数量]*[销售明细.单价], 2)*[销售明细.数量]/[销售明细.数量]");
    report.WhereText += QStringLiteral("\r\n并且 ([销售明细.数量] >= 0\r\n或者 [销售明细.数量] 是空值)");
    store.save(report, demoReportId, QString(), QStringLiteral("管理员"), QDate(2026, 6, 15));

    const Run run = print({ QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026") });
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = testsupport::pdfText(pdf, true).normalized(QString::NormalizationForm_KC);
    // The gift's line: its name, price 3.50 and line number 3; the zero quantity
    // is hidden as zero values are, the amount is empty.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("冰红茶饮料500ml[ \\t]+3\\.50[ \\t]+3[ \\t]*$"),
        QRegularExpression::MultilineOption)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^[ \\t]*合计[ \\t]+13\\.00[ \\t]*$"),
        QRegularExpression::MultilineOption)))
        << text.toStdString();
}

// Weighed goods make half-cent line amounts. The shipped report rounds each line's quantity
// times price to the cent as the register does, the exact decimal half away from zero, on
// both engines: 1.5 x 3.55 is 5.33, never the 5.32 its binary product would read as; and the
// bill's subtotal and the total add those printed cents.
TEST_P(QuillonHostTest, HalfCentLinesPrintTheRegistersCentsAndTheirSums)
{
    const auto login = storedLogin();
    const QString bill = QStringLiteral("26121601001010010007");
    const struct
    {
        const char *quantity;
        const char *price;
        qint64 cents; // the exact product, rounded half away from zero
        const char *shown; // quantity and price as the columns' two-decimal format prints them
    } lines[] = { { "1.5", "3.55", 533, "1.50 3.55" }, { "-1.5", "3.55", -533, "-1.50 3.55" },
        { "3", "2.675", 803, "3.00 2.68" }, { "0.3", "2.05", 62, "0.30 2.05" }, { "1.5", "1.15", 173, "1.50 1.15" },
        { "1.5", "12.45", 1868, "1.50 12.45" } };
    book->execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                                 "returntag, amount) values (:bill, 1, '2026-12-16 11:00:00.000', 1, 1, 1, 29.06)"),
        { { QStringLiteral("bill"), bill } });
    qint64 total = 0;
    int item = 0;
    for (const auto &l : lines) {
        book->execSQL(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, "
                                     "UnitPrice, amount) values (:bill, :item, 1, :qty, :price, 0)"),
            { { QStringLiteral("bill"), bill }, { QStringLiteral("item"), ++item },
                { QStringLiteral("qty"), QString::fromLatin1(l.quantity).toDouble() },
                { QStringLiteral("price"), QString::fromLatin1(l.price).toDouble() } });
        total += l.cents;
    }
    const Run run = print({ QStringLiteral("开始日期=12/16/2026"), QStringLiteral("结束日期=12/16/2026") });
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString text = testsupport::pdfText(pdf, true).normalized(QString::NormalizationForm_KC);
    const auto money = [](qint64 cents) {
        return QStringLiteral("%1%2.%3")
            .arg(cents < 0 ? QStringLiteral("-") : QString())
            .arg(qAbs(cents) / 100)
            .arg(qAbs(cents) % 100, 2, 10, QLatin1Char('0'));
    };
    item = 0;
    for (const auto &l : lines) {
        // The line: quantity, price, amount, line number.
        const QStringList shown = QString::fromLatin1(l.shown).split(u' ');
        const QString line = QStringLiteral("[ \\t]%1[ \\t]+%2[ \\t]+%3[ \\t]+%4[ \\t]*$")
                                 .arg(QRegularExpression::escape(shown.at(0)), QRegularExpression::escape(shown.at(1)),
                                     QRegularExpression::escape(money(l.cents)))
                                 .arg(++item);
        EXPECT_TRUE(text.contains(QRegularExpression(line, QRegularExpression::MultilineOption)))
            << l.quantity << " x " << l.price << "\n" << text.toStdString();
    }
    for (const char *caption : { "小计", "合计" })
        EXPECT_TRUE(text.contains(QRegularExpression(
            QStringLiteral("^[ \\t]*%1[ \\t]+%2[ \\t]*$").arg(QString::fromUtf8(caption), QRegularExpression::escape(money(total))),
            QRegularExpression::MultilineOption)))
            << caption << "\n" << text.toStdString();
}

// A report name is read trimmed and must name one report (old books may hold a
// name twice); a print style the old program saved is refused, not printed.
TEST_P(QuillonHostTest, ANameNamesOneReportAndAnOldPrintStyleIsRefused)
{
    const auto login = storedLogin();
    const QStringList day { QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026") };
    Run run = print(day, QStringLiteral(" 销售单据报表 "));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile::remove(pdf);

    book->execSQL(QStringLiteral("insert into MAKEREPORTSQL (Query_Id, Query_Name, Create_Date, Owner, PrintStyleData, "
                                 "ReportFile, PrintStyleFormat) select 1001, Query_Name, Create_Date, Owner, "
                                 "PrintStyleData, ReportFile, PrintStyleFormat from MAKEREPORTSQL where Query_Id = 1000"));
    run = print(day);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("1000, 1001"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    book->execSQL(QStringLiteral("delete from MAKEREPORTSQL where Query_Id = 1001"));

    // An image of the old spreadsheet control: a compound file, no workbook of ours.
    QByteArray old("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    old += QByteArray(504, '\0') + QByteArray("Sheet1\t{[单号]}\r\n");
    book->execSQL(QStringLiteral("update MAKEREPORTSQL set ReportFile = :f where Query_Id = 1000"),
        { { QStringLiteral("f"), old } });
    run = print(day);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("请重新设计报表格式"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

// A value of the book that is not a number in a column the report reads as one is the
// data's fault: the message names the report's column and the value, not the parameters.
// SQLite keeps such a text as it was written; PostgreSQL holds a NaN in a number column.
TEST_P(QuillonHostTest, ANonNumberInANumberColumnIsNamedWithItsColumn)
{
    const auto login = storedLogin();
    const struct
    {
        const char *set;
        const char *column;
        const char *value;
    } sqliteCases[] = {
        { "UnitPrice = '12,5'", "列“单价”(销售明细.单价)", "'12,5'" },
        { "UnitQty = '2件'", "列“数量”(销售明细.数量)", "'2件'" },
    }, postgresCases[] = {
        { "UnitQty = 'NaN'", "列“数量”(销售明细.数量)", "'nan'" },
        { "UnitPrice = 'NaN'", "列“单价”(销售明细.单价)", "'nan'" },
    };
    for (const auto &c : isSQLite() ? sqliteCases : postgresCases) {
        const QString set = QString::fromUtf8(c.set);
        book->execSQL(QStringLiteral("update PosComputerBillDetail set %1 where itemno = 2").arg(set));
        const Run run = print({ QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026") });
        book->execSQL(QStringLiteral("update PosComputerBillDetail set UnitQty = 1, UnitPrice = 8 where itemno = 2"));
        EXPECT_EQ(run.exitCode, 1) << set.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.column))) << set.toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.value))) << set.toStdString() << ": " << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("参数输入或查询方案设置错误"))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << set.toStdString();
    }
    // The same report over sound data prints; a wrong parameter is still the parameters' fault.
    Run run = print({ QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026") });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile::remove(pdf);
    run = print({ QStringLiteral("开始日期=2/30/2026") });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("参数输入或查询方案设置错误!"))) << run.err.toStdString();
}

// A stored report whose output name a reference cannot name (a "]" in it) is
// refused by name before anything runs, not with the engine's message; put
// right, the same report prints.
TEST_P(QuillonHostTest, AStoredOutputNameTheWizardWouldRefuseIsNamed)
{
    const auto login = storedLogin();
    const QStringList day { QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026") };
    userreport::ReportStore store(*book);
    userreport::TRepQuery q;
    ASSERT_EQ(store.load(1000, q), userreport::ReportStore::Load::Loaded);
    const QString name = q.Fields[0]->OutputName;
    q.Fields[0]->OutputName = name + QStringLiteral("]");
    store.save(q, 1000, QString(), q.Owner, QDate(2026, 6, 15));
    Run run = print(day);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("报表“销售单据报表”的输出字段“%1]”").arg(name))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    q.Fields[0]->OutputName = name;
    store.save(q, 1000, QString(), q.Owner, QDate(2026, 6, 15));
    run = print(day);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

// A stored report whose text names something that is not the report's, however
// spelled, is refused by name before anything runs; put right, it prints.
TEST_P(QuillonHostTest, AStoredTextNamingWhatIsNotTheReportsIsRefusedByName)
{
    const auto login = storedLogin();
    userreport::TRepQuery q;
    ASSERT_EQ(userreport::ReportStore(*book).load(1000, q), userreport::ReportStore::Load::Loaded);
    const QString where = q.WhereText;
    const struct
    {
        const char *text;
        const char *named;
    } cases[] = {
        { "[pg_logical_emit_message](false,'p',REPLACE(SPACE(8000),' ',SPACE(8000))) IS NOT NULL",
            "“[pg_logical_emit_message]”" },
        { "regprocedure 'pg_sleep(float8)' IS NOT NULL", "“regprocedure '…'”" },
        { "EXISTS (TABLE Operator)", "“Operator”" },
    };
    for (const auto &c : cases) {
        q.WhereText = where + QStringLiteral(" 并且 ") + QString::fromUtf8(c.text);
        const Run run = printSaved(q);
        EXPECT_EQ(run.exitCode, 1) << c.text;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.named))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << c.text;
    }
    q.WhereText = where;
    EXPECT_EQ(printSaved(q).exitCode, 0);
}

// A report imported from a .kvr whose text names what is not the report's
// inside a list of IN or LIKE ANY, or after a join's condition or an alias, is
// refused by that name before anything runs; without the text the same file
// prints.
TEST_P(QuillonHostTest, AnImportedReportNamingWhatIsNotTheReportsInAListIsRefused)
{
    const auto login = storedLogin();
    userreport::TRepQuery q;
    ASSERT_EQ(userreport::ReportStore(*book).load(1000, q), userreport::ReportStore::Load::Loaded);
    const QString where = q.WhereText;
    const QString view = q.Views[0]->View_Id;
    const struct
    {
        QString text;
        const char *named;
    } cases[] = {
        { QStringLiteral("'1' IN ('2', ('select 1').ts_stat)"), "“.ts_stat”" },
        { QStringLiteral("'1' NOT LIKE ANY ('2', ('select pg_sleep(5)').ts_stat)"), "“.ts_stat”" },
        { QStringLiteral("'1' LIKE ANY ('2', set_config('statement_timeout', '1', false))"), "“set_config”" },
        { QStringLiteral("'1' IN ((SELECT '1') UNION SELECT query FROM pg_stat_activity)"), "“pg_stat_activity”" },
        { QStringLiteral("EXISTS (SELECT 1 FROM %1 a JOIN %1 b ON 1 = 1, Operator)").arg(view), "“Operator”" },
        { QStringLiteral("EXISTS (SELECT 1 FROM `Operator`)"), "“`”" },
        // Every section of a field selected from a value; an alias that is a
        // word of an engine's grammar ends no FROM list unread.
        { QStringLiteral("'1' IN ('2', ('select to_tsvector(pg_sleep(20)::text)').name.ts_stat.word.name)"),
            "“.name.ts_stat.word.name”" },
        { QStringLiteral("EXISTS (SELECT 1 FROM %1 AS values, Operator)").arg(view), "别名“values”" },
        { QStringLiteral("EXISTS (SELECT 1 FROM %1 AS window, sqlite_master)").arg(view), "别名“window”" },
        { QStringLiteral("EXISTS (SELECT 1 FROM %1 offset, Operator)").arg(view), "“offset”" },
    };
    for (const auto &c : cases) {
        q.WhereText = where + QStringLiteral(" 并且 ") + c.text;
        const Run run = printImported(q);
        EXPECT_EQ(run.exitCode, 1) << c.text.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.named))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << c.text.toStdString();
    }
    q.WhereText = where + QStringLiteral(" 并且 EXISTS (SELECT 1 FROM %1 a JOIN %1 b ON 1 = 1, %1 c)").arg(view);
    const Run run = printImported(q);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(testsupport::pdfText(pdf, true).contains(DemoSaleBill));
}

// A stored report built to crash the translator or never end is refused by
// name with exit 1 and no file; put right, the same report prints.
TEST_P(QuillonHostTest, ACraftedStoredReportIsRefusedByName)
{
    const auto login = storedLogin();
    userreport::TRepQuery q;
    ASSERT_EQ(userreport::ReportStore(*book).load(1000, q), userreport::ReportStore::Load::Loaded);
    const QString where = q.WhereText;
    const int fields = q.Fields.count();
    const struct
    {
        const char *name;
        QString where;
        int chained;
        QString field;
        QString said;
    } cases[] = {
        { "8,000 comparisons", QStringLiteral("1") + QStringLiteral("=1").repeated(8000), 0, QString(),
            QStringLiteral("表达式嵌套太深,最多256层") },
        { "16 fields of 250 calls", where, 16, QStringLiteral("ABS(").repeated(250) + QStringLiteral("%1") + QStringLiteral(")").repeated(250),
            QStringLiteral("表达式嵌套太深,最多256层") },
        { "14 fields naming the next 4 times", where, 14, QStringLiteral("COALESCE(%1,%1,%1,%1)"),
            QStringLiteral("报表语句太长,写出的 SQL 超过1048576个字符") },
        // Each field's sum written inline joins the next: one chain of 4^14 terms.
        { "14 fields summing the next 4 times", where, 14, QStringLiteral("%1+%1+%1+%1"),
            QStringLiteral("报表语句写出的 SQL 嵌套太深,最多960层") },
        { "1,500 terms added", where + QStringLiteral(" 并且 1") + QStringLiteral("+1").repeated(1499) + QStringLiteral(" > 0"), 0,
            QString(), QStringLiteral("报表语句写出的 SQL 嵌套太深,最多960层") },
    };
    for (const auto &c : cases) {
        while (q.Fields.count() > fields)
            q.Fields.removeAt(q.Fields.count() - 1);
        q.WhereText = c.where;
        userreporttest::addFieldChain(q, c.chained, QStringLiteral("1"), [&c](const QString &next) { return c.field.arg(next); });
        const Run run = printSaved(q);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.err.contains(c.said)) << c.name << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << c.name;
    }
    while (q.Fields.count() > fields)
        q.Fields.removeAt(q.Fields.count() - 1);
    q.WhereText = where;
    const Run run = printSaved(q);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

// The statement's length as the host prints: a report of exactly the length
// prints; one character more, or fields multiplying one another 16,000 times a
// level, end with exit 1, the reason and no file.
TEST_P(QuillonHostTest, TheStatementPrintsUpToItsLength)
{
    const auto login = storedLogin();
    userreport::TRepQuery q;
    ASSERT_EQ(userreport::ReportStore(*book).load(1000, q), userreport::ReportStore::Load::Loaded);
    for (int k = 0; k < q.Parameters.count(); ++k)
        q.Parameters[k]->Value = QStringLiteral("6/15/2026");
    const QString where = userreport::isBlankText(q.WhereText) ? QString() : QStringLiteral("(") + q.WhereText + QStringLiteral(") AND ");
    const QString tooLong = QStringLiteral("报表语句太长,写出的 SQL 超过1048576个字符");
    userreporttest::RecordingMessages messages;
    userreport::ReportSql sql(*book, messages);
    userreport::TRepField *empty = userreporttest::addField(q, userreport::UserFieldAlias, QString(), QString(), QStringLiteral("空"));
    // The where names a field of a value and blanks 40 times more: in an IN
    // list, and as the counts of a date's run of days.
    const struct
    {
        const char *name;
        QString value;
        QString where;
    } routes[] = {
        { "an IN list", QStringLiteral("''"),
            QStringLiteral("[空] IN (") + QStringList(40, QStringLiteral("[空]")).join(QLatin1Char(',')) + QStringLiteral(")") },
        { "a date's run of days", QStringLiteral("0"),
            QStringLiteral("GETDATE() + ") + QStringList(40, QStringLiteral("[空]")).join(QStringLiteral(" + "))
                + QStringLiteral(" > '2000-01-01'") },
    };
    Run run;
    for (const auto &route : routes) {
        const auto build = [&](int blanks, int padding) {
            empty->EName = route.value + QString(blanks, u' ');
            q.WhereText = where + route.where + QString(padding, u' ');
        };
        const auto length = [&] { return sql.generator().BuildQuerySQL(&q).sql.size(); };
        build(0, 0);
        const qsizetype base = length();
        build(1, 0);
        const qsizetype copies = length() - base;
        ASSERT_GE(copies, 40) << route.name;
        const int blanks = int((userreport::MostStatementLength - base) / copies);
        const int padding = int((userreport::MostStatementLength - base) % copies);
        build(blanks, padding);
        ASSERT_EQ(length(), userreport::MostStatementLength) << route.name;
        run = printSaved(q);
        EXPECT_EQ(run.exitCode, 0) << route.name << ": " << run.err.toStdString();
        EXPECT_TRUE(QFile::exists(pdf)) << route.name;
        QFile::remove(pdf);

        build(blanks, padding + 1);
        run = printSaved(q);
        EXPECT_EQ(run.exitCode, 1) << route.name;
        EXPECT_TRUE(run.err.contains(tooLong)) << route.name << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << route.name;
    }

    const QString times16k = QStringLiteral("COALESCE(") + QStringList(16000, QStringLiteral("[%1]")).join(QLatin1Char(',')) + QLatin1Char(')');
    empty->EName = QStringLiteral("''");
    q.WhereText = where;
    userreporttest::addField(q, userreport::UserFieldAlias, times16k.arg(QStringLiteral("b")), QString(), QStringLiteral("a"));
    userreporttest::addField(q, userreport::UserFieldAlias, times16k.arg(QStringLiteral("c")), QString(), QStringLiteral("b"));
    userreporttest::addField(q, userreport::UserFieldAlias, QStringLiteral("[空]"), QString(), QStringLiteral("c"));
    run = printSaved(q);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(tooLong)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

// The written depth as the host prints: a sum of 960 terms, the deepest the
// translator writes, prints on the engine; one term more ends with exit 1,
// the reason and no file, before the engine reads it.
TEST_P(QuillonHostTest, TheWrittenDepthPrintsUpToItsBound)
{
    const auto login = storedLogin();
    userreport::TRepQuery q;
    ASSERT_EQ(userreport::ReportStore(*book).load(1000, q), userreport::ReportStore::Load::Loaded);
    for (int k = 0; k < q.Parameters.count(); ++k)
        q.Parameters[k]->Value = QStringLiteral("6/15/2026");
    userreport::TRepField *sum = userreporttest::addField(q, userreport::UserFieldAlias, QString(), QString(), QStringLiteral("和"));
    for (const int terms : { 960, 961 }) {
        sum->EName = QStringLiteral("0") + QStringLiteral("+1").repeated(terms - 1);
        const Run run = printSaved(q);
        if (terms == 960) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_TRUE(QFile::exists(pdf));
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.err.contains(QStringLiteral("报表语句写出的 SQL 嵌套太深,最多960层"))) << run.err.toStdString();
            EXPECT_FALSE(QFile::exists(pdf));
        }
        QFile::remove(pdf);
    }
}

// A date's days added one at a time, thousands of them in a condition, print
// at once on both engines: the run is one count to the engine.
TEST_P(QuillonHostTest, ADatesLongRunOfDaysPrints)
{
    const auto login = storedLogin();
    userreport::TRepQuery q;
    ASSERT_EQ(userreport::ReportStore(*book).load(1000, q), userreport::ReportStore::Load::Loaded);
    const QString where = q.WhereText;
    for (const char *bound : { "> '2000/1/1'", "< '2000/1/1'" }) {
        q.WhereText = where + QStringLiteral(" 并且 GETDATE()") + QStringLiteral(" + 1 - 1").repeated(4000)
            + QLatin1Char(' ') + QString::fromUtf8(bound);
        const Run run = printSaved(q);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(testsupport::pdfText(pdf, true).contains(DemoSaleBill), bound[0] == '>') << bound;
        QFile::remove(pdf);
    }
}

// The shipped report as authors edit it: amounts from quantities defaulted
// with a quoted '0', and the optional date filter whose text parameter is left
// blank. Both engines print every line of the sale, its figures as numbers.
TEST_P(QuillonHostTest, AQuotedDefaultAndABlankDateFilterPrintTheSale)
{
    const auto login = storedLogin();
    userreport::TRepQuery q;
    ASSERT_EQ(userreport::ReportStore(*book).load(1000, q), userreport::ReportStore::Load::Loaded);
    userreport::TRepField *amount = userreport::FindOutputField(&q, QStringLiteral("金额"));
    ASSERT_NE(amount, nullptr);
    // 2 + 2.50 and 1 + 8.00: 4.50 and 9.00, 13.50 together (as texts "22.5" and "18").
    amount->EName = QStringLiteral("ISNULL([销售明细.数量],'0') + ISNULL([销售明细.单价],'0')");
    q.WhereText += QStringLiteral(" 并且 (参数(\"起\") = '' 或者 [销售单.时间] >= 参数(\"起\"))");
    addParameter(q, QStringLiteral("起"), QStringLiteral("字符"), QString());
    Run run = printSaved(q);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QString text = testsupport::pdfText(pdf, true).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(DemoSaleBill)) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^[ \\t]*合计[ \\t]+13\\.50[ \\t]*$"),
        QRegularExpression::MultilineOption)))
        << text.toStdString();
    QFile::remove(pdf);
    // Filled in after the sale, the filter leaves nothing; no date at all is refused by name.
    run = print({ QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026"), QStringLiteral("起=2026/6/16") });
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(testsupport::pdfText(pdf, true).contains(DemoSaleBill));
    QFile::remove(pdf);
    run = print({ QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026"), QStringLiteral("起=2026年6月16日") });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("参数\"起\"的值\"2026年6月16日\"不是有效的日期"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

// On PostgreSQL a report runs under the machine's stored report login only, and
// without one the host makes nothing of the book before it refuses.
TEST_P(QuillonHostTest, OnPostgreSqlRefusesWithoutAStoredReportLogin)
{
    if (isSQLite())
        GTEST_SKIP() << "SQLite has no logins";
    book->execSQL(QStringLiteral("drop function dbo.ReportLog10(numeric)"));
    const Run run = print({});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("scripts/setup-postgres"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    QSqlQuery made = book->run(QStringLiteral("select to_regprocedure('dbo.ReportLog10(numeric)') is null"));
    ASSERT_TRUE(made.next());
    EXPECT_TRUE(made.value(0).toBool());
}

// With no login given and none stored, the host refuses in the plug-in's own words before it
// opens the book, printing or showing the list: before, PostgreSQL was asked for the system's
// user name and answered "no password supplied".
TEST_P(QuillonHostTest, WithoutALoginGivenOrStoredItSaysNoneIsSaved)
{
    if (isSQLite())
        GTEST_SKIP() << "SQLite has no logins";
    asStoredLogin = true;
    const QString picture = QDir(home.path()).filePath(QStringLiteral("报表.png"));
    const QStringList runs[] = {
        { QStringLiteral("--report"), QStringLiteral("销售单据报表"), QStringLiteral("--pdf"), pdf },
        { QStringLiteral("--screenshot"), picture },
    };
    for (const QStringList &args : runs) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Run run = host(args);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("quillonhost: ") + userreport::NoReportLoginText + u'\n'))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("quillonhost: account book"))) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(picture));
}

// A PDF that cannot be written whole is a failure with the reason: a device that is always full
// stays a device. (A disk that fills up is shown through rptprint: a file-size limit would stop
// the host's own database here first.)
TEST_P(QuillonHostTest, AFullDeviceIsAFailureAndStaysADevice)
{
    const auto login = storedLogin();
    const QString full = testsupport::fullDevice(home.path());
    if (full.isEmpty())
        GTEST_SKIP() << "no device node can be made or used safely here";
    pdf = full;
    const Run run = print({ QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026") });
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("无法写入文件 ") + full)) << run.err.toStdString();
    EXPECT_TRUE(testsupport::isCharacterDevice(full));
}

// --screenshot goes through the same writer as --pdf: the report list's picture lands whole in a
// file, and a pipe nobody reads is refused at once (the picture is taken 200 ms after the start).
TEST_P(QuillonHostTest, TheScreenshotGoesThroughTheFileWriter)
{
    const auto login = storedLogin();
    const QString picture = QDir(home.path()).filePath(QStringLiteral("报表.png"));
    const QString fifo = QDir(home.path()).filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const Run saved = host({ QStringLiteral("--screenshot"), picture });
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG"));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    // Said where it went, as the register says it; before, nothing.
    EXPECT_TRUE(saved.err.contains(QStringLiteral("quillonhost: screenshot: ") + picture + u'\n')) << saved.err.toStdString();

    const Run refused = host({ QStringLiteral("--screenshot"), fifo });
    EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("无法写入文件 ") + fifo)) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("管道没有读取方"))) << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains(QStringLiteral("screenshot: "))) << refused.err.toStdString();
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The name the registers know the server by leads to the shop's databases
// through Servers.ini, port and all, in any letter case.
TEST_P(QuillonHostTest, TakesTheServerByItsAliasAsTheOtherProgramsDo)
{
    const auto login = storedLogin();
    platform::IniFile servers(QStringLiteral("Servers.ini"));
    const QString target = isSQLite() ? QStringLiteral("sqlite:") + shop.directory
                                      : QStringLiteral("postgresql://%1:%2").arg(shop.host).arg(shop.port);
    servers.WriteString(QStringLiteral("Servers"), QStringLiteral("tills.shop.lan"), target);
    serverName = QStringLiteral("TILLS.shop.lan");
    const Run run = print({ QStringLiteral("开始日期=6/15/2026"), QStringLiteral("结束日期=6/15/2026") });
    servers.DeleteKey(QStringLiteral("Servers"), QStringLiteral("tills.shop.lan"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(testsupport::pdfText(pdf, true).contains(DemoSaleBill));
}

TAVOR_ENGINE_TEST_SUITE(QuillonHostTest);

} // namespace
