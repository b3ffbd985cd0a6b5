/*
 * Parks the open bill, recalls it later, and reloads finished bills for a reprint. LoadBill is the
 * common reader: it collects header, lines and payments from one database and only then overwrites
 * the controller's open bill. UnhangBill loads a bill first and has RemoveHungBill delete the
 * stored copy afterwards, while QueryAndReprint loads a finished one and ends with a new bill. The
 * sign of ReturnTAG separates the two kinds: positive for finished, negative for hung or test
 * bills. The current bill number and the on-line flag are globals shared with the rest of the
 * register. FetchBillList and BillSearchRows supply the codes to choose from.
 */
#include "pos/frontend/sale/hungbills.h"

#include "pos/frontend/sale/cashier.h"
#include "pos/frontend/sale/messagekinds.h"
#include "pos/frontend/sale/saleextras.h"
#include "pos/frontend/sale/salecontroller.h"

#include "pos/data/basedatadownload.h"
#include "pos/data/billcode.h"
#include "pos/data/billonserver.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/localprocedures.h"
#include "pos/data/posfunctions.h"
#include "pos/data/poshost.h"
#include "pos/data/posglobals.h"
#include "pos/data/sqlhelpers.h"

#include "platform/db/database.h"
#include "platform/ui/messagebox.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

