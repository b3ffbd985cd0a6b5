#pragma once

#include "pos/frontend/sale/openbill.h"

#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace platform {
class Database;
}

// Writing a finished (or hung) bill: header, lines and payments in one
// transaction, on the server while on line, else in the local database.

namespace posfront {

// Who rang the bill up and under which code.
struct BillIdentity
{
    QString billCode;
    int computerNoId = 0;
    int storeId = 0;
    int filialeId = 0;
    int operatorId = 0;
    int classId = 0;
    int serial = 0;
};

// Where a bill goes and the seams tests use.
struct BillStore
{
    platform::Database *server = nullptr;
    platform::Database *local = nullptr;
    // The account book's share lock; unset counts as taken.
    std::function<bool()> lockAccountBook;
    // The pause before a retry after a deadlock.
    std::function<void(int ms)> pause;
    // Fault injection: before each server attempt (numbered from 1) and before the local commit.
    std::function<void(int attempt)> beforeServerAttempt;
    std::function<void()> beforeLocalCommit;
    // Fault injection at the bill's server COMMIT, once the bill's rows are sent: the hook may
    // commit or roll back the transaction itself and then throw, as a connection that drops
    // before the COMMIT's answer arrives.
    std::function<void(platform::Database &server)> atServerCommit;
    // Fault injection before each look-up of a bill whose COMMIT went unanswered (from 1).
    std::function<void(int attempt)> beforeCommitCheck;
    // Fault injection before the server is asked whether the bill its key refused is this one.
    std::function<void()> beforeHeldCheck;
    // The server holds another bill under the code (a second register with the same till
    // number, or a second program on one register): the code to save under instead, or
    // nullopt when none can be drawn; `refused` counts the codes refused for this bill so far.
    // Unset: none can be drawn. Either way the bill is never kept locally under such a code.
    std::function<std::optional<BillIdentity>(const BillIdentity &taken, int refused)> renumber;
};

constexpr int ServerSaveAttempts = 5;
// New codes drawn for one bill whose code the server already holds; each draw after a refused
// one skips further, so the serials run out long before.
constexpr int RenumberAttempts = 20;
constexpr int DeadlockPauseMs = 1000;
// Look-ups of a bill whose COMMIT went unanswered (also while that COMMIT still runs), and the
// pause between them.
constexpr int CommitCheckAttempts = 5;
constexpr int CommitCheckPauseMs = 1000;
// No further look-up starts once this long has passed since the first.
constexpr int CommitCheckLimitMs = 8000;

// The next serial after the largest this register knows for the shift and cashier and the
// largest either database holds under the taken code's day, branch, till, shift and cashier
// (whichever register wrote it), as the code of the bill on screen (asBillCode, iBillSerial).
// After `refused` codes were refused the draw skips 2^(refused-1)-1 serials more: another
// register sending its bills under the same till number takes the next codes as they are drawn.
// Nullopt when the serials are used up or the databases cannot be read.
std::optional<BillIdentity> drawFreeBillCode(const BillIdentity &taken, platform::Database *server,
                                             platform::Database &local, int refused = 1);

// Return tag of a bill: 1 sale, 2 return, -3 test; hung bills negative.
int ReturnTag(int saleState, bool hung);

enum class SaveResult {
    Saved,
    NotSaved,
    // A bill paid by stored value is not saved and no card was charged (the
    // book refused the card, the register is off line, or no lock): the user
    // has been told why.
    CardNotBooked,
    // The answer to the bill's server COMMIT was lost and the server could not be asked
    // whether it holds the bill. A bill paid by stored value ends here (its card may have
    // been charged): it stays on screen with its payments, and the next save asks first.
    Unconfirmed,
};

// Where a save put the bill: the account book on the server, or this register's own book.
enum class SavedIn { Nowhere, Server, Local };

// Whether the server holds a bill; Unknown when it cannot be asked or cannot tell.
enum class ServerCopy { Committed, Absent, Unknown };

// Asks the server, over a connection of its own, whether it holds the bill after the answer
// to its COMMIT was lost: by the bill's own identity (OpenBill::billUid), once the bill's
// transaction (noted before the COMMIT, PostgreSQL) no longer runs. `uidWritten`: the bill went
// with its identity, so no bill without one is it. A book that keeps no identities, or a bill
// without one under the code, is asked as before: on PostgreSQL by the transaction and the bill's
// row stamped with it (a server that crashed reuses the id); on SQLite by the older rule of
// posdata::sameBillUnderCode (till, amount, time and lines).
// Unknown when no connection answers, the COMMIT does not end within the checks, or that older
// comparison cannot tell. The window keeps painting meanwhile; after a definite answer the
// sale's own connection is opened afresh.
ServerCopy findServerCopy(const OpenBill &bill, const BillIdentity &who, const BillStore &store,
                          const QString &transaction, bool uidWritten = false);

// Saves the bill (toLocal: always locally, as a hung bill). A server failure
// switches the register off line and saves locally, except for a bill paid
// by stored value: only the book can charge a card, in the bill's own server
// transaction, so such a bill is saved there or not at all. When the COMMIT's
// answer is lost the server is asked for the bill before anything is said or
// saved locally; after an earlier save of the bill ended Unconfirmed
// (OpenBill::saveUnconfirmed, with its unconfirmedTransaction) the server is asked first.
// A lost answer whose transaction the server reports as rolled back ends NotSaved, on line.
// `openTransaction` receives the transaction of a save that ends Unconfirmed, `savedIn` where
// the bill went (Nowhere unless Saved).
SaveResult SaveBill(const OpenBill &bill, const BillIdentity &who, const BillStore &store, bool toLocal,
                    QString *openTransaction = nullptr, SavedIn *savedIn = nullptr);

// The bill's stored-value payments per card (VIPID), net of rows given back.
QMap<int, corelink::Currency> StoredValueByCard(const OpenBill &bill);

} // namespace posfront
