/*
 * Connects to the database server and gets its databases ready at start. OpenAccountBooksDB drives
 * this: ConnectSqlServer logs in on "master", AttachDatabases creates the index and the sample
 * book where missing, then m_db is reopened on the index, logins and locks are reset, and
 * bringBooksUpToDate works through the listed books. The order matters, because the list of books
 * is read through m_db and is kept in the index. Trouble in the opening steps is shown and ends in
 * false; trouble with a single book is only logged, and a timer retries books held up by a lock.
 */
#include "server/accountbooksdb.h"

#include "corelink/bookdefinitions.h"
#include "corelink/bookindexes.h"
#include "corelink/exclusivelock.h"
#include "corelink/globals.h"
#include "corelink/regsettings.h"
#include "platform/db/database.h"
#include "platform/db/engineerror.h"
#include "platform/db/schemarunner.h"
#include "platform/settings/paths.h"
#include "platform/settings/serveraliases.h"
#include "platform/ui/messagebox.h"
#include "server/loginlog.h"
#include "server/serverlog.h"
#include "server/serverpublic.h"
#include "server/serversettings.h"
#include "server/setupcommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

namespace server {

using platform::MessageBox;

namespace {

const QString kServerName = QStringLiteral("SERVER NAME");
const QString kDatabaseName = QStringLiteral("DATABASE NAME");
const QString kUserName = QStringLiteral("USER NAME");
const QString kPassword = QStringLiteral("PASSWORD");
// A server started before its database server ends: a service manager has to order them.
const QString kNoRetry = QStringLiteral("The account-book server does not try again: start it once the database server "
                                        "answers (a service manager starts it after the database server).");

QString errorText(const std::exception &e)
{
    // Platform exceptions hand over their text as a QString; for others what() is read in the
    // local encoding.
    if (auto *p = dynamic_cast<const platform::Exception *>(&e))
        return p->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

QString AccountBooksDB::serverDescription() const
{
    // A server name that resolves to nothing: the name itself is all there is.
    const auto where = endpoint();
    return where ? where->describe() : m_db->Params().Values(kServerName);
}

std::optional<platform::Endpoint> AccountBooksDB::endpoint() const
{
    // The callers are already reporting an error, so a server name that cannot be resolved becomes
    // an empty result instead of a second exception.
    try {
        return m_db->endpoint();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString AccountBooksDB::unreachableDetail(const platform::EDBEngineError &e) const
{
    // The old text guesses at the cause; the operator needs where it tried and what the server said.
    const QString why = e.errorCount() > 1 ? e.errors(1).message.trimmed() : e.message();
    return QStringLiteral("\n数据库服务器：%1\n原因：%2").arg(serverDescription(), why);
}

void AccountBooksDB::logRefusedLogin(const platform::EDBEngineError &e) const
{
    // The login dialog is the old way; without a display the log is all the operator has.
    const QString login = m_db->Params().Values(kUserName);
    const QString why = e.errorCount() > 1 ? e.errors(1).message.trimmed() : e.message();
    const QString home = shellWord(QDir::cleanPath(corelink::asCurrDirectory));
    const QString root = shellWord(platform::settingsRoot());
    // By its folder: the operator's PATH rarely holds the build or install folder.
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TSCorvantaSetup"));
    const QString setup = QStringLiteral("%1 --home %2 --settings-root %3").arg(shellWord(tool), home, root);
    // All values go into one arg call, which fills the markers in a single pass: %5 is filled in
    // both places, and a "%1" inside the server's own message is left alone. The password appears
    // only as a placeholder, so the stored one stays out of the log.
    QString message = QStringLiteral("the database server at %1 refused the server's stored login \"%2\": %3; store the right "
                                     "password with: TAVOR_SERVER_DB_LOGIN=%4 TAVOR_SERVER_DB_PASSWORD=<its password> %5 configure "
                                     "(another login's name also needs --replace), then check it with: %5 check server")
                          .arg(serverDescription(), login, why, shellWord(login), setup);
    // A password the set-up made up is known to no one: the set-up renews it.
    const auto where = endpoint();
    if (where && !where->isSQLite())
        message += QStringLiteral("; a password the set-up made up, which no one knows, is renewed by running the set-up again "
                                  "with the options it was given and --repair-logins: %1, then start this server again")
                       .arg(repairLoginsCommand(QStringLiteral("postgresql://ADMIN@%1:%2")
                                                    .arg(where->host.contains(u':') ? u'[' + where->host + u']' : where->host)
                                                    .arg(where->port),
                           QDir::cleanPath(corelink::asCurrDirectory), platform::settingsRoot(), SetupOptions::stored()));
    qCWarning(lcServer).noquote() << message;
}

AccountBooksDB::AccountBooksDB()
    : m_db(std::make_unique<platform::Database>(QStringLiteral("AccountBooksDB")))
    , m_prefix(DatabasePrefix())
{
    m_db->DriverName = QStringLiteral("MSSQL");
    m_db->LoginPrompt = false;
    setServer(ServerSettings().sqlServerName());
}

AccountBooksDB::~AccountBooksDB() = default;

void AccountBooksDB::setServer(const QString &serverName)
{
    // The connection stays closed after the switch; ConnectSqlServer opens it with the new name.
    m_db->Close();
    m_db->setServers(platform::serverAliases());
    m_db->setHome(corelink::asCurrDirectory);
    m_db->Params().setValue(kServerName, serverName);
}

QString AccountBooksDB::dataConcourseName() const
{
    // The old name carried a trailing blank that the old engine ignored; ours would not.
    return m_prefix + QStringLiteral("DataConcourse");
}

QString AccountBooksDB::sampleBookName() const
{
    return m_prefix + QStringLiteral("Sample1");
}

bool AccountBooksDB::ConnectSqlServer()
{
    corelink::asVersionNumber = QStringLiteral("9.21");
    m_db->Close();
    // "master" is there before any of the shop's databases, so the login can be tried on a first
    // start too.
    m_db->Params().setValue(kDatabaseName, QStringLiteral("master"));
    corelink::asSQLLogin = corelink::ReadWordFromReg(QStringLiteral("SQLLogin"));
    corelink::asSQLPassword = corelink::ReadWordFromReg(QStringLiteral("SQLPassword"));
    // An empty login and "MYNAME", in upper or lower case, both count as not set and fall back to
    // "sa". The password read above is kept either way.
    if (corelink::asSQLLogin.isEmpty() || corelink::asSQLLogin.toUpper() == QLatin1String("MYNAME"))
        corelink::asSQLLogin = QStringLiteral("sa");
    m_db->Params().setValue(kUserName, corelink::asSQLLogin);
    m_db->Params().setValue(kPassword, corelink::asSQLPassword);
    // A local server keeps its files in the data folder; it must be there to be reached.
    platform::Database::makeDataDirectory(corelink::asDataDirectory);
    try {
        m_db->Open();
        return true;
    } catch (const platform::EDBEngineError &e) {
        if (e.isLoginRefused()) {
            logRefusedLogin(e);
            // The database server's login mode is not ours to change (ResetSqlLoginMode
            // answers false), so a refused login goes straight to the dialog.
            if (corelink::ResetSqlLoginMode()) {
                corelink::ReStartSQLServer();
                // One more attempt after the restart. If it fails too, the empty handler lets
                // control fall through to the login dialog below.
                try {
                    m_db->Close();
                    m_db->Open();
                    return true;
                } catch (const platform::EDBEngineError &) {
                }
            }
            MessageBox(QStringLiteral("数据库用户名 或 密码错误,请更正！"), QStringLiteral("连接数据库错误！"),
                platform::MB_ICONWARNING);
            // The dialog works on m_db itself and its answer becomes the result. With no askLogin
            // installed, a refused login ends the start here.
            return askLogin && askLogin(*m_db);
        }
        if (e.isServerUnreachable()) {
            // Remembered for OpenAccountBooksDB, whose own message would otherwise blame the
            // installation or the login.
            m_unreachable = true;
            MessageBox(QStringLiteral("无法连接数据库 1.可能SQL SERVER 没有启动,重新你的机器即可正常运行 "
                                      "2.服务器是否启动或网络是否正常")
                    + unreachableDetail(e) + QStringLiteral("\n") + kNoRetry,
                QStringLiteral("错误"), platform::MB_ICONWARNING);
            return false;
        }
        MessageBox(e.message(), QStringLiteral("错误"), platform::MB_ICONWARNING);
        return false;
    }
}

// True means the database is there, whether found or just made; *created tells which.
// beforeCreating runs only when it is missing and ahead of the creation, so an exception from it
// prevents the creation. Exceptions are shown to the operator and turned into false.
bool AccountBooksDB::createIfMissing(
    const QString &name, const QString &schema, bool *created, const std::function<void()> &beforeCreating)
{
    *created = false;
    try {
        const platform::Endpoint endpoint = m_db->endpoint();
        if (platform::Database::databaseExists(endpoint, name))
            return true;
        if (beforeCreating)
            beforeCreating();
        platform::SchemaRunner::createDatabase(endpoint, name, platform::SchemaRunner::defaultRoot(), schema);
        *created = true;
        return true;
    } catch (const std::exception &e) {
        platform::ShowMessage(errorText(e));
        return false;
    }
}

QString AccountBooksDB::printStylesPendingFile() const
{
    // Kept on disk, not in memory, so the unfinished state outlives the process.
    return QDir(corelink::asDataDirectory).filePath(sampleBookName() + QStringLiteral(".printstyles-pending"));
}

void AccountBooksDB::markPrintStylesPending() const
{
    QFile marker(printStylesPendingFile());
    // The write only fills a buffer. The flush makes a full disk show up here, before the book is
    // created, and not unnoticed when the file closes.
    if (!marker.open(QIODevice::WriteOnly) || marker.write("print styles still to be loaded\n") < 0 || !marker.flush()) {
        throw platform::Exception(QStringLiteral("%1 cannot be written: %2").arg(marker.fileName(), marker.errorString()));
    }
    marker.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

void AccountBooksDB::listSampleBook()
{
    // A new index lists the sample book, as the shipped index file did.
    platform::Database db;
    // A connection of its own, because m_db is still on "master" at this point.
    db.setEndpoint(m_db->endpoint());
    db.Params().setValue(kDatabaseName, dataConcourseName());
    db.Open();
    // DELFLAG 'F' makes listedBooks return the row, and 'Sample1' behind the prefix gives the same
    // name as sampleBookName, so the sample book is brought up to date with the others.
    db.execSQL(QStringLiteral("insert into Accountbooks (AccountBooksID,AccountBooksName,CORPNAME,POTransferFlag,"
                              "DELFLAG,LASTOPENFLAG,GUID) values (1,'Sample1','','T','F','T',:GUID)"),
        { { QStringLiteral("GUID"), QUuid::createUuid().toString(QUuid::WithBraces).toUpper() } });
}

// How long the start waits on another connection's lock for an index, and when it tries again.
constexpr int kUpToDateLockWaitMs = 2000;
constexpr int kUpToDateRetryMs = 60000;

void AccountBooksDB::retryBooksUpToDateLater()
{
    // The timer is made and connected once and then reused; connecting on each call would run the
    // upgrade several times per timeout. It belongs to this object, so it cannot fire after the
    // object is gone.
    if (!m_upToDateRetry) {
        m_upToDateRetry = std::make_unique<QTimer>();
        m_upToDateRetry->setSingleShot(true);
        QObject::connect(m_upToDateRetry.get(), &QTimer::timeout, [this] {
            // Called from the event loop, where an exception must not escape from a slot.
            try {
                bringBooksUpToDate();
            } catch (const std::exception &e) {
                qCWarning(lcServer).noquote() << "the account books could not be brought up to date:" << errorText(e);
            }
        });
    }
    // Starting a timer that is already running begins the wait anew, so there is at most one retry
    // pending.
    m_upToDateRetry->start(kUpToDateRetryMs);
}

QStringList AccountBooksDB::listedBooks(const platform::Database &index, const QString &prefix)
{
    QStringList names;
    // In SQL a null DELFLAG is not "different from 'T'" but unknown, so it needs its own test or
    // those books would be left out. The table holds bare names; the prefix turns them into
    // database names.
    QSqlQuery rows = index.run(QStringLiteral("select AccountBooksName from Accountbooks where DELFLAG <> 'T' "
                                              "or DELFLAG is null order by AccountBooksID"));
    while (rows.next())
        names << prefix + rows.value(0).toString();
    return names;
}

void AccountBooksDB::bringBooksUpToDate()
{
    // Outside the try blocks on purpose of the result: if the list cannot be read, the exception
    // reaches the caller, and at start OpenAccountBooksDB then fails.
    const QStringList names = listedBooks(*m_db, m_prefix);
    const platform::Endpoint endpoint = m_db->endpoint();
    bool retryLater = false;
    const corelink::BookLogins logins { ServerSettings::registerLogin().login, ServerSettings::reportLogin().login };
    QList<std::pair<QString, QStringList>> callable;
    try {
        callable.append({ dataConcourseName(), corelink::functionsStillCallable(*m_db, logins) });
    } catch (const std::exception &e) {
        qCWarning(lcServer).noquote() << dataConcourseName() << "could not be checked:" << errorText(e);
    }
    for (const QString &name : std::as_const(names)) {
        // Each book has its own try, so one that cannot be opened or upgraded does not keep the
        // rest from their turn.
        try {
            // A book can be listed without having a database; it is passed over without a message.
            if (!platform::Database::databaseExists(endpoint, name))
                continue;
            platform::Database book;
            book.setEndpoint(endpoint);
            book.Params().setValue(kDatabaseName, name);
            // Without a limit, a register's open transaction could hold up the whole start. Two
            // seconds apply to this connection only.
            book.Params().setValue(QStringLiteral("LOCK TIMEOUT"), QString::number(kUpToDateLockWaitMs));
            book.Open();
            // The report functions are the reports' login's to call, the others the registers'.
            const corelink::BookUpgrade done
                = corelink::bringBookUpToDate(book, corelink::kAccountBookSchema, logins.reports, logins.registers);
            // Collected per database so that a single warning after the loop can cover them
            // together. A book whose upgrade threw adds nothing here.
            callable.append({ name, done.stillCallable });
            if (!done.created.isEmpty())
                qCInfo(lcServer).noquote() << name << "brought up to date:" << done.created.join(QStringLiteral(", "));
            for (const QString &why : done.failed)
                qCWarning(lcServer).noquote() << name << "is not up to date:" << why;
            if (!done.waiting.isEmpty()) {
                qCWarning(lcServer).noquote() << name << "is not up to date:" << done.waiting.join(QStringLiteral(", "))
                                              << "waited on another connection's lock (a register's open transaction);"
                                              << "tried again in" << kUpToDateRetryMs / 1000 << "s";
                // Only a lock leads to another attempt, since it passes by itself; the entries in
                // done.failed and exceptions are just logged. One waiting book makes the retry go
                // through the whole list again.
                retryLater = true;
            }
        } catch (const std::exception &e) {
            qCWarning(lcServer).noquote() << name << "could not be brought up to date:" << errorText(e);
        }
    }
    if (const QString warning = corelink::stillCallableWarning(callable); !warning.isEmpty())
        qCWarning(lcServer).noquote() << "the shop's databases differ from a fresh set-up:" << warning;
    if (retryLater)
        retryBooksUpToDateLater();
}

void AccountBooksDB::loadPrintStyles()
{
    if (BeforePrintStyles)
        BeforePrintStyles();
    // Another separate connection, this time to the sample book, closed when it goes out of scope.
    platform::Database startup(QStringLiteral("StartupDB"));
    startup.setEndpoint(m_db->endpoint());
    startup.Params().setValue(kDatabaseName, sampleBookName());
    startup.Open();
    QSqlQuery rows = startup.run(QStringLiteral("select PrintStyleID from PrintStyle order by PrintStyleID"));
    QList<int> ids;
    while (rows.next())
        ids.append(rows.value(0).toInt());
    // The ids are collected first and the query is finished before the updates, so no open result
    // set is left on the connection that writes.
    rows.finish();
    for (int id : std::as_const(ids)) {
        // The sign of the id plays no part in the file name: 12 and -12 both read Rpt/12.Rpt,
        // while the update below uses the id as it is.
        const QString file = corelink::asCurrDirectory + QStringLiteral("/Rpt/") + QString::number(qAbs(id))
            + QStringLiteral(".Rpt");
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            ShowInfo(QStringLiteral("文件不存： ") + file);
            // A file that cannot be opened is reported and its style keeps its present Data. It
            // does not fail the load; only an exception makes AttachDatabases keep the marker.
            continue;
        }
        startup.execSQL(QStringLiteral("update PrintStyle set Data=:Data where PrintStyleID=:PrintStyleID"),
            { { QStringLiteral("Data"), f.readAll() }, { QStringLiteral("PrintStyleID"), id } });
    }
}

bool AccountBooksDB::AttachDatabases()
{
    bool created = false;
    if (!createIfMissing(dataConcourseName(), QStringLiteral("dataconcourse"), &created))
        return false;
    // True only in the run that made the index, so the sample book's row is not inserted a second
    // time at later starts.
    if (created) {
        try {
            listSampleBook();
        } catch (const std::exception &e) {
            platform::ShowMessage(errorText(e));
            return false;
        }
    }
    // Marked before the book is made and unmarked once its print styles are in, so a first
    // run that fails on them (or dies) loads them on the next start instead of never.
    if (!createIfMissing(sampleBookName(), QStringLiteral("accountbook"), &created, [this] { markPrintStylesPending(); }))
        return false;
    // The marker decides, not created: an ordinary start finds none and is done, while a start
    // after an interrupted first run finds the book present and still loads the styles.
    if (!QFileInfo::exists(printStylesPendingFile()))
        return true;
    if (showWaiting)
        showWaiting(QStringLiteral("系统正为第一次运行准备数据..."));
    try {
        loadPrintStyles();
    } catch (const std::exception &e) {
        // The waiting notice is closed on this path as well, before the error is shown, or it
        // would stay up after the failure.
        if (closeWaiting)
            closeWaiting();
        ShowInfo(QStringLiteral("出错信息为：") + errorText(e));
        return false;
    }
    if (closeWaiting)
        closeWaiting();
    // Failing to remove the marker does not fail the start, because loading again just writes the
    // same rows once more.
    if (!QFile::remove(printStylesPendingFile()))
        qCWarning(lcServer).noquote() << printStylesPendingFile() << "cannot be removed; the print styles are loaded again at the next start";
    return true;
}

bool AccountBooksDB::OpenAccountBooksDB()
{
    m_db->Close();
    // Cleared for each attempt, so an earlier unreachable server does not colour the message for a
    // later failure of another kind.
    m_unreachable = false;
    if (!ConnectSqlServer()) {
        // The old words guess at a missing installation or login; a database server that
        // did not answer is neither.
        MessageBox(QStringLiteral("SQLSERVER未安装或未设置好登陆账号和密码!")
                + (m_unreachable ? QStringLiteral("\n(here the database server did not answer, as said above: the "
                                                  "installation and the login were not the cause)")
                                 : QString()),
            QStringLiteral("错误"), platform::MB_ICONERROR);
        return false;
    }
    if (!AttachDatabases()) {
        MessageBox(QStringLiteral("选择账套数据库失败!"), QStringLiteral("错误"), platform::MB_ICONERROR);
        return false;
    }
    try {
        // The database name takes effect on opening, so the connection is closed on "master" and
        // opened again on the index.
        m_db->Close();
        m_db->Params().setValue(kDatabaseName, dataConcourseName());
        m_db->Open();
        // All this connection writes (login entries, lock releases) is reset at
        // every start, so a crash loses nothing by not waiting for the disk; and
        // a login must not cost every register a disk flush.
        m_db->execSQL(m_db->endpoint().isSQLite() ? QStringLiteral("PRAGMA synchronous = NORMAL")
                                                  : QStringLiteral("SET synchronous_commit = off"));
        m_startTime = LoginLog(*m_db).databaseNow();
        // Logins and locks left by the previous run belong to sessions that ended with it. They
        // are cleared before this method reports success, so stale entries do not block a
        // register.
        LoginLog(*m_db).markAllInactive();
        corelink::ExclusiveLockStore(*m_db).clearAll();
        bringBooksUpToDate();
    } catch (const std::exception &e) {
        // A failure partway leaves no half-prepared connection open behind the false result.
        m_db->Close();
        MessageBox(errorText(e), QStringLiteral("错误"), platform::MB_ICONERROR);
        return false;
    }
    return true;
}

} // namespace server
