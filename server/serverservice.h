#pragma once

#include "server/loginlog.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>

class QTimer;

namespace server {

class AccountBooksDB;
class ConnectionCheck;
class DatabaseWorker;
class RegisterServer;
class ServerCommands;

// The service state of the server (stopped / running) and the operator's
// commands on it, apart from any window. The window forwards its menus here
// and shows what the signals report.
class ServerService : public QObject
{
    Q_OBJECT
public:
    explicit ServerService(QObject *parent = nullptr);
    ~ServerService() override;

    AccountBooksDB &accountBooks() { return *m_books; }
    RegisterServer &registers() { return *m_registers; }
    ServerCommands &commands() { return *m_commands; }
    // Where the logins', logouts' and answers' database work runs, off the event loop.
    DatabaseWorker &databaseWorker() { return *m_worker; }

    // Asked before a stop while registers are connected (count given): true
    // to disconnect them. The default asks in a Yes/No box.
    std::function<bool(int)> confirmStop;

    bool running() const { return m_running; }
    bool wanted() const { return m_wanted; }
    // Stores the wanted state and applies it at once.
    void RequestServiceState(bool wanted);
    void ApplyServiceState();

    // The listening port of the running service (0 when stopped).
    quint16 listeningPort() const;
    int activeConnections() const;

    // The login log: the entries since the database was last opened, or all.
    enum class LogView { Active, All };
    void setLogView(LogView view);
    LogView logView() const { return m_view; }
    // All rows of the view, read here and now: it waits on the database, so the
    // loop takes them from logRead instead.
    QList<LoginRow> logRows() const;
    // Logins and logouts are told at most this often (logGrew), so a burst of
    // them costs the window a few reads, not one each.
    static constexpr int LogRefreshMs = 250;
    // How long the end of the program waits for a read of the view under way.
    static constexpr int LogReadStopMs = 1000;
    // Empties the log; only while stopped ("服务器已启动,请暂停服务器再清空！" otherwise).
    bool clearLog();

    // Operator commands. Both return false when the service is not running or
    // the row is not an active login.
    bool disconnectUser(const LoginRow &row);
    int broadcast(const QString &text);
    bool sendTo(const LoginRow &row, const QString &text);
    void disconnectAll();

    // The refresh dialog's check while it is open (null otherwise).
    void setConnectionCheck(ConnectionCheck *check);
    ConnectionCheck *connectionCheck() const;

signals:
    void stateChanged(bool running);
    // The start failed: the program ends.
    void startFailed();
    // The view changed as a whole: it is read again (logRead, whole).
    void logChanged();
    // Entries were added or closed: those are read (logRead, not whole).
    void logGrew();
    // A read of the view came back: every row of it (`whole`), or the entries added or
    // closed since the last read (a few may come again).
    void logRead(const QList<LoginRow> &rows, bool whole);
    void connectionsChanged(int count);
    // A register asked for the connection check (code 6).
    void connectionCheckRequested();

private:
    bool start();
    void stop();
    bool replyValuesUsable(QString *why) const;
    void warnOnAdminLogin() const;
    void logWritten();
    QVariant logSince() const;
    // The view is read on a thread of its own, one read at a time; what is asked
    // meanwhile is read once that one is back.
    void askLogRead(bool whole);
    void readLog();

    std::unique_ptr<AccountBooksDB> m_books;
    std::unique_ptr<DatabaseWorker> m_worker;
    // The view's reads: a read stuck on the database holds neither the loop nor the logins.
    std::unique_ptr<DatabaseWorker> m_logReader;
    bool m_logReading = false;
    bool m_wantWholeLog = false;
    bool m_wantLogChanges = false;
    std::unique_ptr<RegisterServer> m_registers;
    std::unique_ptr<ServerCommands> m_commands;
    bool m_running = false;
    bool m_wanted = false;
    LogView m_view = LogView::Active;
    QTimer *m_logTimer;
    QElapsedTimer m_lastLogTold;
    // Where the window's rows end: the last entry and the time they were taken.
    qint64 m_logMarkId = 0;
    QDateTime m_logMarkTime;
    // When the database worker last had nothing under way: a job given since
    // stamps its login or logout from then on.
    QDateTime m_workerIdleAt;
    // The time from which a look at the log misses no entry closed later.
    QDateTime logMark() const;
};

} // namespace server
