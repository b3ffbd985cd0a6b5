#pragma once

// Totals of money as the reports make them, in the engine and in SQL alike:
// a number that is a four-decimal amount (up to the rounding of a double) is
// added exactly in ten-thousandths; any other number is added as a double, so
// nothing is rounded before it is added.

#include <QVariant>

#include <optional>

namespace userreport {

// The value in ten-thousandths when it is one, up to the rounding of a double.
std::optional<qint64> exactTenThousandths(double value);

class ExactSum
{
public:
    void add(qint64 value);
    void add(double value);
    bool isEmpty() const { return m_count == 0; }
    qint64 count() const { return m_count; }
    // Null over no values; whole numbers alone give a whole number while it fits.
    QVariant total() const;

private:
    __int128 m_fixed = 0; // ten-thousandths
    double m_rest = 0;    // what is no amount
    bool m_fraction = false;
    qint64 m_count = 0;
};

} // namespace userreport
