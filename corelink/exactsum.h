#pragma once

// Totals as the reports make them, in the engine and in SQL alike, exactly:
// a number that is a four-decimal amount (up to the rounding of a double) is
// added in ten-thousandths; any other number is taken at 15 significant digits,
// as PostgreSQL takes a double to numeric, and added in decimal without loss.
// So a total is the same figure on both engines, read back as the double
// nearest the exact sum, or as its exact decimal text.

#include "corelink/corelink_export.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace corelink {

// The value in ten-thousandths when it is one, up to the rounding of a double.
CORELINK_EXPORT std::optional<qint64> exactTenThousandths(double value);

class CORELINK_EXPORT ExactSum
{
public:
    void add(qint64 value);
    void add(double value);
    bool isEmpty() const { return m_count == 0; }
    qint64 count() const { return m_count; }
    // Null over no values; whole numbers alone give a whole number while it
    // fits, anything else the double nearest the exact sum.
    QVariant total() const;
    // Null over no values; the double nearest the exact sum divided by `divisor`.
    QVariant quotient(qint64 divisor) const;
    // The exact sum as decimal text ("-12.5", "0"); empty over no values.
    QString text() const;

private:
    // The exact sum in units of 10^-20, split so that neither part overflows.
    void split(__int128 &whole, __int128 &fraction) const;

    __int128 m_fixed = 0; // ten-thousandths
    __int128 m_fine = 0;  // 10^-20: what is no amount
    double m_huge = 0;    // beyond what the decimal parts hold (above 10^17)
    bool m_fraction = false;
    qint64 m_count = 0;
};

// Why a total fails over a value it cannot add: what holds the value (a field,
// an expression) and the value's text.
CORELINK_EXPORT QString notANumberText(const QString &what, const QString &value);

} // namespace corelink
