#include "corelink/interfaceregistry.h"
#include "corelink/regsettings.h"
#include "corelink/units.h"
#include "platform/db/query.h"
#include "platform/exception.h"
#include "quillonmodule.h"
#include "reportdbfixture.h"
#include "sqlfakes.h"
#include "support/pdftext.h"
#include "userreport/plugin/storedreportlogin.h"
#include "userreport/sql/reportsql.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QApplication>
#include <QUuid>
#include <gtest/gtest.h>

using namespace userreport;
using namespace userreporttest;

namespace {

TEST(StoredReportLogin, KeptScrambledBesideTheOtherLogins)
{
    storeReportLogin({ QStringLiteral("tavor_report"), QStringLiteral("报表pw") });
    const ReportLogin read = storedReportLogin();
    EXPECT_EQ(read.user, "tavor_report");
    EXPECT_EQ(read.password, "报表pw");
    EXPECT_TRUE(read.isSet());
    char raw[corelink::MaxLoginBytes];
    const qint32 n = corelink::ReadRegBinValue(QStringLiteral("SOFTWARE\\Vantrel"), QStringLiteral("ReportSQLLogin"), raw,
                                               corelink::MaxLoginBytes);
    ASSERT_GT(n, 0);
    EXPECT_NE(QByteArray(raw, n), QByteArray("tavor_report"));
    storeReportLogin({});
    EXPECT_FALSE(storedReportLogin().isSet());
}

// Reports run under the report login when one is set; the book's own
// connection keeps the host's login.
class ReportLoginTest : public SalesReportSqlTest
{
protected:
    void SetUp() override
    {
        SalesReportSqlTest::SetUp();
        if (HasFatalFailure() || isSQLite())
            return;
        reading = std::make_unique<ReadingRole>(db(), databaseName());
        role = reading->login.user;
        password = reading->login.password;
    }
    void TearDown() override
    {
        sql.reset();
        reading.reset();
        SalesReportSqlTest::TearDown();
    }

    QVariant reportScalar(const QString &statement)
    {
        platform::Query rows;
        sql->runner().open(rows, { statement, {} });
        return rows.Fields(0)->AsVariant();
    }

