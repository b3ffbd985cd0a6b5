/*
 * Answers a report formula's function id with a value from the account book. The binding tries the
 * fixed text, the book's names and the firm's particulars first; these evaluate no arguments. For
 * the remaining ids figureCall gives a FigureCall, which says how many arguments to evaluate and
 * how to hand them to the figure function. The figure helper evaluates them, looks in the scope's
 * memo and queries the database only when the value is not kept there. An id that nothing claims
 * gives nullopt.
 */
#include "userreport/business/businessbinding.h"

#include "platform/db/database.h"
#include "userreport/business/balancefigures.h"
#include "userreport/business/orderfigures.h"
#include "userreport/business/purchasefigures.h"
#include "userreport/business/salefigures.h"
#include "userreport/business/stockfigures.h"
#include "userreport/formula/evaluator.h"
#include "userreport/formula/reportscope.h"

#include <QSqlQuery>
#include <QVariant>
#include <array>
#include <functional>

namespace userreport::business {

namespace {

// The call's first `count` arguments, evaluated in order before any is converted.
class Evaluated
{
public:
    // Only the arguments the figure needs are evaluated. The count must not exceed the five slots
    // of m_values; the slots after it keep a default FormulaValue.
    Evaluated(const FormulaArgs &args, ReportScope &scope, int count)
    {
        for (int k = 0; k < count; ++k)
            m_values[size_t(k)] = Calc(scope.handlers(), args[size_t(k)]);
    }
    QString text(int k) const { return m_values[size_t(k)].toText(); }
    QDateTime date(int k) const { return m_values[size_t(k)].toDateTime(); }
    // Narrows to int, which the month and year figures take.
    int integer(int k) const { return int(m_values[size_t(k)].toInteger()); }

