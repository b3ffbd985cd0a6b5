#pragma once

// The plug-in's one database hub: who is working, in which account book, the
// extra data-view type, and the scratch query every part runs its look-ups on.
// It opens no connection of its own: the host's "StartupDB" is used.

#include "userreport/definitions/reportstore.h"
#include "userreport/sql/reportlogin.h"

#include <QString>
#include <memory>

namespace platform {
class Database;
class Query;
}

namespace userreport {

// The extra data-view type the view chooser offers (0 none, 6 manufacturing, 7 medicine).
using TViewType = quint8;

// The product names that choose an extra view type.
TViewType viewTypeForProduct(const QString &productName);

class TdmPrintStyle
{
public:
    // Binds to the open database registered as `databaseName`; throws when there is none.
    explicit TdmPrintStyle(const QString &databaseName = QStringLiteral("StartupDB"));
    ~TdmPrintStyle();

    void SetOperator(const QString &value) { m_operator = value; }
    QString GetOperator() const { return m_operator; }
    void SetAccountBooksID(int value) { m_accountBooksId = value; }
    int GetAccountBooksID() const { return m_accountBooksId; }
    TViewType ViewType = 0;

    // Runs one SELECT on qryTmp and leaves its result there. A failure closes
    // qryTmp and either raises the database's own text or returns false.
    bool OpenSQL(const QString &sql, bool raiseOnError);
    platform::Query &qryTmp() { return *m_tmp; }

    // The report row the print-style designer stores its layout in (the old
    // qryQuerys). Position raises when the report has no row.
    void PositionReport(int queryId);
    int ReportId() const { return m_reportId; }
    // 1 while positioned on a row, else 0; positioning found the row.
    int ReportRecordCount() const { return m_reportId != 0 ? 1 : 0; }
    // The report of that name, 0 when there is none; raises, naming the ids,
    // when several reports have it (old books may).
    int FindReportId(const QString &name) const;
    // ReportFile and PRINTSTYLEFORMAT of the positioned row, as stored now, in one read.
    struct StoredPrintStyle
    {
        QByteArray workbook;
        QString bandText;
    };
    StoredPrintStyle PrintStyle() const { return PrintStyleOf(m_reportId); }
    // The same of any report row.
    StoredPrintStyle PrintStyleOf(int queryId) const;
    // Writes both columns in one statement: either both change or neither.
    void StorePrintStyle(const QByteArray &workbook, const QString &bandText);

    platform::Database &database() { return *m_db; }
    // The login report statements run under (the plug-in reads it from the machine's settings).
    const ReportLogin &reportLogin() const { return m_reportLogin; }
    void setReportLogin(const ReportLogin &login) { m_reportLogin = login; }
    ReportStore &reports() { return *m_reports; }

private:
    QString m_operator = QStringLiteral("DBA");
    int m_accountBooksId = 101;
    int m_reportId = 0;
    ReportLogin m_reportLogin;
    platform::Database *m_db;
    std::unique_ptr<platform::Query> m_tmp;
    std::unique_ptr<ReportStore> m_reports;
};

// The one data module, null until the first report list opens.
extern TdmPrintStyle *dmPrintStyle;

} // namespace userreport
