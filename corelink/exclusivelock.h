#pragma once

#include "corelink/corelink_export.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace platform {
class Database;
}

namespace corelink {

// The flag columns of table ExclusiveLock, one per kind of lock.
enum class LockKind {
    AccShare,
    AccLock,
    CredShare,
    CredLock,
    CredWLock,
    AssetLock,
    SubInitLock,
    CwInitLock,
    AssetInitLock,
    BillLock,
    SubLock,
    PrintStyleLock,
};
constexpr int kLockKindCount = 12;

// The column name of a kind ("ACCSHARE" ...).
CORELINK_EXPORT QString lockColumn(LockKind kind);
// The kind named by a text, compared after ASCII upper-casing; none for any other text.
CORELINK_EXPORT std::optional<LockKind> lockKindFromName(const QString &name);

// One computer's row: a flag is held when its column is exactly "True".
struct CORELINK_EXPORT LockRow
{
    QString computer;
    int book = 0;
    std::array<bool, kLockKindCount> flags {};

    bool holds(LockKind kind) const { return flags[size_t(kind)]; }
    bool holdsAny() const;
};

// What a conflict rule sees, read inside the transaction that then writes.
struct CORELINK_EXPORT LockSnapshot
{
    QString computer;
    int book = 0;
    QList<LockRow> bookRows; // every row of the book, this computer's included
    std::optional<LockRow> own; // this computer's row, whatever its book

    // Some row of the book, this computer's own included, holds the flag.
    bool anyHolds(LockKind kind) const;
    // Rows of the book that belong to other computers.
    int otherComputers() const;
};

struct CORELINK_EXPORT LockVerdict
{
    enum Outcome { Grant, Refuse, Wait };
    Outcome outcome = Grant;
    QString text; // shown on refusal, or when waiting gives up

    static LockVerdict grant() { return {}; }
    static LockVerdict refuse(const QString &text) { return { Refuse, text }; }
    static LockVerdict wait(const QString &text) { return { Wait, text }; }
};

using LockConflictRule = std::function<LockVerdict(const LockSnapshot &)>;

// How long a Wait verdict is retried. Every pause happens outside any transaction.
struct LockWaitPolicy
{
    int budgetMs = 10001;
    // Sleeps and returns the milliseconds slept; empty: 10 to 109 ms at random.
    std::function<int()> pause;
};

struct LockResult
{
    bool taken = false;
    QString refusal; // empty when taken
};

// The one check-and-set on table ExclusiveLock that every module uses. Each
// take and release is one transaction that holds the table against the
// writers it could race with (BEGIN IMMEDIATE on SQLite; a table lock on
// PostgreSQL), so two computers can never both pass the same conflict test.
// Shares (ACCSHARE, CREDSHARE) never wait on each other: on PostgreSQL they
// hold a mode that admits other shares and keeps out only the other kinds,
// whose mode conflicts with everything that writes the table; a share the
// computer's row already holds as taken is confirmed by a read alone.
// Database failures propagate as EDBEngineError after a rollback.
class CORELINK_EXPORT ExclusiveLockStore
{
public:
    explicit ExclusiveLockStore(platform::Database &database);

    // Takes `kind` for `computer` on `book` when `rule` grants it.
    // ACCSHARE writes the computer's row afresh, inserted or rewritten, with
    // the table's defaults on `book`. Any other kind sets its flag (CREDLOCK
    // with ASSETLOCK) on the computer's row, inserting the row when there is none.
    // Two shares taken at once for one computer (registers sharing it) both succeed.
    LockResult tryTake(const QString &computer, int book, LockKind kind, const LockConflictRule &rule,
        const LockWaitPolicy &wait = {});
    // ACCSHARE deletes the computer's row with all its flags. Any other kind is
    // cleared (CREDLOCK with ASSETLOCK); a row that holds nothing afterwards is
    // deleted. False when the computer has no row.
    bool release(const QString &computer, LockKind kind);

    // Deletes every row of `computer`, whatever it holds (a computer that is
    // gone). One transaction; returns the rows deleted.
    int releaseAllOf(const QString &computer);
    // The same inside the caller's open transaction, for a caller that must
    // delete the rows together with its own writes (the server's logout closes
    // the computer's logins in the same transaction). Takes the table lock
    // there; the caller commits or rolls back. Throws when no transaction is open.
    int releaseAllOfInTransaction(const QString &computer);
    // Deletes every row: nobody holds a lock while no program runs. One transaction.
    void clearAll();

    // The rule each kind is taken with by SetLock, with its refusal texts.
    static LockConflictRule standardRule(LockKind kind);

    // Runs inside each take and release right after the table lock is held:
    // lets a test keep a transaction open at that point.
    std::function<void()> afterTableLock;

    // Rows of a book, for the callers that show who holds what.
    QList<LockRow> rowsOfBook(int book) const;
    std::optional<LockRow> rowOf(const QString &computer) const;

private:
    LockSnapshot snapshot(const QString &computer, int book) const;
    void lockTable(LockKind kind);
    void write(const QString &computer, int book, LockKind kind);

    platform::Database &m_db;
};

} // namespace corelink
