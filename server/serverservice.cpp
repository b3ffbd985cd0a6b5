#include "server/serverservice.h"

#include "corelink/globals.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "platform/ui/messagebox.h"
#include "server/accountbooksdb.h"
#include "server/allowedpeers.h"
#include "server/databaseworker.h"
#include "server/registerserver.h"
#include "server/servercommands.h"
#include "server/serverlog.h"
#include "server/serverpublic.h"
#include "server/serversettings.h"

#include <QTimer>

#include <limits>
#include <memory>
#include <vector>
#include <sys/resource.h>

namespace server {

ServerService::ServerService(QObject *parent)
    : QObject(parent)
    , m_books(std::make_unique<AccountBooksDB>())
    , m_worker(std::make_unique<DatabaseWorker>())
    , m_logReader(std::make_unique<DatabaseWorker>())
    , m_registers(std::make_unique<RegisterServer>())
    , m_commands(std::make_unique<ServerCommands>(m_books->database(), *m_registers))
    , m_logTimer(new QTimer(this))
{
    m_registers->setCommands(m_commands.get());
    m_commands->setDatabaseWorker(m_worker.get());
    m_workerIdleAt = m_commands->now();
    connect(m_worker.get(), &DatabaseWorker::idle, this, [this] { m_workerIdleAt = m_commands->now(); });
    m_logTimer->setSingleShot(true);
    connect(m_logTimer, &QTimer::timeout, this, [this] {
        m_lastLogTold.restart();
        emit logGrew();
    });
    connect(this, &ServerService::logChanged, this, [this] { askLogRead(true); });
    connect(this, &ServerService::logGrew, this, [this] { askLogRead(false); });
    m_commands->onLogChanged = [this] { logWritten(); };
    m_commands->onInfoSent = [this] { emit connectionsChanged(activeConnections()); };
    // Queued: the check runs its own dialog, which must not open inside a socket's read.
    m_commands->onConnectionCheckRequested = [this] {
        QMetaObject::invokeMethod(this, &ServerService::connectionCheckRequested, Qt::QueuedConnection);
    };
    connect(m_registers.get(), &RegisterServer::connectionsChanged, this, &ServerService::connectionsChanged);
    confirmStop = [](int count) {
        return platform::MessageBox(QStringLiteral("当前服务器共有") + QString::number(count)
                       + QStringLiteral("活动连接。\n是否断开所有连接？"),
                   QStringLiteral("警告"), platform::MB_YESNO)
            == platform::IDYES;
    };
}

namespace {

// What work still running holds when the server ends: kept for the rest of the
// process, never freed under it.
template<class T> void leaveBehind(std::unique_ptr<T> object)
{
    static auto *kept = new std::vector<std::shared_ptr<void>>;
    kept->push_back(std::shared_ptr<T>(std::move(object)));
}

} // namespace

ServerService::~ServerService()
{
    // Connections first: their disconnects must not reach a closed database.
    m_registers->setCommands(nullptr);
    m_registers.reset();
    // Nobody waits for the view any more: a read stuck on the database is left behind.
    const bool readerEnded = m_logReader->stop(0, LogReadStopMs);
    // The logouts of the last connections get a while to reach the database; a
    // database that does not answer holds the end of the program no longer.
    const bool workerEnded = m_worker->stop(DatabaseWorker::ShutdownWaitMs);
    // A job still running uses the database's connection and the worker: neither may go.
    if (!readerEnded)
        leaveBehind(std::move(m_logReader));
    if (!workerEnded)
        leaveBehind(std::move(m_worker));
    if (!readerEnded || !workerEnded) {
        // Its name is free for another server in this process.
        m_books->database().setDatabaseName(QString());
        leaveBehind(std::move(m_books));
    }
}

void ServerService::RequestServiceState(bool wanted)
{
    m_wanted = wanted;
    ApplyServiceState();
}

void ServerService::ApplyServiceState()
{
    if (m_wanted == m_running)
        return;
    if (m_wanted) {
        if (!start()) {
            m_wanted = false;
            emit startFailed();
        }
        return;
    }
    stop();
}

bool ServerService::replyValuesUsable(QString *why) const
{
    // The reply is ";"-separated with no escaping: a ";" in one of these
    // fields would shift the login into the wrong place on every register.
    const ServerCommands::ReplyValues &v = m_commands->replyValues();
    if (v.mainDir.contains(QLatin1Char(';')))
        *why = QStringLiteral("The server folder must not contain \";\": ") + v.mainDir;
    else if (v.login.login.contains(QLatin1Char(';')) || v.login.password.contains(QLatin1Char(';')))
        *why = QStringLiteral("The registers' database login must not contain \";\".");
    else
        return true;
    return false;
}

namespace {

// Each connection holds a descriptor; some are kept back for the database and the log.
int connectionsTheSystemAllows()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<int>::max();
    return std::max(1, int(std::min<rlim_t>(limit.rlim_cur, 1 << 30)) - 64);
}

} // namespace

