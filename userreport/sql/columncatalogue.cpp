#include "userreport/sql/columncatalogue.h"

#include "platform/db/database.h"
#include "platform/ui/messagebox.h"

namespace userreport {

namespace {

// A declared type that holds numbers, as either engine names it.
bool isNumberType(const QString &type)
{
    // The words are matched anywhere in the upper-cased name: "numeric(12,2)" is found by NUM,
    // "double precision" by DOUB.
    const QString t = type.toUpper();
    for (const char *word : { "INT", "REAL", "NUM", "DEC", "FLOA", "DOUB", "MONEY" })
        if (t.contains(QLatin1String(word)))
            return true;
    return false;
}

} // namespace

std::optional<QString> DatabaseColumnCatalogue::columnName(const QString &viewId, const QString &cname)
{
    QSqlQuery q
        = m_db.run(QStringLiteral("select EName from MAKEREPORTSELECTFIELD where View_Id = :View_Id and "
                                  "CName = :CName"),
            { { QStringLiteral("View_Id"), viewId }, { QStringLiteral("CName"), cname } });
    // No row means the users' column is unknown; a row whose EName is null still counts as found
    // and gives an empty string.
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

ColumnKind DatabaseColumnCatalogue::columnKind(const QString &viewId, const QString &column)
{
    // The line break keeps the two parts apart: without it "ab" + "c" and "a" + "bc" would share
    // one entry.
    const QString key = viewId + QLatin1Char('\n') + column;
    if (const auto known = m_kinds.constFind(key); known != m_kinds.constEnd())
        return *known;
    const platform::BoundValues names { { QStringLiteral("View_Id"), viewId }, { QStringLiteral("Column"), column } };
    ColumnKind kind = ColumnKind::Other;
    if (m_db.engine() == platform::Engine::PostgreSQL) {
        // A type that takes a collation is a text type; the names as unquoted in the schema.
        QSqlQuery q = m_db.run(QStringLiteral("select a.attcollation <> 0, format_type(a.atttypid, null) "
                                              "from pg_attribute a, "
                                              "(select cast(:Column as text) as c, cast(:View_Id as text) as v) n "
                                              "where a.attrelid = to_regclass(n.v) and not a.attisdropped "
                                              "and (a.attname = n.c or a.attname = lower(n.c)) "
                                              "order by a.attname = n.c desc"),
            names);
        // An exactly spelled column sorts before its lower-case fold, so the first row is the
        // better match. With no row, kind stays Other, and that is remembered too.
        if (q.next()) {
            const QString type = q.value(1).toString();
            kind = q.value(0).toBool()                       ? ColumnKind::Text
                : type == QLatin1String("date")              ? ColumnKind::Date
                : type.startsWith(QLatin1String("timestamp")) ? ColumnKind::DateTime
                : isNumberType(type)                          ? ColumnKind::Number
                                                              : ColumnKind::Other;
        }
    } else {
        // The declared type is upper-cased here because the tests below compare letter case.
        QSqlQuery q = m_db.run(QStringLiteral("select upper(type) from pragma_table_info(:View_Id) "
                                              "where name = :Column collate nocase"),
            names);
        if (q.next()) {
            const QString type = q.value(0).toString();
            // The order decides: "DATETIME" holds both TIME and DATE, so TIME must be tried first
            // or it would come out as a plain Date.
            kind = type.contains(QStringLiteral("CHAR")) || type.contains(QStringLiteral("TEXT"))
                    || type.contains(QStringLiteral("CLOB"))
                ? ColumnKind::Text
                : type.contains(QStringLiteral("TIME")) ? ColumnKind::DateTime
                : type.contains(QStringLiteral("DATE")) ? ColumnKind::Date
                : isNumberType(type)                    ? ColumnKind::Number
                                                        : ColumnKind::Other;
        }
    }
    m_kinds.insert(key, kind);
    return kind;
}

// Kept apart from columnKind, whose Other cannot tell a missing column from one of some further
// type.
bool DatabaseColumnCatalogue::hasColumn(const QString &viewId, const QString &column)
{
    const QString key = viewId + QLatin1Char('\n') + column;
    if (const auto known = m_columns.constFind(key); known != m_columns.constEnd())
        return *known;
    const platform::BoundValues names { { QStringLiteral("View_Id"), viewId }, { QStringLiteral("Column"), column } };
    // On PostgreSQL, to_regclass gives null for a name that is no relation, so an unknown view
    // yields no row rather than an error, and attnum > 0 leaves out system columns such as ctid.
    QSqlQuery q = m_db.engine() == platform::Engine::PostgreSQL
        ? m_db.run(QStringLiteral("select 1 from pg_attribute a, "
                                  "(select cast(:Column as text) as c, cast(:View_Id as text) as v) n "
                                  "where a.attrelid = to_regclass(n.v) and a.attnum > 0 and not a.attisdropped "
                                  "and (a.attname = n.c or a.attname = lower(n.c))"),
              names)
        : m_db.run(QStringLiteral("select 1 from pragma_table_info(:View_Id) where name = :Column collate nocase"), names);
    const bool found = q.next();
    // A "no" is remembered as well as a "yes".
    m_columns.insert(key, found);
    return found;
}

void MessageBoxTranslationMessages::unknownReference(const QString &reference)
{
    platform::MessageBox(reference + QStringLiteral(" 中文字段不正确!"), QStringLiteral("系统信息"),
        platform::MB_OK | platform::MB_ICONINFORMATION);
}

} // namespace userreport