namespace posfront {

namespace {

constexpr int MaxBillCodeLength = 20;

using corelink::Currency;

// Ends inside its where clause so that readBill can append the ReturnTAG condition. The outer
// joins keep a bill readable when its operator or class row is missing.
const QString kHeader = QStringLiteral(
    "select a.ClassCode ClassCode,P.BillTime,P.ReturnTAG,P.Discountount,\n"
    "op.OperatorName as OperatorName,P.Amount,P.VIPID,P.EmployeeID\n"
    "From  POSCOMPUTERBILL  P left outer join Operator OP on OP.OperatorID=p.OperatorID\n"
    "left outer join class a on a.ClassID = P.ClassID\n"
    "where P.bilLevelCode=:bilLevelCode");

QString linesStatement()
{
    // Outer joins keep a line whose unit or commodity has been deleted. Its Rate or Code then
    // comes back null, which LoadBill uses to choose its fallbacks.
    return QStringLiteral(
        "select D.Commodityid,%1 as CommodityName,G.Code,D.UnitID as unitID,U.UnitName,U.Rate,\n"
        "D.UnitQty,D.UnitPrice,D.amount,D.price,D.Discountount,D.BatchCode,G.Spec,G.Factory\n"
        "from PosComputerBillDetail D\n"
        "left outer join CommodityUnit U on U.UnitID=D.UnitID\n"
        "left outer join Commodity G on G.CommodityID=D.Commodityid\n"
        "where D.bilLevelCode=:bilLevelCode\n"
        "order by D.itemno")
        .arg(posdata::bPosClientCommodityName ? QStringLiteral("G.Name") : QStringLiteral("G.Abbreviation"));
}

struct LoadedRows
{
    // The records hold their own values, so they stay usable after the queries that produced them
    // are finished.
    QSqlRecord header;
    QList<QSqlRecord> lines;
    Currency paid; // the bill's payments added up
    platform::Database *db = nullptr;
};

// The bill from one database; nullopt when it has no such bill. Raises on a read error.
std::optional<LoadedRows> readBill(platform::Database &db, const QString &code, bool hung)
{
    // Test bills (-3) are kept like hung ones but are never recalled.
    const QString filter = hung ? QStringLiteral("\n And P.ReturnTAG<0 And P.ReturnTAG<>-3") : QStringLiteral("\n And P.ReturnTAG>0");
    const platform::BoundValues key { { QStringLiteral("bilLevelCode"), code } };
    QSqlQuery h = db.run(kHeader + filter, key);
    // The header decides: if it is missing or carries the wrong ReturnTAG, the lines and payments
    // are not read at all.
    if (!h.next())
        return std::nullopt;
    LoadedRows rows;
    rows.header = h.record();
    rows.db = &db;
    h.finish();
    QSqlQuery l = db.run(linesStatement(), key);
    while (l.next())
        rows.lines << l.record();
    l.finish();
    QSqlQuery m = db.run(QStringLiteral("select amount from MoneyDetail where bilLevelCode = :bilLevelCode"), key);
    while (m.next())
        rows.paid += Currency::fromDouble(FourDecimals(m.value(0).toDouble()));
    return rows;
}

// The bill's member as it was, without the card checks of a sale: an expired
// card does not stop a reprint.
TVIPCard readMember(platform::Database &db, int vipId)
{
    TVIPCard m;
    QSqlQuery q = db.run(QStringLiteral("select V.VIPID, V.Code, V.Name, V.TotalAmount, V.StoreMoney, V.VIPTYPE, "
                                        "COALESCE((select sum(DecAmount) from VipDec where VipID = V.VIPID), 0) as DecAmount "
                                        "from VIP V where V.VIPID = :pVIPID"),
        { { QStringLiteral("pVIPID"), vipId } });
    // An unknown id gives back a default card rather than an error, so a bill still loads when its
    // member is gone.
    if (!q.next())
        return m;
    m.VIPID = q.value(0).toInt();
    m.Code = q.value(1).toString();
    m.Name = q.value(2).toString();
    m.StoreMoney = Currency::fromDouble(posdata::RoundMoney(q.value(4).toDouble()));
    m.VIPType = q.value(5).toInt();
    const double total = q.value(3).toDouble();
    const double used = q.value(6).toDouble();
    q.finish();
    QSqlQuery p = db.run(QStringLiteral("select VipRate from SetVipPoint"));
    const double rate = p.next() ? p.value(0).toDouble() : 0;
    // Points are worked out from money: a total of 250 at a rate of 10 gives 25 points. A rate
    // that is missing or practically zero gives 0 points instead of a division by zero.
    m.Points = rate > 0.000001 ? total / rate : 0;
    m.UsedPoints = rate > 0.000001 ? used / rate : 0;
    return m;
}

// A line whose unit left the catalogue keeps the rate its quantities were stored with.
double storedUnitRate(const SaleLine &l)
{
    // Example: 24 pieces stored for 2 packs give a rate of 12. In a return both figures are
    // negative, so the rate stays positive. A zero quantity falls back to 1.
    return l.UNITQTY != 0 ? FourDecimals(l.QUANTITY / l.UNITQTY) : 1.0;
}

void rollBackHungBill(platform::Database *db)
{
    // Accepts null and does nothing outside a transaction, so the caller can try both databases
    // without knowing which one failed. An error during rollback is swallowed so that the other
    // database still gets its turn.
    if (db && db->InTransaction()) {
        try {
            db->Rollback();
        } catch (const std::exception &) {
        }
    }
}

void printRecalledLines(SaleController &c)
{
    SaleHost &host = c.host();
    host.printTicketHeader();
    for (const SaleLine &l : c.bill.lines)
        host.printTicketItem(l.NAME, l.BATCHCODE, l.UNITQTY, l.UNITPRICE);
    // Set after the header and the lines have gone out; an exception from the printer leaves the
    // old value.
    c.bill.iPrintedLines = 1;
}

} // namespace

ExtrasHost::~ExtrasHost() = default;

QString goneCommodityName(int commodityId)
{
    return QStringLiteral("已删除的货品(ID:%1)").arg(commodityId);
}

QString AskBillNumber(const QString &title)
{
    try {
        const QString &current = posdata::asBillCode;
        // Proposes the current number without its last four characters, so only the tail has to be
        // typed: "AB120007" proposes "AB12". A number of four characters or fewer proposes
        // nothing.
        const QString proposed = current.left(qMax(0, int(current.size()) - 4));
        QString code = posdata::PosInputBox(title + QStringLiteral("单据"), QStringLiteral("输入你想要的单号"), proposed);
        // Empty means cancelled; the "0" returned below marks an input that failed with an
        // exception.
        if (code.isEmpty())
            return QString();
        if (code.size() > MaxBillCodeLength) {
            code.truncate(MaxBillCodeLength);
            posdata::PosMessageBox(QStringLiteral("单号超过20位,已自动截短为:") + code, Information);
        }
        return code;
    } catch (const std::exception &) {
        posdata::PosMessageBox(QStringLiteral("输入单号错误"), Error);
        return QStringLiteral("0");
    }
}

bool LoadBill(SaleController &c, const QString &code, bool fromServer, bool hung)
{
    posdata::bBillLoaded = true;
    std::optional<LoadedRows> rows;
    platform::Database *server = c.store.server;
    platform::Database *local = c.store.local;
    // The server is tried only on line and on request. If it has no such bill, or the read fails,
    // rows stays empty and the local database is asked next.
    if (posdata::bOnline && fromServer && server) {
        try {
            rows = readBill(*server, code, hung);
        } catch (const std::exception &) {
            posdata::posHost().switchToStandAlone();
        }
    }
    if (!rows) {
        try {
            // Throwing here sends a missing local database down the same path as a failed read,
            // with the same message.
            if (!local)
                throw platform::Exception(QStringLiteral("no local database"));
            rows = readBill(*local, code, hung);
        } catch (const std::exception &) {
            posdata::PosMessageBox(QStringLiteral("读数据库错误！"), Error);
            return false;
        }
    }
    if (!rows) {
        posdata::PosMessageBox(QStringLiteral("没有你所找的单号,或在当前模式下的数据库中没有该单号。"), Error);
        return false;
    }
    const QSqlRecord &h = rows->header;
    OpenBill &b = c.bill;
    // The open bill is cleared only now that the rows are in memory; a failed search has already
    // returned and left it untouched.
    b.reset();
    b.loadedCode = code;
    b.loadedClassCode = h.value(QStringLiteral("ClassCode")).toString();
    b.loadedCashier = h.value(QStringLiteral("OperatorName")).toString();
    b.dtBillTime = h.value(QStringLiteral("BillTime")).toDateTime();
    // A time delivered as text that toDateTime cannot convert is parsed again with an explicit
    // pattern, milliseconds included.
    if (!b.dtBillTime.isValid())
        b.dtBillTime = QDateTime::fromString(h.value(QStringLiteral("BillTime")).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));

