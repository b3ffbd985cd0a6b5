#include "pos/frontend/sale/dayreport.h"

#include "pos/frontend/sale/saleextras.h"
#include "pos/frontend/sale/salecontroller.h"
#include "pos/frontend/sale/supervisor.h"

#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"

#include "platform/db/database.h"

#include <QSqlQuery>
#include <array>

namespace posfront {

namespace {

using corelink::Currency;
using Sums = std::array<Currency, DayFigureCount>;

Currency storedMoney(const QVariant &v)
{
    return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble()).rounded(4);
}

// ReturnTag 1 counts up, 2 down: (1.5 - tag) * 2.
Currency signedMoney(const QVariant &amount, const QVariant &tag)
{
    return Currency::fromRaw(storedMoney(amount).raw * (3 - 2 * tag.toInt()));
}

Sums readSums(platform::Database &db, int operatorId, const QDate &day)
{
    Sums s {};
    const platform::BoundValues range { { QStringLiteral("StartInvoiceDate"), day },
        { QStringLiteral("EndInvoiceDate"), day.addDays(1) }, { QStringLiteral("OperatorID"), operatorId } };
    const QString inDay = QStringLiteral("(P.InvoiceDate>=:StartInvoiceDate And P.InvoiceDate<:EndInvoiceDate) And P.OperatorID=:OperatorID and P.ReturnTag>0");
    QSqlQuery bills = db.run(QStringLiteral("select P.ReturnTag, P.Amount from PosComputerDateView P where ") + inDay, range);
    while (bills.next())
        s[dfSales] += signedMoney(bills.value(1), bills.value(0));
    bills.finish();
    // Registers write billid 0: payments belong to their bill by its code.
    QSqlQuery pays = db.run(QStringLiteral("select P.ReturnTag, M.Amount, M.PayTypeID from PosComputerDateView P, MoneyDetail M "
                                           "where P.Code=M.BilLevelCode And ")
            + inDay,
        range);
    while (pays.next()) {
        const Currency amount = signedMoney(pays.value(1), pays.value(0));
        s[dfGathering] += amount;
        switch (pays.value(2).toInt()) {
        case 1:
            s[dfCash] += amount;
            break;
        case 2:
            s[dfCheque] += amount;
            break;
        case 3:
            s[dfCredit] += amount;
            break;
        default:
            break;
        }
    }
    pays.finish();
    QSqlQuery cash = db.run(QStringLiteral("select InCash, OutCash from TurnoverCash "
                                           "where (InvoiceDate>=:StartInvoiceDate And InvoiceDate<:EndInvoiceDate) And OperatorID=:OperatorID"),
        range);
    while (cash.next()) {
        s[dfInCash] += storedMoney(cash.value(0));
        s[dfOutCash] += storedMoney(cash.value(1));
    }
    return s;
}

} // namespace

std::optional<Currency> DayReport::toHandIn() const
{
    if (!figures[dfSales] || !figures[dfInCash] || !figures[dfOutCash])
        return std::nullopt;
    return *figures[dfSales] + *figures[dfInCash] - *figures[dfOutCash];
}

DayReport ComputeDayReport(platform::Database *server, platform::Database *local, int operatorId, const QDate &day)
{
    DayReport r;
    Sums total {};
    bool complete = true;
    for (platform::Database *db : { server, local }) {
        if (!db)
            continue;
        try {
            const Sums s = readSums(*db, operatorId, day);
            for (int f = 0; f < DayFigureCount; ++f)
                total[size_t(f)] += s[size_t(f)];
        } catch (const std::exception &e) {
            complete = false;
            r.errors << (db == server ? QStringLiteral("服务器: ") : QStringLiteral("本地: ")) + QString::fromUtf8(e.what());
        }
    }
    if (complete)
        for (int f = 0; f < DayFigureCount; ++f)
            r.figures[f] = total[size_t(f)];
    return r;
}

QString DayFigureText(const std::optional<Currency> &value)
{
    return value ? FormatMoney(*value) : QStringLiteral("读取失败");
}

QString DayFigureCaption(int figure)
{
    static const char *const captions[DayFigureCount] = { "当日销售总金额:", "当日收款总金额:", "现金收款金额:", "支票收款金额:",
        "信用卡收款金额:", "当日入款金额:", "当日出款金额:" };
    return figure >= 0 && figure < DayFigureCount ? QString::fromUtf8(captions[figure]) : QStringLiteral("当日合计应缴:");
}

void ShowTodaySales(SaleController &c)
{
    if (!SupervisorGrants(QStringLiteral("统计销售情况")))
        return;
    if (!posdata::bOnline) {
        posdata::PosMessageBox(QStringLiteral("在单机模式下无法统计销售情况！"), 2);
        return;
    }
    if (c.extras)
        c.extras->showDayReport();
}

} // namespace posfront
