#pragma once

#include "pos/frontend/sale/openbill.h"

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

// Saves the bill (toLocal: always locally, as a hung bill). A server failure
// switches the register off line and saves locally, except for a bill paid
// by stored value, whose card debit only the server can book: that bill stays
// unsaved. True when written and committed; otherwise the user has been told.
bool SaveBill(const OpenBill &bill, const BillIdentity &who, const BillStore &store, bool toLocal);

} // namespace posfront
