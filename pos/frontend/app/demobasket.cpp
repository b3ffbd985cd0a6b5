#include "pos/frontend/app/demobasket.h"

#include "pos/frontend/forms/tmainfrm.h"
#include "pos/frontend/sale/functionids.h"

#include "pos/data/billcode.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"

#include "platform/db/database.h"
#include "platform/ui/keycodes.h"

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

} // namespace

QStringList SellBasket(TMainfrm &window, const QString &basket, const std::function<void()> &beforePaying)
{
    const QStringList parts = basket.split(QLatin1Char(';'));
    if (parts.size() != 2 || parts.at(0).trimmed().isEmpty())
        return {};
    SaleController &c = window.controller();
    // A step the register refuses ends the basket unpaid: nothing is sold in its place.
    const auto refused = [](const QString &item, const QString &why) {
        return QStringList { QStringLiteral("refused %1: %2; the bill %3 was not sold").arg(item.trimmed(), why, posdata::asBillCode) };
    };
    for (const QString &item : parts.at(0).split(QLatin1Char(','))) {
        const QStringList codeQty = item.trimmed().split(QLatin1Char('*'));
        if (codeQty.size() == 2) {
            const QString why = c.quantity(codeQty.at(1));
            if (!why.isEmpty())
                return refused(item, why);
        }
        const std::size_t before = c.bill.lines.size();
        QString text = codeQty.at(0);
        c.keyDown(platform::VK_RETURN, text);
        if (c.bill.lines.size() == before)
            return refused(item, QStringLiteral("no line was added"));
    }
    QStringList log { QStringLiteral("basket: %1 lines, due %2").arg(c.bill.lines.size()).arg(FormatMoney(c.bill.dAmountDue)) };
    if (beforePaying)
        beforePaying();
    QString cash = parts.at(1).trimmed();
    const QString drawn = posdata::asBillCode;
    c.savedBillCode.clear();
    c.dispatch(fnCashPayment, cash);
    // The code the bill was saved under: the save draws another when the server holds this one.
    const QString code = c.savedBillCode;
    if (code.isEmpty()) {
        log << QStringLiteral("the bill %1 was not saved").arg(drawn);
        return log;
    }
    const bool online = posdata::bOnline;
    platform::Database *db = platform::Database::find(online ? posdata::dbServerAlias() : posdata::dbLocalAlias());
    log << QStringLiteral("saved bill %1 (%2)").arg(code, online ? QStringLiteral("server") : QStringLiteral("local"));
    if (db)
        for (const char *table : { "PosComputerBill", "PosComputerBillDetail", "MoneyDetail" })
            log << rows(*db, QString::fromLatin1(table), code);
    return log;
}

} // namespace posfront