void ServerService::logWritten()
{
    if (m_logTimer->isActive())
        return;
    const qint64 since = m_lastLogTold.isValid() ? m_lastLogTold.elapsed() : LogRefreshMs;
    m_logTimer->start(int(std::max<qint64>(0, LogRefreshMs - since)));
}

void ServerService::warnOnAdminLogin() const
{
    // Every register would hold the key to every database of the server.
    const QString login = m_commands->replyValues().login.login;
    if (!login.isEmpty() && login.compare(corelink::asSQLLogin, Qt::CaseInsensitive) == 0)
        qCWarning(lcServer).noquote() << QStringLiteral(
            "the database login handed to registers (\"%1\") is the server's own administrative login; "
            "give the registers a login of their own with only the rights they need")
                                             .arg(login);
}

bool ServerService::start()
{
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    if (reg.OpenKey(QStringLiteral("\\Software\\Vantrel\\VTR3\\SystemSet"), true))
        reg.WriteString(QStringLiteral("RemoteDBDir"), corelink::asMainDBDir);

    const ServerSettings settings;
    // A settings file that does not read would leave the server on its defaults (another port).
    if (const QString unreadable = settings.readError(); !unreadable.isEmpty()) {
        platform::MessageBox(unreadable, QStringLiteral("错误"), platform::MB_ICONERROR);
        return false;
    }
    m_commands->setReplyValues({ corelink::asMainDBDir, ServerSettings::registerLogin() });
    QString why;
    if (!replyValuesUsable(&why)) {
        platform::MessageBox(why, QStringLiteral("错误"), platform::MB_ICONERROR);
        return false;
    }
    if (m_commands->replyValues().login.login.isEmpty())
        qCWarning(lcServer) << "no database login is set for the registers; they get an empty one";

    // The database is opened anew: no work of the last run may use its connections meanwhile
    // (the opening closes the logins and locks that work would have closed).
    if (!m_worker->waitIdle(DatabaseWorker::ShutdownWaitMs) || !m_logReader->waitIdle(DatabaseWorker::ShutdownWaitMs)) {
        platform::MessageBox(QStringLiteral("The database has not finished the last logouts; try again."),
            QStringLiteral("错误"), platform::MB_ICONERROR);
        return false;
    }
    if (!m_books->OpenAccountBooksDB())
        return false;
    warnOnAdminLogin();

    const AllowedPeers peers(settings.allowedRegisters());
    for (const QString &bad : peers.problems())
        qCWarning(lcServer).noquote() << QStringLiteral("ignored allowed-register entry \"%1\"").arg(bad);
    m_registers->setAllowedPeers(peers);
    ConnectionLimits limits = m_registers->limits();
    limits.maxConnections = std::max(1, std::min(settings.maxConnections(), connectionsTheSystemAllows()));
    limits.maxPerAddress = std::max(1, settings.maxConnectionsPerAddress());
    limits.idleTimeoutMs = std::clamp(settings.deadPeerSeconds(), 1, 24 * 3600) * 1000;
    m_registers->setLimits(limits);
    m_commands->loginRate().setRate(
        std::max(1, settings.loginsAtOncePerAddress()), std::clamp(settings.loginIntervalSeconds(), 0, 3600) * 1000);

    const int port = settings.ReadServerPort();
    QString error;
    if (port < 1 || port > 65535 || !m_registers->listen(quint16(port), &error)) {
        if (error.isEmpty())
            error = QStringLiteral("Port %1 is no port").arg(port);
        m_books->database().Close();
        platform::MessageBox(error, QStringLiteral("错误"), platform::MB_ICONERROR);
        return false;
    }
    qCInfo(lcServer).noquote() << QStringLiteral("listening on port %1").arg(m_registers->serverPort());
    m_running = true;
    m_view = LogView::Active;
    emit stateChanged(true);
    emit logChanged();
    return true;
}