    const int vipId = h.value(QStringLiteral("VIPID")).toInt();
    if (vipId > 0) {
        // A hung bill takes its member from the server when on line, even though the bill itself
        // may come from the local database. A finished bill uses the database it was found in.
        platform::Database *memberDb = hung ? (posdata::bOnline && server ? server : local) : rows->db;
        b.CurrentMember = readMember(*memberDb, vipId);
    }
    const QVariant employee = h.value(QStringLiteral("EmployeeID"));
    if (!employee.isNull() && employee.toInt() > 0) {
        b.employeeId = employee.toInt();
        b.employeeCode = posdata::GetEmpCodeByEmployeeID(b.employeeId);
    }
    // The magnitude gives the kind and the sign tells finished from hung: 1 and -1 are sales, 2
    // and -2 are returns. With another value the state set by reset stays and quantities keep
    // their sign.
    const int tag = h.value(QStringLiteral("ReturnTAG")).toInt();
    double sign = 1;
    if (tag == 1 || tag == -1) {
        b.iSaleState = ssSale;
        c.host().setStateText(QStringLiteral("现在处于销售状态!"));
    } else if (tag == 2 || tag == -2) {
        // Stored quantities are turned negative for a return, so a stored 2 becomes -2 in the open
        // bill. Prices are not touched; the amounts get their sign from the quantity.
        sign = -1;
        b.iSaleState = ssReturn;
        c.host().setStateText(QStringLiteral("现在处于退货状态!"));
    }
    try {
        double totalQty = 0;
        Currency total;
        for (const QSqlRecord &r : rows->lines) {
            SaleLine l;
            l.SEQU = ++b.iLineCount;
            l.COMMODITYID = r.value(QStringLiteral("Commodityid")).toInt();
            l.UNITID = r.value(QStringLiteral("unitID")).toInt();
            l.UNITNAME = r.value(QStringLiteral("UnitName")).toString();
            l.CODE = r.value(QStringLiteral("Code")).toString();
            l.NAME = r.value(QStringLiteral("CommodityName")).toString();
            l.UNITQTY = FourDecimals(r.value(QStringLiteral("UnitQty")).toDouble()) * sign;
            l.UNITPRICE = FourDecimals(r.value(QStringLiteral("UnitPrice")).toDouble());
            // In a detail row the column amount is a quantity in base units, not money; in the
            // header the column of that name is the bill's sum.
            l.QUANTITY = FourDecimals(r.value(QStringLiteral("amount")).toDouble()) * sign;
            l.SPRICE = FourDecimals(r.value(QStringLiteral("price")).toDouble());
            l.DiscountOUNT = r.value(QStringLiteral("Discountount")).toDouble();
            const QVariant rate = r.value(QStringLiteral("Rate"));
            // The fallback divides QUANTITY by UNITQTY, so both must be filled in before this
            // line.
            l.UNITRATE = rate.isNull() ? storedUnitRate(l) : rate.toDouble();
            // A null Code is taken as a deleted commodity, and a placeholder with the id replaces
            // the name.
            if (r.value(QStringLiteral("Code")).isNull())
                l.NAME = goneCommodityName(l.COMMODITYID);
            l.BATCHCODE = r.value(QStringLiteral("BatchCode")).toString();
            l.Spec = r.value(QStringLiteral("Spec")).toString();
            l.Factory = r.value(QStringLiteral("Factory")).toString();
            totalQty += l.UNITQTY;
            // A saved line keeps only its discounted price: its amount at list price can only be
            // worked back from that and its discount, and from the price of the unit sold: the
            // price per piece kept to four decimals misses by cents on many packs.
            if (l.DiscountOUNT != 0)
                l.beforeDiscount = AmountToCent(l.UNITQTY, l.UNITPRICE, l.DiscountOUNT);
            total += l.beforeDiscount;
            b.lines.push_back(l);
        }
        b.dTotalAmount = total;
        b.dBillDiscountRate = FactorToPercent(h.value(QStringLiteral("Discountount")).toDouble());
        // A recalled bill is rung up again: it owes what its lines add up to. A saved bill
        // shows what was booked.
        Currency lineSum;
        for (const SaleLine &l : b.lines)
            lineSum += l.MoneySum();
        // A finished return with 50.00 in its header is due -50.00 here.
        b.dAmountDue = hung ? lineSum : Currency::fromDouble(posdata::RoundMoney(h.value(QStringLiteral("Amount")).toDouble() * sign));
        b.dPayAmount = b.dAmountDue;
        // A saved bill was paid: its tickets show what its payments add up to
        // (a return's rows hold what was paid out, like its header).
        if (!hung) {
            b.dPaid = sign < 0 ? -rows->paid : rows->paid;
            // Example: 100.00 paid on 88.50 shows 11.50 change. For a return of 50.00 both figures
            // are -50.00 and the change is 0.
            b.dChange = b.dPaid - b.dAmountDue;
        }
        b.dTotalQty = totalQty;
        b.dQuantity = 1;
        c.saleLinesEmpty = b.lines.empty();
        c.host().showMember(QString());
        c.host().showBill();
    } catch (const std::exception &) {
        posdata::PosMessageBox(QStringLiteral("装入单据出错!"), Error);
        return false;
    }
    return true;
}

