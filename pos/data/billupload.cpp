#include "pos/data/billupload.h"

#include "pos/data/billcode.h"
#include "pos/data/billonserver.h"
#include "pos/data/billuid.h"
#include "pos/data/cashuid.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"
#include "pos/data/sqlhelpers.h"

#include "corelink/bookindexes.h"
#include "corelink/dberrorhandler.h"
#include "platform/db/dialect.h"
#include "platform/db/field.h"
#include "platform/db/rowstream.h"
#include "platform/db/writebatch.h"
#include "platform/filelock.h"
#include "platform/text/wallclock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace posdata {

namespace {

const QString kInsertBill = QStringLiteral(
    " insert into PosComputerBill(billid,bilLevelCode,ComputerNoid,filialeid,StoreID,billtime,OperatorID,classid,"
    "returntag,Discountount,amount,flag,VIPID)  values(:billid,:bilLevelCode,:ComputerNoid,:filialeid,:StoreID,"
    ":billtime,:OperatorID,:classid,:returntag,:Discountount,:amount,:Flag,:VIPID)");
// The same with the bill's identity, for a book that keeps identities.
const QString kInsertBillWithUid = QStringLiteral(
    " insert into PosComputerBill(billid,bilLevelCode,ComputerNoid,filialeid,StoreID,billtime,OperatorID,classid,"
    "returntag,Discountount,amount,flag,VIPID,BillUid)  values(:billid,:bilLevelCode,:ComputerNoid,:filialeid,:StoreID,"
    ":billtime,:OperatorID,:classid,:returntag,:Discountount,:amount,:Flag,:VIPID,:BillUid)");
const QString kInsertLine = QStringLiteral(
    "  insert into PosComputerBillDetail(billid,bilLevelCode,itemno,Commodityid,unitid,unitprice,unitQty,amount,"
    "price,Discountount,BatchCode)  values(:billid,:bilLevelCode,:itemno,:Commodityid,:unitid,:unitprice,:unitQty,"
    ":amount,:price,:Discountount,:BatchCode)");
const QString kInsertPayment = QStringLiteral(
    " insert into MoneyDetail(billid,bilLevelCode,itemNo,amount,Paytypeid,card)  values(:billid,:bilLevelCode,"
    ":itemNo,:amount,:Paytypeid,:card)");
const QString kRenumbered = QStringLiteral(
    "单号 %1 在服务器上已被其他单据使用，本单改用单号 %2 提交。请检查是否有两台收款机使用同一机号！");
const QString kNoCodeLeft = QStringLiteral(
    "单号 %1 在服务器上已被其他单据使用，该班次收银员当天已没有可用的单号，本单留在本机，未提交。");
const QString kWentOffline = QStringLiteral("收款机已转为单机模式，数据没有全部提交！");
constexpr int kRenumberTries = 5;
// Any of the server's keys: numbered movements (id other than 0), and the movements' identities.
const QString kUnlessSent = QStringLiteral(" on conflict do nothing");
const QString kCashColumns = QStringLiteral("id,InvoiceDate,incash,outcash,OperatorID,Operator");

QVariant value(const QSqlRecord &record, const char *name, platform::TFieldType type)
{
    return platform::Field::convertValue(type, record.value(QLatin1String(name)));
}

// A movement's columns by name, its identity last when the row has one (null: made before
// movements carried one).
platform::BoundValues cashParams(const QSqlRecord &row)
{
    using namespace platform;
    BoundValues params = {{QStringLiteral("id"), value(row, "id", ftInteger)},
                          {QStringLiteral("InvoiceDate"), value(row, "InvoiceDate", ftDateTime)},
                          {QStringLiteral("incash"), value(row, "incash", ftCurrency)},
                          {QStringLiteral("outcash"), value(row, "outcash", ftCurrency)},
                          {QStringLiteral("OperatorID"), value(row, "OperatorID", ftInteger)},
                          {QStringLiteral("Operator"), value(row, "Operator", ftString)}};
    if (row.contains(QStringLiteral("CashUid"))) {
        const QString uid = row.value(QStringLiteral("CashUid")).toString();
        params.push_back({QStringLiteral("CashUid"), uid.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(uid)});
    }
    return params;
}

QString cashInsert(const platform::BoundValues &params)
{
    QStringList columns;
    for (const auto &[name, v] : params)
        columns << name;
    return QStringLiteral("insert into TurnoverCash(%1) values(:%2)").arg(columns.join(u','), columns.join(QStringLiteral(",:")));
}

} // namespace