void ServerService::stop()
{
    const int count = m_registers->activeConnections();
    if (count > 0 && !(confirmStop && confirmStop(count))) {
        // Declined: the server keeps listening.
        m_wanted = true;
        return;
    }
    m_registers->disconnectAll();
    m_registers->stopListening();
    qCInfo(lcServer) << "service stopped";
    m_running = false;
    m_view = LogView::Active;
    emit stateChanged(false);
    emit logChanged();
}

quint16 ServerService::listeningPort() const
{
    return m_running ? m_registers->serverPort() : 0;
}

int ServerService::activeConnections() const
{
    return m_registers->activeConnections();
}

void ServerService::setLogView(LogView view)
{
    m_view = view;
    emit logChanged();
}

QVariant ServerService::logSince() const
{
    return m_view == LogView::Active ? m_books->startTime() : QVariant();
}

// A job under way may stamp a logout before this moment and write it after the
// look that follows: while one is, the mark stays where the worker was last idle.
QDateTime ServerService::logMark() const
{
    return m_worker && m_worker->pending() > 0 ? m_workerIdleAt : m_commands->now();
}

QList<LoginRow> ServerService::logRows() const
{
    platform::Database &db = m_books->database();
    if (!db.Connected())
        return {};
    QList<LoginRow> rows;
    platform::retryOnLostConnection(db, [&] { rows = LoginLog(db).rows(logSince()); });
    return rows;
}

void ServerService::askLogRead(bool whole)
{
    (whole ? m_wantWholeLog : m_wantLogChanges) = true;
    readLog();
}

void ServerService::readLog()
{
    if (m_logReading || !(m_wantWholeLog || m_wantLogChanges))
        return;
    const bool whole = m_wantWholeLog;
    m_wantWholeLog = m_wantLogChanges = false;
    platform::Database &db = m_books->database();
    if (!db.Connected()) {
        if (whole)
            emit logRead({}, true);
        return;
    }
    const QVariant since = logSince();
    const qint64 afterId = m_logMarkId;
    const QDateTime closedSince = m_logMarkTime;
    // Taken as the read is asked for: whatever is closed later, the next read takes.
    const QDateTime mark = logMark();
    auto rows = std::make_shared<QList<LoginRow>>();
    m_logReading = true;
    m_logReader->post(
        QStringLiteral("the login log's view"),
        [&db, rows, whole, since, afterId, closedSince] {
            platform::retryOnLostConnection(db, [&] {
                *rows = whole ? LoginLog(db).rows(since) : LoginLog(db).changedRows(since, afterId, closedSince);
            });
        },
        [this, rows, whole, mark](std::exception_ptr failure) {
            m_logReading = false;
            if (failure) {
                // The marks stay where they were: the next read takes what this one missed.
                m_wantWholeLog = m_wantWholeLog || whole;
                m_registers->logThrottled(QStringLiteral("log view"),
                    QStringLiteral("the login log could not be read: %1").arg(DatabaseWorker::failureText(failure)));
                return;
            }
            m_logMarkTime = mark;
            if (whole)
                m_logMarkId = rows->isEmpty() ? 0 : rows->last().logId;
            for (const LoginRow &r : std::as_const(*rows))
                m_logMarkId = std::max(m_logMarkId, r.logId);
            emit logRead(*rows, whole);
            readLog();
        });
}

bool ServerService::clearLog()
{
    if (m_running) {
        ShowInfo(QStringLiteral("服务器已启动,请暂停服务器再清空！"));
        return false;
    }
    platform::Database &db = m_books->database();
    if (!db.Connected())
        return false;
    LoginLog(db).clearAll();
    emit logChanged();
    return true;
}

bool ServerService::disconnectUser(const LoginRow &row)
{
    if (!m_running || !row.active())
        return false;
    return m_registers->disconnectOne(row.computerNoIP, quint16(row.connectPort));
}

int ServerService::broadcast(const QString &text)
{
    if (!m_running)
        return 0;
    return m_commands->DeliverMessage(ServerCommands::serverMessage(QStringLiteral("ToAll"), text), QString());
}

bool ServerService::sendTo(const LoginRow &row, const QString &text)
{
    if (!m_running || !row.active())
        return false;
    return m_commands->DeliverMessage(ServerCommands::serverMessage(row.computerNoIP, text), QString()) > 0;
}

void ServerService::disconnectAll()
{
    m_registers->disconnectAll();
}

void ServerService::setConnectionCheck(ConnectionCheck *check)
{
    m_commands->setConnectionCheck(check);
}

ConnectionCheck *ServerService::connectionCheck() const
{
    return m_commands->connectionCheck();
}

} // namespace server
