#pragma once

#include "corelink/currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The texts of a line ticket, one entry per printed line. Pure functions:
// the printer port writes them as GBK bytes.

namespace posfront {

struct TicketHeaderData
{
    QString title;
    QDateTime billTime;
    QString operatorCode;
    QString machineCode;
    QString billCode; // 20 characters; the serial is its last four
};

struct TicketFooterData
{
    double totalQty = 0;
    double amountDue = 0;
    double paid = 0;
    double change = 0;
    double discountRate = 100;
    QString welcome;
    // The code the bill was saved under when it is not the one its header (printed with the
    // first line) names; empty otherwise.
    QString savedCode;
};

// "%8.2f".
QString TicketNumber(double value);
// A quantity with the decimals it holds (two to four: 3.00, 1.005, 0.3755), right-aligned in
// eight places like TicketNumber.
QString TicketQuantity(double qty);
// A unit price as the bill stores it (2.8405, 2.50), in the same eight places.
QString TicketPrice(double price);
QStringList TicketHeaderLines(const TicketHeaderData &d);
// The amount is the line's amount as the bill keeps it (SaleLine::MoneySum), never the product
// printed afresh: the lines of a ticket add up to its total.
QStringList TicketItemLines(
    const QString &description, const QString &batch, double qty, double price, corelink::Currency amount);
QStringList TicketFooterLines(const TicketFooterData &d);
// A line whose price was typed: its quantity and new price, then its new amount under the
// item lines' amount column.
QStringList DiscountItemLines(const QString &name, double qty, double price, const QString &label, corelink::Currency amount);
// The item description of a whole ticket: the name cut or padded to 10 GBK
// bytes (a two-byte character is never split), one blank, then " " + spec + " " + factory.
QString TicketDescription(const QString &name, const QString &spec, const QString &factory);
// The text cut to at most width GBK bytes on a character boundary and padded with blanks to width.
QString FitGbkWidth(const QString &text, int width);

} // namespace posfront