bool HangBill(SaleController &c)
{
    OpenBill &b = c.bill;
    if (!b.hasLines()) {
        posdata::PosMessageBox(QStringLiteral("此单为空，不能挂起！"), Error);
        return false;
    }
    if (posdata::PosMessageBox(QStringLiteral("那你要挂此单吗？"), Question) != Yes)
        return false;
    // Money already taken is dealt with before the bill is saved. A drawer that fails to open is
    // reported but does not stop the hanging.
    if (!b.payments.empty()) {
        posdata::PosMessageBox(QStringLiteral("此单已收过银,请退还已收金额!"), Information);
        c.host().cashWindow(1);
        try {
            c.host().openDrawer();
        } catch (const std::exception &) {
            posdata::PosMessageBox(QStringLiteral("钱箱错误!"), Error);
        }
    }
    // Read before the bill is saved and replaced, so the decision to print rests on the mode in
    // force when hanging began.
    const bool printLine = c.iPrintMode == 1;
    // On failure StartNextBill is not reached, so the controller is not moved on to another bill.
    if (c.SaveBill(true) != SaveResult::Saved) {
        posdata::PosMessageBox(QStringLiteral("挂单失败!"), Error);
        return false;
    }
    posdata::PosMessageBox(QStringLiteral("挂单成功!"), Information);
    c.StartNextBill();
    if (printLine) {
        try {
            c.host().printLine(QStringLiteral("此单已挂起\n\n"));
        } catch (const std::exception &) {
            // the bill is hung whatever the printer says
        }
    }
    return true;
}

