/*
 * Computes money figures for clients and vendors from the book's tables, with one set of helpers
 * for both. A Side holds the table and column names that differ, and the exported functions pick a
 * Side and a measure. Amounts are a single sum over dated entries. Balances start from the net
 * balance stored now and undo the movements dated from a given day on, so they depend on the
 * stored balance already containing those movements.
 */
#include "userreport/business/balancefigures.h"

#include "corelink/currency.h"
#include "userreport/business/figurestatement.h"


namespace userreport::business {

namespace {

// The tables of one side: the party and its movements.
struct Side
{
    QString party;    // Client / Vendor
    QString id;       // ClientID / VendorID
    QString entries;  // AccountReceivable / Pay
    QString kind;     // ISPC / ISPP
    QString bills;    // SaleInvoice / Recieved
    // Tested with "> 0" in the balance, so a bill whose id is null or zero is left out; the return
    // id below works the same way.
    QString billId;
    QString returns;  // Return / PurchaseBackMaster
    QString returnId;
};

// The initialisers are matched by position, so the order of the fields in Side must not change
// without changing both constants.
const Side ClientSide { QStringLiteral("Client"), QStringLiteral("ClientID"),
    QStringLiteral("AccountReceivable"), QStringLiteral("ISPC"), QStringLiteral("SaleInvoice"),
    QStringLiteral("SaleInvoiceId"), QStringLiteral("Return"), QStringLiteral("ReturnId") };
const Side VendorSide { QStringLiteral("Vendor"), QStringLiteral("VendorID"), QStringLiteral("Pay"),
    QStringLiteral("ISPP"), QStringLiteral("Recieved"), QStringLiteral("RecievedID"),
    QStringLiteral("PurchaseBackMaster"), QStringLiteral("PurchaseBackMasterId") };

// Row by row, a side that is null counts as 0: open = receivable - received.
const QString OpenAmount = QStringLiteral("coalesce(m.Amount, 0) - coalesce(m.FactAmount, 0)");

QString joined(const Side &s, const QString &movements)
{
    // For clients' entries this gives "AccountReceivable m join Client p on p.ClientID =
    // m.ClientID"; each %3 is replaced. The aliases m and p are relied on by the measures and
    // conditions below. As an inner join it drops movements without a matching party.
    return QStringLiteral("%1 m join %2 p on p.%3 = m.%3").arg(movements, s.party, s.id);
}

double amount(const platform::Database &db, const Side &s, const QString &measure, const QString &code,
    const QDateTime &from, const QDateTime &to)
{
    FigureStatement st(measure, QStringLiteral("s"), joined(s, s.entries), QStringLiteral("m.InvoiceDate"));
    st.days(dayOf(from), dayOf(to));
    // An all value drops this condition, so the sum then covers every party; laterSum always
    // compares the code instead.
    st.equalsUnlessAll(QStringLiteral("p.Code"), code);
    return st.sum(db).toDouble();
}

// Movements of the party dated at or after `later`.
corelink::Currency laterSum(const platform::Database &db, const Side &s, const QString &movements, const QString &measure,
    const QString &condition, const QString &code, QDate later)
{
    // Only a lower bound on the date is set, so movements dated after today are undone too.
    FigureStatement st(measure, QStringLiteral("s"), joined(s, movements), QStringLiteral("m.InvoiceDate"));
    st.from(later);
    st.equals(QStringLiteral("p.Code"), code);
    st.addCondition(condition);
    return st.sum(db);
}

double balance(const platform::Database &db, const Side &s, const QString &code, QDate later)
{
    // Several parties may share a code (migrated books): every one's balance,
    // as every one's movements count.
    FigureStatement net(QStringLiteral("coalesce(Balance, 0) - coalesce(PrepayAmount, 0)"), QStringLiteral("s"), s.party);
    // This statement reads the party table alone, without the join, so its columns carry no m or p
    // prefix.
    net.equals(QStringLiteral("Code"), code);
    // The steps are added up as Currency and turned into a double only at the end, so no binary
    // rounding builds up between them.
    corelink::Currency result = net.sum(db);
    const auto part = [&](const QString &movements, const QString &measure, const QString &condition) {
        return laterSum(db, s, movements, measure, condition, code, later);
    };
    // Signs are the reverse of a movement's effect, because the movement is being undone. With a
    // net of 500 now, later bills of 120 and later returns of 20 and no later entries, the result
    // is 500 - 120 + 20 = 400.
    result = result - part(s.bills, QStringLiteral("m.TotalAmt"), QStringLiteral("m.%1 > 0").arg(s.billId));
    // Only returns with BackMoney 'F' are undone; a null there fails the comparison and leaves the
    // row out.
    result = result
        + part(s.returns, QStringLiteral("m.TotalAmt"), QStringLiteral("m.%1 > 0 and m.BackMoney = 'F'").arg(s.returnId));
    result = result + part(s.entries, QStringLiteral("m.Amount"), QStringLiteral("m.%1 < 2").arg(s.kind));
    result = result + part(s.entries, OpenAmount, QStringLiteral("m.%1 > 0 and m.%1 <= 2").arg(s.kind));
    return result.toDouble();
}

} // namespace

double ReceivableAmtByClient(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to)
{
    return amount(db, ClientSide, QStringLiteral("m.Amount"), code, from, to);
}
double ReceivableOpenAmtByClient(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to)
{
    // The open measure works on each row: Amount 100 with a null FactAmount counts as 100, where a
    // plain subtraction would give null and sum would skip the row.
    return amount(db, ClientSide, OpenAmount, code, from, to);
}
double PayableAmtByVendor(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to)
{
    return amount(db, VendorSide, QStringLiteral("m.Amount"), code, from, to);
}
double PayableOpenAmtByVendor(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to)
{
    return amount(db, VendorSide, OpenAmount, code, from, to);
}

// Start: everything from the day's start on is later. End: the whole day
// counts as before, so only the following days are later.
double ClientBalanceAtStart(const platform::Database &db, const QString &code, const QDateTime &date)
{
    return balance(db, ClientSide, code, dayOf(date));
}
double ClientBalanceAtEnd(const platform::Database &db, const QString &code, const QDateTime &date)
{
    // The end of one day and the start of the next pass the same date to balance, so the two
    // figures agree: for 5 March both roll back from 6 March on.
    return balance(db, ClientSide, code, dayOf(date).addDays(1));
}
double VendorBalanceAtStart(const platform::Database &db, const QString &code, const QDateTime &date)
{
    return balance(db, VendorSide, code, dayOf(date));
}
double VendorBalanceAtEnd(const platform::Database &db, const QString &code, const QDateTime &date)
{
    return balance(db, VendorSide, code, dayOf(date).addDays(1));
}

} // namespace userreport::business
