/*
 * Numbers the till's bills. NextBillCode drives the work: it re-reads the counter through
 * GetMaxBillSerial when the day turns or a loaded bill was shown, steps it, has MakeBillCode
 * compose the text, then lets the host start a new bill. What is on screen reaches this code
 * through the installed BillNumberHost, while counter, day, code and the loaded flag are shared
 * globals. Serials already used are gathered from the server view, the local view, the stored
 * maxima and the bill codes themselves, and the largest wins. SaveMaxBillNo writes the stored
 * maximum that a later read picks up.
 */
#include "pos/data/billcode.h"

#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/storedproc.h"
#include "platform/text/conversion.h"
#include "platform/text/wallclock.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace posdata {

EBillCodeError::~EBillCodeError() = default;

// The invalid start date differs from any real day, so the first NextBillCode takes the counter
// from the databases instead of trusting the 0 here.
QString asBillCode;
int iBillSerial = 0;
QDate dtBusinessDate;
bool bBillLoaded = false;

namespace {

const QString kBadFormat = QStringLiteral("单号格式不正确！");

// Accepts ASCII digits alone, which QChar::isDigit would not guarantee. An empty text passes, so
// the caller has to test for that first.
bool allDigits(const QString &text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The serial in characters 17-20 of a stored code; the views give that
// substring, the caller passes the text as read.
int serialOf(const QString &text)
{
    // Also takes a plain number shorter than four characters, such as "57" from maxbillno, since
    // right(4) then returns the whole text.
    return platform::StrToInt(text.right(4));
}

// Closes the query on every way out, so an error leaves nothing open.
struct CloseOnExit
{
    // Held by reference, so the guard must be declared after the query: it is then destroyed first
    // and closes a query that still exists. The destructor swallows errors because an exception
    // leaving it would end the program.
    platform::Query &query;
    ~CloseOnExit()
    {
        try {
            query.Close();
        } catch (...) {
            // Closing an in-memory result does not fail in a way worth reporting.
        }
    }
};

} // namespace

int BillCodePartWidth(BillCodePart part)
{
    switch (part) {
    case BillCodePart::Branch:
    case BillCodePart::Shift:
        return 2;
    case BillCodePart::Register:
    case BillCodePart::Cashier:
        return 3;
    }
    return 0;
}

QString PadBillCodePart(const QString &text, int width)
{
    if (text.isEmpty() || text.size() >= width)
        return text;
    // With width 3, "7" becomes "007". Text that is too long is returned uncut, so the width has
    // to be checked elsewhere before the result goes into a code.
    return QString(width - text.size(), QLatin1Char('0')) + text;
}

QString BillCodeDatePart(const QDate &day)
{
    // 2024-03-05 gives "240305". The empty result is the signal ComposeBillCode turns into an
    // exception.
    if (!day.isValid() || day.year() < 1000 || day.year() > 9999)
        return {};
    return day.toString(QStringLiteral("yyMMdd"));
}

namespace {

// What the user calls a part in a message.
QString partLabel(BillCodePart part)
{
    switch (part) {
    case BillCodePart::Branch:
        return QStringLiteral("分店编号");
    case BillCodePart::Register:
        return QStringLiteral("机器编号");
    case BillCodePart::Shift:
        return QStringLiteral("班次编号");
    case BillCodePart::Cashier:
        return QStringLiteral("收银员编号");
    }
    return {};
}

} // namespace

QString BillCodePartProblem(BillCodePart part, const QString &text)
{
    const int width = BillCodePartWidth(part);
    // An empty part would shift the serial out of characters 17-20, where the
    // next serial is read from.
    if (text.isEmpty() || text.size() > width || text.trimmed() != text)
        return QStringLiteral("%1“%2”不是1至%3位，无法生成单号，请询问系统管理员！")
            .arg(partLabel(part), text)
            .arg(width);
    // The branch comes from an integer, and a negative one can still fit the width: -1 is the two
    // characters "-1", which this test refuses. The other parts may hold letters.
    if (part == BillCodePart::Branch && !allDigits(text))
        return QStringLiteral("%1“%2”不是数字，无法生成单号，请询问系统管理员！").arg(partLabel(part), text);
    return {};
}

QString BillCodePartClash(BillCodePart part, const QStringList &codes)
{
    const int width = BillCodePartWidth(part);
    // For the register codes "7", "12", "007" the third fills to "007", finds "7" stored under it
    // and is reported against it. The same code listed twice clashes as well.
    QHash<QString, QString> seen; // filled text -> the code that gave it first
    for (const QString &code : codes) {
        const QString filled = PadBillCodePart(code, width);
        const auto it = seen.constFind(filled);
        if (it != seen.cend())
            return QStringLiteral("%1“%2”与“%3”在单号中都是“%4”，两者的单据无法区分，请询问系统管理员！")
                .arg(partLabel(part), it.value(), code, filled);
        seen.insert(filled, code);
    }
    return {};
}

// The order of the parts fixes the offsets that other functions cut out. Day 2024-03-05, branch 1,
// register "7", shift "2", cashier "15" and serial 42 give 240305 01 007 02 015 0042, written
// without the blanks. Each part is checked before it is padded, because padding would not shorten
// a long one.
QString ComposeBillCode(const QDate &day, int filialeId, const QString &computerNoCode,
    const QString &classCode, const QString &operatorCode, int serial)
{
    QString date = BillCodeDatePart(day);
    if (date.isEmpty())
        throw EBillCodeError(QStringLiteral("日期时间格式不正确，请退出设置或用缺省设置"));
    const QString branch = QString::number(filialeId);
    const std::pair<BillCodePart, QString> parts[]
        = { { BillCodePart::Branch, branch }, { BillCodePart::Register, computerNoCode },
              { BillCodePart::Shift, classCode }, { BillCodePart::Cashier, operatorCode } };
    QString code = date;
    for (const auto &[part, text] : parts) {
        const QString problem = BillCodePartProblem(part, text);
        if (!problem.isEmpty())
            throw EBillCodeError(problem);
        code += PadBillCodePart(text, BillCodePartWidth(part));
    }
    if (serial < 1 || serial > MaxBillSerial)
        throw EBillCodeError(kBadFormat);
    code += PadBillCodePart(QString::number(serial), 4);
    return code;
}

BillNumberHost::~BillNumberHost() = default;

BillCashier BillNumberHost::cashier() const
{
    return {};
}

QDateTime BillNumberHost::now() const
{
    return QDateTime::currentDateTime();
}

QDateTime BillNumberHost::billTime() const
{
    return now();
}

bool BillNumberHost::changeCashier()
{
    return false;
}

void BillNumberHost::newBill() { }

namespace {

// Returns a reference to the pointer itself, so setBillNumberHost can assign through it. As a
// function-local static it is ready even when called during the start-up of another unit.
BillNumberHost *&installedBillNumberHost()
{
    static BillNumberHost *host = nullptr;
    return host;
}

} // namespace

BillNumberHost &billNumberHost()
{
    // This default host reports a cashier with empty codes, so composing a code under it ends in
    // EBillCodeError, at the shift part at the latest.
    static BillNumberHost fallback;
    BillNumberHost *host = installedBillNumberHost();
    return host ? *host : fallback;
}

// The pointer is stored, not owned: whoever installs a host keeps it alive until another host or
// null replaces it. The returned value lets a caller put the earlier host back, and is null if the
// default was in use.
BillNumberHost *setBillNumberHost(BillNumberHost *host)
{
    BillNumberHost *previous = installedBillNumberHost();
    installedBillNumberHost() = host;
    return previous;
}

// Uses iBillSerial as it stands and does not advance it, so calling it again on the same day with
// the same cashier gives the same code.
QString MakeBillCode()
{
    const BillNumberHost &host = billNumberHost();
    const BillCashier who = host.cashier();
    const QDate today = host.now().date();
    try {
        asBillCode = ComposeBillCode(today, ComputerNoInfo.FilialeID, ComputerNoInfo.ComputerNoCode,
            who.classCode, who.operatorCode, iBillSerial);
    } catch (const EBillCodeError &e) {
        // Never a code that could collide with another or hide its serial.
        asBillCode.clear();
        PosMessageBox(e.message(), 2);
        // Rethrown after the message so that the caller stops too; NextBillCode turns it into
        // false without showing a second message.
        throw;
    }
    return asBillCode;
}

bool NextBillCode()
{
    BillNumberHost &host = billNumberHost();
    const QDate today = host.now().date();
    if (dtBusinessDate != today) {
        // Set before the counter is read, since GetMaxBillSerial binds dtBusinessDate and would
        // otherwise return the previous day's maximum.
        dtBusinessDate = today;
        const BillCashier who = host.cashier();
        iBillSerial = GetMaxBillSerial(who.classId, who.operatorId);
    }
    if (bBillLoaded) {
        // A loaded bill may have left the counter behind the stored maximum.
        const BillCashier who = host.cashier();
        iBillSerial = GetMaxBillSerial(who.classId, who.operatorId);
    }
    if (iBillSerial >= MaxBillSerial) {
        PosMessageBox(QStringLiteral("本班本收银员收银单数已超出限额,请更换班次或收银员"), 1);
        if (host.changeCashier()) {
            // Whatever the change did with the counter, the new shift and
            // cashier continue from what is stored for them.
            const BillCashier who = host.cashier();
            iBillSerial = GetMaxBillSerial(who.classId, who.operatorId);
        }
        // Tested again because the change may have been declined, or the new shift and cashier may
        // have used up their serials as well.
        if (iBillSerial >= MaxBillSerial) {
            asBillCode.clear();
            return false;
        }
    }
    // The limit check above leaves at most 9998 here, so the remainder changes nothing and the
    // step is plain: 0 gives 1, 9998 gives 9999.
    iBillSerial = iBillSerial % (MaxBillSerial + 1) + 1;
    try {
        MakeBillCode();
    } catch (const EBillCodeError &) {
        return false;
    }
    // Reached only once a code exists, so a refused code leaves the sale window as it was.
    host.newBill();
    return true;
}

namespace {

// The largest serial under the codes the shift and cashier make today, whichever register wrote
// them (another home may share the till number): read as a free code is drawn, so the first code
// made from the counter is free too. 0 when the cashier on screen is another.
int largestSerialOfCodes(int classId, int operatorId)
{
    // The code texts are known just for the cashier the host reports, while the arguments are ids.
    // For another pair no prefix can be built, and 0 leaves the caller's maximum unchanged.
    const BillCashier who = billNumberHost().cashier();
    if (who.classId != classId || who.operatorId != operatorId)
        return 0;
    QString prefix;
    try {
        // The serial 1 is a placeholder that satisfies ComposeBillCode; billCodePrefix cuts it off
        // again.
        prefix = billCodePrefix(ComposeBillCode(dtBusinessDate, ComputerNoInfo.FilialeID, ComputerNoInfo.ComputerNoCode,
                                                who.classCode, who.operatorCode, 1));
    } catch (const EBillCodeError &) {
        return 0; // no code can be made: the login refuses such a cashier
    }
    int largest = 0;
    if (platform::Database *local = platform::Database::find(dbLocalAlias()))
        largest = largestSerialUnder(*local, prefix);
    if (bOnline) {
        if (platform::Database *server = platform::Database::find(dbServerAlias()))
            largest = std::max(largest, largestSerialUnder(*server, prefix));
    }
    return largest;
}

} // namespace

// Takes the largest of up to four readings, so a source that lags behind cannot bring back a used
// serial. With 12 on the server, 9 in the local view, 14 in maxbillno and 13 among the codes, the
// result is 14 and the next bill gets 15. Nothing found anywhere gives 0.
int GetMaxBillSerial(int classId, int operatorId)
{
    int maximum = 0;
    platform::Query query;
    CloseOnExit closer { query };
    // The maximum is taken over text, which orders like numbers because serials are zero-filled to
    // four characters: "0099" sorts before "0100".
    const QString head = QStringLiteral("select max(SubString(code,17,4)) as Code from PosComputerDateView\n"
                                        "where ComputerNoid=:ComputerNoID And ClassId=:Classid \n");
    if (bOnline) {
        query.setDatabaseName(dbServerAlias());
        query.setSQL(head
            + QStringLiteral("And OperatorID=:OperatorID And filialeid=:Filialeid \n"
                             "And InvoiceDate=:InvoiceDate"));
        query.ParamByName(QStringLiteral("ComputerNoID")).setAsInteger(ComputerNoInfo.ComputerNoID);
        query.ParamByName(QStringLiteral("Classid")).setAsInteger(classId);
        query.ParamByName(QStringLiteral("OperatorID")).setAsInteger(operatorId);
        query.ParamByName(QStringLiteral("Filialeid")).setAsInteger(ComputerNoInfo.FilialeID);
        query.ParamByName(QStringLiteral("InvoiceDate")).setAsDate(dtBusinessDate);
        query.Open();
        const QString code = query.FieldByName(QStringLiteral("Code"))->AsString();
        // An aggregate without grouping returns one row even when no bill matches, with a null
        // value that reads as empty text here and must not be parsed.
        if (!code.isEmpty())
            maximum = serialOf(code);
        query.Close();
    }

    query.setDatabaseName(dbLocalAlias());
    query.setSQL(head + QStringLiteral("And OperatorID=:OperatorID\nAnd InvoiceDate=:InvoiceDate"));
    query.ParamByName(QStringLiteral("ComputerNoID")).setAsInteger(ComputerNoInfo.ComputerNoID);
    query.ParamByName(QStringLiteral("Classid")).setAsInteger(classId);
    query.ParamByName(QStringLiteral("OperatorID")).setAsInteger(operatorId);
    query.ParamByName(QStringLiteral("InvoiceDate")).setAsDate(dtBusinessDate);
    query.Open();
    const QString localCode = query.FieldByName(QStringLiteral("Code"))->AsString();
    if (!localCode.isEmpty())
        maximum = std::max(maximum, serialOf(localCode));
    query.Close();

    // The day is bound like every other date, so it matches the stored day on every engine.
    query.setSQL(
        QStringLiteral("select maxno from maxbillno where ClassId=:ClassId and OperatorID=:OperatorID\n"
                       "and InvoiceDate=:InvoiceDate"));
    query.ParamByName(QStringLiteral("ClassId")).setAsInteger(classId);
    query.ParamByName(QStringLiteral("OperatorID")).setAsInteger(operatorId);
    query.ParamByName(QStringLiteral("InvoiceDate")).setAsDate(dtBusinessDate);
    query.Open();
    if (!query.IsEmpty()) {
        const platform::Field *stored = query.FieldByName(QStringLiteral("MaxNo"));
        if (!stored->IsNull())
            maximum = std::max(maximum, stored->AsInteger());
    }
    query.Close();
    return std::max(maximum, largestSerialOfCodes(classId, operatorId));
}

bool tillSoldElsewhereToday()
{
    if (!bOnline)
        return false;
    using Key = std::pair<int, int>; // shift, cashier
    const QDate today = billNumberHost().now().date();
    // Runs the prepared statement and keeps the largest serial for each shift and cashier. The
    // SQL, the database and the other parameters must be set beforehand; the day is bound here. It
    // closes the query, which lets the same object be used for the next statement.
    const auto largestSerials = [&today](platform::Query &query, const QString &serialColumn) {
        QHash<Key, int> largest;
        query.ParamByName(QStringLiteral("InvoiceDate")).setAsDate(today);
        query.Open();
        for (query.First(); !query.Eof(); query.Next()) {
            const platform::Field *serial = query.FieldByName(serialColumn);
            if (serial->IsNull())
                continue;
            const Key key { query.FieldByName(QStringLiteral("ClassId"))->AsInteger(),
                query.FieldByName(QStringLiteral("OperatorID"))->AsInteger() };
            largest[key] = std::max(largest.value(key), serialOf(serial->AsString()));
        }
        query.Close();
        return largest;
    };
    const QString byCashier = QStringLiteral("select ClassId, OperatorID, max(SubString(code,17,4)) as Code from PosComputerDateView\n"
                                             "where ComputerNoid=:ComputerNoID And InvoiceDate=:InvoiceDate%1\n"
                                             "group by ClassId, OperatorID");
    platform::Query query;
    CloseOnExit closer { query };
    query.setDatabaseName(dbServerAlias());
    query.setSQL(byCashier.arg(QStringLiteral(" And filialeid=:Filialeid")));
    query.ParamByName(QStringLiteral("ComputerNoID")).setAsInteger(ComputerNoInfo.ComputerNoID);
    query.ParamByName(QStringLiteral("Filialeid")).setAsInteger(ComputerNoInfo.FilialeID);
    const QHash<Key, int> onServer = largestSerials(query, QStringLiteral("Code"));

    query.setDatabaseName(dbLocalAlias());
    query.setSQL(byCashier.arg(QString()));
    query.ParamByName(QStringLiteral("ComputerNoID")).setAsInteger(ComputerNoInfo.ComputerNoID);
    QHash<Key, int> known = largestSerials(query, QStringLiteral("Code"));
    query.setSQL(QStringLiteral("select ClassId, OperatorID, maxno from maxbillno where InvoiceDate=:InvoiceDate"));
    // Merges the stored maxima into what the local bills show. A pair present in one source alone
    // counts from 0 in the other.
    for (const auto &[key, serial] : largestSerials(query, QStringLiteral("maxno")).asKeyValueRange())
        known[key] = std::max(known.value(key), serial);

    for (const auto &[key, serial] : onServer.asKeyValueRange()) {
        // Strictly greater, since bills this register uploaded appear on both sides with equal
        // serials. A server serial of 12 against 9 here returns true, 12 against 12 does not, and
        // a pair unknown here counts as 0.
        if (serial > known.value(key))
            return true;
    }
    return false;
}

void SaveMaxBillNo(int classId, int operatorId, int serial)
{
    // A loaded bill carries a serial from an earlier sale, which must not be stored as the last
    // one of the current day.
    if (bBillLoaded)
        return;
    platform::StoredProc proc;
    proc.setDatabaseName(dbLocalAlias());
    proc.setStoredProcName(QStringLiteral("dbo.FETCHMAXNO"));
    proc.Params()
        .CreateParam(platform::ftDateTime, QStringLiteral("@InvoiceDate"), platform::ptInput)
        .setAsDateTime(platform::wallClock(dtBusinessDate));
    proc.Params()
        .CreateParam(platform::ftInteger, QStringLiteral("@ClassID"), platform::ptInput)
        .setAsInteger(classId);
    proc.Params()
        .CreateParam(platform::ftInteger, QStringLiteral("@OperatorID"), platform::ptInput)
        .setAsInteger(operatorId);
    proc.Params()
        .CreateParam(platform::ftInteger, QStringLiteral("@MaxNo"), platform::ptInput)
        .setAsInteger(serial);
    proc.ExecProc();
}

QString billCodePrefix(const QString &code)
{
    return code.left(BillCodeLength - 4);
}

int largestSerialUnder(platform::Database &db, const QString &prefix)
{
    // A range on the key: the index finds it, and a "_" or "%" in a code part means nothing.
    QSqlQuery q = db.run(QStringLiteral("select max(bilLevelCode) from PosComputerBill where bilLevelCode between :Low and :High"),
                         { { QStringLiteral("Low"), prefix + QStringLiteral("0000") },
                           { QStringLiteral("High"), prefix + QStringLiteral("9999") } });
    const QString code = q.next() ? q.value(0).toString() : QString();
    q.finish();
    bool digits = false;
    // The text range also admits longer codes, for example the prefix followed by "0012X", so
    // length and digits are checked before the tail counts as a serial. Without a matching bill
    // the value is null, the text is empty and the result is 0.
    const int serial = code.size() == BillCodeLength ? code.right(4).toInt(&digits) : 0;
    return digits ? serial : 0;
}

std::optional<QString> freeBillCodeUnder(platform::Database *server, platform::Database &local, const QString &prefix,
                                         int floor, int skip)
{
    int largest = std::max(floor, largestSerialUnder(local, prefix));
    if (server)
        largest = std::max(largest, largestSerialUnder(*server, prefix));
    // With floor 5, 12 held locally and 14 on the server, the serial is 15, or 17 with skip 2. A
    // negative skip counts as 0. Nothing is reserved: the code is free only as of these reads.
    const int serial = largest + 1 + std::max(0, skip);
    if (serial > MaxBillSerial)
        return std::nullopt;
    return prefix + PadBillCodePart(QString::number(serial), 4);
}

bool IsForeignBillCode(const QString &code)
{
    const BillNumberHost &host = billNumberHost();
    const BillCashier who = host.cashier();
    // The day is judged by the bill's time from the host, not by the date digits in the code.
    if (host.billTime().date() != host.now().date())
        return true;
    // Offsets count from 0: register at 8, shift at 11, cashier at 13. The current codes are
    // padded first, as they were when composed, so cashier "15" matches "015". The branch at 6 is
    // not compared.
    return code.mid(13, 3) != PadBillCodePart(who.operatorCode, 3)
        || code.mid(8, 3) != PadBillCodePart(ComputerNoInfo.ComputerNoCode, 3)
        || code.mid(11, 2) != PadBillCodePart(who.classCode, 2);
}

} // namespace posdata
