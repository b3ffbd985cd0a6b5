#include "pos/frontend/sale/openbill.h"

#include "corelink/lineamount.h"

#include <cmath>

namespace posfront {

corelink::Currency LineAmount(double qty, double price)
{
    // The exact product of the four-decimal quantity and price the line stores, to the
    // cent: the amount charged is the one each engine gives from the stored columns.
    using corelink::Currency;
    if (const std::optional<Currency> amount = corelink::lineAmount(Currency::fromDouble(qty), Currency::fromDouble(price)))
        return *amount;
    throw platform::EConvertError(QStringLiteral("金额超出范围: %1 × %2").arg(qty, 0, 'g', 17).arg(price, 0, 'g', 17));
}

std::optional<corelink::Currency> TypedAmount(const QString &text)
{
    using corelink::Currency;
    QString digits = text.trimmed();
    // The cent's rounding looks at the third decimal alone: what follows it must not round it first.
    if (const qsizetype dot = digits.indexOf(u'.'); dot >= 0 && digits.size() > dot + 4)
        digits.truncate(dot + 4);
    std::optional<Currency> amount = Currency::tryFromDecimal(digits);
    if (!amount) {
        // Other forms the number reader takes (an exponent).
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::abs(v) > 1e12)
            return std::nullopt;
        amount = Currency::fromDouble(v);
    }
    const Currency limit = Currency::fromRaw(qint64(1000000000000) * Currency::Scale);
    if (*amount > limit || *amount < -limit)
        return std::nullopt;
    return amount->rounded(2);
}

double FourDecimals(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

LinePrice priceForLineAmount(double qty, corelink::Currency amount)
{
    LinePrice found;
    if (qty == 0)
        return found;
    const double nearest = FourDecimals(amount.toDouble() / qty);
    bool haveBelow = false;
    bool haveAbove = false;
    // The nearest first; a neighbour only where rounding the line to the cent tips it.
    for (const int step : { 0, -1, 1 }) {
        const double price = FourDecimals(nearest + step * 0.0001);
        const corelink::Currency at = LineAmount(qty, price);
        if (at == amount) {
            if (!found.price)
                found.price = price;
        } else if (at < amount) {
            if (!haveBelow || at > found.below)
                found.below = at;
            haveBelow = true;
        } else {
            if (!haveAbove || at < found.above)
                found.above = at;
            haveAbove = true;
        }
    }
    return found;
}

corelink::Currency SaleLine::MoneySum() const
{
    return LineAmount(UNITQTY, UNITPRICE);
}

void OpenBill::reset()
{
    *this = OpenBill();
}

QString FormatMoney(corelink::Currency amount, int width)
{
    const qint64 cents = amount.rounded(2).raw / 100;
    const qint64 magnitude = cents < 0 ? -cents : cents;
    QString text = QStringLiteral("%1.%2").arg(magnitude / 100).arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    if (cents < 0)
        text.prepend(QLatin1Char('-'));
    return text.rightJustified(width, QLatin1Char(' '));
}

} // namespace posfront
