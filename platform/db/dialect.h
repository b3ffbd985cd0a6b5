#pragma once

#include "platform/db/engineerror.h"

#include <QString>
#include <QStringList>

namespace platform {

// The few real differences between the two engines, as SQL fragments. Every
// other statement is written once for both. Arguments are SQL expressions the
// caller wrote (column names, markers), never values.
class Dialect
{
public:
    explicit Dialect(EDBEngineError::Engine engine)
        : m_engine(engine)
    {
    }

    EDBEngineError::Engine engine() const { return m_engine; }

    // Local date and time in the stored forms ('yyyy-MM-dd', 'yyyy-MM-dd HH:mm:ss.zzz' on SQLite).
    QString currentDate() const;
    QString currentTimestamp() const;

    // insert into table (columns) values (:columns) that updates the non-key
    // columns when a row with the same key exists.
    QString upsert(const QString &table, const QStringList &columns, const QStringList &keyColumns) const;

    // Values of `expression` over a group joined by `separator` (a literal the caller writes).
    QString stringAgg(const QString &expression, const QString &separatorLiteral) const;

    // A date (or timestamp) expression moved by a whole number of days.
    QString addDays(const QString &dateExpression, const QString &daysExpression) const;
    QString addDaysToTimestamp(const QString &timestampExpression, const QString &daysExpression) const;
    // Whole days from `from` to `to` (dates).
    QString daysBetween(const QString &fromDate, const QString &toDate) const;

    // Part of a text, 1-based, like the old SUBSTRING; works on non-text values too.
    QString substr(const QString &expression, const QString &start, const QString &length) const;

    // Appended to a select whose rows no other connection may change, or reference from a new
    // row, until this transaction ends. Empty on SQLite, whose write transaction locks the file.
    QString forUpdate() const { return m_engine == EDBEngineError::Engine::SQLite ? QString() : QStringLiteral(" for update"); }

private:
    EDBEngineError::Engine m_engine;
};

} // namespace platform
