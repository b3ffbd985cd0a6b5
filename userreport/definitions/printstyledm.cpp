/*
 * Binds to a database that is already open and shares it out: a scratch query for SELECTs, the
 * report store, and the id of the report row whose print style is being worked on.
 * PositionReport() has to succeed before PrintStyle() or StorePrintStyle() is called, since both
 * use the id it keeps.
 */
#include "userreport/definitions/printstyledm.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/exception.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace userreport {

TdmPrintStyle *dmPrintStyle = nullptr;

TViewType viewTypeForProduct(const QString &productName)
{
    if (productName == QStringLiteral("Marivell生产企业管理"))
        return 6;
    if (productName == QStringLiteral("Marivell医药管理"))
        return 7;
    return 0;
}

TdmPrintStyle::TdmPrintStyle(const QString &databaseName)
    : m_db(platform::Database::find(databaseName))
{
    // Thrown before the query and the store are made, so the other methods can use m_db without
    // testing it.
    if (!m_db)
        throw platform::Exception(QStringLiteral("数据库没有连接:") + databaseName);
    m_tmp = std::make_unique<platform::Query>();
    m_tmp->setDatabase(m_db);
    m_reports = std::make_unique<ReportStore>(*m_db);
}

// Defined here because the header only forward-declares platform::Query, and unique_ptr needs the
// full type to delete it.
TdmPrintStyle::~TdmPrintStyle() = default;

bool TdmPrintStyle::OpenSQL(const QString &sql, bool raiseOnError)
{
    // Each call drops the result the last one left in qryTmp, so callers must finish reading
    // before they run another SELECT.
    if (m_tmp->Active())
        m_tmp->Close();
    m_tmp->SQL().clear();
    m_tmp->SQL().append(sql);
    try {
        m_tmp->Open();
        return true;
    } catch (const platform::Exception &e) {
        if (m_tmp->Active())
            m_tmp->Close();
        // Raised anew as a plain platform::Exception with the same text, so callers cannot tell
        // engine errors apart by type.
        if (raiseOnError)
            throw platform::Exception(e.message());
        return false;
    }
}

void TdmPrintStyle::PositionReport(int queryId)
{
    QSqlQuery q = m_db->run(QStringLiteral("select count(*) from MAKEREPORTSQL where Query_Id = :id"),
        { { QStringLiteral("id"), queryId } });
    // The kept id changes only after the row was found; a failed call leaves the former position
    // in force.
    if (!q.next() || q.value(0).toInt() == 0)
        throw platform::Exception(QStringLiteral("报表不存在!"));
    m_reportId = queryId;
}

int TdmPrintStyle::FindReportId(const QString &name) const
{
    QSqlQuery q = m_db->run(QStringLiteral("select Query_Id from MAKEREPORTSQL where Query_Name = :name order by Query_Id"),
        { { QStringLiteral("name"), name } });
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    // Old books may hold a name twice: which row is meant cannot be told.
    if (ids.size() > 1)
        throw platform::Exception(
            QStringLiteral("有%1个报表都叫\"%2\"(编号 %3),请先给它们改名!").arg(ids.size()).arg(name, ids.join(QStringLiteral(", "))));
    return ids.isEmpty() ? 0 : ids[0].toInt();
}

TdmPrintStyle::StoredPrintStyle TdmPrintStyle::PrintStyleOf(int queryId) const
{
    QSqlQuery q = m_db->run(QStringLiteral("select ReportFile, PrintStyleFormat from MAKEREPORTSQL where Query_Id = :id"),
        { { QStringLiteral("id"), queryId } });
    if (!q.next())
        throw platform::Exception(QStringLiteral("报表不存在!"));
    return { q.value(0).toByteArray(), q.value(1).toString() };
}

void TdmPrintStyle::StorePrintStyle(const QByteArray &workbook, const QString &bandText)
{
    const int rows = m_db->execSQL(
        QStringLiteral("update MAKEREPORTSQL set ReportFile = :file, PrintStyleFormat = :format where Query_Id = :id"),
        { { QStringLiteral("file"), workbook }, { QStringLiteral("format"), bandText },
            { QStringLiteral("id"), m_reportId } });
    // Any count but 1 means the positioned row is no longer there, for example deleted since
    // PositionReport(); without this test the layout would be lost silently.
    if (rows != 1)
        throw platform::Exception(QStringLiteral("报表不存在!"));
}

} // namespace userreport
