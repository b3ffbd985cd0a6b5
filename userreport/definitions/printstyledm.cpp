#include "userreport/definitions/printstyledm.h"

#include "platform/db/database.h"
#include "platform/db/query.h"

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
    if (!m_db)
        throw platform::Exception(QStringLiteral("数据库没有连接:") + databaseName);
    m_tmp = std::make_unique<platform::Query>();
    m_tmp->setDatabase(m_db);
    m_reports = std::make_unique<ReportStore>(*m_db);
}

TdmPrintStyle::~TdmPrintStyle() = default;

bool TdmPrintStyle::OpenSQL(const QString &sql, bool raiseOnError)
{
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
        if (raiseOnError)
            throw platform::Exception(e.message());
        return false;
    }
}

} // namespace userreport
