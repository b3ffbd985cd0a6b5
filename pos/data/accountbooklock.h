#pragma once

#include <QString>
#include <functional>

namespace platform {
class Database;
}

// The register's share lock on the account book, in table ExclusiveLock of
// the database that lists the account books. It goes through Corelink's one
// check-and-set on that table, so a register and the suite's other programs
// never both pass the same conflict test.

namespace posdata {

// This register's holder text in the lock table, recomputed at every call.
extern QString asComputerNoIP;

// Where the network edition's holder text comes from: the local address of
// the sale window's connection to the server. Null: none (no lock can be taken).
void setComputerNoIPSource(std::function<QString()> source);
// The holder text as it stands now: the source's address (network edition), else "Client".
QString currentComputerNoIP();

// Takes (take) or releases the lock of that mode (compared without regard to
// case) for this register on book iAccountBooksID. Taking "ACCSHARE" refuses
// while another holder has the book exclusively ("ACCLOCK"); taking "ACCLOCK"
// refuses that too and while other computers use the book. Refusals are shown
// as warnings when show is true. True when the request was carried out or had
// nothing to do; false when refused or failed (a database error is not shown:
// the caller's own failure handling applies). A lock is never reported as
// taken unless its row is in the table.
bool LockAccountBook(platform::Database &concourse, const QString &mode, bool take, bool show);

// The share lock a long job took is still there: this register's row on book
// iAccountBooksID holds ACCSHARE. A row that went (the server clears the lock
// table when it starts) is taken again, with the warnings shown, and refused
// while another holder has the book exclusively. True when the lock holds.
bool confirmAccountBookShare(platform::Database &concourse);

} // namespace posdata
