#pragma once

#include "platform/db/schemarunner.h"
#include "sqlfakes.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/sql/reportsql.h"
#include "tests/corelink/schemadb.h"

#include <QDir>

#include <memory>

namespace userreporttest {

// The account book with the demo catalogue of report views.
class ReportDbTest : public corelinktest::SchemaDbTest
{
protected:
    QString programSchema() const override { return QStringLiteral("accountbook"); }
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        if (HasFatalFailure())
            return;
        const QDir demo(QDir(platform::SchemaRunner::defaultRoot()).filePath(QStringLiteral("demo")));
        platform::SchemaRunner::runScriptFile(db(), demo.filePath(QStringLiteral("accountbook.sql")));
    }

    // Three sale bills of 2003 and 2004 over three commodities.
    void insertDemoSales()
    {
        for (const char *bill : { "('B0', 1, '2003-12-20 09:00:00.000', 1, 1, 1, 2000)",
                 "('B1', 1, '2004-01-05 10:00:00.000', 1, 1, 1, 900)",
                 "('B2', 1, '2004-02-10 11:00:00.000', 1, 1, 1, 550)" })
            exec(
                QStringLiteral(
                    "insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                    "returntag, amount) values ")
                + QString::fromUtf8(bill));
        for (const char *line :
            { "('B0', 2, 2000)", "('B1', 1, 600)", "('B1', 2, 300)", "('B2', 1, 500)", "('B2', 3, 50)" })
            exec(QStringLiteral(
                     "insert into PosComputerBillDetail (bilLevelCode, Commodityid, amount) values ")
                + QString::fromUtf8(line));
    }
};

// The account book with the demo sales and the report SQL over it.
class SalesReportSqlTest : public ReportDbTest
{
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        if (HasFatalFailure())
            return;
        insertDemoSales();
        sql = std::make_unique<userreport::ReportSql>(db(), messages);
    }

    RecordingMessages messages;
    std::unique_ptr<userreport::ReportSql> sql;
};

// The account book with the start-up database open beside it and the report data module on
// both, as the plug-in has them.
class PrintStyleDbTest : public ReportDbTest
{
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        if (HasFatalFailure())
            return;
        startup = openAnother(QStringLiteral("StartupDB"));
        dm = std::make_unique<userreport::TdmPrintStyle>();
    }
    void TearDown() override
    {
        dm.reset();
        startup.reset();
        ReportDbTest::TearDown();
    }

    std::unique_ptr<platform::Database> startup;
    std::unique_ptr<userreport::TdmPrintStyle> dm;
};

} // namespace userreporttest
