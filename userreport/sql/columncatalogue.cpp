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

bool DatabaseColumnCatalogue::isTextColumn(const QString &viewId, const QString &column)
{
    const QString key = viewId + QLatin1Char('\n') + column;
    if (const auto known = m_textColumns.constFind(key); known != m_textColumns.constEnd())
        return *known;
    const platform::BoundValues names { { QStringLiteral("View_Id"), viewId }, { QStringLiteral("Column"), column } };
    bool text = false;
    if (m_db.engine() == platform::Engine::PostgreSQL) {
        // A type that takes a collation is a text type; the names as unquoted in the schema.
        QSqlQuery q = m_db.run(QStringLiteral("select a.attcollation <> 0 from pg_attribute a, "
                                              "(select cast(:Column as text) as c, cast(:View_Id as text) as v) n "
                                              "where a.attrelid = to_regclass(n.v) and not a.attisdropped "
                                              "and (a.attname = n.c or a.attname = lower(n.c)) "
                                              "order by a.attname = n.c desc"),
            names);
        text = q.next() && q.value(0).toBool();
    } else {
        QSqlQuery q = m_db.run(QStringLiteral("select upper(type) from pragma_table_info(:View_Id) "
                                              "where name = :Column collate nocase"),
            names);
        if (q.next()) {
            const QString type = q.value(0).toString();
            text = type.contains(QStringLiteral("CHAR")) || type.contains(QStringLiteral("TEXT"))
                || type.contains(QStringLiteral("CLOB"));
        }
    }
    m_textColumns.insert(key, text);
    return text;
}

void MessageBoxTranslationMessages::unknownReference(const QString &reference)
{
    platform::MessageBox(reference + QStringLiteral(" 中文字段不正确!"), QStringLiteral("系统信息"),
        platform::MB_OK | platform::MB_ICONINFORMATION);
}

} // namespace userreport
