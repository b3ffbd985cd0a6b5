#include "corelink/regsettings.h"
#include "platform/db/query.h"
#include "platform/exception.h"
#include "reportdbfixture.h"
#include "sqlfakes.h"
#include "userreport/plugin/storedreportlogin.h"
#include "userreport/sql/reportsql.h"

#include <QSqlQuery>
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
        role = QStringLiteral("tavor_rpt_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        password = QUuid::createUuid().toString(QUuid::Id128);
        exec(QStringLiteral("create role %1 login password '%2'").arg(role, password));
        exec(QStringLiteral("grant connect on database %1 to %2").arg(databaseName(), role));
        exec(QStringLiteral("grant usage on schema public, dbo to %1").arg(role));
        exec(QStringLiteral("grant select on all tables in schema public to %1").arg(role));
    }
    void TearDown() override
    {
        sql.reset();
        if (!role.isEmpty()) {
            exec(QStringLiteral("drop owned by %1").arg(role));
            exec(QStringLiteral("drop role %1").arg(role));
        }
        SalesReportSqlTest::TearDown();
    }

    QVariant reportScalar(const QString &statement)
    {
        platform::Query rows;
        sql->runner().open(rows, { statement, {} });
        return rows.Fields(0)->AsVariant();
    }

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

TAVOR_ENGINE_TEST_SUITE(ReportLoginTest);

} // namespace
