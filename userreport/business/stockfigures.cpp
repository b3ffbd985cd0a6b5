/*
 * Works out stock figures from the moves in ViewInvInout: what was on hand at the start or end of
 * a day, and what came in or went out over a range of days. No balance is read for the on-hand
 * figures; stockOnHand nets the moves dated before a day. stockMoved sums one side between two
 * days. Store and commodity may each be an all value, which drops that condition.
 */
#include "userreport/business/stockfigures.h"

#include "userreport/business/figurestatement.h"

namespace userreport::business {

namespace {

const QString Source = QStringLiteral("ViewInvInout");
// Row by row, a side that is null counts as 0: start + in - out = end.
const QString NetQty = QStringLiteral("coalesce(Base_InQty, 0) - coalesce(Base_OutQty, 0)");
// Without coalesce, a row with InAmt 40 and a null OutAmt would give null, and the 40 would be
// lost.
const QString NetAmt = QStringLiteral("coalesce(InAmt, 0) - coalesce(OutAmt, 0)");

// There is no lower date bound: everything since the first move is added. Store comes before
// commodity in the arguments and both are QString, so swapping them still compiles.
double stockOnHand(const platform::Database &db, const QString &measure, const QString &store,
    const QString &commodity, QDate before)
{
    FigureStatement s(measure, QStringLiteral("s"), Source);
    s.before(before);
    s.equalsUnlessAll(QStringLiteral("Commodity_Code"), commodity);
    s.equalsUnlessAll(QStringLiteral("Store_Name"), store);
    return s.sum(db).toDouble();
}

// A blank list of kinds leaves every kind in. Only then do the moves explain the on-hand figures,
// which ignore kinds: 10 at the start, 4 in and 3 out make 11 at the end.
double stockMoved(const platform::Database &db, const QString &measure, const QString &store,
    const QString &commodity, const QDateTime &from, const QDateTime &to, const QString &kinds)
{
    FigureStatement s(measure, QStringLiteral("s"), Source);
    s.days(dayOf(from), dayOf(to));
    s.equalsUnlessAll(QStringLiteral("Commodity_Code"), commodity);
    s.equalsUnlessAll(QStringLiteral("Store_Name"), store);
    s.inKinds(MakeQuotedInList(kinds));
    return s.sum(db).toDouble();
}

} // namespace

double StockQtyAtStart(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &date)
{
    return stockOnHand(db, NetQty, store, commodity, dayOf(date));
}

// The bound excludes its own day, so the end of 5 March is read as before 6 March, which is also
// the start of 6 March.
double StockQtyAtEnd(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &date)
{
    return stockOnHand(db, NetQty, store, commodity, dayOf(date).addDays(1));
}

double StockAmtAtStart(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &date)
{
    return stockOnHand(db, NetAmt, store, commodity, dayOf(date));
}

double StockAmtAtEnd(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &date)
{
    return stockOnHand(db, NetAmt, store, commodity, dayOf(date).addDays(1));
}

// The bare column is summed here and in the three figures below; if the result is null, as when no
// row matches, sum gives 0.
double StockInQty(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &from,
    const QDateTime &to, const QString &kinds)
{
    return stockMoved(db, QStringLiteral("Base_InQty"), store, commodity, from, to, kinds);
}

double StockOutQty(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &from,
    const QDateTime &to, const QString &kinds)
{
    return stockMoved(db, QStringLiteral("Base_OutQty"), store, commodity, from, to, kinds);
}

double StockInAmt(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &from,
    const QDateTime &to, const QString &kinds)
{
    return stockMoved(db, QStringLiteral("InAmt"), store, commodity, from, to, kinds);
}

double StockOutAmt(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &from,
    const QDateTime &to, const QString &kinds)
{
    return stockMoved(db, QStringLiteral("OutAmt"), store, commodity, from, to, kinds);
}

} // namespace userreport::business