    // The id and the values as evaluated (kind and content): one figure of one print.
    QString memoKey(int id) const
    {
        QString key = QString::number(id);
        // Runs over all five slots, including those not evaluated. These are the same default
        // values in each call for an id, so they do not make its keys differ.
        for (const FormulaValue &v : m_values) {
            // Kind and length first, so no text can pass for a boundary.
            const QString content = v.isText() ? v.toText()
                : v.isNumeric()                ? QString::number(v.toDouble(), 'g', 17)
                                               : QString();
            // The text "A1" adds its kind, then ":2:A1". Without the length, a text containing "|"
            // could imitate the start of the next value. The content is appended after the arg
            // calls, so a "%1" inside it is not taken for a placeholder. Numbers are written with
            // 17 significant digits, enough to keep two different doubles apart.
            key += QStringLiteral("|%1:%2:").arg(int(v.kind())).arg(content.size()) + content;
        }
        return key;
    }

private:
    // Five is the largest count a figure asks for, in moved(); a figure with more arguments needs
    // a larger array.
    std::array<FormulaValue, 5> m_values;
};

using OnHand = double (*)(const platform::Database &, const QString &, const QString &, const QDateTime &);
using Moved = double (*)(
    const platform::Database &, const QString &, const QString &, const QDateTime &, const QDateTime &, const QString &);
using Ranged = double (*)(const platform::Database &, const QString &, const FigureRange &);

// A figure: how many arguments it evaluates and what it asks of the book with them.
struct FigureCall
{
    // Must cover the highest index that ask reads: an ask reading a.text(4) needs 5 here.
    int arguments = 0;
    std::function<double(const platform::Database &, const Evaluated &)> ask;
};

// A1 commodity, A2 store, A3 date.
FigureCall onHand(OnHand f)
{
    // The formula gives the commodity first and the function takes the store first. Both are
    // QString, so the compiler would not notice a swap; the named locals keep the order visible.
    return { 3, [f](const platform::Database &db, const Evaluated &a) {
                const QString commodity = a.text(0);
                const QString store = a.text(1);
                return f(db, store, commodity, a.date(2));
            } };
}

// A1 commodity, A2 store, A3 from, A4 to, A5 kinds.
FigureCall moved(Moved f)
{
    // Same exchange of store and commodity as in onHand, with the two days and the kinds following
    // in formula order.
    return { 5, [f](const platform::Database &db, const Evaluated &a) {
                const QString commodity = a.text(0);
                const QString store = a.text(1);
                return f(db, store, commodity, a.date(2), a.date(3), a.text(4));
            } };
}

// A code and two days, or a code and one day.
OrderRangeFigure orderRange(int id)
{
    // A null pointer means the id is not in this table, and figureCall then goes on to the next
    // one.
    switch (id) {
    case 213: return PayableAmtByVendor;
    case 214: return PayableOpenAmtByVendor;
    case 316: return ReceivableAmtByClient;
    case 317: return ReceivableOpenAmtByClient;
    case 200: return PurchaseOrderAmtByCommodity;
    case 201: return PurchaseOrderReceivedAmtByCommodity;
    case 207: return PurchaseOrderAmtByVendor;
    case 208: return PurchaseOrderReceivedAmtByVendor;
    case 217: return PurchaseOrderAmtBySalesman;
    case 218: return PurchaseOrderReceivedAmtBySalesman;
    case 300: return SaleOrderAmtByCommodity;
    case 301: return SaleOrderTakenAmtByCommodity;
    case 308: return SaleOrderAmtByClient;
    case 309: return SaleOrderTakenAmtByClient;
    case 320: return SaleOrderAmtBySalesman;
    case 321: return SaleOrderTakenAmtBySalesman;
    default: return nullptr;
    }
}

OrderDayFigure orderDay(int id)
{
    // The start and end figures have the same signature, so an id paired with the wrong one would
    // compile and be one day's movements off.
    switch (id) {
    case 215: return VendorBalanceAtStart;
    case 216: return VendorBalanceAtEnd;
    case 318: return ClientBalanceAtStart;
    case 319: return ClientBalanceAtEnd;
    case 202: return PurchaseOrderOpenAmtStartByCommodity;
    case 203: return PurchaseOrderOpenAmtEndByCommodity;
    case 302: return SaleOrderOpenAmtStartByCommodity;
    case 303: return SaleOrderOpenAmtEndByCommodity;
    case 310: return SaleOrderOpenAmtStartByClient;
    case 311: return SaleOrderOpenAmtEndByClient;
    case 322: return SaleOrderOpenAmtStartBySalesman;
    case 323: return SaleOrderOpenAmtEndBySalesman;
    default: return nullptr;
    }
}

Ranged rangedFigure(int id)
{
    switch (id) {
    case 204: return PurchaseAmtByCommodity;
    case 205: return PurchaseQtyByCommodity;
    case 206: return PurchaseTaxAmtByCommodity;
    case 211: return PurchaseAmtByVendor;
    case 212: return PurchaseTaxAmtByVendor;
    case 221: return PurchaseAmtBySalesman;
    case 222: return PurchaseTaxAmtBySalesman;
    case 223: return PurchaseAmtByStore;
    case 224: return PurchaseTaxAmtByStore;
    case 304: return SaleAmtByCommodity;
    case 305: return SaleQtyByCommodity;
    case 306: return SaleTaxAmtByCommodity;
    // Two ids share this figure. The id is part of the memo key, so each of them still asks the
    // database once.
    case 307:
    case 315: return SaleCostAmtByCommodity;
    case 312: return SaleAmtByClient;
    case 313: return SaleQtyByClient;
    case 314: return SaleTaxAmtByClient;
    case 324: return SaleAmtBySalesman;
    case 325: return SaleTaxAmtBySalesman;
    case 326: return SaleCostAmtBySalesman;
    case 327: return SaleAmtByStore;
    case 328: return SaleTaxAmtByStore;
    case 329: return SaleCostAmtByStore;
    default: return nullptr;
    }
}

// No id appears in more than one table, so the order of the lookups does not affect the result. A
// new id must keep it so, since the first table that knows it wins. Id 205, for example, is found
// by rangedFigure and becomes a call with four arguments: code, two days and kinds.
std::optional<FigureCall> figureCall(int id)
{
    if (Ranged f = rangedFigure(id)) // A1 code, A2 from, A3 to, A4 kinds (or one kind)
        return FigureCall { 4, [f](const platform::Database &db, const Evaluated &a) {
                               return f(db, a.text(0), FigureRange { a.date(1), a.date(2), a.text(3) });
                           } };
    if (OrderRangeFigure f = orderRange(id))
        return FigureCall { 3, [f](const platform::Database &db, const Evaluated &a) {
                               return f(db, a.text(0), a.date(1), a.date(2));
                           } };
    if (OrderDayFigure f = orderDay(id))
        return FigureCall { 2, [f](const platform::Database &db, const Evaluated &a) { return f(db, a.text(0), a.date(1)); } };
    using Month = double (*)(const platform::Database &, int, int);
    using Year = double (*)(const platform::Database &, int);
    // The inner lambda copies the function pointer, because it is called after this helper has
    // returned.
    const auto month = [](Month f) {
        return FigureCall { 2, [f](const platform::Database &db, const Evaluated &a) {
                               return f(db, a.integer(0), a.integer(1));
                           } };
    };
    const auto year = [](Year f) {
        return FigureCall { 1, [f](const platform::Database &db, const Evaluated &a) { return f(db, a.integer(0)); } };
    };
    // The last ids are dispatched by signature: month and year figures take integers, stock
    // figures go through onHand or moved. An id not listed here either is no figure at all.
    switch (id) {
    case 225: return month(PurchaseAmtByMonth);
    case 226: return month(PurchaseTaxAmtByMonth);
    case 227: return year(PurchaseAmtByYear);
    case 228: return year(PurchaseTaxAmtByYear);
    case 330: return month(SaleAmtByMonth);
    case 331: return month(SaleTaxAmtByMonth);
    case 332: return year(SaleAmtByYear);
    case 333: return year(SaleTaxAmtByYear);
    case 400: return onHand(StockQtyAtStart);
    case 401: return onHand(StockQtyAtEnd);
    case 402: return moved(StockInQty);
    case 403: return moved(StockOutQty);
    case 404: return onHand(StockAmtAtStart);
    case 405: return onHand(StockAmtAtEnd);
    case 406: return moved(StockInAmt);
    case 407: return moved(StockOutAmt);
    default: return std::nullopt;
    }
}

// Evaluates the figure's arguments, then asks the book unless this print already did.
FormulaValue figure(const platform::Database &db, int id, const FigureCall &call, const FormulaArgs &args, ReportScope &scope)
{
    // The arguments are evaluated even when the result is already kept, because the key is built
    // from their values.
    const Evaluated a(args, scope, call.arguments);
    FigureMemo *memo = scope.figureMemo();
    // Without a memo the key is not built and each call goes to the database.
    const QString key = memo ? a.memoKey(id) : QString();
    if (memo) {
        if (std::optional<FormulaValue> kept = memo->find(key))
            return *kept;
    }
    // If the query throws, nothing is kept, so a later call with the same values asks again.
    const FormulaValue value(call.ask(db, a));
    if (memo)
        memo->keep(key, value);
    return value;
}

// The firm's particulars: the first row of AccountState; no row or a null gives "".
std::optional<QString> accountStateFact(const platform::Database &db, int id)
{
    static const char *const columns[] = { "Address", "LawPerson", "TaxNumber", "Bank", "Accounts", "Phone" };
    // The range check must stay in step with the array: id - 151 is the index, so 151 reads
    // Address, 153 reads TaxNumber and 156 reads Phone.
    if (id < 151 || id > 156)
        return std::nullopt;
    // A column name cannot be a bound parameter, so it is put into the text, and it comes only
    // from the array above. The ordering by StateID fixes which row is first.
    QSqlQuery q = db.run(QStringLiteral("select %1 from AccountState order by StateID")
                             .arg(QLatin1String(columns[id - 151])));
    return q.next() ? q.value(0).toString() : QString();
}

// The firm's and the book's name: the current book's row in the directory; no row or a null gives "".
std::optional<QString> accountBookFact(const AccountBooksDirectory &books, int id)
{
    // Without a directory ids 150 and 158 give nullopt here, and since no later step knows them
    // the binding returns nullopt as well.
    if ((id != 150 && id != 158) || !books.db)
        return std::nullopt;
    // The id is asked at each call, so a change of book shows at once; without a callback book 101
    // is read.
    const int bookId = books.currentBookId ? books.currentBookId() : 101;
    // Runs on the directory's database, not on the account book's. The column is one of two fixed
    // names and the book id is a bound value.
    QSqlQuery q = books.db->run(
        QStringLiteral("select %1 from Accountbooks where AccountBooksID = :id")
            .arg(id == 150 ? QLatin1String("CORPNAME") : QLatin1String("AccountBooksName")),
        { { QStringLiteral("id"), bookId } });
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

BusinessFunctionBinding makeBusinessBinding(const platform::Database &db, AccountBooksDirectory books)
{
    // The lambda holds the database by reference and owns its copy of the directory struct,
    // callback included.
    return [&db, books = std::move(books)](
               int id, const FormulaArgs &args, ReportScope &scope) -> std::optional<FormulaValue> {
        if (id == 157)
            return FormulaValue(QStringLiteral("人民币"));
        if (std::optional<QString> fact = accountBookFact(books, id))
            return FormulaValue(*fact);
        // The particulars are queried each time they are asked for; only figures use the memo.
        if (std::optional<QString> fact = accountStateFact(db, id))
            return FormulaValue(*fact);
        if (std::optional<FigureCall> call = figureCall(id))
            return figure(db, id, *call, args, scope);
        return std::nullopt;
    };
}

} // namespace userreport::business
