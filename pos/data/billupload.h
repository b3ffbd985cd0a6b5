#pragma once

#include "pos/data/transferprogress.h"

#include "platform/db/database.h"

#include <QDateTime>
#include <QSet>
#include <QSqlRecord>
#include <QString>
#include <functional>

// Bill upload: sends the bills saved off line (with their lines and payments)
// and the cash movements from the local database to the account book on the
// server. A bill leaves the local database only after its server copy is
// committed; a bill or a cash movement found on both sides is recognised by
// the identity it was made with (an older one without: a bill by code, till,
// amount, time and lines, a movement by its cashier, time and amounts, see
// cashuid.h) and removed locally, never
// booked twice. A stored-value payment is copied like any other and charges no
// card: this register charges a card only with a bill saved on the server, and
// older registers charged it at the swipe.

namespace platform {
class WriteBatch;
}

namespace posdata {

// A bill code the cashier may give a bill: 20 characters ending in a four-digit serial.
bool isUsableBillCode(const QString &code);

class TBillUpload
{
public:
    TBillUpload(platform::Database &server, platform::Database &local,
                TransferProgress &progress = noTransferProgress());

    // The register's current branch and store; every uploaded bill carries them.
    int FilialeID = -1;
    int StoreID = -1;
    // The file one upload holds while it runs (see homelocks.h). Empty: none.
    QString LockFile;
    // Takes the account book's share lock, telling the user when it cannot.
    // Unset counts as refused.
    std::function<bool()> LockAccountBook;
    // Before each bill: true while the share lock holds (taken again when its row
    // went); false stops the upload, the user having been told. Unset: not checked.
    std::function<bool()> ConfirmAccountBookLock;
    // The clock the purge of old local bills goes by.
    std::function<QDateTime()> Now;

    // Fault injection: called before each statement for the server (numbered
    // from 1 over the whole run; a bill's statements on PostgreSQL before each
    // joins the bill's batch, which goes at its commit) and after each server commit.
    std::function<void(int statementNo)> BeforeServerStatement;
    std::function<void()> AfterServerCommit;

    // Bill codes read from the local database at a time: the list of waiting bills is
    // walked a page at a time, so it never sits in memory whole.
    int BillsPerPage = 500;

    // Uploads everything waiting; true when all went or nothing was waiting,
    // false when the upload did not start, stopped, or left a bill without a
    // free code here (the user has been told).
    bool UploadLocalData();

    // What the last call did.
    int billsSent() const { return m_billsSent; }
    int billsFoundOnServer() const { return m_billsFound; }
    int cashRowsSent() const { return m_cashSent; }
    int progressPosition() const { return m_position; }
    // Why the last call did not upload everything, as the user was told; empty when it did,
    // or when the account book's lock refused (the lock's hook has told why).
    const QString &stopReason() const { return m_stopReason; }
    // What still waits in the local database, counted now: "2 bills and 1 cash movement".
    QString waitingHere();

private:
    enum class Outcome { Done, NothingToDo, Restart, Failed };
    enum class BillResult { Sent, AlreadyThere, Gone, Conflict };

    Outcome runOnce();
    // The next page of waiting bill codes after `after` (null: from the first), up to `last`.
    QStringList billCodes(const QString &after, const QString &last);
    BillResult uploadBill(const QString &code);
    // The server refused the bill's code as taken: the same bill there (sent before) is
    // delivered and its local copy goes; any other is a conflict.
    BillResult billOnServer(const QString &code, const QSqlRecord &bill);
    // The server holds the bill under `code` here: its local copy goes.
    BillResult alreadyThere(const QString &code);
    // The server holds this local bill, sent before: the bill with its identity; for a bill
    // without one, by the older rule (billonserver.h).
    bool sentBefore(const QString &code, const QSqlRecord &bill);
    Outcome resolveConflict(const QString &code);
    // No code can be had for the bill: it stays here, the cashier is told why, the rest go.
    Outcome skipBill(const QString &code);
    void uploadCash();
    void numberCashRows();
    // The ids of the local movements the server holds already (sent before, or by a copy of this database).
    QSet<int> cashOnServerAlready();
    void purgeOldBills();

    // Deletes the local bills matching a condition, with their lines and
    // payments, in one local transaction.
    void deleteLocalBills(const QString &condition, const platform::BoundValues &params);
    // The same deletion inside the local transaction open, which it leaves open.
    void deleteLocalRows(const QString &condition, const platform::BoundValues &params);
    // Runs a statement on the server; the rows it affected.
    int serverExec(const QString &sql, const platform::BoundValues &params);
    // Adds a statement to a bill's batch for the server.
    void serverExec(platform::WriteBatch &batch, const QString &sql, const platform::BoundValues &params);
    // Numbers the next statement for the server and runs the fault-injection hook.
    void countServerStatement();
    // A movement the server already holds under its identity or id: the same one, or the upload stops.
    void checkSentBefore(const platform::BoundValues &cash);
    void setPosition(int position);
    void rollBackBoth();
    // Shows why the upload stops and keeps it as the stop reason.
    void tellStop(const QString &text, int kind);

    platform::Database &m_server;
    platform::Database &m_local;
    TransferProgress &m_progress;
    int m_statements = 0;
    int m_position = 0;
    int m_billsSent = 0;
    int m_billsFound = 0;
    int m_cashSent = 0;
    // The book keeps the bills' identities, and the cash movements'.
    bool m_serverUid = false;
    bool m_serverCashUid = false;
    // Bills left here in this run, each named with its reason.
    QSet<QString> m_skipped;
    QString m_stopReason;
};

} // namespace posdata
