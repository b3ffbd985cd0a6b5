#pragma once

// What every business figure shares: the all and empty values of a code
// argument, the bill-kind list, day bounds and one summed statement whose
// values are all bound parameters.

#include "corelink/currency.h"
#include "platform/db/database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace userreport::business {

// "", "全部" and "<全部>", compared exactly.
bool isAllValue(const QString &code);
// "空值", "<空值>" and "NULL" in any letter case: rows without a salesman.
bool isEmptyValue(const QString &name);

// Splits a comma-separated bill-kind list (',' or the full-width '，'): every
// kind trimmed of the blanks around it (the full-width one too); a trailing
// comma adds no kind; a blank text gives no kind.
QStringList MakeQuotedInList(const QString &kinds);

// The day a date argument names, its time of day dropped.
QDate dayOf(const QDateTime &date);

// A line's amount in cents as the register reckons it: the exact product,
// rounded once at the cent (the book's LineCents), so a figure adds what the
// bills add.
QString lineCents(const QString &quantity, const QString &price);

// One `select sum(..) as <column> from <source> where ...` built condition by
// condition; every value enters as a parameter of its own.
class FigureStatement
{
public:
    FigureStatement(const QString &sumExpression, const QString &column, const QString &source,
        const QString &dateColumn = QStringLiteral("InvoiceDate"));

    // `:name` markers in the text; `values` name them without the colon.
    void addCondition(const QString &sqlWithMarkers, const platform::BoundValues &values = {});
    // Rows dated before the start of `day`.
    void before(QDate day);
    // Rows dated at or after the start of `day`.
    void from(QDate day);
    // `column` = value, whatever the value.
    void equals(const QString &column, const QString &value);
    // Rows dated from the start of day `first` through the whole of day `last`.
    void days(QDate first, QDate last);
    // `column` = code unless the code is an all value.
    void equalsUnlessAll(const QString &column, const QString &code);
    // `column` in the kinds of the list.
    void inKinds(const QStringList &kinds);
    // Salesman: the empty values ask for a null `column`, the all values for nothing.
    void salesman(const QString &column, const QString &name);

    QString sql(platform::Engine engine) const;
    const platform::BoundValues &values() const { return m_values; }

    // Runs the statement; a null sum or no row gives 0. The rows are summed
    // exactly on both engines and the figure read as money from the exact
    // sum's text, to four decimals. A database failure raises with the
    // database's message, a sum money cannot hold with EConvertError.
    corelink::Currency sum(const platform::Database &db) const;

private:
    QString marker();

    QString m_sumExpression;
    QString m_column;
    QString m_source;
    QString m_dateColumn;
    QStringList m_conditions;
    platform::BoundValues m_values;
};

} // namespace userreport::business
