/*
 * Turns a typed or scanned code into a filled TCommodityInfo with its price. FetchCommodity drives
 * the steps: ParseWeighedCode splits the code, catalogueRows reads the matches, the picker settles
 * several matches and the batch, and ApplicablePrice picks the price. A weighed label also fixes
 * bill.dQuantity, straight from its weight or by dividing its amount by the price, so an amount
 * label gets its quantity only after the price is known.
 */
#include "pos/frontend/sale/commoditylookup.h"

#include "pos/data/localprocedures.h"
#include "pos/data/posfunctions.h"
#include "pos/data/poshost.h"
#include "pos/data/posglobals.h"
#include "pos/frontend/sale/messagekinds.h"

#include "corelink/storedmoney.h"

#include "platform/db/database.h"
#include "platform/exception.h"

#include <QSqlQuery>
#include <cmath>

namespace posfront {

namespace {

// A price of the book, to four decimals from the decimal it reads as on either engine.
double money4(const QVariant &v)
{
    if (const std::optional<corelink::Currency> price = corelink::storedMoney(v))
        return price->toDouble();
    // If storedMoney gives no value, the field is read as a double; one that does not convert
    // becomes 0, which ApplicablePrice takes as no discount or member price.
    return FourDecimals(v.toDouble());
}

QList<QSqlRecord> catalogueRows(platform::Database &db, const QString &code, const QString &weighed, const QDate &day)
{
    const posdata::SqlCall call = posdata::FetchCommmodityDataCall(db.engine(), code, weighed, day);
    QSqlQuery q = posdata::runSqlCall(db, call);
    QList<QSqlRecord> rows;
    while (q.next())
        rows << q.record();
    return rows;
}

} // namespace

CommodityPicker::~CommodityPicker() = default;

WeighedCode ParseWeighedCode(const QString &code, const QString &prefix)
{
    WeighedCode w;
    // With prefix 21, the code 2112345015004 gives lookupCode 12345 and value 1500. Any other
    // length or start is a plain code: it is looked up whole and readable stays true, so
    // FetchCommodity carries on with it.
    if (prefix.size() != 2 || code.size() != 13 || !code.startsWith(prefix)) {
        w.lookupCode = code;
        return w;
    }
    w.weighed = true;
    w.lookupCode = code.mid(2, 5);
    const QString digits = code.mid(7, 5);
    bool ok = false;
    w.value = digits.toInt(&ok);
    // toInt accepts a sign, so "-0150" would pass as a number without this check.
    w.readable = ok && !digits.startsWith(QLatin1Char('-')) && !digits.startsWith(QLatin1Char('+'));
    return w;
}

double ApplicablePrice(double unitPrice, double vipPrice, double discountPrice, int vipId, int vipType)
{
    // The thresholds treat a price of practically zero as not set. With unit price 10, member
    // price 9 and no discount, a member of type 2 pays 9, while type 1 or a customer without a
    // vipId pays 10.
    if (discountPrice >= 0.000001)
        return discountPrice;
    if (vipId <= 0 || vipType == 1)
        return unitPrice;
    return vipPrice >= 0.0001 ? vipPrice : unitPrice;
}

NameColumn CommodityNameColumn(bool fullNames)
{
    return fullNames ? NameColumn { QStringLiteral("COMMODITYNAME"), QStringLiteral("品名") }
                     : NameColumn { QStringLiteral("Abbreviation"), QStringLiteral("货品简称") };
}

QList<BatchRow> BatchRows(platform::Database &db, bool server, int commodityId, int storeId, bool returnMode)
{
    const QString cmp = returnMode ? QStringLiteral(">=") : QStringLiteral(">");
    QString sql;
    platform::BoundValues params { { QStringLiteral("CommodityID"), commodityId } };
    if (server) {
        // Qty is what remains of a movement: flag 1, 10 in and a RefQty of 4 leave 6. The oldest
        // InvoiceDate comes first.
        sql = QStringLiteral("Select distinct CommodityID,BatchCode,InvoiceDate,(InOutFlag*InQty)-RefQty Qty From DetailBillFluxion "
                             "Where (BatchNoCitationID is NULL) And (BatchCode Is Not Null) "
                             "And ((InOutFlag*InQty)-RefQty)%1 0 And CommodityID=:CommodityID "
                             "And StoreID=:StoreID Order By InvoiceDate")
                  .arg(cmp);
        params.push_back({ QStringLiteral("StoreID"), storeId });
    } else {
        // The local list filters on ValidQty but reports Qty as 0, so these rows tell nothing
        // about the stock left. The statement names no store, hence StoreID is bound on the server
        // branch alone.
        sql = QStringLiteral("Select CommodityID,BatchCode,0 as Qty From BATCHCODE Where CommodityID=:CommodityID And ValidQty%1 0").arg(cmp);
    }
    QSqlQuery q = db.run(sql, params);
    QList<BatchRow> rows;
    while (q.next())
        rows.push_back({ q.value(QStringLiteral("BatchCode")).toString(), q.value(QStringLiteral("Qty")).toDouble() });
    return rows;
}

bool FetchCommodity(const QString &code, TCommodityInfo &info, bool returnMode, OpenBill &bill, const LookupContext &ctx)
{
    const WeighedCode w = ParseWeighedCode(code, posdata::asWeightPreCode);
    if (!w.readable) {
        posdata::PosMessageBox(QStringLiteral("数据转换出错！"), Error);
        return false;
    }
    double amount = 0;
    const bool carriesAmount = w.weighed && posdata::bWeightIsAmount;
    // A label that weighs or charges nothing sells nothing.
    if (w.weighed && w.value == 0) {
        posdata::PosMessageBox((carriesAmount ? QStringLiteral("称重标签%1的金额为0，不能销售！") : QStringLiteral("称重标签%1的重量为0，不能销售！")).arg(code),
            Error);
        return false;
    }
    // Amount digits count hundredths and weight digits thousandths: 1500 is 15.00 in money or a
    // quantity of 1.5.
    if (carriesAmount)
        amount = w.value * 0.01;
    else if (w.weighed)
        bill.dQuantity = w.value * 0.001;
    const QString flag = w.weighed ? QStringLiteral("T") : QStringLiteral("F");

    QList<QSqlRecord> rows;
    // Tells a failed read from an empty one: if the server answers with no rows, the code is
    // unknown and the local catalogue is not asked.
    bool read = false;
    if (posdata::bOnline && ctx.server) {
        try {
            rows = catalogueRows(*ctx.server, w.lookupCode, flag, ctx.today);
            read = true;
        } catch (const std::exception &) {
            posdata::posHost().switchToStandAlone();
        }
    }
    if (!read) {
        try {
            if (!ctx.local)
                throw platform::Exception(QStringLiteral("no local database"));
            rows = catalogueRows(*ctx.local, w.lookupCode, flag, ctx.today);
        } catch (const std::exception &) {
            posdata::PosMessageBox(QStringLiteral("读数据库错误！"), Error);
            return false;
        }
    }
    if (rows.isEmpty() || rows.first().value(QStringLiteral("CommodityID")).isNull()) {
        if (ctx.picker)
            ctx.picker->notFound();
        return false;
    }
    int chosen = 0;
    if (rows.size() > 1) {
        // Without a picker several matches cannot be settled, and -1 ends the look-up just as a
        // cancel does.
        chosen = ctx.picker ? ctx.picker->chooseRow(rows) : -1;
        if (chosen < 0 || chosen >= rows.size())
            return false;
    }
    const QSqlRecord &r = rows.at(chosen);
    auto text = [&r](const char *name) { return r.value(QLatin1String(name)).toString(); };
    info.CommodityID = r.value(QStringLiteral("CommodityID")).toInt();
    info.UnitID = r.value(QStringLiteral("UNITID")).toInt();
    info.Code = text("CommodityCode");
    info.Name = posdata::bPosClientCommodityName ? text("COMMODITYNAME") : text("Abbreviation");
    info.Spec = text("CommoditySpec");
    info.ApprovalNo = text("APPROVALNO");
    info.TradeMark = text("TRADEMARK");
    info.PhysicType = text("PHYSICTYPE");
    info.UnitName = text("UNITNAME");
    info.UnitRate = r.value(QStringLiteral("UNITRATE")).toDouble();
    info.Factory = text("Factory");
    info.StorePlace = text("StorePlace");
    info.MedArchivesNo = text("MedArchivesNo");

    // A type that is empty or 1 asks for no batch. An empty answer from chooseBatch does not stop
    // the line.
    const QString costMeans = text("CostMeansTypeID").trimmed();
    if (!costMeans.isEmpty() && costMeans != QLatin1String("1") && ctx.picker)
        info.BatchCode = ctx.picker->chooseBatch(info.CommodityID, ctx.storeId, returnMode);

    double p = ApplicablePrice(money4(r.value(QStringLiteral("UnitPRICE"))), money4(r.value(QStringLiteral("VIPPRICE"))),
        money4(r.value(QStringLiteral("DiscountPRICE"))), ctx.vipId, ctx.vipType);
    const QString noPrice = QStringLiteral("该货品没有单价,是否取消此商品销售。");
    if (carriesAmount) {
        // No quantity can be worked out of an amount at no price: the question, then no line.
        if (p < 0.0001) {
            posdata::PosMessageBox(noPrice, Question);
            return false;
        }
        // The line keeps its quantity to four decimals; the price follows it so that
        // the line amount stays the amount in the code.
        bill.dQuantity = qMax(FourDecimals(amount / p), 0.0001);
        const corelink::Currency inCode = corelink::Currency::fromDouble(amount);
        p = priceForLineAmount(bill.dQuantity, inCode).price.value_or(amount / bill.dQuantity);
    }
    info.Price = p;
    info.UnitPrice = p * info.UnitRate;
    // A price of 2.5 at rate 12 makes a UnitPrice of 30. Yes drops the article; any other answer
    // lets the line go on at no price.
    if (info.UnitPrice < 0.0001 && posdata::PosMessageBox(noPrice, Question) == Yes)
        return false;
    if (info.Name.isEmpty())
        posdata::PosMessageBox(QStringLiteral("该品名为空!"), Information);
    return true;
}

} // namespace posfront
