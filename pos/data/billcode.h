#pragma once

#include "platform/exception.h"

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Bill numbers: the 20-character bill code (day, branch, register, shift,
// cashier, four-digit serial), the serial counter and its local store.

namespace platform {
class Database;
}

namespace posdata {

// No bill code can be made; the user has been told why.
class EBillCodeError : public platform::Exception
{
public:
    using Exception::Exception;
    ~EBillCodeError() override;
};

constexpr int BillCodeLength = 20;
constexpr int MaxBillSerial = 9999;

// The numbering state shared with the sale window.
extern QString asBillCode; // code of the bill being rung up; empty when none may be made
extern int iBillSerial; // serial of asBillCode, the last one handed out
extern QDate dtBusinessDate; // the day serials belong to
extern bool bBillLoaded; // a saved bill is loaded for reprint or recall

enum class BillCodePart { Branch, Register, Shift, Cashier };

// Width of a part in the code: branch 2, register 3, shift 2, cashier 3.
int BillCodePartWidth(BillCodePart part);
// A non-empty text shorter than its width gets leading "0"s; others stay as they are.
QString PadBillCodePart(const QString &text, int width);
// "yyMMdd"; empty when the year has no four digits.
QString BillCodeDatePart(const QDate &day);
// Empty when the text can stand in its place of every bill code; otherwise the
// message for the user. Registration and login call it so that a till,
// shift or cashier whose code cannot be numbered is refused up front.
QString BillCodePartProblem(BillCodePart part, const QString &text);
// Empty when no two of the codes fill to the same text; otherwise the message
// naming the first two that do ("7" and "007"), in their order in the list.
// Their bills would get the same codes, and the second till or cashier could
// not save a bill.
QString BillCodePartClash(BillCodePart part, const QStringList &codes);

// The code of those parts. Raises EBillCodeError (without showing anything)
// when a part does not fit or the serial is outside 1..9999, so a code is
// always 20 characters with a four-digit serial at 17-20.
QString ComposeBillCode(const QDate &day, int filialeId, const QString &computerNoCode,
    const QString &classCode, const QString &operatorCode, int serial);

// The shift and cashier logged in (set by the login and the change of cashier).
struct BillCashier
{
    int classId = 0;
    QString classCode;
    int operatorId = 0;
    QString operatorCode;
};

// What numbering needs of the sale window. The front end installs its own.
class BillNumberHost
{
public:
    virtual ~BillNumberHost();
    virtual BillCashier cashier() const;
    virtual QDateTime now() const;
    // Time of the bill on screen (its first line, or the loaded bill's time).
    virtual QDateTime billTime() const;
    // The change-of-cashier dialog; true when shift or cashier changed.
    virtual bool changeCashier();
    // Clears the sale window for the new code.
    virtual void newBill();
};

BillNumberHost &billNumberHost();
// Installs a host (null: the default); returns the previous one.
BillNumberHost *setBillNumberHost(BillNumberHost *host);

// Builds asBillCode from the clock's day, the machine identity, the cashier and
// iBillSerial. A code that cannot be made is refused with a message and
// EBillCodeError; asBillCode is then left empty.
QString MakeBillCode();
// Advances the serial (rolling over the day, re-reading after a loaded bill),
// makes the code and starts a new bill. At the 9999 limit the cashier is asked
// to change shift or cashier; without a change no code is made, asBillCode is
// emptied and false returned. False too when MakeBillCode refused.
bool NextBillCode();
// Largest serial used by this register for the shift, cashier and
// dtBusinessDate: on the server (on line), locally, and in the serial store.
// Database errors propagate to the caller.
int GetMaxBillSerial(int classId, int operatorId);
// On line: the server holds bills of this till for today with a serial above any this
// register rang up or stored for the same shift and cashier, so another register uses the same
// till number. Database errors propagate.
bool tillSoldElsewhereToday();
// Stores the serial as the last one of (dtBusinessDate, shift, cashier) in the
// local database, inside the caller's transaction; nothing while a loaded
// bill is being saved. Errors propagate.
void SaveMaxBillNo(int classId, int operatorId, int serial);
// The first 16 characters of a code: its day, branch, till, shift and cashier.
QString billCodePrefix(const QString &code);
// The largest serial of the bills in `db` whose code begins with `prefix`, whichever register
// wrote them (two homes may share a till number); 0 when there is none. Errors propagate.
int largestSerialUnder(platform::Database &db, const QString &prefix);
// The code `prefix` + the first serial past the largest either database holds under the prefix
// (`server` may be null) and past `floor`, plus `skip` more; nullopt when no serial is left.
std::optional<QString> freeBillCodeUnder(platform::Database *server, platform::Database &local, const QString &prefix,
                                         int floor = 0, int skip = 0);

// The code was not rung up by this register, shift and cashier today.
bool IsForeignBillCode(const QString &code);

} // namespace posdata
