#pragma once

// Reading back every row a benchmark made, every column, against the values it started
// from: the check that catches a fault which keeps the sums and the counts.

#include "platform/db/database.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <vector>

namespace benchsupport {

// A value a row is expected to hold, of the kind its column is read as: a text (every
// character), an integer, a number to the ten-thousandth (given in ten-thousandths, so the
// expectation never passes through a double), a date and time (to the millisecond) or NULL.
class Expected
{
public:
    enum class Kind { Null, Text, Integer, Decimal, DateTime };

    static Expected null() { return Expected(Kind::Null, QStringLiteral("NULL")); }
    static Expected text(const QString &t) { return Expected(Kind::Text, QStringLiteral("'%1'").arg(t)); }
    // A text as it was bound: NULL when null.
    static Expected textOrNull(const QVariant &v) { return v.isNull() ? null() : text(v.toString()); }
    static Expected integer(qint64 v) { return Expected(Kind::Integer, QString::number(v)); }
    static Expected decimal(qint64 tenThousandths);
    static Expected dateTime(const QDateTime &t);

    Kind kind() const { return m_kind; }
    // The value as a check shows it: texts quoted, numbers with four decimals.
    const QString &shown() const { return m_shown; }
    // A value read from the database shown as this one's kind, or why it cannot be.
    QString shownAsThis(const QVariant &read) const;

private:
    Expected(Kind kind, QString shown) : m_kind(kind), m_shown(std::move(shown)) {}
    Kind m_kind;
    QString m_shown;
};

using ExpectedRow = std::vector<Expected>;

// Every row `select` gives, in its order, against `rows`: each column of each row as the
// kind expected there, and no row more or fewer. Empty when they agree; otherwise the first
// difference, the row named by its first column too
// ("row 7 (of 100, first column 7) column 4 SPrice: 2.5100, not 2.5000").
QString rowsDiffer(const platform::Database &db, const QString &select, const std::vector<ExpectedRow> &rows,
                   const platform::BoundValues &params = {});

// A table's rows as `select` reads them, and the rows expected there.
struct ExpectedTable
{
    const char *table;
    const char *select;
    const std::vector<ExpectedRow> &rows;
};

// rowsDiffer of each table in turn: the first difference, after the table's name
// ("MoneyDetail: row 3 ..."); empty when every table agrees.
QString tablesDiffer(const platform::Database &db, std::initializer_list<ExpectedTable> tables,
                     const platform::BoundValues &params = {});

// A number of ten-thousandths as text with four decimals ("-12.0050").
QString fourDecimals(qint64 tenThousandths);

} // namespace benchsupport
