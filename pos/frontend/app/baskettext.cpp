#include "pos/frontend/app/baskettext.h"

#include "corelink/currency.h"

#include <QStringList>

namespace posfront {

namespace {

// Digits after the decimal point of a decimal text, 0 without one.
qsizetype decimalsOf(const QString &number)
{
    const qsizetype point = number.indexOf(u'.');
    return point < 0 ? 0 : number.size() - point - 1;
}

} // namespace

std::optional<BasketText> readBasket(const QString &value, QString *fault)
{
    const QStringList parts = value.split(u';');
    if (parts.size() != 2 || parts.at(0).trimmed().isEmpty() || parts.at(1).trimmed().isEmpty()) {
        *fault = QStringLiteral("%1 is not CODE[*QTY],...;CASH (the codes, then ';' and the cash paid)").arg(value);
        return std::nullopt;
    }
    BasketText basket;
    for (const QString &given : parts.at(0).split(u',')) {
        BasketItem item;
        item.text = given.trimmed();
        const QStringList codeQty = item.text.split(u'*');
        item.code = codeQty.at(0).trimmed();
        if (codeQty.size() > 2 || item.code.isEmpty() || (codeQty.size() == 2 && codeQty.at(1).trimmed().isEmpty())) {
            *fault = QStringLiteral("'%1' in %2 is not CODE[*QTY] (a code, then '*' and one quantity or nothing)")
                         .arg(item.text, value);
            return std::nullopt;
        }
        if (codeQty.size() == 2)
            item.quantity = codeQty.at(1).trimmed();
        basket.items << item;
    }
    basket.cash = parts.at(1).trimmed();
    return basket;
}

QString basketFault(const QString &value)
{
    QString fault;
    const std::optional<BasketText> basket = readBasket(value, &fault);
    if (!basket)
        return fault;
    for (const BasketItem &item : basket->items) {
        if (item.quantity.isEmpty())
            continue;
        // The quantity key's own bounds, known before the home is made: the sale would refuse it.
        const std::optional<corelink::Currency> quantity = corelink::Currency::tryFromDecimal(item.quantity);
        if (!quantity || *quantity <= corelink::Currency() || *quantity > corelink::Currency::fromRaw(10000 * corelink::Currency::Scale))
            return QStringLiteral("the quantity of %1 is no quantity the register sells (a number above 0 and at most 10000, "
                                  "as 3 or 0.25)")
                .arg(item.text);
        // A line keeps four decimals of its quantity: more would be sold as another quantity.
        if (decimalsOf(item.quantity) > 4)
            return QStringLiteral("the quantity of %1 has more than four decimals").arg(item.text);
    }
    const std::optional<corelink::Currency> paid = corelink::Currency::tryFromDecimal(basket->cash);
    if (!paid || *paid < corelink::Currency())
        return QStringLiteral("the cash paid, %1, is no amount (digits with a decimal point, as 50 or 12.50)").arg(basket->cash);
    // Cash is counted in cents: a third decimal is no amount anybody pays.
    if (decimalsOf(basket->cash) > 2)
        return QStringLiteral("the cash paid, %1, has more than two decimals").arg(basket->cash);
    return {};
}

} // namespace posfront