    std::unique_ptr<ReadingRole> reading;
    QString role;
    QString password;
};

TEST_P(ReportLoginTest, StatementsRunUnderTheReportLogin)
{
    sql = std::make_unique<ReportSql>(db(), messages, ReportLogin { role, password });
    TRepQuery q;
    addView(q, QStringLiteral("商品"), QStringLiteral("Commodity"));
    addField(q, QStringLiteral("商品"), QStringLiteral("Name"), QString(), QStringLiteral("名称"));
    q.WhereText = QStringLiteral("dbo.UserCompareString([商品.名称], 'a') <> 0");
    platform::Query rows;
    sql->open(rows, &q);
    EXPECT_GT(rows.RecordCount(), 0);
    if (isSQLite())
        return;
    EXPECT_EQ(reportScalar(QStringLiteral("select current_user as A")).toString(), role);
    EXPECT_EQ(scalar(QStringLiteral("select current_user")).toString(), endpoint().user);
    // Whatever login runs it, a statement that writes is refused.
    const int keys = scalar(QStringLiteral("select count(*) from KeyValues")).toInt();
    EXPECT_THROW(reportScalar(QStringLiteral("with d as (delete from KeyValues returning 1) select count(*) as A from d")),
                 platform::Exception);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from KeyValues")).toInt(), keys);
}

// The report connection writes nothing even outside the runner's read-only
// transactions, under a login that could write; on PostgreSQL the report
// login's sessions start read-only.
TEST_P(ReportLoginTest, TheReportConnectionIsReadOnlyFromTheStart)
{
    sql = std::make_unique<ReportSql>(db(), messages, ReportLogin {});
    const int logs = scalar(QStringLiteral("select count(*) from OprateLog")).toInt();
    EXPECT_THROW(sql->runner().database().execSQL(QStringLiteral("insert into OprateLog (LOGUSERNAME) values ('x')")),
                 platform::Exception);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from OprateLog")).toInt(), logs);
    if (isSQLite())
        return;
    ReportSql asReports(db(), messages, ReportLogin { role, password });
    QSqlQuery setting = asReports.runner().database().run(QStringLiteral("show default_transaction_read_only"));
    ASSERT_TRUE(setting.next());
    EXPECT_EQ(setting.value(0).toString(), QStringLiteral("on"));
}

// A report's text holds nothing past its statement: an advisory lock it took (where the
// set-up could not refuse it) is gone once the statement ran, so the report definitions'
// save and the other sessions do not wait behind an open report.
TEST_P(ReportLoginTest, AReportStatementLeavesNoAdvisoryLockBehind)
{
    if (isSQLite())
        GTEST_SKIP() << "SQLite has no advisory locks";
    sql = std::make_unique<ReportSql>(db(), messages, ReportLogin { role, password });
    EXPECT_EQ(reportScalar(QStringLiteral("select count(pg_advisory_lock(hashtext('MAKEREPORTSQL'))) as A")).toInt(), 1);
    EXPECT_EQ(reportScalar(QStringLiteral("select count(pg_advisory_lock_shared(g)) as A from generate_series(1, 50) g")).toInt(), 50);
    EXPECT_TRUE(scalar(QStringLiteral("select pg_try_advisory_lock(hashtext('MAKEREPORTSQL'))")).toBool());
    EXPECT_TRUE(scalar(QStringLiteral("select pg_try_advisory_lock(7)")).toBool());
    scalar(QStringLiteral("select pg_advisory_unlock_all()"));
}

TEST_P(ReportLoginTest, WithoutBothPartsTheHostsLoginIsUsed)
{
    if (isSQLite())
        GTEST_SKIP() << "SQLite has no logins";
    sql = std::make_unique<ReportSql>(db(), messages, ReportLogin { role, QString() });
    EXPECT_EQ(reportScalar(QStringLiteral("select current_user as A")).toString(), endpoint().user);
}

TEST_P(ReportLoginTest, AWrongPasswordIsALoginRefusal)
{
    if (isSQLite())
        GTEST_SKIP() << "SQLite has no logins";
    try {
        ReportSql bad(db(), messages, ReportLogin { role, QStringLiteral("wrong") });
        ADD_FAILURE() << "a wrong password connected";
    } catch (const platform::EDBEngineError &e) {
        EXPECT_TRUE(e.isLoginRefused()) << e.message().toStdString();
    }
}

// Through the plug-in: on PostgreSQL report text runs under the stored report
// login or not at all, so a filter never runs under the host's own login.
// SQLite has no logins and prints as before.
TEST_P(ReportLoginTest, ThePlugInRunsReportsOnlyUnderTheStoredReportLogin)
{
    corelink::UnitScope units;
    auto startup = openAnother(QStringLiteral("StartupDB"));
    loadDemoReport(db());
    insertDemoSale(db());
    QuillonModule module;
    ASSERT_TRUE(module.load);
    module.load();
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("r.pdf"));
    corelink::TSParams print;
    print.AddValue(QStringLiteral("Operator"), QStringLiteral("DBA"));
    print.AddValue(QStringLiteral("iAccountBooksID"), 101);
    print.AddValue(QStringLiteral("ReportName"), QStringLiteral("销售单据报表"));
    print.AddValue(QStringLiteral("PdfFile"), pdf);
    corelink::TSParams show;
    for (const char *right : { "CanBrowse", "CanAddNew", "CanEdit", "CanDelete" })
        show.AddValue(QString::fromUtf8(right), true);
    show.AddValue(QStringLiteral("Operator"), QStringLiteral("DBA"));
    show.AddValue(QStringLiteral("iAccountBooksID"), 101);
    show.AddValue(QStringLiteral("asProductionName"), QString());

    if (!isSQLite()) {
        // A report function the book lacks is not made before the refusal, open to PUBLIC or at all.
        exec(QStringLiteral("drop function dbo.ReportLog10(numeric)"));
        for (auto *bag : { &print, &show }) {
            // A list that opens after all is closed again, so the test ends either way.
            QTimer closer;
            closer.setSingleShot(true);
            QObject::connect(&closer, &QTimer::timeout, [] {
                if (QWidget *w = QApplication::activeModalWidget())
                    w->close();
            });
            closer.start(0);
            try {
                corelink::GlobalCall(bag == &print ? QStringLiteral("PRINTUSERREPORT") : QStringLiteral("SHOWUSERREPORT"),
                    QString(), bag);
                ADD_FAILURE() << "ran without a report login";
            } catch (const platform::Exception &e) {
                EXPECT_EQ(e.message(), NoReportLoginText);
                EXPECT_TRUE(e.message().contains(QStringLiteral("scripts/setup-postgres")));
            }
        }
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_TRUE(scalar(QStringLiteral("select to_regprocedure('dbo.ReportLog10(numeric)') is null")).toBool());
    }
    {
        StoredReportLoginScope stored(isSQLite() ? ReportLogin {} : ReportLogin { role, password });
        EXPECT_GE(corelink::GlobalCall(QStringLiteral("PRINTUSERREPORT"), QString(), &print), 1);
    }
    EXPECT_TRUE(testsupport::pdfText(pdf).contains(DemoSaleBill));
    module.unload();
}

TAVOR_ENGINE_TEST_SUITE(ReportLoginTest);

} // namespace