bool isUsableBillCode(const QString &code)
{
    if (code.size() != BillCodeLength)
        return false;
    for (int i = BillCodeLength - 4; i < BillCodeLength; ++i) {
        if (code.at(i) < QLatin1Char('0') || code.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

TBillUpload::TBillUpload(platform::Database &server, platform::Database &local, TransferProgress &progress)
    : m_server(server)
    , m_local(local)
    , m_progress(progress)
{
}

bool TBillUpload::UploadLocalData()
{
    m_statements = 0;
    m_position = 0;
    m_billsSent = m_billsFound = m_cashSent = 0;
    m_skipped.clear();
    m_stopReason.clear();
    platform::FileLock oneUpload(LockFile);
    if (!LockFile.isEmpty()) {
        QString why;
        switch (oneUpload.tryLock(&why)) {
        case platform::FileLock::Result::Taken:
            break;
        case platform::FileLock::Result::HeldElsewhere:
            tellStop(QStringLiteral("本机数据正在由另一个上传提交，请稍后再试!"), 1);
            return false;
        case platform::FileLock::Result::Failed:
            tellStop(QStringLiteral("数据提交出现错误！\n") + why, 2);
            return false;
        }
    }
    if (!(LockAccountBook && LockAccountBook()))
        return false;
    // The lock stays: the sale window releases it when it closes.
    for (;;) {
        m_progress.hidePanel();
        if (!bOnline) {
            tellStop(kWentOffline, 1);
            return false;
        }
        switch (runOnce()) {
        case Outcome::Restart:
            continue;
        case Outcome::Done:
            purgeOldBills();
            // A bill left here has been named with its reason.
            if (!m_skipped.isEmpty())
                m_stopReason = kNoCodeLeft.arg(QStringList(m_skipped.cbegin(), m_skipped.cend()).join(QStringLiteral(", ")));
            return m_skipped.isEmpty();
        case Outcome::NothingToDo:
            return true;
        case Outcome::Failed:
            return false;
        }
    }
}

void TBillUpload::tellStop(const QString &text, int kind)
{
    m_stopReason = text;
    PosMessageBox(text, kind);
}

QString TBillUpload::waitingHere()
{
    const auto count = [this](const QString &sql) {
        QSqlQuery q = m_local.run(sql);
        return q.next() ? q.value(0).toInt() : 0;
    };
    try {
        const int bills = count(QStringLiteral("select count(*) from PosComputerBill where returntag>0"));
        const int cash = count(QStringLiteral("select count(*) from TurnoverCash"));
        const auto many = [](int n, const QString &one) {
            return QString::number(n) + QLatin1Char(' ') + one + (n == 1 ? QString() : QStringLiteral("s"));
        };
        return many(bills, QStringLiteral("bill")) + QStringLiteral(" and ") + many(cash, QStringLiteral("cash movement"));
    } catch (const std::exception &e) {
        return QStringLiteral("what waits here could not be counted (%1)").arg(QString::fromUtf8(e.what()));
    }
}

TBillUpload::Outcome TBillUpload::runOnce()
{
    int bills = 0;
    int cashRows = 0;
    // The bills waiting now: a bill saved after the last of them waits for the next upload.
    QString lastCode;
    try {
        QSqlQuery waiting = m_local.run(QStringLiteral("select count(*), max(bilLevelCode) from PosComputerBill "
                                                       "where returnTAG>0"));
        if (waiting.next()) {
            bills = waiting.value(0).toInt();
            lastCode = waiting.value(1).toString();
        }
        QSqlQuery count = m_local.run(QStringLiteral("select count(*) from TurnoverCash"));
        cashRows = count.next() ? count.value(0).toInt() : 0;
    } catch (const std::exception &) {
        tellStop(QStringLiteral("计算本地数据出错！"), 2);
        return Outcome::Failed;
    }
    const int total = bills + cashRows;
    if (total == 0) {
        PosMessageBox(QStringLiteral("本地没有数据！"), 0);
        return Outcome::NothingToDo;
    }

    m_progress.showMessage(QStringLiteral("正在提交数据，请稍候。。。"));
    m_progress.setDetail(QStringLiteral("数据：销售数据"));
    m_progress.setMaximum(total);
    m_position = 0;
    setPosition(0);
    try {
        m_serverUid = carriesBillUid(m_server);
        // Page by page in code order; each bill is read again as it is when its turn comes.
        QString after;
        for (bool more = bills > 0; more;) {
            const QStringList page = billCodes(after, lastCode);
            more = page.size() >= std::max(1, BillsPerPage);
            for (const QString &code : page) {
                // No transaction is open here: whatever the window does now cannot reach a half-sent bill.
                // Skipped for a reason already told: it stays here, the rest go.
                if (m_skipped.contains(code)) {
                    setPosition(m_position + 1);
                    continue;
                }
                m_progress.processEvents(true);
                // The lock row may have gone meanwhile (a server restart clears them all): no
                // bill is written while the back office could hold the book exclusively.
                if (ConfirmAccountBookLock && !ConfirmAccountBookLock()) {
                    m_progress.hidePanel();
                    return Outcome::Failed;
                }
                m_progress.setDetail(QStringLiteral("销售单号:") + code);
                const BillResult sent = uploadBill(code);
                if (sent == BillResult::Conflict)
                    return resolveConflict(code);
                setPosition(m_position + 1);
            }
            if (!page.isEmpty())
                after = page.last();
        }
        if (ConfirmAccountBookLock && !ConfirmAccountBookLock()) {
            m_progress.hidePanel();
            return Outcome::Failed;
        }
        m_progress.setDetail(QStringLiteral("数据：出入款数据"));
        uploadCash();
    } catch (const platform::EDBEngineError &e) {
        rollBackBoth();
        m_progress.hidePanel();
        // A lock held elsewhere (the back office, another till's save) is no fault of the
        // bills: said as what it is, under the register's own caption.
        if (e.errorCode() == platform::DBIERR_DEADLOCK) {
            tellStop(QStringLiteral("账套正忙（其他收款机或后台正在使用），数据没有提交，请稍后再提交！"), 2);
        } else {
            m_stopReason = e.message() + QLatin1Char('\n') + engineWords(e);
            corelink::EDBEngineErrorHandler(e, false);
        }
        return Outcome::Failed;
    } catch (const platform::Exception &e) {
        rollBackBoth();
        m_progress.hidePanel();
        tellStop(QStringLiteral("数据提交出现错误！\n") + e.message(), 2);
        return Outcome::Failed;
    } catch (const std::exception &e) {
        rollBackBoth();
        m_progress.hidePanel();
        tellStop(QStringLiteral("数据提交出现错误！\n") + QString::fromUtf8(e.what()), 2);
        return Outcome::Failed;
    }
    m_progress.hidePanel();
    if (m_skipped.isEmpty())
        PosMessageBox(QStringLiteral("数据已成功提交！"), 0);
    return Outcome::Done;
}

QStringList TBillUpload::billCodes(const QString &after, const QString &last)
{
    platform::BoundValues params = {{QStringLiteral("Last"), last}};
    QString from;
    if (!after.isNull()) {
        from = QStringLiteral(" and bilLevelCode>:After");
        params << qMakePair(QStringLiteral("After"), QVariant(after));
    }
    QStringList codes;
    for (const QSqlRecord &r :
         readAllRows(m_local, QStringLiteral("select bilLevelCode from PosComputerBill where returnTAG>0 and bilLevelCode<=:Last"
                                         "%1\norder by bilLevelCode limit %2")
                              .arg(from)
                              .arg(std::max(1, BillsPerPage)),
                 params))
        codes << r.value(0).toString();
    return codes;
}

TBillUpload::BillResult TBillUpload::uploadBill(const QString &code)
{
    using namespace platform;
    const BoundValues byCode = {{QStringLiteral("BilLevelCode"), code}};
    // One local transaction from reading the bill to deleting it: nothing changes the bill in
    // between, and the local database is locked once a bill. Its commit is the deletion's.
    m_local.StartTransaction(Database::Durability::MayBeLost);
    // Read as it is now: it may have been hung or removed since the list was read. Locked, so
    // that a line another connection adds to it waits for the deletion instead of going with it.
    const QList<QSqlRecord> headers = readAllRows(m_local,
        QStringLiteral("select * from PosComputerBill where BILLEVELCODE=:BilLevelCode and returnTAG>0")
            + Dialect(m_local.engine()).forUpdate(),
        byCode);
    if (headers.isEmpty()) {
        m_local.Rollback();
        return BillResult::Gone;
    }
    const QSqlRecord &bill = headers.first();
    const QList<QSqlRecord> lines = readAllRows(
        m_local, QStringLiteral("select * from PosComputerBillDetail WHERE   BILLEVELCODE=:BILLEVELCODE"),
        {{QStringLiteral("BILLEVELCODE"), code}});
    const QList<QSqlRecord> payments =
        readAllRows(m_local, QStringLiteral("select * from MoneyDetail\nwhere bilLevelCode=:BilLevelCode"), byCode);

    // A bill without a random identity of its own is looked for first, every time: an older
    // release's upload or a copy of this book may have booked it under another code, and its
    // code may be free on the server again. Any other is inserted straight away: the code is the
    // server's key, so a bill already there is refused and only then looked at.
    if (billUidForm(bill.value(QStringLiteral("BillUid")).toString()) != BillUidForm::Random
        && serverHoldsBill(m_server, code, bill, sentBillOf(bill, lines)))
        return alreadyThere(code);
    try {
        WriteBatch send(m_server);
        BoundValues header = {{QStringLiteral("billid"), 0},
                              {QStringLiteral("bilLevelCode"), code},
                              {QStringLiteral("ComputerNoid"), value(bill, "COMPUTERNOID", ftInteger)},
                              {QStringLiteral("filialeid"), FilialeID},
                              {QStringLiteral("StoreID"), StoreID},
                              {QStringLiteral("billtime"), value(bill, "BILLTIME", ftDateTime)},
                              {QStringLiteral("OperatorID"), value(bill, "OperatorID", ftInteger)},
                              {QStringLiteral("classid"), value(bill, "CLASSID", ftInteger)},
                              {QStringLiteral("returntag"), value(bill, "RETURNTAG", ftInteger)},
                              {QStringLiteral("Discountount"), value(bill, "DiscountOUNT", ftFloat)},
                              {QStringLiteral("amount"), value(bill, "AMOUNT", ftFloat)},
                              {QStringLiteral("Flag"), QStringLiteral("F")},
                              {QStringLiteral("VIPID"), value(bill, "VIPID", ftInteger)}};
        // A bill made without an identity goes with the one its values give: every copy of this
        // book knows it by that one, under whatever code either holds it.
        if (m_serverUid)
            header.push_back({QStringLiteral("BillUid"), billIdentityOf(bill, lines)});
        serverExec(send, m_serverUid ? kInsertBillWithUid : kInsertBill, header);
        for (const QSqlRecord &line : lines) {
            serverExec(send, kInsertLine,
                       {{QStringLiteral("billid"), 0},
                        {QStringLiteral("bilLevelCode"), code},
                        {QStringLiteral("itemno"), value(line, "ItemNO", ftInteger)},
                        {QStringLiteral("Commodityid"), value(line, "COMMODITYID", ftInteger)},
                        {QStringLiteral("unitid"), value(line, "UnitID", ftInteger)},
                        {QStringLiteral("unitprice"), value(line, "UnitPrice", ftFloat)},
                        {QStringLiteral("unitQty"), value(line, "UnitQty", ftFloat)},
                        {QStringLiteral("amount"), value(line, "AMOUNT", ftFloat)},
                        {QStringLiteral("price"), value(line, "PRICE", ftFloat)},
                        {QStringLiteral("Discountount"), value(line, "DiscountOUNT", ftFloat)},
                        {QStringLiteral("BatchCode"), value(line, "BatchCode", ftString)}});
        }
        for (const QSqlRecord &payment : payments) {
            serverExec(send, kInsertPayment,
                       {{QStringLiteral("billid"), 0},
                        {QStringLiteral("bilLevelCode"), code},
                        {QStringLiteral("itemNo"), value(payment, "ItemNO", ftInteger)},
                        {QStringLiteral("amount"), value(payment, "AMOUNT", ftFloat)},
                        {QStringLiteral("Paytypeid"), value(payment, "PAYTYPEID", ftInteger)},
                        {QStringLiteral("card"), value(payment, "CARD", ftString)}});
        }
        // The local copy is deleted while the server works on the bill, in the local
        // transaction, which is committed only once the server's copy is.
        send.commit([&] { deleteLocalRows(QStringLiteral("BILLEVELCODE=:BilLevelCode"), byCode); });
    } catch (const EDBEngineError &e) {
        if (e.errorCode() != DBIERR_KEYVIOL)
            throw;
        rollBackBoth();
        return billOnServer(code, bill);
    }
    if (AfterServerCommit)
        AfterServerCommit();
    // Only now, with the server copy committed, may the local one go.
    m_local.Commit();
    ++m_billsSent;
    return BillResult::Sent;
}

bool TBillUpload::sentBefore(const QString &code, const QSqlRecord &bill)
{
    return serverHoldsLocalBill(m_server, m_local, code, bill);
}

TBillUpload::BillResult TBillUpload::billOnServer(const QString &code, const QSqlRecord &bill)
{
    if (!sentBefore(code, bill))
        return BillResult::Conflict;
    return alreadyThere(code);
}

TBillUpload::BillResult TBillUpload::alreadyThere(const QString &code)
{
    // Sent before (the local deletion never committed), or by another upload meanwhile.
    deleteLocalBills(QStringLiteral("BILLEVELCODE=:BilLevelCode and returnTAG>0"), {{QStringLiteral("BilLevelCode"), code}});
    ++m_billsFound;
    return BillResult::AlreadyThere;
}

TBillUpload::Outcome TBillUpload::resolveConflict(const QString &code)
{
    rollBackBoth();
    setPosition(500);
    const QString current = code.trimmed();
    if (!serverHoldsCode(m_server, current)) {
        // The key violation was not the code's: a new code would not help.
        m_progress.hidePanel();
        m_stopReason = QStringLiteral("数据提交出现错误！ (the server refused bill %1, not for its code)").arg(current);
        PosMessageBox(QStringLiteral("数据提交出现错误！"), 2);
        return Outcome::Failed;
    }
    const QList<QSqlRecord> local = readAllRows(
        m_local, QStringLiteral("select * from PosComputerBill where BILLEVELCODE=:BilLevelCode"),
        {{QStringLiteral("BilLevelCode"), current}});
    // Another upload sent it and removed it here since this one read it: delivered.
    if (local.isEmpty()) {
        ++m_billsFound;
        return Outcome::Restart;
    }
    if (sentBefore(current, local.first())) {
        deleteLocalBills(QStringLiteral("BILLEVELCODE=:BilLevelCode\nand returnTAG>0"),
                         {{QStringLiteral("BilLevelCode"), current}});
        ++m_billsFound;
        return Outcome::Restart;
    }
    // Another bill holds the code (another register with this till number): the bill takes the
    // next free serial of its day, shift and cashier, as a sale on line does, and the cashier
    // is told both codes. Lines and payments follow the code (the local schema carries it over).
    // A bill made without an identity keeps the one its values give: no code is part of it.
    for (int tries = 0; tries < kRenumberTries; ++tries) {
        const std::optional<QString> next = isUsableBillCode(current)
            ? freeBillCodeUnder(&m_server, m_local, billCodePrefix(current))
            : std::nullopt;
        if (!next)
            return skipBill(current);
        try {
            m_local.StartTransaction();
            m_local.execSQL(QStringLiteral("update PosComputerBill set bilLevelCode=:NewCode where bilLevelCode=:OldCode"),
                            {{QStringLiteral("NewCode"), *next}, {QStringLiteral("OldCode"), current}});
            m_local.Commit();
            PosMessageBox(kRenumbered.arg(current, *next), 1);
            return Outcome::Restart;
        } catch (const platform::EDBEngineError &e) {
            rollBackBoth();
            // A sale kept here meanwhile took the code: draw again.
            if (e.errorCode() != platform::DBIERR_KEYVIOL)
                throw;
        }
    }
    return skipBill(current);
}

TBillUpload::Outcome TBillUpload::skipBill(const QString &code)
{
    // One bill without a code holds back no other: the upload goes on without it.
    m_skipped.insert(code);
    PosMessageBox(kNoCodeLeft.arg(code), 2);
    return Outcome::Restart;
}

void TBillUpload::numberCashRows()
{
    // Rows without an id get one from the server's counter, so a row sent before is recognised
    // on the server by a book that keeps no identities, and only sent rows are deleted here. A
    // row made before movements carried an identity gets the one its values give, the same in
    // every copy of this database.
    const bool withUid = carriesCashUid(m_local);
    const QString unready = withUid ? QStringLiteral("id=0 or id is null or CashUid is null") : QStringLiteral("id=0 or id is null");
    m_local.StartTransaction();
    const QList<QSqlRecord> rows = readAllRows(
        m_local, QStringLiteral("select %1%2 from TurnoverCash where %3").arg(kCashColumns, withUid ? QStringLiteral(",CashUid") : QString(), unready));
    if (rows.isEmpty()) {
        m_local.Rollback();
        return;
    }
    QSet<QString> taken;
    if (withUid) {
        for (const QSqlRecord &r : readAllRows(m_local, QStringLiteral("select CashUid from TurnoverCash where CashUid is not null")))
            taken.insert(r.value(0).toString());
    }
    QList<platform::BoundValues> numbered;
    for (const QSqlRecord &row : rows) {
        platform::BoundValues params = cashParams(row);
        if (params.at(0).second.toInt() == 0)
            params[0].second = GetMaxIDSQL(QStringLiteral("select max(id) from TurnoverCash"), m_server.DatabaseName());
        if (withUid && params.last().second.isNull()) {
            // Rows agreeing in every value are told apart by their order of occurrence.
            const CashMovement movement = cashMovementOf(row);
            QString uid;
            for (int occurrence = 1; uid.isEmpty() || taken.contains(uid); ++occurrence)
                uid = identityFromValues(movement, occurrence);
            taken.insert(uid);
            params.last().second = uid;
        }
        numbered << params;
    }
    m_local.execSQL(QStringLiteral("delete from TurnoverCash where ") + unready);
    for (const platform::BoundValues &params : std::as_const(numbered))
        m_local.execSQL(cashInsert(params), params);
    m_local.Commit();
}

QSet<int> TBillUpload::cashOnServerAlready()
{
    // Asked before anything is sent: a row this upload writes is no sign of an earlier one.
    QSet<int> held;
    ServerCash there(m_server, m_local);
    platform::RowStream rows(m_local, QStringLiteral("select %1%2 from TurnoverCash order by id")
                                          .arg(kCashColumns, carriesCashUid(m_local) ? QStringLiteral(",CashUid") : QString()));
    while (rows.next()) {
        if (there.holds(cashMovementOf(rows.record())))
            held.insert(platform::Field::convertValue(platform::ftInteger, rows.record().value(QStringLiteral("id"))).toInt());
    }
    return held;
}

void TBillUpload::uploadCash()
{
    // A book made before the key gets it here; one whose movements already share
    // an id cannot, and the upload says which rather than fail at every run.
    if (readAllRows(m_local, QStringLiteral("select 1 from TurnoverCash limit 1")).isEmpty())
        return;
    const QString withoutKey = corelink::ensureCashKey(m_server);
    if (!withoutKey.isEmpty())
        throw platform::Exception(withoutKey);
    numberCashRows();
    const bool localUid = carriesCashUid(m_local);
    m_serverCashUid = carriesCashUid(m_server);
    const QSet<int> sentBefore = cashOnServerAlready();
    // Streamed: only the ids stay, to delete exactly the rows sent once the server has them.
    QList<int> ids;
    {
        platform::RowStream rows(m_local, QStringLiteral("select %1%2 from TurnoverCash order by id")
                                              .arg(kCashColumns, localUid ? QStringLiteral(",CashUid") : QString()));
        while (rows.next()) {
            if (ids.isEmpty())
                m_server.StartTransaction();
            platform::BoundValues params = cashParams(rows.record());
            if (localUid && !m_serverCashUid)
                params.removeLast();
            // The identity (or, for a book without identities, the id) is the movement's key on the
            // server: a row already there was sent before (from this database, a copy of it, or an
            // upload running at the same time) and is not sent again.
            if (!sentBefore.contains(params.at(0).second.toInt()) && serverExec(cashInsert(params) + kUnlessSent, params) == 0)
                checkSentBefore(params);
            ids << params.at(0).second.toInt();
            ++m_cashSent;
            setPosition(m_position + 1);
        }
    }
    if (ids.isEmpty())
        return;
    m_server.Commit();
    if (AfterServerCommit)
        AfterServerCommit();
    // A few hundred ids a statement: the register's table has no index on id, and a
    // statement per row would read the whole table once per movement.
    constexpr int kIdsPerDelete = 400;
    m_local.StartTransaction();
    for (qsizetype from = 0; from < ids.size(); from += kIdsPerDelete) {
        platform::BoundValues params;
        QStringList names;
        for (qsizetype i = from; i < qMin(ids.size(), from + kIdsPerDelete); ++i) {
            names << QStringLiteral(":id%1").arg(i - from);
            params.append({names.last().mid(1), ids.at(i)});
        }
        m_local.execSQL(QStringLiteral("delete from TurnoverCash where id in (%1)").arg(names.join(u',')), params);
    }
    m_local.Commit();
}

void TBillUpload::checkSentBefore(const platform::BoundValues &cash)
{
    const QVariant uid = cash.size() > 6 ? cash.at(6).second : QVariant();
    if (!uid.isNull() && cashMovementHeld(m_server, uid.toString()))
        return;
    // A movement sent before it carried an identity: by its id, till and time.
    QSqlQuery there = m_server.run(QStringLiteral("select count(*) from TurnoverCash where id=:id and "
                                                  "OperatorID=:OperatorID and InvoiceDate=:InvoiceDate%1")
                                       .arg(m_serverCashUid ? QStringLiteral(" and CashUid is null") : QString()),
                                   {cash.at(0), cash.at(4), cash.at(1)});
    const bool same = there.next() && there.value(0).toInt() > 0;
    there.finish();
    // Ids come from the server's counter, so another movement under this id means the
    // counter was set back: stop rather than drop this movement as sent.
    if (!same)
        throw platform::Exception(QStringLiteral("出入款编号%1在服务器上已被另一笔出入款使用，出入款数据未提交。")
                                      .arg(cash.at(0).second.toInt()));
}

void TBillUpload::purgeOldBills()
{
    const QDateTime now = Now ? Now() : QDateTime::currentDateTime();
    const QDateTime cutoff = platform::wallClock(now.date().addDays(-30));
    try {
        // Only bills that were never to be uploaded: a waiting bill is kept however old.
        deleteLocalBills(QStringLiteral("billtime < :Vbilltime and returnTAG<=0"),
                         {{QStringLiteral("Vbilltime"), cutoff}});
    } catch (const std::exception &) {
        // Housekeeping only; the next upload tries again.
    }
}

void TBillUpload::deleteLocalRows(const QString &condition, const platform::BoundValues &params)
{
    const QString bills = QStringLiteral("select bilLevelCode from PosComputerBill where ") + condition;
    // Explicitly, not only by the schema's cascade: no line or payment may outlive its bill.
    m_local.execSQL(QStringLiteral("delete from PosComputerBillDetail where bilLevelCode in (%1)").arg(bills), params);
    m_local.execSQL(QStringLiteral("delete from MoneyDetail where bilLevelCode in (%1)").arg(bills), params);
    m_local.execSQL(QStringLiteral("delete from  POSCOMPUTERBILL where ") + condition, params);
}

void TBillUpload::deleteLocalBills(const QString &condition, const platform::BoundValues &params)
{
    try {
        // Lost in a power cut, a deletion here is redone by the next upload (which recognises a
        // bill the server holds already, and purges again), so the disk need not be waited for.
        if (!m_local.InTransaction())
            m_local.StartTransaction(platform::Database::Durability::MayBeLost);
        deleteLocalRows(condition, params);
        m_local.Commit();
    } catch (...) {
        try {
            if (m_local.InTransaction())
                m_local.Rollback();
        } catch (const std::exception &) {
        }
        throw;
    }
}

int TBillUpload::serverExec(const QString &sql, const platform::BoundValues &params)
{
    countServerStatement();
    return m_server.execSQL(sql, params);
}

void TBillUpload::serverExec(platform::WriteBatch &batch, const QString &sql, const platform::BoundValues &params)
{
    countServerStatement();
    batch.exec(sql, params);
}

void TBillUpload::countServerStatement()
{
    ++m_statements;
    if (BeforeServerStatement)
        BeforeServerStatement(m_statements);
}

void TBillUpload::setPosition(int position)
{
    m_position = position;
    m_progress.setPosition(position);
}

void TBillUpload::rollBackBoth()
{
    try {
        if (m_server.InTransaction())
            m_server.Rollback();
    } catch (const std::exception &) {
    }
    try {
        if (m_local.InTransaction())
            m_local.Rollback();
    } catch (const std::exception &) {
    }
}

} // namespace posdata
