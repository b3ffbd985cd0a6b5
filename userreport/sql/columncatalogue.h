#pragma once

// Where the expression translator learns a view column's database name, and
// how it tells the user about a reference it cannot place. Both are small
// interfaces so the translation runs without a database or a window.

#include <QHash>
#include <QString>
#include <optional>

namespace platform {
class Database;
}

namespace userreport {

// The kinds of column the dialects treat apart.
enum class ColumnKind { Other, Text, Date, DateTime, Number };

class ColumnCatalogue
{
public:
    virtual ~ColumnCatalogue() = default;
    // EName of the users' column `cname` of view `viewId`, or nothing when the
    // catalogue has no such column. A database failure raises.
    virtual std::optional<QString> columnName(const QString &viewId, const QString &cname) = 0;
    // What the database column `column` (an EName) of view `viewId` holds.
    virtual ColumnKind columnKind(const QString &viewId, const QString &column)
    {
        Q_UNUSED(viewId);
        Q_UNUSED(column);
        return ColumnKind::Other;
    }
    // Whether view `viewId` has a column `column`, as an unquoted name in SQL
    // names it. Without a database nothing is known to be one.
    virtual bool hasColumn(const QString &viewId, const QString &column)
    {
        Q_UNUSED(viewId);
        Q_UNUSED(column);
        return false;
    }
};

// MAKEREPORTSELECTFIELD of the account book; both values are bound.
class DatabaseColumnCatalogue : public ColumnCatalogue
{
public:
    explicit DatabaseColumnCatalogue(platform::Database &db)
        : m_db(db)
    {
    }
    std::optional<QString> columnName(const QString &viewId, const QString &cname) override;
    // The engine's own declaration, asked once per column.
    ColumnKind columnKind(const QString &viewId, const QString &column) override;
    bool hasColumn(const QString &viewId, const QString &column) override;

private:
    platform::Database &m_db;
    QHash<QString, ColumnKind> m_kinds;
    QHash<QString, bool> m_columns;
};

class TranslationMessages
{
public:
    virtual ~TranslationMessages() = default;
    // A reference names a view the definition does not have; `reference` as written.
    virtual void unknownReference(const QString &reference) = 0;
};

// The application's message box: reference + " 中文字段不正确!", caption "系统信息".
class MessageBoxTranslationMessages : public TranslationMessages
{
public:
    void unknownReference(const QString &reference) override;
};

} // namespace userreport
