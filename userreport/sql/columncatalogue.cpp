#include "userreport/sql/columncatalogue.h"

#include "platform/db/database.h"
#include "platform/ui/messagebox.h"

namespace userreport {

std::optional<QString> DatabaseColumnCatalogue::columnName(const QString &viewId, const QString &cname)
{
    QSqlQuery q
        = m_db.run(QStringLiteral("select EName from MAKEREPORTSELECTFIELD where View_Id = :View_Id and "
                                  "CName = :CName"),
            { { QStringLiteral("View_Id"), viewId }, { QStringLiteral("CName"), cname } });
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

void MessageBoxTranslationMessages::unknownReference(const QString &reference)
{
    platform::MessageBox(reference + QStringLiteral(" 中文字段不正确!"), QStringLiteral("系统信息"),
        platform::MB_OK | platform::MB_ICONINFORMATION);
}

} // namespace userreport
