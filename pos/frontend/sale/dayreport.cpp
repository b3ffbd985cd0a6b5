/*
 * Computes a cashier's takings for one day and supplies the texts that go with the figures.
 * ComputeDayReport runs readSums on the server's book and then on the register's own, adds the two
 * sets of sums and releases them only if no read failed. For the second read it passes the server
 * along, so that records held in both books are left out of the local sums. ShowTodaySales checks
 * the supervisor and the on-line state before the window opens.
 */
#include "pos/frontend/sale/dayreport.h"

#include "pos/frontend/sale/saleextras.h"
#include "pos/frontend/sale/salecontroller.h"
#include "pos/frontend/sale/supervisor.h"

#include "pos/data/billonserver.h"
#include "pos/data/cashuid.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"

#include "platform/db/database.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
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
    // Tag 1 gives factor 1 and tag 2 gives -1, so a return of 12.50 becomes -12.50. Tag 0 would
    // give 3; the ReturnTag>0 condition in readSums keeps it out. Multiplying the raw value adds
    // no rounding.
    return Currency::fromRaw(storedMoney(amount).raw * (3 - 2 * tag.toInt()));
}

// `db`'s figures; with `server`, `db` is the register's book, and a record the server holds too
// (a bill or movement sent whose local copy is still here, or a restored or copied book) is
// counted there only.
Sums readSums(platform::Database &db, int operatorId, const QDate &day, platform::Database *server)
{
    Sums s {};
    const platform::BoundValues range { { QStringLiteral("StartInvoiceDate"), day },
        { QStringLiteral("EndInvoiceDate"), day.addDays(1) }, { QStringLiteral("OperatorID"), operatorId } };
    // A half-open range: the whole day counts and midnight of the next day does not. The bill and
    // payment queries share this text so that both cover the same bills.
    const QString inDay = QStringLiteral("(P.InvoiceDate>=:StartInvoiceDate And P.InvoiceDate<:EndInvoiceDate) And P.OperatorID=:OperatorID and P.ReturnTag>0");
    QSet<QString> counted;
    if (server) {
        // The heads are read out and the query finished first, so this read is no longer open on
        // db while serverHoldsLocalBill works with it.
        QSqlQuery heads = db.run(QStringLiteral("select * from PosComputerBill where bilLevelCode in (select P.Code from PosComputerDateView P where ")
                + inDay + QLatin1Char(')'),
            range);
        QList<QSqlRecord> bills;
        while (heads.next())
            bills << heads.record();
        heads.finish();
        for (const QSqlRecord &bill : std::as_const(bills)) {
            const QString code = bill.value(QStringLiteral("bilLevelCode")).toString();
            if (posdata::serverHoldsLocalBill(*server, db, code, bill))
                counted.insert(code);
        }
    }
    QSqlQuery bills = db.run(QStringLiteral("select P.ReturnTag, P.Amount, P.Code from PosComputerDateView P where ") + inDay, range);
    while (bills.next())
        if (!counted.contains(bills.value(2).toString()))
            s[dfSales] += signedMoney(bills.value(1), bills.value(0));
    bills.finish();
    // Registers write billid 0: payments belong to their bill by its code.
    QSqlQuery pays = db.run(QStringLiteral("select P.ReturnTag, M.Amount, M.PayTypeID, P.Code from PosComputerDateView P, MoneyDetail M "
                                           "where P.Code=M.BilLevelCode And ")
            + inDay,
        range);
    while (pays.next()) {
        // The same set filters bills and payments, so a bill and its payments are left out
        // together.
        if (counted.contains(pays.value(3).toString()))
            continue;
        const Currency amount = signedMoney(pays.value(1), pays.value(0));
        // Every payment type goes into dfGathering; types 1 to 3 are also summed apart, so those
        // three need not add up to the total.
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
    std::optional<posdata::ServerCash> there;
    if (server)
        there.emplace(*server, db);
    // CashUid is asked for only if the register's book carries it, and comes last so that
    // positions 1 and 2 stay InCash and OutCash.
    QSqlQuery cash = db.run(QStringLiteral("select InvoiceDate, InCash, OutCash, OperatorID%1 from TurnoverCash "
                                           "where (InvoiceDate>=:StartInvoiceDate And InvoiceDate<:EndInvoiceDate) And OperatorID=:OperatorID")
                                .arg(server && posdata::carriesCashUid(db) ? QStringLiteral(", CashUid") : QString()),
        range);
    QList<QSqlRecord> movements;
    while (cash.next())
        movements << cash.record();
    cash.finish();
    for (const QSqlRecord &row : std::as_const(movements)) {
        if (there && there->holds(posdata::cashMovementOf(row)))
            continue;
        s[dfInCash] += storedMoney(row.value(1));
        s[dfOutCash] += storedMoney(row.value(2));
    }
    return s;
}

} // namespace

std::optional<Currency> DayReport::toHandIn() const
{
    // Sales of 500 with 100 put in and 50 taken out make 550 to hand in.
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
            // readSums returns its sums whole, so a read that throws adds nothing. One failure
            // withholds all figures, since a total from a single book would look like the full
            // takings.
            const Sums s = readSums(*db, operatorId, day, db == local ? server : nullptr);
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
    // An index outside the enum's figures, such as DayFigureCount, gets the caption of the hand-in
    // total. The captions must stand in DayFigure order.
    return figure >= 0 && figure < DayFigureCount ? QString::fromUtf8(captions[figure]) : QStringLiteral("当日合计应缴:");
}

QString DayReportScopeNote(bool serverRead)
{
    return serverRead ? QString() : QStringLiteral("单机模式：只统计本机的单据，服务器上的单据未包括在内");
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
