#pragma once

#include "pos/frontend/sale/openbill.h"

#include <QMap>
#include <QString>
#include <functional>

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
};

constexpr int ServerSaveAttempts = 5;
constexpr int DeadlockPauseMs = 1000;

// Return tag of a bill: 1 sale, 2 return, -3 test; hung bills negative.
int ReturnTag(int saleState, bool hung);

enum class SaveResult {
    Saved,
    NotSaved,
    // A bill paid by stored value is not saved and no card was charged (the
    // book refused the card, the register is off line, or no lock): the user
    // has been told why.
    CardNotBooked,
};

// Saves the bill (toLocal: always locally, as a hung bill). A server failure
// switches the register off line and saves locally, except for a bill paid
// by stored value: only the book can charge a card, in the bill's own server
// transaction, so such a bill is saved there or not at all.
SaveResult SaveBill(const OpenBill &bill, const BillIdentity &who, const BillStore &store, bool toLocal);

// The bill's stored-value payments per card (VIPID), net of rows given back.
QMap<int, corelink::Currency> StoredValueByCard(const OpenBill &bill);

} // namespace posfront