void RemoveHungBill(platform::Database *server, platform::Database &local, const QString &code, int computerNoId)
{
    // Details and payments carry no tag of their own, so their deletes test the header through
    // this subquery. It limits them to bills with a negative tag, and finished bills with the same
    // number are spared. The placeholder takes the register condition for the server and nothing
    // for the local database.
    const QString own = QStringLiteral(" and exists (select 1 from PosComputerBill B where B.bilLevelCode = :c and B.returntag < 0%1)");
    const QString mine = own.arg(QStringLiteral(" and B.ComputerNoid = :me"));
    if (server) {
        const platform::BoundValues v { { QStringLiteral("c"), code }, { QStringLiteral("me"), computerNoId } };
        server->StartTransaction();
        // The header must go last: once it is deleted, the subquery finds nothing and the details
        // and payments would stay behind. The local block keeps the same order.
        server->execSQL(QStringLiteral("delete from PosComputerBillDetail where bilLevelCode = :c") + mine, v);
        server->execSQL(QStringLiteral("delete from MoneyDetail where bilLevelCode = :c") + mine, v);
        server->execSQL(QStringLiteral("delete from PosComputerBill where bilLevelCode = :c and returntag < 0 and ComputerNoid = :me"), v);
        server->Commit();
    }
    const platform::BoundValues v { { QStringLiteral("c"), code } };
    const QString hungOnly = own.arg(QString());
    // An exception leaves the transaction open for the caller to roll back, as UnhangBill does.
    local.StartTransaction();
    local.execSQL(QStringLiteral("delete from PosComputerBillDetail where bilLevelCode = :c") + hungOnly, v);
    local.execSQL(QStringLiteral("delete from MoneyDetail where bilLevelCode = :c") + hungOnly, v);
    local.execSQL(QStringLiteral("delete from POSCOMPUTERBILL where BILLEVELCODE=:c\nand returnTAG<0"), v);
    local.Commit();
}

