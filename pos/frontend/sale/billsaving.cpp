#include "pos/frontend/sale/billsaving.h"
#include "pos/frontend/sale/hungbillcopies.h"
#include "pos/frontend/sale/messagekinds.h"

#include "pos/data/billcode.h"
#include "pos/data/posfunctions.h"
#include "pos/data/poshost.h"
#include "pos/data/posglobals.h"
#include "pos/data/storedvalue.h"

#include "corelink/dberrorhandler.h"
#include "corelink/edition.h"
#include "platform/db/database.h"
#include "platform/db/engineerror.h"

#include <QSqlQuery>

namespace posfront {

namespace {

using corelink::Currency;

enum class Target { Server, Local };

void rollBack(platform::Database *db)
{
    if (db && db->InTransaction()) {
        try {
            db->Rollback();
        } catch (const std::exception &) {
            // the connection is gone; nothing was committed
        }
    }
}

void writeBill(platform::Database &db, const OpenBill &bill, const BillIdentity &who, Target target, bool hung)
{
    const bool withBillId = !hung && (target == Target::Local ? !corelink::IsNetWork() || posdata::bOnline : true);
    const bool withEmployee = bill.employeeId > 0;
    const bool returning = bill.iSaleState == ssReturn;
    const double sign = returning ? -1.0 : 1.0;

    QString cols = QStringLiteral("bilLevelCode,ComputerNoid,StoreID,filialeid,billtime,OperatorID,classid,returntag,Discountount,amount,VIPID");
    platform::BoundValues v {
        { QStringLiteral("bilLevelCode"), who.billCode },
        { QStringLiteral("ComputerNoid"), who.computerNoId },
        { QStringLiteral("StoreID"), who.storeId },
        { QStringLiteral("filialeid"), who.filialeId },
        { QStringLiteral("billtime"), bill.dtBillTime },
        { QStringLiteral("OperatorID"), who.operatorId },
        { QStringLiteral("classid"), who.classId },
        { QStringLiteral("returntag"), ReturnTag(bill.iSaleState, hung) },
        { QStringLiteral("Discountount"), bill.dBillDiscountRate * 0.01 },
        { QStringLiteral("amount"), (returning ? -bill.dAmountDue : bill.dAmountDue).toDouble() },
        { QStringLiteral("VIPID"), bill.CurrentMember.VIPID },
    };
    if (withEmployee) {
        cols += QStringLiteral(",EmployeeID");
        v.push_back({ QStringLiteral("EmployeeID"), bill.employeeId });
    }
    if (withBillId) {
        cols.prepend(QStringLiteral("billid,"));
        v.prepend({ QStringLiteral("billid"), 0 });
    }
    auto marks = [](QString c) { return QLatin1Char(':') + c.replace(QLatin1Char(','), QStringLiteral(",:")); };
    db.execSQL(QStringLiteral("insert into PosComputerBill(%1) values(%2)").arg(cols, marks(cols)), v);

    const QString detailCols = QStringLiteral("%1bilLevelCode,itemno,Commodityid,UnitID,UnitQty,UnitPrice,amount,price,Discountount,BatchCode")
                                   .arg(withBillId ? QStringLiteral("billid,") : QString());
    const QString detailSql = QStringLiteral("insert into PosComputerBillDetail(%1) values(%2)").arg(detailCols, marks(detailCols));
    for (const SaleLine &l : bill.lines) {
        QVariantList row;
        if (withBillId)
            row << 0;
        row << who.billCode << l.SEQU << l.COMMODITYID << l.UNITID << l.UNITQTY * sign << l.UNITPRICE << l.QUANTITY * sign
            << l.SPRICE << l.DiscountOUNT << l.BATCHCODE;
        db.execPrepared(detailSql, row);
    }

    const QString moneyCols = QStringLiteral("%1bilLevelCode,ItemNO,amount,Paytypeid,card").arg(withBillId ? QStringLiteral("billid,") : QString());
    const QString moneySql = QStringLiteral("insert into MoneyDetail(%1) values(%2)").arg(moneyCols, marks(moneyCols));
    for (const PaymentRow &p : bill.payments) {
        QVariantList row;
        if (withBillId)
            row << 0;
        row << who.billCode << (p.ITEMNO > 0 ? QVariant(p.ITEMNO) : QVariant()) << p.Amount.toDouble() << p.PayTypeID << p.Card;
        db.execPrepared(moneySql, row);
    }
}

// The card debits of the bill, in the bill's server transaction: one movement
// per card, cards in id order so two registers lock them in the same order.
void bookStoredValue(platform::Database &server, const OpenBill &bill)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto &[vipId, amount] : StoredValueByCard(bill).asKeyValueRange()) {
        if (amount > Currency())
            posdata::BookStoredValuePayment(server, vipId, amount, now);
    }
}

