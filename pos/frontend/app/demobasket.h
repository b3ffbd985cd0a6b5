#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace posfront {

class SaleController;
class TMainfrm;

// "saved bill CODE (server)" or "(local)", as the last save put the bill.
QString SavedBillLine(const SaleController &c);

// Closes a basket left open (lines or money taken) as the clear key does, the money handed back:
// for a run that must end in the middle of it. The log line; empty when nothing was open.
QString CloseOpenBasket(SaleController &c);

// When the last bill was saved on the server and the register has gone off line since (the link
// to the server dropped), connects again before anything reads the bill or the day's figures:
// what happened and how it ended, for the log. Empty when nothing needed doing.
QStringList OnLineAgainAfterSale(TMainfrm &window);

// A basket sold through the sale window's keys without a person: "CODE[*QTY],...;CASH".
// Returns the log lines: the saved bill's header, lines and payments, or the register's own
// refusal of a step or of the cash; an unsold basket is then cleared as the clear key does, its
// money handed back. An empty result means the basket text was not understood.
QStringList SellBasket(TMainfrm &window, const QString &basket, const std::function<void()> &beforePaying);

} // namespace posfront
