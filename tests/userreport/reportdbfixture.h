#pragma once

#include "platform/db/schemarunner.h"
#include "platform/ui/dialoganswerer.h"
#include "sqlfakes.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/sql/reportsql.h"
#include "tests/corelink/schemadb.h"

#include <QDate>
#include <QDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>

namespace userreporttest {

// The demo book's additions for `engine`, its ready report 销售单据报表 among them.
inline QString demoReportFile(platform::Engine engine)
{
    const QDir demo(QDir(platform::SchemaRunner::defaultRoot()).filePath(QStringLiteral("demo")));
    return demo.filePath(engine == platform::Engine::SQLite ? QStringLiteral("accountbook-sqlite.sql")
                                                            : QStringLiteral("accountbook-postgresql.sql"));
}
inline void loadDemoReport(platform::Database &db)
{
    platform::SchemaRunner::runScriptFile(db, demoReportFile(db.engine()));
}

// One sale as the register saves it: bill DemoSaleBill at 10:30 on DemoSaleDay,
// two lines, 13.00 in all.
inline const QString DemoSaleBill = QStringLiteral("2606150010101001");
inline const QDate DemoSaleDay(2026, 6, 15);
inline void insertDemoSale(platform::Database &db)
{
    db.execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                              "returntag, amount) values ('%1', 1, '%2 10:30:00.000', 1, 1, 1, 13.00)")
            .arg(DemoSaleBill, DemoSaleDay.toString(Qt::ISODate)));
    db.execSQL(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, UnitPrice, "
                              "amount) values ('%1', 1, 1, 2, 2.50, 5.00), ('%1', 2, 3, 1, 8.00, 8.00)")
            .arg(DemoSaleBill));
}

// PostgreSQL: a login that may only read the book, like the reports' role the
// set-up makes; dropped with the object.
class ReadingRole
{
public:
    ReadingRole(platform::Database &db, const QString &database)
        : m_db(db)
    {
        login.user = QStringLiteral("tavor_rpt_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        login.password = QUuid::createUuid().toString(QUuid::Id128);
        m_db.execSQL(QStringLiteral("create role %1 login password '%2'").arg(login.user, login.password));
        m_db.execSQL(QStringLiteral("grant connect on database \"%1\" to %2").arg(database, login.user));
        m_db.execSQL(QStringLiteral("grant usage on schema public, dbo to %1").arg(login.user));
        m_db.execSQL(QStringLiteral("grant select on all tables in schema public to %1").arg(login.user));
    }
    ~ReadingRole()
    {
        try {
            m_db.execSQL(QStringLiteral("drop owned by %1").arg(login.user));
            m_db.execSQL(QStringLiteral("drop role %1").arg(login.user));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "dropping the role failed: " << e.what();
        }
    }
    ReadingRole(const ReadingRole &) = delete;
    ReadingRole &operator=(const ReadingRole &) = delete;

    userreport::ReportLogin login;

private:
    platform::Database &m_db;
};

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

// The same over the demo book's sales, every message box answered from a
// script: one nobody scripted fails the test.
class ScriptedSalesTest : public PrintStyleDbTest
{
protected:
    void SetUp() override
    {
        PrintStyleDbTest::SetUp();
        if (HasFatalFailure())
            return;
        insertDemoSales();
        guard = std::make_unique<platform::DialogAnswererGuard>(&answerer);
        answerer.setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    }
    void TearDown() override
    {
        guard.reset();
        PrintStyleDbTest::TearDown();
    }

    platform::ScriptedAnswerer answerer;
    std::unique_ptr<platform::DialogAnswererGuard> guard;
};

} // namespace userreporttest
