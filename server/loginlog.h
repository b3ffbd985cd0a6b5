#pragma once

#include "platform/db/database.h"
#include "wire/commandinfo.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace server {

// One row of table Login as the window shows it, with the account-book name
// looked up in Accountbooks.
struct LoginRow
{
    qint64 logId = 0;
    QString computerNoUser;
    int accountId = 0;
    QString accountName;
    QString accountUser;
    QString computerNoName;
    QString computerNoIP;
    int connectPort = 0;
    QString isActive;
    QString dTime;
    QString loginTime;
    QString logoutTime;

    bool active() const { return isActive == QLatin1String("T"); }
};

// The server's login log (table Login of the index database). Every value is
// bound; nothing a register sends becomes SQL text.
class LoginLog
{
public:
    explicit LoginLog(platform::Database &db);

    // At each opening of the database nobody is logged in any more.
    void markAllInactive();
    // Closes the open entries of an address with the given logout time.
    int closeOpenLogins(const QString &address, const QDateTime &logoutTime);
    // Closes the address's open entries and adds an active one for the login.
    void recordLogin(const wire::TLoginInfo &info, const QString &address, int port, const QDateTime &now);
    // Active logins of one account book, in log order.
    QList<wire::AccountUserEntry> activeUsers(int accountId) const;

    // The database's own clock, as it stamps DTime: a mark for `rows` and `changedRows`.
    QVariant databaseNow() const;
    // The rows of the log: all (null `since`), or those the database stamped (DTime) from the
    // mark `since` on. Not the login time a register sends: that is its own clock's, which
    // may be behind the server's.
    QList<LoginRow> rows(const QVariant &since = QVariant()) const;
    // What changed after a window took its rows: entries after `afterLogId`
    // and entries closed from `closedSince` on (to the second, so a few may
    // come again), with the same `since` filter.
    QList<LoginRow> changedRows(const QVariant &since, qint64 afterLogId, const QDateTime &closedSince) const;
    // Empties the log.
    void clearAll();

private:
    QList<LoginRow> select(const QString &where, const platform::BoundValues &params) const;

    platform::Database &m_db;
};

} // namespace server
