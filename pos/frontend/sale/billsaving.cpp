#include "pos/frontend/sale/billsaving.h"
#include "pos/frontend/sale/hungbillcopies.h"
#include "pos/frontend/sale/messagekinds.h"

#include "pos/data/billcode.h"
#include "pos/data/billonserver.h"
#include "pos/data/billuid.h"
#include "pos/data/billupload.h"
#include "pos/data/posfunctions.h"
#include "pos/data/poshost.h"
#include "pos/data/posglobals.h"
#include "pos/data/storedvalue.h"

#include "corelink/dberrorhandler.h"
#include "corelink/edition.h"
#include "platform/db/database.h"
#include "platform/db/engineerror.h"
#include "platform/db/transactionstate.h"
#include "platform/ui/runaside.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace posfront {

namespace {

const QString kAnswerLost = QStringLiteral("保存时与服务器的连接中断，");
const QString kOnServer = QStringLiteral("经与服务器核对，本单已保存到服务器。");
const QString kNotOnServer = QStringLiteral("经与服务器核对，本单没有保存到服务器。");
const QString kPayAgain = QStringLiteral("请按收款键重新结账。");
const QString kUnknownSavedLocally = QStringLiteral(
    "无法确认本单是否已保存到服务器。本单另存到本机，上传时按单号核对，不会重复记账。");
const QString kUnknownCard = QStringLiteral(
    "无法确认本单是否已保存到服务器，储值卡可能已经扣款。请不要重新收款，网络恢复后再按收款键结账。");

const QString kCodeTaken = QStringLiteral(
    "单号 %1 在服务器上已被使用，本单改用单号 %2 保存。请检查是否有两台收款机使用同一机号！");
const QString kNoFreeCode = QStringLiteral(
    "单号 %1 在服务器上已被使用，本班本收银员已没有可用的单号,请更换班次或收银员。请检查是否有两台收款机使用同一机号！");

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

// `withUid`: the database keeps the bills' identities.
void writeBill(platform::Database &db, const OpenBill &bill, const BillIdentity &who, Target target, bool hung, bool withUid)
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
        { QStringLiteral("Discountount"), PercentToFactor(bill.dBillDiscountRate) },
        { QStringLiteral("amount"), (returning ? -bill.dAmountDue : bill.dAmountDue).toDouble() },
        { QStringLiteral("VIPID"), bill.CurrentMember.VIPID },
    };
    if (withEmployee) {
        cols += QStringLiteral(",EmployeeID");
        v.push_back({ QStringLiteral("EmployeeID"), bill.employeeId });
    }
    if (withUid && !bill.billUid.isEmpty()) {
        cols += QStringLiteral(",BillUid");
        v.push_back({ QStringLiteral("BillUid"), bill.billUid });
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
        // Prices at four decimals on both engines: PostgreSQL's money columns would round a weighed
        // line's price (what the amount and the weight leave) and SQLite's would keep every digit.
        row << who.billCode << l.SEQU << l.COMMODITYID << l.UNITID << l.UNITQTY * sign << FourDecimals(l.UNITPRICE)
            << l.QUANTITY * sign << FourDecimals(l.SPRICE) << l.DiscountOUNT << l.BATCHCODE;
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
    if (bill.iSaleState == ssTest)
        return; // no figure counts a test bill, so no card pays for it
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

enum class ServerSave { Saved, Stop, Offline, CardRefused, Unconfirmed, NotSaved };

// An error the server itself answered with: the transaction is rolled back, for certain.
bool isServerVerdict(const platform::EDBEngineError &e)
{
    switch (e.errorCode()) {
    case platform::DBIERR_KEYVIOL:
    case platform::DBIERR_REQDERR:
    case platform::DBIERR_MASTERMISSING:
    case platform::DBIERR_DETAILSEXIST:
    case platform::DBIERR_DEADLOCK:
        return true;
    default:
        return false;
    }
}

double headerAmount(const OpenBill &bill)
{
    return (bill.iSaleState == ssReturn ? -bill.dAmountDue : bill.dAmountDue).toDouble();
}

// The server could not say whether it holds the bill. The upload finds a bill that reached the
// server by its identity and books it once; but a card is charged only with the server's copy,
// so a card bill waits. `why` opens the cashier's message.
ServerSave notKnownWhetherSaved(const OpenBill &bill, const QString &why)
{
    posdata::PosMessageBox(why + (paidByStoredValue(bill) ? kUnknownCard : kUnknownSavedLocally), Warning);
    posdata::posHost().switchToStandAlone();
    return paidByStoredValue(bill) ? ServerSave::Unconfirmed : ServerSave::Offline;
}

// After the COMMIT's answer was lost: what became of the bill's transaction decides, and the
// cashier is told. A definite answer came over a fresh connection, so the register stays on line.
ServerSave settleLostAnswer(const OpenBill &bill, const BillIdentity &who, const BillStore &store, const QString &transaction,
                            bool uidWritten)
{
    switch (findServerCopy(bill, who, store, transaction, uidWritten)) {
    case ServerCopy::Committed:
        posdata::PosMessageBox(kAnswerLost + kOnServer, Information);
        return ServerSave::Saved;
    case ServerCopy::Absent:
        posdata::PosMessageBox(kAnswerLost + kNotOnServer + kPayAgain, Warning);
        return ServerSave::NotSaved;
    case ServerCopy::Unknown:
        break;
    }
    return notKnownWhetherSaved(bill, kAnswerLost);
}

// A key violation on the header: the server holds a bill of this code already.
bool codeTakenOnServer(platform::Database *server, const QString &code)
{
    try {
        return server && posdata::serverHoldsCode(*server, code);
    } catch (const std::exception &) {
        return false;
    }
}

// Whether the bill the server's key refused is this one, by its identity; Unknown when the
// server cannot be asked.
ServerCopy heldByServer(const BillStore &store, const OpenBill &bill, const BillIdentity &who)
{
    try {
        if (store.beforeHeldCheck)
            store.beforeHeldCheck();
        if (!store.server)
            return ServerCopy::Unknown;
        return posdata::findBillByUid(*store.server, who.billCode, bill.billUid) == posdata::BillOnServer::Found
            ? ServerCopy::Committed
            : ServerCopy::Absent;
    } catch (const std::exception &) {
        return ServerCopy::Unknown;
    }
}

// `transaction`: the server transaction of a save that ends Unconfirmed. `who` takes the new
// code when the server holds the bill's code already.
ServerSave saveOnServer(const OpenBill &bill, BillIdentity &who, const BillStore &store, QString &transaction)
{
    int renumbered = 0;
    for (int attempt = 1;; ++attempt) {
        if (store.lockAccountBook && !store.lockAccountBook())
            return ServerSave::Stop;
        bool commitSent = false;
        bool uidWritten = false;
        transaction.clear();
        try {
            if (store.beforeServerAttempt)
                store.beforeServerAttempt(attempt);
            if (!store.server)
                throw platform::Exception(QStringLiteral("no server database"));
            store.server->StartTransaction();
            // The card first: a refused card costs no bill rows.
            bookStoredValue(*store.server, bill);
            uidWritten = posdata::carriesBillUid(*store.server);
            writeBill(*store.server, bill, who, Target::Server, false, uidWritten);
            // Noted before the COMMIT: its outcome is asked of the transaction, not of rows a
            // COMMIT still running has not made visible yet.
            transaction = platform::currentTransaction(*store.server);
            // From here on a failure may have come after the server committed.
            commitSent = true;
            if (store.atServerCommit)
                store.atServerCommit(*store.server);
            store.server->Commit();
            return ServerSave::Saved;
        } catch (const platform::EDBEngineError &e) {
            rollBack(store.server);
            const bool answerLost = commitSent && !isServerVerdict(e);
            if (answerLost)
                return settleLostAnswer(bill, who, store, transaction, uidWritten);
            if (posdata::IsStoredValueRefusal(e)) {
                posdata::PosMessageBox(posdata::kStoredValueShort, Error);
                return ServerSave::CardRefused;
            }
            // The server may hold this very bill (its identity's key refused it): saved before.
            if (e.errorCode() == platform::DBIERR_KEYVIOL && uidWritten) {
                switch (heldByServer(store, bill, who)) {
                case ServerCopy::Committed:
                    return ServerSave::Saved;
                case ServerCopy::Unknown:
                    return notKnownWhetherSaved(bill, QString());
                case ServerCopy::Absent:
                    break;
                }
            }
            if (e.errorCode() == platform::DBIERR_KEYVIOL && codeTakenOnServer(store.server, who.billCode)) {
                // The server only refuses the code and still answers: the register stays on line,
                // and the bill is never kept locally under a code the server holds.
                ++renumbered;
                if (store.renumber && renumbered <= RenumberAttempts) {
                    if (const std::optional<BillIdentity> next = store.renumber(who, renumbered)) {
                        --attempt; // a new code is no retry after a deadlock
                        who = *next;
                        continue;
                    }
                }
                posdata::PosMessageBox(kNoFreeCode.arg(who.billCode), Warning);
                return ServerSave::NotSaved;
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
        } catch (const posdata::StoredValueCardRefused &e) {
            rollBack(store.server);
            if (!e.message().isEmpty())
                posdata::PosMessageBox(e.message(), Error);
            return ServerSave::CardRefused;
        } catch (const std::exception &) {
            rollBack(store.server);
            if (commitSent)
                return settleLostAnswer(bill, who, store, transaction, uidWritten);
        }
        posdata::posHost().switchToStandAlone();
        return ServerSave::Offline;
    }
}

// The local serial store follows a server save; the bill is safe whatever it says.
void storeSerial(const BillIdentity &who)
{
    try {
        posdata::SaveMaxBillNo(who.classId, who.operatorId, who.serial);
    } catch (const std::exception &) {
    }
}

// One asking over a connection that answers; nullopt: ask again later. The bill's own row
// decides, asked once its transaction no longer runs (its rows are not visible before the
// COMMIT ends): by its identity; in a book without identities, on PostgreSQL by the row stamped
// with its transaction, on SQLite by the older rule. `uidWritten`: the bill went with its
// identity, so a bill without one under its code is another's.
std::optional<ServerCopy> askForBill(platform::Database &server, const QString &code, const QString &uid,
                                     const posdata::SentBill &sent, const QString &transaction, bool uidWritten)
{
    std::optional<platform::TransactionState> state;
    if (!transaction.isEmpty()) {
        state = platform::transactionState(server, transaction);
        if (*state == platform::TransactionState::InProgress)
            return std::nullopt;
    }
    switch (posdata::findBillByUid(server, code, uid)) {
    case posdata::BillOnServer::Found:
        return ServerCopy::Committed;
    case posdata::BillOnServer::Absent:
        return ServerCopy::Absent;
    case posdata::BillOnServer::ByOldRule:
        break;
    }
    if (uidWritten)
        return ServerCopy::Absent;
    if (state) {
        // After a crash the id may be another bill's: only the bill's own row, stamped with it, says so.
        if (posdata::billWrittenBy(server, code, transaction))
            return ServerCopy::Committed;
        return *state == platform::TransactionState::Unknown ? ServerCopy::Unknown : ServerCopy::Absent;
    }
    if (!posdata::serverHoldsCode(server, code))
        return ServerCopy::Absent;
    return posdata::sameBillUnderCode(server, code, sent) ? ServerCopy::Committed : ServerCopy::Unknown;
}

// The bill as writeBill sends it, for the older rule.
posdata::SentBill sentBill(const OpenBill &bill, const BillIdentity &who)
{
    const double sign = bill.iSaleState == ssReturn ? -1.0 : 1.0;
    posdata::SentBill sent { who.computerNoId, headerAmount(bill), bill.dtBillTime, {} };
    for (const SaleLine &l : bill.lines)
        sent.lines.append({ l.SEQU, l.COMMODITYID, l.UNITQTY * sign, FourDecimals(l.UNITPRICE) });
    return sent;
}

} // namespace

ServerCopy findServerCopy(const OpenBill &bill, const BillIdentity &who, const BillStore &store, const QString &transaction,
                          bool uidWritten)
{
    if (!store.server)
        return ServerCopy::Unknown;
    platform::Endpoint endpoint;
    try {
        endpoint = store.server->endpoint();
    } catch (const std::exception &) {
        return ServerCopy::Unknown;
    }
    const QString database = store.server->Params().Values(QStringLiteral("DATABASE NAME"));
    const posdata::SentBill sent = sentBill(bill, who);
    const QString code = who.billCode;
    const QString uid = bill.billUid;
    ServerCopy found = ServerCopy::Unknown;
    // Connecting to a server that is gone takes its time: the window keeps painting meanwhile.
    platform::runAside([&] {
        // Connections to a server that is gone each take their timeout: the asking stops in time.
        const QDeadlineTimer limit(CommitCheckLimitMs);
        for (int attempt = 1; attempt <= CommitCheckAttempts; ++attempt) {
            if (attempt > 1 && limit.hasExpired())
                return;
            if (attempt > 1 && store.pause)
                store.pause(CommitCheckPauseMs);
            try {
                if (store.beforeCommitCheck)
                    store.beforeCommitCheck(attempt);
                // A connection of its own: the old one may have gone with the answer.
                platform::Database probe;
                probe.setEndpoint(endpoint);
                probe.Params().setValue(QStringLiteral("DATABASE NAME"), database);
                probe.Open();
                if (const std::optional<ServerCopy> answer = askForBill(probe, code, uid, sent, transaction, uidWritten)) {
                    found = *answer;
                    return;
                }
            } catch (const std::exception &) {
                // not reachable yet; ask again
            }
        }
    });
    if (found != ServerCopy::Unknown) {
        // The server answers: the sale's own connection is made afresh and the register stays on line.
        try {
            rollBack(store.server);
            store.server->Close();
            store.server->Open();
        } catch (const std::exception &) {
            posdata::posHost().switchToStandAlone();
        }
    }
    return found;
}

std::optional<BillIdentity> drawFreeBillCode(const BillIdentity &taken, platform::Database *server,
                                             platform::Database &local, int refused)
{
    std::optional<QString> code;
    try {
        const int known = std::max(posdata::GetMaxBillSerial(taken.classId, taken.operatorId), taken.serial);
        const int skip = (1 << std::clamp(refused - 1, 0, 12)) - 1;
        code = posdata::freeBillCodeUnder(server, local, posdata::billCodePrefix(taken.billCode), known, skip);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!code)
        return std::nullopt;
    posdata::asBillCode = *code;
    posdata::iBillSerial = code->right(4).toInt();
    // The bill is numbered afresh: its serial is stored like any new one.
    posdata::bBillLoaded = false;
    BillIdentity next = taken;
    next.billCode = posdata::asBillCode;
    next.serial = posdata::iBillSerial;
    return next;
}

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

SaveResult SaveBill(const OpenBill &bill, const BillIdentity &identity, const BillStore &store, bool toLocal,
                    QString *openTransaction, SavedIn *savedIn)
{
    if (savedIn)
        *savedIn = SavedIn::Nowhere;
    // A code the server already holds is replaced on the way.
    BillIdentity who = identity;
    bool saved = false;
    // Only the book can charge a card: a bill paid by card is saved there or not at all.
    const bool paidByCard = !toLocal && paidByStoredValue(bill);
    if (bill.saveUnconfirmed && !toLocal) {
        // The last save may have reached the server: it is asked before the bill is written again.
        switch (findServerCopy(bill, who, store, bill.unconfirmedTransaction)) {
        case ServerCopy::Committed:
            posdata::PosMessageBox(kOnServer, Information);
            storeSerial(who);
            if (savedIn)
                *savedIn = SavedIn::Server;
            return SaveResult::Saved;
        case ServerCopy::Absent:
            posdata::PosMessageBox(kNotOnServer, Warning);
            break;
        case ServerCopy::Unknown:
            posdata::PosMessageBox(kUnknownCard, Warning);
            if (openTransaction)
                *openTransaction = bill.unconfirmedTransaction;
            return SaveResult::Unconfirmed;
        }
    }
    bool goLocal = toLocal || !posdata::bOnline;
    if (paidByCard && goLocal) {
        posdata::PosMessageBox(posdata::kStoredValueOffline, Error);
        return SaveResult::CardNotBooked;
    }
    if (!goLocal) {
        QString transaction;
        switch (saveOnServer(bill, who, store, transaction)) {
        case ServerSave::Saved:
            saved = true;
            storeSerial(who);
            break;
        case ServerSave::CardRefused:
            return SaveResult::CardNotBooked;
        case ServerSave::Unconfirmed:
            if (openTransaction)
                *openTransaction = transaction;
            return SaveResult::Unconfirmed;
        case ServerSave::NotSaved:
            // The server has said no and answers: the bill stays, paid, for the next pay key.
            break;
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
            writeBill(*store.local, bill, who, Target::Local, toLocal, posdata::carriesBillUid(*store.local));
            if (toLocal && posdata::bOnline && store.server)
                CopyBillBaseDataToLocal(*store.server, *store.local, bill, who.operatorId);
            posdata::SaveMaxBillNo(who.classId, who.operatorId, who.serial);
            if (store.beforeLocalCommit)
                store.beforeLocalCommit();
            store.local->Commit();
            saved = true;
        } catch (const platform::EDBEngineError &e) {
            if (posdata::isLocalBookFull(e))
                posdata::PosMessageBox(posdata::kLocalBookFull, Error);
            else
                corelink::EDBEngineErrorHandler(e, false);
            rollBack(store.local);
        } catch (const std::exception &) {
            posdata::PosMessageBox(QStringLiteral("写数据库错误"), Error);
            rollBack(store.local);
        }
    }
    if (saved && who.billCode != identity.billCode)
        posdata::PosMessageBox(kCodeTaken.arg(identity.billCode, who.billCode), Warning);
    if (!saved)
        posdata::PosMessageBox(QStringLiteral("本单未保存!"), Warning);
    if (saved && savedIn)
        *savedIn = goLocal ? SavedIn::Local : SavedIn::Server;
    return saved ? SaveResult::Saved : SaveResult::NotSaved;
}

} // namespace posfront
