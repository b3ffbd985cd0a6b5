#include "userreport/formula/exactsum.h"

#include <cmath>
#include <limits>

namespace userreport {

namespace {

constexpr double Scale = 10000.0;

} // namespace

std::optional<qint64> exactTenThousandths(double value)
{
    const double scaled = std::round(value * Scale);
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e15)
        return std::nullopt;
    // A few units in the last place: what a double amount picks up on its way
    // through a product or a sum, far below a ten-thousandth.
    const double nearest = scaled / Scale;
    const double unit = std::nextafter(std::fabs(value), std::numeric_limits<double>::infinity()) - std::fabs(value);
    if (std::fabs(value - nearest) > 4 * unit)
        return std::nullopt;
    return qint64(scaled);
}

void ExactSum::add(qint64 value)
{
    m_fixed += __int128(value) * 10000;
    ++m_count;
}

void ExactSum::add(double value)
{
    ++m_count;
    m_fraction = true;
    if (const std::optional<qint64> t = exactTenThousandths(value))
        m_fixed += *t;
    else
        m_rest += value;
}

QVariant ExactSum::total() const
{
    if (m_count == 0)
        return QVariant();
    constexpr __int128 Max = std::numeric_limits<qint64>::max();
    if (!m_fraction && m_fixed / 10000 <= Max && m_fixed / 10000 >= -Max)
        return QVariant(qlonglong(m_fixed / 10000));
    return QVariant(double(m_fixed) / Scale + m_rest);
}

} // namespace userreport
