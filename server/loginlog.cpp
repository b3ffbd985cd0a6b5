/*
 * Keeps the login history in table Login and reads it back for display. recordLogin closes an
 * address's earlier entries before adding the new one, so an address has one active row at a time.
 * Readers take a first set from rows and later additions and closings from changedRows; both only
 * build a condition and leave query and conversion to select. The database reference is borrowed
 * and must outlive this object.
 */
#include "server/loginlog.h"

#include "platform/db/database.h"

#include <QSqlQuery>

namespace server {

using wire::wireTimeText;

LoginLog::LoginLog(platform::Database &db)
    : m_db(db)
{
}

void LoginLog::markAllInactive()
{
    // LogoutTime stays as it was, so changedRows does not report these rows as newly closed.
    m_db.execSQL(QStringLiteral("Update Login set IsActive='F'"));
}

int LoginLog::closeOpenLogins(const QString &address, const QDateTime &logoutTime)
{
    // The test for IsActive='T' keeps the logout times of entries closed earlier from being
    // overwritten.
    return m_db.execSQL(
        QStringLiteral("Update Login set IsActive='F',LogoutTime=:LogoutTime where ComputerNoIP=:ComputerNoIP and IsActive='T'"),
        { { QStringLiteral("LogoutTime"), wireTimeText(logoutTime) }, { QStringLiteral("ComputerNoIP"), address } });
}

void LoginLog::recordLogin(const wire::TLoginInfo &info, const QString &address, int port, const QDateTime &now)
{
    // Both statements or neither: a half-done login would leave the address with no open entry.
    m_db.StartTransaction();
    try {
        // Has to come before the insert: afterwards it would match the new row too and close the
        // login just recorded.
        closeOpenLogins(address, now);
        m_db.execSQL(QStringLiteral("Insert into Login (ComputerNoUser,AccountUser,ComputerNoName,AccountID,LoginTime,"
                                    "IsActive,ComputerNoIP,ConnectPort) Values(:ComputerNoUser,:AccountUser,"
                                    ":ComputerNoName,:AccountID,:LoginTime,:IsActive,:ComputerNoIP,:ConnectPort)"),
            { { QStringLiteral("ComputerNoUser"), info.ComputerNoUser },
                { QStringLiteral("AccountUser"), info.AccountUser },
                { QStringLiteral("ComputerNoName"), info.ComputerNoName },
                { QStringLiteral("AccountID"), info.AccountID }, { QStringLiteral("LoginTime"), info.LoginTime },
                { QStringLiteral("IsActive"), QStringLiteral("T") }, { QStringLiteral("ComputerNoIP"), address },
                { QStringLiteral("ConnectPort"), port } });
        m_db.Commit();
    } catch (...) {
        // Undoes the closing of the old entries as well, then passes the error on to the caller.
        m_db.Rollback();
        throw;
    }
}

QList<wire::AccountUserEntry> LoginLog::activeUsers(int accountId) const
{
    QSqlQuery q = m_db.run(QStringLiteral("Select ComputerNoIP,ComputerNoName,AccountUser from Login "
                                          "where IsActive='T' and  AccountID=:AccountID order by LogID"),
        { { QStringLiteral("AccountID"), accountId } });
    QList<wire::AccountUserEntry> users;
    while (q.next())
        users.append({ q.value(0).toString(), q.value(1).toString(), q.value(2).toString() });
    return users;
}

// Both forms carry milliseconds. If no row comes back the result is null, which rows and
// changedRows take as no time filter.
QVariant LoginLog::databaseNow() const
{
    // The same expression as the column's default, so the mark compares as DTime does.
    QSqlQuery q = m_db.run(m_db.endpoint().isSQLite() ? QStringLiteral("select strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')")
                                                      : QStringLiteral("select localtimestamp(3)"));
    return q.next() ? q.value(0) : QVariant();
}

QList<LoginRow> LoginLog::rows(const QVariant &since) const
{
    platform::BoundValues params;
    QString where;
    if (!since.isNull()) {
        where = QStringLiteral("L.DTime >= :Since");
        params.append({ QStringLiteral("Since"), since });
    }
    return select(where, params);
}

// Example: with afterLogId 41, a new entry 42 is returned by its number, and entry 40 by its
// logout time if it was closed since. Callers must replace rows they already hold, not just
// append. closedSince is turned into text as closeOpenLogins does it, so the two compare alike.
QList<LoginRow> LoginLog::changedRows(const QVariant &since, qint64 afterLogId, const QDateTime &closedSince) const
{
    platform::BoundValues params { { QStringLiteral("After"), afterLogId },
        { QStringLiteral("Closed"), wireTimeText(closedSince) } };
    // The parentheses are needed: the since filter is appended with "and", which binds tighter
    // than "or" and would otherwise restrict only the logout branch.
    QString where = QStringLiteral("(L.LogID > :After or L.LogoutTime >= :Closed)");
    if (!since.isNull()) {
        where += QStringLiteral(" and L.DTime >= :Since");
        params.append({ QStringLiteral("Since"), since });
    }
    return select(where, params);
}

// The condition becomes part of the SQL text, so pass fixed text only and put values in params.
// The left join keeps logins whose account book no longer exists; their accountName is empty.
QList<LoginRow> LoginLog::select(const QString &where, const platform::BoundValues &params) const
{
    QString sql = QStringLiteral(
        "Select L.LogID,L.ComputerNoUser,L.AccountID,A.AccountBooksName,L.AccountUser,L.ComputerNoName,"
        "L.ComputerNoIP,L.ConnectPort,L.IsActive,L.DTime,L.LoginTime,L.LogoutTime "
        "from Login L left join Accountbooks A on A.AccountBooksID=L.AccountID");
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    sql += QStringLiteral(" order by L.LogID");
    QSqlQuery q = m_db.run(sql, params);
    QList<LoginRow> rows;
    while (q.next()) {
        LoginRow r;
        // Columns are read by position, so a change to the select list above must be matched in
        // these indexes.
        r.logId = q.value(0).toLongLong();
        r.computerNoUser = q.value(1).toString();
        r.accountId = q.value(2).toInt();
        r.accountName = q.value(3).toString();
        r.accountUser = q.value(4).toString();
        r.computerNoName = q.value(5).toString();
        r.computerNoIP = q.value(6).toString();
        r.connectPort = q.value(7).toInt();
        r.isActive = q.value(8).toString();
        const QVariant dtime = q.value(9);
        // DTime may arrive as a date-time or as text. Both end up as 19 characters, to the second:
        // left(19) cuts a tail such as ".123".
        r.dTime = dtime.typeId() == QMetaType::QDateTime
            ? dtime.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            : dtime.toString().left(19);
        r.loginTime = q.value(10).toString();
        r.logoutTime = q.value(11).toString();
        rows.append(r);
    }
    return rows;
}

// Active entries go too, so activeUsers finds nobody until the next recordLogin.
void LoginLog::clearAll()
{
    m_db.execSQL(QStringLiteral("delete from Login"));
}

} // namespace server