bool paidByStoredValue(const OpenBill &bill)
{
    for (const PaymentRow &p : bill.payments)
        if (p.PayTypeID == ptStoredValue)
            return true;
    return false;
}

enum class ServerSave { Saved, Stop, Offline, CardRefused };

ServerSave saveOnServer(const OpenBill &bill, const BillIdentity &who, const BillStore &store)
{
    for (int attempt = 1;; ++attempt) {
        if (store.lockAccountBook && !store.lockAccountBook())
            return ServerSave::Stop;
        try {
            if (store.beforeServerAttempt)
                store.beforeServerAttempt(attempt);
            if (!store.server)
                throw platform::Exception(QStringLiteral("no server database"));
            store.server->StartTransaction();
            // The card first: a refused card costs no bill rows.
            bookStoredValue(*store.server, bill);
            writeBill(*store.server, bill, who, Target::Server, false);
            store.server->Commit();
            return ServerSave::Saved;
        } catch (const platform::EDBEngineError &e) {
            rollBack(store.server);
            if (posdata::IsStoredValueRefusal(e)) {
                posdata::PosMessageBox(posdata::kStoredValueShort, Error);
                return ServerSave::CardRefused;
            }
            if (e.errorCode() == platform::DBIERR_DEADLOCK) {
                if (attempt < ServerSaveAttempts) {
                    if (store.pause)
                        store.pause(DeadlockPauseMs);
                    continue;
                }
                posdata::PosMessageBox(QStringLiteral("其他用户正在保存单据，服务器忙。"), Warning);
            } else {
                corelink::EDBEngineErrorHandler(e, false);
            }
        } catch (const std::exception &) {
            rollBack(store.server);
        }
        posdata::posHost().switchToStandAlone();
        return ServerSave::Offline;
    }
}

} // namespace

int ReturnTag(int saleState, bool hung)
{
    if (saleState == ssTest)
        return -3;
    const int tag = saleState == ssReturn ? 2 : 1;
    return hung ? -tag : tag;
}

QMap<int, Currency> StoredValueByCard(const OpenBill &bill)
{
    QMap<int, Currency> byCard;
    for (const PaymentRow &p : bill.payments)
        if (p.PayTypeID == ptStoredValue && p.vipId > 0)
            byCard[p.vipId] += p.Amount;
    return byCard;
}

SaveResult SaveBill(const OpenBill &bill, const BillIdentity &who, const BillStore &store, bool toLocal)
{
    bool saved = false;
    bool goLocal = toLocal || !posdata::bOnline;
    // Only the book can charge a card: a bill paid by card is saved there or not at all.
    const bool paidByCard = !toLocal && paidByStoredValue(bill);
    if (paidByCard && goLocal) {
        posdata::PosMessageBox(posdata::kStoredValueOffline, Error);
        return SaveResult::CardNotBooked;
    }
    if (!goLocal) {
        switch (saveOnServer(bill, who, store)) {
        case ServerSave::Saved:
            saved = true;
            // The local serial store follows a server save; the bill is safe whatever it says.
            try {
                posdata::SaveMaxBillNo(who.classId, who.operatorId, who.serial);
            } catch (const std::exception &) {
            }
            break;
        case ServerSave::CardRefused:
            return SaveResult::CardNotBooked;
        case ServerSave::Offline:
            if (paidByCard) {
                posdata::PosMessageBox(posdata::kStoredValueOffline, Error);
                return SaveResult::CardNotBooked;
            }
            goLocal = true;
            break;
        case ServerSave::Stop:
            // The lock has told why; a card payment taken again tries once more.
            if (paidByCard)
                return SaveResult::CardNotBooked;
            break;
        }
    }
    if (goLocal) {
        try {
            if (!store.local)
                throw platform::Exception(QStringLiteral("no local database"));
            store.local->StartTransaction();
            writeBill(*store.local, bill, who, Target::Local, toLocal);
            if (toLocal && posdata::bOnline && store.server)
                CopyBillBaseDataToLocal(*store.server, *store.local, bill, who.operatorId);
            posdata::SaveMaxBillNo(who.classId, who.operatorId, who.serial);
            if (store.beforeLocalCommit)
                store.beforeLocalCommit();
            store.local->Commit();
            saved = true;
        } catch (const platform::EDBEngineError &e) {
            corelink::EDBEngineErrorHandler(e, false);
            rollBack(store.local);
        } catch (const std::exception &) {
            posdata::PosMessageBox(QStringLiteral("写数据库错误"), Error);
            rollBack(store.local);
        }
    }
    if (!saved)
        posdata::PosMessageBox(QStringLiteral("本单未保存!"), Warning);
    return saved ? SaveResult::Saved : SaveResult::NotSaved;
}

} // namespace posfront