void UnhangBill(SaleController &c)
{
    if (c.bill.hasLines()) {
        posdata::PosMessageBox(QStringLiteral("销售期间不能解挂单据！"), Error);
        return;
    }
    if (c.refuseWhileMoneyKept())
        return;
    // Without extras, or when nothing is chosen, the code is empty and the unhanging ends quietly.
    const QString code = c.extras ? c.extras->chooseBill(2) : QString();
    // The bill is read from the local database, on line or not, and must be in memory before its
    // stored rows are removed below.
    if (code.isEmpty() || !LoadBill(c, code, false, true))
        return;
    try {
        if (!c.store.local)
            throw platform::Exception(QStringLiteral("no local database"));
        RemoveHungBill(posdata::bOnline ? c.store.server : nullptr, *c.store.local, code,
            posdata::ComputerNoInfo.ComputerNoID);
    } catch (const std::exception &) {
        rollBackHungBill(c.store.server);
        rollBackHungBill(c.store.local);
        posdata::PosMessageBox(QStringLiteral("读数据库错误，解挂失败!"), Error);
        // Drops the bill just loaded, so it is not rung up while its stored copy may still exist.
        c.StartNextBill();
        return;
    }
    // A bill rung up on another day is foreign too, whatever the bill-number host knows of its time.
    const bool otherDay = c.bill.dtBillTime.date() != posdata::billNumberHost().now().date();
    if (otherDay || posdata::IsForeignBillCode(code)) {
        // A foreign bill takes the register's current number instead of its own; otherwise the
        // else branch makes its old number the current one again.
        posdata::PosMessageBox(QStringLiteral("原单号 ") + code + QStringLiteral("\n改为") + posdata::asBillCode, Information);
        posdata::bBillLoaded = false;
    } else {
        posdata::asBillCode = code;
    }
    // From here on the bill is rung up under asBillCode by the current cashier.
    c.bill.loadedCode.clear();
    c.bill.loadedClassCode.clear();
    c.bill.loadedCashier.clear();
    c.bill.dtBillTime = posdata::billNumberHost().now();
    c.host().showBill();
    posdata::PosMessageBox(QStringLiteral("解挂成功!"), Information);
    if (c.iPrintMode == 1) {
        // The bill is out of the store now: a printer failure must not lose it.
        try {
            printRecalledLines(c);
        } catch (const std::exception &) {
            posdata::PosMessageBox(QStringLiteral("打印机错误!"), Error);
        }
    }
}

void QueryAndReprint(SaleController &c)
{
    const QString code = AskBillNumber(QStringLiteral("查询"));
    // Cancelling returns before LoadBill and NewBill, so the open bill is left alone.
    if (code.isEmpty())
        return;
    if (LoadBill(c, code, true, false)) {
        if (platform::MessageBox(QStringLiteral("你想打印这个单据吗？"), QStringLiteral("商场POS系统"),
                platform::MB_YESNO | platform::MB_ICONQUESTION)
                == platform::IDYES
            && c.extras)
            c.extras->printTicketReport(c.iPrintMode == 1);
    }
    // Runs whether the bill was found, printed or declined, so a queried bill does not stay open
    // for selling.
    c.NewBill();
}

QList<BillListRow> FetchBillList(platform::Database &db, int kind)
{
    const posdata::SqlCall call = posdata::FetchCodeAndCommodityCall(db.engine(), kind);
    QList<BillListRow> rows;
    QSqlQuery q = db.run(call.sql, call.params);
    while (q.next())
        rows.push_back({ q.value(0).toString(), q.value(1).toString() });
    q.finish();
    // Kind 2 is the list UnhangBill chooses from. LoadBill refuses bills tagged -3, so they are
    // taken out here and cannot be picked in vain. Their codes are gathered in one query instead
    // of one per row.
    if (kind == 2) {
        QSet<QString> tests;
        QSqlQuery t = db.run(QStringLiteral("select bilLevelCode from PosComputerBill where returntag = -3"));
        while (t.next())
            tests.insert(t.value(0).toString());
        rows.removeIf([&](const BillListRow &r) { return tests.contains(r.code); });
    }
    return rows;
}

QList<BillListRow> BillSearchRows(platform::Database *server, platform::Database &local, int kind)
{
    // Both conditions count: a server pointer alone is not enough while the register works off
    // line.
    const bool online = server && posdata::bOnline;
    // While the server is there the local options follow it, for the time the register works off line.
    if (online)
        posdata::TBaseDataDownload(*server, local).RefreshAccountSetup();
    QList<BillListRow> rows;
    // Kind 0 is answered from the local database alone, even on line, and so is not checked for
    // duplicates either.
    if (kind != 0 && online)
        rows = FetchBillList(*server, kind);
    QList<BillListRow> here = FetchBillList(local, kind);
    // A bill both books hold (sent, its local copy not yet gone; a restored book) is listed once.
    if (kind != 0 && online)
        here.removeIf([&](const BillListRow &r) { return posdata::serverHoldsLocalBill(*server, local, r.code); });
    rows += here;
    return rows;
}

} // namespace posfront
