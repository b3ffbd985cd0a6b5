#pragma once

#include "platform/db/serverresolver.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace platform {
class Database;
class EDBEngineError;
}

namespace server {

// The server's database chain: reach the database server, make sure the two
// served databases exist (created from the shipped schema when missing, the
// stand-in for attaching the shipped files), then open the account-book index
// database for the login log. Failures are shown in the boxes the operator
// knows and reported through the result.
class AccountBooksDB
{
public:
    AccountBooksDB();
    ~AccountBooksDB();

    // The connection named "AccountBooksDB"; on the index database while the service runs.
    platform::Database &database() { return *m_db; }

    // Server name and aliases the connection resolves with (default: the
    // "SQLServer" setting and the machine's aliases).
    void setServer(const QString &serverName);
    // Prefix of the served database names (default DatabasePrefix()).
    void setDatabasePrefix(const QString &prefix) { m_prefix = prefix; }
    QString databasePrefix() const { return m_prefix; }
    QString dataConcourseName() const;
    QString sampleBookName() const;

    // Asked when the stored login is refused: shows the login dialog, which
    // tries logins on the connection; true when one was accepted. Without it a
    // refused login ends the chain.
    std::function<bool(platform::Database &)> askLogin;
    // The wait splash of the first run, and its end.
    std::function<void(const QString &)> showWaiting;
    std::function<void()> closeWaiting;

    // Fault injection for tests: runs before the first run's print styles are loaded.
    std::function<void()> BeforePrintStyles;

    bool ConnectSqlServer();
    bool AttachDatabases();
    // The whole chain, run at every start of the service.
    bool OpenAccountBooksDB();

    // The served account books the index lists (not deleted), with `prefix` before each name.
    static QStringList listedBooks(const platform::Database &index, const QString &prefix);

    // When the index database was last opened, by the database's clock (LoginLog::databaseNow):
    // the active view of the login log shows the logins it stamped since then.
    QVariant startTime() const { return m_startTime; }

private:
    // Where the connection tried and the database server's reason, for the unreachable box.
    QString unreachableDetail(const platform::EDBEngineError &e) const;
    // Where the connection tried.
    QString serverDescription() const;
    // Where the connection goes; none for a server name that resolves to nothing.
    std::optional<platform::Endpoint> endpoint() const;
    // Logs which login the database server refused, where, and how to store the right one.
    void logRefusedLogin(const platform::EDBEngineError &e) const;
    bool createIfMissing(const QString &name, const QString &schema, bool *created,
        const std::function<void()> &beforeCreating = {});
    // Beside the served databases while the sample book's print styles are still to be loaded.
    QString printStylesPendingFile() const;
    void markPrintStylesPending() const;
    void listSampleBook();
    // Books made by an older schema get the indexes added since; what cannot be
    // made is logged, and the book is used as it is. An index held up by another
    // connection's lock (a register's open transaction) is not waited for: it is
    // tried again a while later, while the server serves.
    void bringBooksUpToDate();
    void retryBooksUpToDateLater();
    void loadPrintStyles();

    std::unique_ptr<platform::Database> m_db;
    QString m_prefix;
    QVariant m_startTime;
    std::unique_ptr<QTimer> m_upToDateRetry;
    // The last ConnectSqlServer failed for want of an answer.
    bool m_unreachable = false;
};

} // namespace server
