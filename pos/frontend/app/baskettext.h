#pragma once

#include <QList>
#include <QString>
#include <optional>

// The basket an unattended sale is given, "CODE[*QTY],...;CASH", read once for the command
// line's check and for the sale itself.

namespace posfront {

struct BasketItem
{
    QString text;     // as given, "6973112000104*3"
    QString code;     // "6973112000104"
    QString quantity; // "3"; empty when none was given (one)
};

struct BasketText
{
    QList<BasketItem> items;
    QString cash;
};

// The basket's shape read, each text as given; nullopt with *fault saying what is wrong. The
// sale keys the quantities and the cash as they are, and the register refuses them in its words.
std::optional<BasketText> readBasket(const QString &value, QString *fault);

// What is wrong with a basket given on the command line, empty when nothing: its shape, a
// quantity with more decimals than a line keeps, cash that is no amount of cents. What only the
// book can judge (the code, a quantity for it, the cash against the bill) is left to the sale.
QString basketFault(const QString &value);

} // namespace posfront
