#include "pos/frontend/app/demobasket.h"
#include "pos/frontend/app/baskettext.h"
#include "pos/frontend/app/lastmessage.h"

#include "pos/frontend/forms/tmainfrm.h"
#include "pos/frontend/sale/functionids.h"

#include "pos/data/billcode.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"

#include "platform/db/database.h"
#include "platform/ui/dialoganswerer.h"
#include "platform/ui/keycodes.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>

namespace posfront {

namespace {

// One spelling on every engine: PostgreSQL reports names in lower case, and an
// empty integer as 0 unless asked whether it is null.
QString cell(const QSqlRecord &r, int i)
{
    const QVariant value = r.value(i);
    return r.fieldName(i).toLower() + QLatin1Char('=') + (value.isNull() ? QString() : value.toString());
}

QStringList rows(platform::Database &db, const QString &table, const QString &code)
{
    QStringList out;
    // The table names are this file's own.
    QSqlQuery q = db.run(QStringLiteral("select * from %1 where bilLevelCode = :c").arg(table), { { QStringLiteral("c"), code } });
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            cells << cell(r, i);
        out << table + QStringLiteral(": ") + cells.join(QStringLiteral(", "));
    }
    return out;
}

// Closes an unsold basket as the clear key does, the money taken handed back: nothing is left
// open on the printer or in the drawer figures when the run ends.
QString closeUnsold(SaleController &c)
{
    const QString code = posdata::asBillCode;
    const corelink::Currency paid = c.bill.dPaid;
    const bool hadMoney = !c.bill.payments.empty();
    c.ClearBill([] { return true; });
    QString said = QStringLiteral("the bill %1 was cleared").arg(code);
    if (hadMoney)
        said += QStringLiteral("; the cash taken, %1, was handed back").arg(FormatMoney(paid));
    return said;
}

} // namespace

QString CloseOpenBasket(SaleController &c)
{
    if (!c.bill.hasLines() && c.bill.payments.empty())
        return {};
    return closeUnsold(c);
}

QString SavedBillLine(const SaleController &c)
{
    return QStringLiteral("saved bill %1 (%2)")
        .arg(c.savedBillCode, c.savedBillWhere == SavedIn::Local ? QStringLiteral("local") : QStringLiteral("server"));
}

QStringList OnLineAgainAfterSale(TMainfrm &window)
{
    // A link that dropped is noticed here, not halfway through a read of the server's book.
    QCoreApplication::processEvents();
    const SaleController &c = window.controller();
    // Once per bill: a server that did not answer is not asked again for the same figures.
    static QString triedFor;
    if (posdata::bOnline || c.savedBillCode.isEmpty() || c.savedBillWhere != SavedIn::Server || triedFor == c.savedBillCode)
        return {};
    triedFor = c.savedBillCode;
    QStringList log { QStringLiteral("the link to the server dropped after bill %1 was saved there; connecting again")
                          .arg(c.savedBillCode) };
    window.switchMode();
    log << (posdata::bOnline ? QStringLiteral("on line again")
                             : QStringLiteral("still off line: the bill and the server's figures cannot be read"));
    return log;
}

QStringList SellBasket(TMainfrm &window, const QString &basket, const std::function<void()> &beforePaying)
{
    QString fault;
    const std::optional<BasketText> given = readBasket(basket, &fault);
    if (!given)
        return {};
    SaleController &c = window.controller();
    LastMessage shown(platform::currentDialogAnswerer());
    // A step the register refuses ends the basket unpaid: nothing is sold in its place.
    const auto refused = [&c](const QString &item, const QString &why) {
        const QString line = QStringLiteral("refused %1: %2; the bill %3 was not sold").arg(item.trimmed(), why, posdata::asBillCode);
        return QStringList { line, closeUnsold(c) };
    };
    for (const BasketItem &item : given->items) {
        if (!item.quantity.isEmpty()) {
            const QString why = c.quantity(item.quantity);
            if (!why.isEmpty())
                return refused(item.text, why);
        }
        const std::size_t before = c.bill.lines.size();
        shown.text.clear();
        QString text = item.code;
        c.keyDown(platform::VK_RETURN, text);
        if (c.bill.lines.size() == before)
            return refused(item.text, shown.text.isEmpty() ? QStringLiteral("no line was added") : shown.text);
    }
    QStringList log { QStringLiteral("basket: %1 lines, due %2").arg(c.bill.lines.size()).arg(FormatMoney(c.bill.dAmountDue)) };
    if (beforePaying)
        beforePaying();
    QString cash = given->cash;
    const QString drawn = posdata::asBillCode;
    c.savedBillCode.clear();
    const std::size_t paymentsBefore = c.bill.payments.size();
    shown.text.clear();
    // Until the cash is taken (a payment row), a box refuses the amount; after, it is the save's.
    shown.refusalsPass = [&c, paymentsBefore] { return c.bill.payments.size() == paymentsBefore && c.savedBillCode.isEmpty(); };
    c.dispatch(fnCashPayment, cash);
    shown.refusalsPass = {};
    // The code the bill was saved under: the save draws another when the server holds this one.
    const QString code = c.savedBillCode;
    if (code.isEmpty()) {
        if (c.bill.payments.size() == paymentsBefore)
            log << QStringLiteral("refused cash %1: %2").arg(given->cash, shown.text);
        else if (c.bill.dPaid < c.bill.dAmountDue)
            log << QStringLiteral("the basket was not sold: the cash paid, %1, does not cover the amount due, %2")
                       .arg(FormatMoney(c.bill.dPaid), FormatMoney(c.bill.dAmountDue));
        log << QStringLiteral("the bill %1 was not saved").arg(drawn) << closeUnsold(c);
        return log;
    }
    // Where the save put the bill, as the save itself said: the link may have dropped since.
    const bool onServer = c.savedBillWhere == SavedIn::Server;
    log << SavedBillLine(c) << OnLineAgainAfterSale(window);
    if (onServer && !posdata::bOnline)
        return log;
    platform::Database *db = platform::Database::find(onServer ? posdata::dbServerAlias() : posdata::dbLocalAlias());
    if (db)
        for (const char *table : { "PosComputerBill", "PosComputerBillDetail", "MoneyDetail" })
            log << rows(*db, QString::fromLatin1(table), code);
    return log;
}

} // namespace posfront
