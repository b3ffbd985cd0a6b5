#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace posfront {

class TMainfrm;

// A basket sold through the sale window's keys without a person: "CODE[*QTY],...;CASH".
// Returns the log lines: the saved bill's header, lines and payments, or why
// it was not sold (a quantity or code the register refused leaves the bill unpaid). An empty result means the basket text was not understood.
QStringList SellBasket(TMainfrm &window, const QString &basket, const std::function<void()> &beforePaying);

} // namespace posfront
