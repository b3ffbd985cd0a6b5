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
// refuses that too and while other computers use the book. True when the
// request was carried out or had nothing to do; false when refused or failed.
// A take that is refused or fails says why (shown as a warning when show is
// true, and put in `why`): the refusal, the lock that is held (a busy book),
// or the database's own fault. A lock is never reported as taken unless its
// row is in the table.
bool LockAccountBook(platform::Database &concourse, const QString &mode, bool take, bool show, QString *why = nullptr);

// The share lock a long job took is still there: this register's row on book
// iAccountBooksID holds ACCSHARE. A row that went (the server clears the lock
// table when it starts) is taken again, with the warnings shown, and refused
// while another holder has the book exclusively. True when the lock holds.
bool confirmAccountBookShare(platform::Database &concourse, QString *why = nullptr);

} // namespace posdata
