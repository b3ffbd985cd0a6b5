/*
 * Keeps one SQL connection per thread for a SQLite or PostgreSQL database and runs statements,
 * transactions and procedure calls over it. Open() must succeed before connection() hands out the
 * calling thread's handle; Close() discards the handles of all threads. A parameterised write
 * takes a parsed form from preparedStatement(), runs it and gives it back through
 * releaseStatement(), which caches it for that thread. The connections, their transaction flags
 * and caches sit in m_threads under m_mutex. Functions registered for SQLite live in a
 * process-wide registry, and a generation counter tells open connections when to load it again.
 */
#include "platform/db/database.h"

#include "platform/db/postgrespipeline.h"
#include "platform/db/postgresprepared.h"
#include "platform/db/postgresstatement.h"
#include "platform/db/postgreswire.h"
#include "platform/db/procedurecall.h"
#include "platform/db/sqlscan.h"
#include "platform/db/storedproc.h"

#include <QAtomicInteger>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QTime>

#include <cerrno>
#include <poll.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <map>
#include <memory>

namespace platform {


namespace {

// The fallback for lockTimeout(), in milliseconds. It limits SQLite's busy wait and PostgreSQL's
// lock_timeout alike, unless the LOCK TIMEOUT parameter gives another value.
constexpr int kBusyTimeoutMs = 5000;

// The session values the programs rely on, whatever the role's or the
// database's settings say; a setting the server does not know is skipped.
// %1: whether transactions are read-only unless they ask otherwise.
const QString kSessionSettings = QStringLiteral(
    "SELECT pg_catalog.set_config(s.name, s.setting, false)"
    "  FROM (VALUES ('default_transaction_read_only', '%1'), ('default_transaction_isolation', 'read committed'),"
    "               ('default_transaction_deferrable', 'off'), ('idle_in_transaction_session_timeout', '0'),"
    "               ('idle_session_timeout', '0'), ('transaction_timeout', '0'), ('search_path', 'public, dbo'),"
    "               ('row_security', 'on'), ('standard_conforming_strings', 'on'), ('extra_float_digits', '1'))"
    "       AS s (name, setting)"
    "  JOIN pg_catalog.pg_settings p ON p.name = s.name");

// Wraps a failure detected by this code, not by the engine, in the engine error type, so callers
// catch one type for both. The code is the general one, and the specific reason is in the text.
EDBEngineError generalError(const QString &text)
{
    return EDBEngineError(DBIERR_UNKNOWNSQL, EDBEngineError::standardText(DBIERR_UNKNOWNSQL), text);
}

// ---- session names ----------------------------------------------------------

QMutex &sessionMutex()
{
    static QMutex m;
    return m;
}

// Maps a trimmed, upper-cased session name to its Database. The pointers are not owned:
// setDatabaseName() enters and removes them, and sessionMutex() must be held around every access.
QHash<QString, Database *> &sessionNames()
{
    static QHash<QString, Database *> names;
    return names;
}

// ---- scalar functions for SQLite ------------------------------------------

struct FunctionEntry
{
    // SQLite reads an argument count of -1 as "any number of arguments".
    int argumentCount = -1;
    ScalarFunction function;
    AggregateFactory aggregate; // set for an aggregate, instead of `function`
};

QMutex &functionMutex()
{
    static QMutex m;
    return m;
}

// Keyed by upper-cased name, so a name has one entry whatever its argument count, and registering
// it again replaces the entry. Access needs functionMutex().
std::map<QString, FunctionEntry> &functionRegistry()
{
    static std::map<QString, FunctionEntry> registry;
    return registry;
}

// Raised after each registration. A connection remembers the number it was loaded at: one loaded
// at 3 sees 4 after a further registration, and its next connection() call registers the functions
// again.
QAtomicInteger<int> functionGeneration{0};

// Goes by the storage class of the value itself, since a SQLite column can hold a different class
// in each row. Text and blobs are copied, because SQLite's buffers are not guaranteed to outlast
// the callback. NULL becomes an invalid QVariant.
QVariant fromSqliteValue(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                          sqlite3_value_bytes(v)));
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_value_blob(v));
        return QVariant(QByteArray(data, sqlite3_value_bytes(v)));
    }
    default:
        return QVariant();
    }
}

// Passes the value through bindableValue() first, so a date a function returns has the same text
// form as a stored one and compares equal to it. That call throws on text holding a NUL character,
// so this must be called where exceptions are caught.
void setSqliteResult(sqlite3_context *ctx, const QVariant &value)
{
    const QVariant v = Database::bindableValue(Engine::SQLite, value);
    if (v.isNull() || !v.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        sqlite3_result_int64(ctx, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_result_double(ctx, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy before the call returns; the local byte
        // array is gone right after.
        sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

// Turns the caught exception into an SQL error of the running statement. Rethrowing it here lets
// the scalar and aggregate callbacks share one set of handlers, from the most specific type to the
// unknown one.
void failWith(sqlite3_context *ctx, const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Exception &e) {
        const QByteArray m = e.message().toUtf8();
        sqlite3_result_error(ctx, m.constData(), int(m.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "function failed", -1);
    }
}

void callScalar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // The user data is the heap copy of the function that registerFunctions() made for this
    // connection, so a later change of the registry cannot pull it away during a call.
    auto *fn = static_cast<ScalarFunction *>(sqlite3_user_data(ctx));
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        args << fromSqliteValue(argv[i]);
    // No exception may cross the engine's C frames.
    try {
        setSqliteResult(ctx, (*fn)(args));
    } catch (...) {
        failWith(ctx, std::current_exception());
    }
}

// SQLite calls this when the function is replaced or its connection closes, which ends the copy
// made in registerFunctions().
void destroyScalar(void *p)
{
    delete static_cast<ScalarFunction *>(p);
}

// One group's state, with the list its rows' values are handed over in: kept from
// row to row, so a sum over many rows allocates nothing per row.
struct AggregateGroup
{
    std::unique_ptr<AggregateState> state;
    QVariantList args;
};

// The group lives behind a pointer in SQLite's per-group memory.
AggregateGroup **aggregateSlot(sqlite3_context *ctx, bool make)
{
    // SQLite zero-fills this memory when it is first asked for and returns the same block for
    // later rows of the group, so a null pointer in the slot marks the first row. Size 0 allocates
    // nothing: the result is then null if no row was stepped.
    return static_cast<AggregateGroup **>(sqlite3_aggregate_context(ctx, make ? int(sizeof(AggregateGroup *)) : 0));
}

void stepAggregate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    AggregateGroup **slot = aggregateSlot(ctx, true);
    if (!slot) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    try {
        if (!*slot) {
            // Held by a unique_ptr until the state exists. If the factory throws, the slot stays
            // null and nothing leaks.
            auto group = std::make_unique<AggregateGroup>();
            group->state = (*static_cast<AggregateFactory *>(sqlite3_user_data(ctx)))();
            *slot = group.release();
        }
        QVariantList &args = (*slot)->args;
        // The list keeps its storage between rows; after the first row of a group the size no
        // longer changes and the elements are simply overwritten.
        args.resize(argc);
        for (int i = 0; i < argc; ++i)
            args[i] = fromSqliteValue(argv[i]);
        (*slot)->state->step(args);
    } catch (...) {
        failWith(ctx, std::current_exception());
    }
}

void finishAggregate(sqlite3_context *ctx)
{
    AggregateGroup **slot = aggregateSlot(ctx, false);
    // Takes the group over before anything can throw, so it is freed on every way out. The slot is
    // then cleared so that SQLite's memory holds no pointer to a deleted group.
    std::unique_ptr<AggregateGroup> group(slot ? *slot : nullptr);
    if (slot)
        *slot = nullptr;
    try {
        // Without a group no row was stepped, as for an aggregate over an empty table. A fresh
        // state then supplies the result, so the aggregate itself decides what "no rows" gives.
        std::unique_ptr<AggregateState> state = group ? std::move(group->state)
                                                      : (*static_cast<AggregateFactory *>(sqlite3_user_data(ctx)))();
        setSqliteResult(ctx, state->result());
    } catch (...) {
        failWith(ctx, std::current_exception());
    }
}

void destroyAggregate(void *p)
{
    delete static_cast<AggregateFactory *>(p);
}

// The driver hands out its native handle in a QVariant, and the type name is checked before the
// cast. Any other driver gives null, which makes registerFunctions() do nothing.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant h = db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(h.constData());
    return nullptr;
}

// A PostgreSQL connection the server ended (a restart, a terminated session) or that
// broke: libpq says so once a statement has met the loss.
bool postgresConnectionBad(const QSqlDatabase &db)
{
    PGconn *conn = postgresHandle(db);
    if (!conn)
        return false;
    // An idle session hears from the server unasked only when it is ended (a database restart,
    // a terminated backend), and its close may come later than its last words: when there is
    // anything to read, one empty statement tells, so the session is known lost before the
    // next statement fails on it. Reading never blocks here.
    if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE) {
        // A zero timeout makes poll() return at once, so a quiet session costs one system call and
        // no round trip to the server.
        pollfd waiting { PQsocket(conn), POLLIN, 0 };
        if (::poll(&waiting, 1, 0) > 0 && PQconsumeInput(conn) && PQstatus(conn) == CONNECTION_OK)
            PQclear(PQexec(conn, ""));
    }
    // A session inside a transaction skips the probe above and is judged by the state libpq last
    // recorded.
    return PQstatus(conn) == CONNECTION_BAD;
}

// Gives every entry to this connection with a heap copy of its own. It may run again on a
// connection that has them already: SQLite replaces a function of the same name and argument count
// and calls the destructor for the old copy.
void registerFunctions(const QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        return;
    // connection() gets here with m_mutex held, so functionMutex() is the inner lock. Code holding
    // functionMutex() must not call into connection(), or two threads could wait for each other.
    QMutexLocker lock(&functionMutex());
    for (const auto &[name, entry] : functionRegistry()) {
        const QByteArray n = name.toUtf8();
        if (entry.aggregate)
            sqlite3_create_function_v2(handle, n.constData(), entry.argumentCount, SQLITE_UTF8,
                                       new AggregateFactory(entry.aggregate), nullptr, stepAggregate,
                                       finishAggregate, destroyAggregate);
        else
            sqlite3_create_function_v2(handle, n.constData(), entry.argumentCount, SQLITE_UTF8,
                                       new ScalarFunction(entry.function), callScalar, nullptr, nullptr,
                                       destroyScalar);
    }
}

// Fills from the right and pads with zeros: 7 with a count of 3 writes "007". The value must not
// be negative, and digits beyond the count are lost, so callers pass values that fit.
void putDigits(char16_t *out, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

// 'yyyy-MM-dd' or 'yyyy-MM-dd HH:mm:ss.zzz' without the general formatter: every
// date-time column of every written row goes through here.
QString storedDateTimeText(QDate date, QTime time)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // Four digits cannot hold other years, so these rare dates take the general formatter.
    if (year < 1 || year > 9999) {
        return time.isValid() ? QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                              : date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    // Ten characters of date, a blank and twelve of time. For 2024-03-07 09:05:02.040 the month
    // starts at 5, the day at 8, the hour at 11 and the milliseconds at 20. There is no
    // terminator, so the length is always passed along.
    char16_t buf[23];
    putDigits(buf, year, 4);
    buf[4] = u'-';
    putDigits(buf + 5, month, 2);
    buf[7] = u'-';
    putDigits(buf + 8, day, 2);
    // An invalid time means a plain date, not midnight: the text ends after the day.
    if (!time.isValid())
        return QString(reinterpret_cast<const QChar *>(buf), 10);
    buf[10] = u' ';
    putDigits(buf + 11, time.hour(), 2);
    buf[13] = u':';
    putDigits(buf + 14, time.minute(), 2);
    buf[16] = u':';
    putDigits(buf + 17, time.second(), 2);
    buf[19] = u'.';
    putDigits(buf + 20, time.msec(), 3);
    return QString(reinterpret_cast<const QChar *>(buf), 23);
}

// A cheap first look: only a statement that starts with EXEC or SELECT can call a procedure.
bool mayCallProcedure(const QString &sql)
{
    for (const QChar c : sql) {
        if (c.isSpace())
            continue;
        const char16_t u = c.toLower().unicode();
        // A leading '-' or '/' may open a comment with the call behind it, so it counts as
        // possible. A wrong yes costs one parse by ProcedureCall; "insert ..." is turned away
        // here.
        return u == u'e' || u == u's' || u == u'-' || u == u'/';
    }
    return false;
}

bool onlyBlanksAndComments(const QString &s, Engine engine)
{
    int i = 0;
    while (i < s.size()) {
        if (s.at(i).isSpace()) {
            ++i;
            continue;
        }
        const bool comment = s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('/');
        // skipNonCode() is asked only at a character that can open a comment. If it does not move,
        // that character is code; anything else that is not blank, such as a quote, counts as code
        // at once.
        const int j = comment ? sqlscan::skipNonCode(s, i, engine) : i;
        if (j == i)
            return false;
        i = j;
    }
    return true;
}

} // namespace

// ---- DatabaseParams ---------------------------------------------------------

int DatabaseParams::indexOf(const QString &name) const
{
    // The first matching line wins. Blanks around the name and its case are ignored, and a line
    // without '=' is a name with no value.
    for (int i = 0; i < m_lines.size(); ++i) {
        const int eq = m_lines.at(i).indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? m_lines.at(i) : m_lines.at(i).left(eq);
        if (key.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Splits at the first '=' and keeps the rest untrimmed: "A=b=c" gives "b=c". A missing name, a
// line without '=' and an empty value all give an empty string, so callers cannot tell them apart.
QString DatabaseParams::Values(const QString &name) const
{
    const int i = indexOf(name);
    if (i < 0)
        return {};
    const QString &line = m_lines.at(i);
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// Replaces the first line of that name in place, so the order of the lines is kept, and appends
// one when there is none.
void DatabaseParams::setValue(const QString &name, const QString &value)
{
    const int i = indexOf(name);
    const QString line = name + QLatin1Char('=') + value;
    if (i < 0)
        m_lines << line;
    else
        m_lines[i] = line;
}

// Appends without looking for the name. A second line of the same name stays hidden behind the
// first, because indexOf() stops there.
void DatabaseParams::Add(const QString &line)
{
    m_lines << line;
}

// ---- Database ---------------------------------------------------------------

Database::Database()
{
    // The number goes into the connection names. It is not reused within the process, unlike an
    // object's address, so two Database objects cannot end up with the same Qt connection.
    static QAtomicInteger<quint64> nextId{1};
    m_id = nextId.fetchAndAddRelaxed(1);
}

Database::Database(const QString &databaseName)
    : Database()
{
    setDatabaseName(databaseName);
}

Database::~Database()
{
    Close();
    // An empty name just removes the entry from the session names, which would otherwise point at
    // a destroyed object.
    setDatabaseName(QString());
}

// The duplicate check comes before any change, so a refused name leaves the old one in force.
// Giving an object its own name again, or the same name in another case, is allowed.
void Database::setDatabaseName(const QString &name)
{
    QMutexLocker lock(&sessionMutex());
    auto &names = sessionNames();
    const QString key = name.trimmed().toUpper();
    if (!key.isEmpty()) {
        auto it = names.constFind(key);
        if (it != names.cend() && it.value() != this)
            throw generalError(QStringLiteral("Duplicate database name '%1'").arg(name));
    }
    // The old key goes before the new one is entered. Renaming "Main" to "MAIN" uses one key for
    // both, and the other order would remove the fresh entry.
    if (!m_sessionName.isEmpty())
        names.remove(m_sessionName.trimmed().toUpper());
    m_sessionName = name;
    if (!key.isEmpty())
        names.insert(key, this);
}

// Returns null for an unknown name. The lock covers the look-up alone and does not keep the object
// alive afterwards; its owner does.
Database *Database::find(const QString &databaseName)
{
    QMutexLocker lock(&sessionMutex());
    return sessionNames().value(databaseName.trimmed().toUpper(), nullptr);
}

void Database::setEndpoint(const Endpoint &endpoint)
{
    m_fixedEndpoint = endpoint;
}

// Worked out anew on each call from the fixed endpoint, if one was set, or from the resolver.
Endpoint Database::endpoint() const
{
    Endpoint ep = m_fixedEndpoint ? *m_fixedEndpoint
                                  : ServerResolver(m_servers, m_home).resolve(m_params.Values(QStringLiteral("SERVER NAME")));
    const QString user = m_params.Values(QStringLiteral("USER NAME"));
    // A user name in the parameters replaces the password as well, even with an empty one, so the
    // endpoint's password is not combined with a different login.
    if (!user.isEmpty()) {
        ep.user = user;
        ep.password = m_params.Values(QStringLiteral("PASSWORD"));
    }
    return ep;
}

// While connected, the endpoint stored by Open() counts, so later changes to the parameters do not
// alter the SQL dialect of a running connection.
Engine Database::engine() const
{
    return m_connected ? m_endpoint.engine : endpoint().engine;
}

// True for an empty name or "master". openConnection() then uses an in-memory SQLite database or
// PostgreSQL's "postgres" database. It reads m_databaseName, so Open() has to set that first.
bool Database::isServerLevel() const
{
    return m_databaseName.isEmpty() || m_databaseName.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0;
}

QString Database::serverDatabaseName() const
{
    return m_databaseName;
}

// The name becomes a file name on SQLite and a quoted identifier on PostgreSQL, so path
// characters, quotes and control characters are refused for both. The limit counts UTF-8 bytes, as
// PostgreSQL does for identifiers: 32 two-byte letters make 64 bytes and are too long.
void Database::checkDatabaseName(const QString &name)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|'`;");
    bool ok = !name.isEmpty() && name == name.trimmed() && !name.startsWith(QLatin1Char('.'))
        && !name.contains(QLatin1String("..")) && name.toUtf8().size() <= 63;
    for (const QChar c : name) {
        if (!ok)
            break;
        if (c.category() == QChar::Other_Control || forbidden.contains(c))
            ok = false;
    }
    if (!ok)
        throw generalError(QStringLiteral("Invalid database name '%1'").arg(name));
}

// Joins the path without checking the name, so a name from outside has to pass checkDatabaseName()
// beforehand.
QString Database::sqliteFile(const Endpoint &endpoint, const QString &name)
{
    return QDir(endpoint.directory).filePath(name + QStringLiteral(".db"));
}

bool Database::makeDataDirectory(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    // Something that exists here but is no directory cannot be used. Missing parents are created
    // with the default mode; only the last directory gets the owner-only mode below.
    if (info.exists() || !QDir().mkpath(info.absolutePath()))
        return false;
    // The files hold password digests and members' details.
    if (::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), 0700) == 0)
        return true;
    // Another process may have created the directory since the check above, which is as good as
    // having made it here.
    return errno == EEXIST && QFileInfo(path).isDir();
}

void Database::setConnected(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void Database::Open()
{
    if (m_connected)
        return;
    const Endpoint ep = endpoint();
    const QString dbName = m_params.Values(QStringLiteral("DATABASE NAME")).trimmed();
    // Stored before the checks because isServerLevel() reads m_databaseName, and connection()
    // below works from both members.
    m_endpoint = ep;
    m_databaseName = dbName;
    if (!isServerLevel())
        checkDatabaseName(dbName);

    // SQLite would create a missing database file without complaint, so a mistyped name has to be
    // caught here. Only a server-level session creates the data directory; a named database
    // expects it to be there.
    if (ep.isSQLite()) {
        if (isServerLevel()) {
            if (!makeDataDirectory(ep.directory))
                throw EDBEngineError(DBIERR_SERVERUNREACHABLE,
                                     EDBEngineError::standardText(DBIERR_SERVERUNREACHABLE), ep.directory);
        } else if (!QFileInfo(ep.directory).isDir()) {
            throw EDBEngineError(DBIERR_SERVERUNREACHABLE, EDBEngineError::standardText(DBIERR_SERVERUNREACHABLE),
                                 ep.directory);
        } else if (!QFileInfo::exists(sqliteFile(ep, dbName))) {
            throw generalError(QStringLiteral("Database '%1' does not exist").arg(dbName));
        }
    }

    // The first connection proves the login and the database; later threads open their own.
    m_connected = true;
    // connection() refuses to work while m_connected is false, so the flag is set ahead of the
    // attempt and taken back if it fails.
    try {
        connection();
    } catch (...) {
        m_connected = false;
        throw;
    }
}

void Database::Close()
{
    QHash<QThread *, ThreadConnection> threads;
    {
        QMutexLocker lock(&m_mutex);
        // Emptying the map and clearing the flag under one lock means that no thread can add a
        // connection between the two. The teardown then works on a private map without holding the
        // mutex.
        threads.swap(m_threads);
        m_connected = false;
    }
    QThread *self = QThread::currentThread();
    for (auto it = threads.begin(); it != threads.end(); ++it) {
        if (it.key() == self) {
            // This copy has to end with its block: Qt expects no handle on a connection to be left
            // when removeDatabase() is called.
            QSqlDatabase db = it.value().handle;
            it.value().statements.clear();
            // Closing drops an open transaction on the engine side too.
            if (it.value().inTransaction && db.isOpen())
                db.rollback();
            db.close();
        }
        // Queries and handles must go before their connection does; what the
        // server held for the connection goes with it.
        it.value().statements.clear();
        it.value().handle = QSqlDatabase();
        QSqlDatabase::removeDatabase(it.value().name);
    }
}

// A missing, unreadable or negative LOCK TIMEOUT gives the fallback: "250" gives 250 and "0" stays
// 0, while "-1" and "abc" give the fallback.
int Database::lockTimeout(int fallback) const
{
    bool ok = false;
    const int ms = m_params.Values(QStringLiteral("LOCK TIMEOUT")).trimmed().toInt(&ok);
    return ok && ms >= 0 ? ms : fallback;
}

// A thread gets the same name each time, so its old connection must be removed from Qt before a
// new one is added under that name.
QString Database::connectionNameFor(QThread *thread) const
{
    return QStringLiteral("tavor-db-%1-%2").arg(m_id).arg(quintptr(thread), 0, 16);
}

// Call with m_mutex held. The pointer leads into the map and is good only until the lock is
// released or an entry is added or removed, so look it up again after relocking.
Database::ThreadConnection *Database::threadConnection() const
{
    auto it = m_threads.find(QThread::currentThread());
    return it == m_threads.end() ? nullptr : &it.value();
}

QSqlDatabase Database::openConnection(const QString &connectionName) const
{
    const bool sqlite = m_endpoint.isSQLite();
    QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                                connectionName);
    if (sqlite) {
        db.setDatabaseName(isServerLevel() ? QStringLiteral(":memory:") : sqliteFile(m_endpoint, m_databaseName));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockTimeout(kBusyTimeoutMs)));
    } else {
        db.setHostName(m_endpoint.host);
        db.setPort(m_endpoint.port);
        db.setUserName(m_endpoint.user);
        db.setPassword(m_endpoint.password);
        db.setDatabaseName(isServerLevel() ? QStringLiteral("postgres") : m_databaseName);
        // A login may give its role settings of its own (ALTER ROLE CURRENT_USER SET ...): what
        // the programs rely on is set for the session, this one before any statement can time out.
        db.setConnectOptions(QStringLiteral("connect_timeout=5 options='-c statement_timeout=0'"));
    }
    if (!db.open()) {
        // The error is copied out first, because the handle it belongs to is dropped before the
        // connection can be removed.
        const QSqlError err = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EDBEngineError::fromConnectError(m_endpoint.engine, err);
    }
    try {
        setUpConnection(db);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return db;
}

// These settings belong to the session, not to the database, so every new connection has to run
// them. The first one that fails throws, and openConnection() then discards the connection.
void Database::setUpConnection(QSqlDatabase &db) const
{
    auto exec = [&](const QString &sql) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw EDBEngineError::fromSqlError(m_endpoint.engine, q.lastError(), sql);
    };
    if (m_endpoint.isSQLite()) {
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        if (!isServerLevel())
            exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        if (ReadOnly)
            exec(QStringLiteral("PRAGMA query_only = ON"));
        registerFunctions(db);
    } else {
        exec(kSessionSettings.arg(ReadOnly ? QLatin1String("on") : QLatin1String("off")));
        exec(QStringLiteral("SET datestyle TO ISO, YMD"));
        exec(QStringLiteral("SET client_min_messages TO WARNING"));
        // As long as SQLite's busy wait: a lock another connection keeps (a till hung mid-save)
        // ends in the lock message, not in a window that never answers.
        exec(QStringLiteral("SET lock_timeout = %1").arg(lockTimeout(kBusyTimeoutMs)));
    }
}

// Returns the calling thread's own connection and opens it on first use. m_mutex is held
// throughout, also while connecting, so openConnection() and setUpConnection() must not take it.
QSqlDatabase Database::connection() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_connected)
        throw generalError(QStringLiteral("Database '%1' is not connected").arg(m_sessionName));
    QThread *thread = QThread::currentThread();
    auto it = m_threads.find(thread);
    if (it != m_threads.end()) {
        QSqlDatabase db = it.value().handle;
        // A lost connection is replaced, but never under an open transaction: its
        // statements would otherwise run outside it. The caller's rollback ends it first.
        if (db.isOpen() && (it.value().inTransaction || !postgresConnectionBad(db))) {
            // Read before the functions are registered. A registration that slips in between
            // leaves an older number stored, so the next call loads the functions once more and
            // misses none.
            const int generation = functionGeneration.loadRelaxed();
            if (m_endpoint.isSQLite() && it.value().functionGeneration != generation) {
                registerFunctions(db);
                it.value().functionGeneration = generation;
            }
            return db;
        }
        if (m_endpoint.engine == Engine::PostgreSQL) {
            PGconn *conn = postgresHandle(db);
            const QString why = conn ? QString::fromLocal8Bit(PQerrorMessage(conn)).simplified() : QString();
            qWarning("%s: the connection to the database server was lost (%s); connecting again", qUtf8Printable(m_sessionName),
                qUtf8Printable(why.isEmpty() ? QStringLiteral("closed") : why));
        }
        // The local handle and the map entry, with its cached statements, must both go before Qt
        // can remove the connection. The new one below takes the same name.
        db = QSqlDatabase();
        m_threads.erase(it);
        QSqlDatabase::removeDatabase(connectionNameFor(thread));
    }
    const QString name = connectionNameFor(thread);
    const int generation = functionGeneration.loadRelaxed();
    QSqlDatabase db = openConnection(name);
    // A new connection starts outside a transaction, with -1 for "no synchronous level to restore"
    // and with no cached statements or clean-up waiting.
    m_threads.insert(thread, ThreadConnection{name, false, generation, -1, db, {}, {}});
    return db;
}

void Database::StartTransaction(Durability durability)
{
    // Called before the lock is taken, because connection() locks m_mutex itself.
    QSqlDatabase db = connection();
    QMutexLocker lock(&m_mutex);
    ThreadConnection *tc = threadConnection();
    if (tc && tc->inTransaction)
        throw generalError(QStringLiteral("A transaction is already active on '%1'").arg(m_sessionName));
    // The SQL below runs without the mutex, so a wait for the write lock does not hold up other
    // threads.
    lock.unlock();
    const bool mayBeLost = durability == Durability::MayBeLost;
    int synchronousAfter = -1;
    // Under WAL, NORMAL leaves the log unflushed at a commit; the database stays whole after a power cut.
    if (mayBeLost && m_endpoint.isSQLite() && !isServerLevel()) {
        QSqlQuery level(db);
        // SQLite numbers the levels 1 for NORMAL, 2 for FULL and 3 for EXTRA, so only a higher one
        // needs lowering: at 2, the 2 is remembered and NORMAL is set. This has to come before
        // BEGIN, since SQLite does not change the level inside a transaction.
        if (level.exec(QStringLiteral("PRAGMA synchronous")) && level.next() && level.value(0).toInt() > 1) {
            synchronousAfter = level.value(0).toInt();
            level.finish();
            if (!level.exec(QStringLiteral("PRAGMA synchronous = NORMAL")))
                throw EDBEngineError::fromSqlError(m_endpoint.engine, level.lastError(), QStringLiteral("PRAGMA synchronous"));
        }
    }
    // SQLite takes the write lock at once, so two writers never deadlock upgrading a read lock.
    const QString sql = m_endpoint.isSQLite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    QSqlQuery q(db);
    bool begun = q.exec(sql);
    QString failed = sql;
    if (begun && mayBeLost && !m_endpoint.isSQLite()) {
        failed = QStringLiteral("SET LOCAL synchronous_commit");
        // SET LOCAL ends with the transaction by itself, so PostgreSQL needs nothing restored. If
        // it is refused, the transaction just begun is rolled back and the flag stays false.
        if (!q.exec(QStringLiteral("SET LOCAL synchronous_commit TO off"))) {
            const QSqlError err = q.lastError();
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw EDBEngineError::fromSqlError(m_endpoint.engine, err, failed);
        }
    }
    lock.relock();
    // The level is recorded even when BEGIN failed, because restoreDurability() below finds it
    // here.
    if ((tc = threadConnection())) {
        tc->inTransaction = begun;
        tc->synchronousAfter = synchronousAfter;
    }
    lock.unlock();
    if (!begun) {
        const QSqlError err = q.lastError();
        restoreDurability(db);
        throw EDBEngineError::fromSqlError(m_endpoint.engine, err, sql);
    }
}

void Database::restoreDurability(QSqlDatabase &db) const
{
    // The swap takes the remembered level and leaves -1 behind, so it is restored once. It has to
    // happen after the transaction has ended, for the same reason that it was lowered before
    // BEGIN.
    int level = -1;
    {
        QMutexLocker lock(&m_mutex);
        if (ThreadConnection *tc = threadConnection())
            std::swap(level, tc->synchronousAfter);
    }
    if (level < 0)
        return;
    QSqlQuery restore(db);
    if (restore.exec(QStringLiteral("PRAGMA synchronous = %1").arg(level)))
        return;
    // Left at the lowered level, later commits on this connection could be lost at a power cut:
    // it is closed instead, and the next statement opens one at the full level.
    qWarning("%s: cannot restore PRAGMA synchronous = %d (%s); the connection is closed", qUtf8Printable(m_sessionName),
        level, qUtf8Printable(restore.lastError().text()));
    // The query lets go of the connection before it closes. connection() then finds the handle
    // closed and opens another.
    restore = QSqlQuery();
    db.close();
}

void Database::Commit()
{
    if (!InTransaction())
        return;
    // The flag is still set here, so connection() returns the very connection the transaction runs
    // on and does not replace it, even if it is lost.
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const QSqlError err = q.lastError();
        // A commit that fails leaves nothing behind: the transaction is rolled back.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        {
            QMutexLocker lock(&m_mutex);
            if (ThreadConnection *tc = threadConnection())
                tc->inTransaction = false;
        }
        restoreDurability(db);
        runServerCleanup();
        throw EDBEngineError::fromSqlError(m_endpoint.engine, err, QStringLiteral("COMMIT"));
    }
    {
        QMutexLocker lock(&m_mutex);
        if (ThreadConnection *tc = threadConnection())
            tc->inTransaction = false;
    }
    restoreDurability(db);
    runServerCleanup();
}

void Database::Rollback()
{
    if (!InTransaction())
        return;
    // Fetched while the flag is still set, so the ROLLBACK goes to the transaction's own
    // connection. The flag is cleared before the statement runs: whatever its outcome, the
    // transaction counts as over, and the next connection() call may replace a lost connection.
    QSqlDatabase db = connection();
    {
        QMutexLocker lock(&m_mutex);
        if (ThreadConnection *tc = threadConnection())
            tc->inTransaction = false;
    }
    QSqlQuery q(db);
    const bool ok = q.exec(QStringLiteral("ROLLBACK"));
    restoreDurability(db);
    // Statements held back while the transaction was in a failed state can run now.
    runServerCleanup();
    if (!ok)
        throw EDBEngineError::fromSqlError(m_endpoint.engine, q.lastError(), QStringLiteral("ROLLBACK"));
}

bool Database::InTransaction() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_connected)
        return false;
    const ThreadConnection *tc = threadConnection();
    return tc && tc->inTransaction;
}

// Speaks for the calling thread's connection alone, and is false if that thread has none.
bool Database::connectionLost() const
{
    QMutexLocker lock(&m_mutex);
    const ThreadConnection *tc = m_connected ? threadConnection() : nullptr;
    return tc && postgresConnectionBad(tc->handle);
}

QStringList Database::tableNames() const
{
    if (m_endpoint.engine == Engine::PostgreSQL) {
        // The driver's own list comes back empty from a lost connection, which read as
        // "no such table"; this one fails as the connection does. Named as the driver names them.
        QSqlQuery q = run(QStringLiteral(
            "select c.relname, n.nspname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
            "where c.relkind in ('r', 'v') and c.relname !~ '^pg_' "
            "and n.nspname not in ('pg_catalog', 'information_schema') and n.nspname !~ '^pg_toast'"));
        QStringList names;
        while (q.next()) {
            // A table in "public" is listed by its bare name, one in another schema with the
            // schema in front, such as "sales.orders".
            const QString schema = q.value(1).toString();
            const QString name = q.value(0).toString();
            names << (schema == QLatin1String("public") ? name : schema + QLatin1Char('.') + name);
        }
        return names;
    }
    QSqlDatabase db = connection();
    QStringList names = db.tables(QSql::Tables) + db.tables(QSql::Views);
    // SQLite reserves this prefix for its own tables, such as sqlite_sequence.
    names.removeIf([](const QString &n) { return n.startsWith(QLatin1String("sqlite_")); });
    return names;
}

QString Database::matchTableName(const QString &name) const
{
    QString wanted = name.trimmed();
    // Old statements qualify tables with the owner ("dbo.Accountstate").
    if (wanted.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        wanted = wanted.mid(4);
    if (wanted.startsWith(QLatin1String("public."), Qt::CaseInsensitive))
        wanted = wanted.mid(7);
    if (wanted.isEmpty())
        return {};
    // Returns the spelling the database uses, not the one asked for, or an empty string when
    // nothing matches. The whole list is read again on each call, so new tables are found at once.
    for (const QString &t : tableNames()) {
        if (t.compare(wanted, Qt::CaseInsensitive) == 0)
            return t;
    }
    return {};
}

QStringList Database::DatabaseList() const
{
    return databaseList(m_connected ? m_endpoint : endpoint());
}

// For SQLite each .db file in the directory is a database, and a missing directory means none.
// Only the last suffix is cut: "shop.2024.db" is listed as "shop.2024".
QStringList Database::databaseList(const Endpoint &endpoint)
{
    QStringList names;
    if (endpoint.isSQLite()) {
        QDir dir(endpoint.directory);
        if (!dir.exists())
            return names;
        for (const QFileInfo &fi : dir.entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name))
            names << fi.completeBaseName();
        return names;
    }
    // A temporary session without parameters has no database name, which makes it server level.
    // The query below is declared after it and so is destroyed first, before the session removes
    // its connection.
    Database server;
    server.setEndpoint(endpoint);
    server.Open();
    QSqlQuery q = server.run(
        QStringLiteral("select datname from pg_database where not datistemplate and datname <> 'postgres' order by datname"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// SQLite names that differ only in case count as the same database. On PostgreSQL they are
// different ones, because createDatabase() quotes the name and so keeps its case.
bool Database::databaseExists(const Endpoint &endpoint, const QString &name)
{
    for (const QString &n : databaseList(endpoint)) {
        if (n.compare(name, endpoint.isSQLite() ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            return true;
    }
    return false;
}

void Database::createDatabase(const Endpoint &endpoint, const QString &name)
{
    checkDatabaseName(name);
    if (endpoint.isSQLite()) {
        if (!makeDataDirectory(endpoint.directory))
            throw EDBEngineError(DBIERR_SERVERUNREACHABLE, EDBEngineError::standardText(DBIERR_SERVERUNREACHABLE),
                                 endpoint.directory);
        const QString file = sqliteFile(endpoint, name);
        // Finds a name that differs only in case, which the exclusive open below might not. That
        // open in turn catches a file created since this check. The file is left empty, which
        // SQLite accepts as a new database.
        if (databaseExists(endpoint, name))
            throw generalError(QStringLiteral("Database '%1' already exists").arg(name));
        QFile f(file);
        // Owner-only; the engine gives its -wal and -shm files the same mode.
        if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly, QFile::ReadOwner | QFile::WriteOwner))
            throw generalError(QStringLiteral("Cannot create database '%1': %2").arg(name, f.errorString()));
        f.close();
        return;
    }
    // CREATE DATABASE cannot run inside a transaction, so it gets a session of its own, where none
    // is open. template0 allows an encoding that differs from the server's default.
    Database server;
    server.setEndpoint(endpoint);
    server.Open();
    // Identifiers cannot be bound; the name was checked above and is quoted here.
    server.execSQL(QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0").arg(name));
}

void Database::dropDatabase(const Endpoint &endpoint, const QString &name)
{
    checkDatabaseName(name);
    if (endpoint.isSQLite()) {
        const QString file = sqliteFile(endpoint, name);
        // The main file goes first, so if it cannot be removed its companions are untouched.
        // Absent files are skipped, which makes dropping an unknown database succeed, as IF EXISTS
        // does below.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFileInfo::exists(file + suffix) && !QFile::remove(file + suffix))
                throw generalError(QStringLiteral("Cannot remove database '%1'").arg(name));
        }
        return;
    }
    Database server;
    server.setEndpoint(endpoint);
    server.Open();
    // FORCE ends the sessions still connected to the database, which would otherwise block the
    // drop.
    server.execSQL(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
}

void Database::registerFunction(const QString &name, int argumentCount, const ScalarFunction &function)
{
    {
        QMutexLocker lock(&functionMutex());
        functionRegistry()[name.toUpper()] = FunctionEntry{argumentCount, function, {}};
    }
    // Raised once the entry is in the registry. A connection that sees the new number is therefore
    // sure to find the function.
    functionGeneration.fetchAndAddRelaxed(1);
}

void Database::registerAggregate(const QString &name, int argumentCount, const AggregateFactory &factory)
{
    {
        QMutexLocker lock(&functionMutex());
        functionRegistry()[name.toUpper()] = FunctionEntry{argumentCount, {}, factory};
    }
    // Open connections pick the aggregate up on their next connection() call, as they do a scalar
    // function.
    functionGeneration.fetchAndAddRelaxed(1);
}

bool Database::hasFunction(const QString &name)
{
    QMutexLocker lock(&functionMutex());
    return functionRegistry().count(name.toUpper()) > 0;
}

// Shared by parameter binding and by the results of SQLite functions, so both yield the same text.
// An invalid date or time becomes NULL; numbers, blobs and nulls pass unchanged.
QVariant Database::bindableValue(Engine engine, const QVariant &value)
{
    Q_UNUSED(engine);
    // Qt's own binding writes a 'T' and converts to UTC; the stored form has a
    // blank and local wall-clock time, so text compares and sorts right.
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        // The reading itself, also one Qt calls invalid because the local zone skips it.
        const QDateTime dt = value.toDateTime();
        return dt.date().isValid() ? QVariant(storedDateTimeText(dt.date(), dt.time())) : QVariant();
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(storedDateTimeText(d, QTime())) : QVariant();
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        return t.isValid() ? QVariant(t.toString(QStringLiteral("HH:mm:ss.zzz"))) : QVariant();
    }
    case QMetaType::QString:
        // PostgreSQL cannot store a NUL in text and libpq would cut the value there; SQLite would
        // keep it, but then the two engines would hold different texts. Refused on both.
        if (value.toString().contains(QChar(0)))
            throw generalError(QStringLiteral("A text value holds a NUL character, which cannot be stored"));
        return value;
    default:
        return value;
    }
}

// The names arrive in the order of the question marks, and a name used twice appears twice, which
// positional binding relies on. Pass null for `names` when just the text is wanted.
QString Database::parseStatement(const QString &sql, Engine engine, QStringList *names)
{
    return sqlscan::replaceMarkers(sql, engine, [names](const QString &name) {
        if (names)
            names->append(name);
        return QStringLiteral("?");
    });
}

QStringList Database::splitScript(const QString &script, Engine engine)
{
    QStringList statements;
    QString current;
    const int n = script.size();
    int i = 0;
    // Drops a piece that holds no code, while a comment in front of a statement stays with it.
    // "select 1; ; -- end" therefore gives one statement, "select 1".
    auto flush = [&] {
        if (!onlyBlanksAndComments(current, engine))
            statements << current.trimmed();
        current.clear();
    };
    while (i < n) {
        // A whole name at once: a '$' inside one opens no dollar quote.
        const int skipped = std::max(sqlscan::skipNonCode(script, i, engine), sqlscan::wordEnd(script, i, engine));
        if (skipped != i) {
            // Literals, comments and names are copied whole, so a semicolon inside one does not
            // split the script.
            current += QStringView(script).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = script.at(i++);
        current += c;
        if (c != QLatin1Char(';'))
            continue;
        // A trigger body holds semicolons of its own; SQLite tells when a statement is whole.
        if (engine == Engine::SQLite && !sqlite3_complete(current.toUtf8().constData()))
            continue;
        // The separator is removed before the statement is stored.
        current.chop(1);
        flush();
    }
    // The last statement may lack its semicolon.
    flush();
    return statements;
}

QSqlQuery Database::run(const QString &statement, const BoundValues &params) const
{
    QSqlDatabase db = connection();
    const Engine eng = m_endpoint.engine;
    QString sql = statement;
    if (mayCallProcedure(statement)) {
        if (const std::optional<ProcedureCall> call = ProcedureCall::parse(statement, eng)) {
            // A procedure the program implements in C++ for this engine comes first.
            QSqlQuery rows(db);
            // Procedures get the database they may write to; running a statement is no change of it.
            if (StoredProc::callRegistered(const_cast<Database &>(*this), *call, params, &rows))
                return rows;
            // SQLite has no stored procedures, so a call that no C++ procedure took can only fail,
            // and saying so here gives a clearer message. PostgreSQL gets the call rewritten as a
            // select on its own function.
            if (call->exec && eng == Engine::SQLite)
                throw EDBEngineError(DBIERR_UNKNOWNSQL, EDBEngineError::standardText(DBIERR_UNKNOWNSQL),
                                     QStringLiteral("Stored procedure '%1' not found").arg(call->name));
            if (call->exec)
                sql = call->selectStatement();
        }
    }
    sql = dropOwnerPrefix(eng, sql);
    QStringList names;
    const QString prepared = parseStatement(sql, eng, &names);
    // The driver's own prepared statements leave each value's type to the server's guess.
    if (eng == Engine::PostgreSQL && !names.isEmpty())
        return runPostgresStatement(*this, sql, params);
    QSqlQuery q(db);
    // The driver streams a forward-only PostgreSQL result and drops its rest when the
    // connection runs anything else; read whole, nothing can cut it short.
    q.setForwardOnly(eng == Engine::SQLite);
    // Numeric columns arrive as doubles, not as strings.
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (names.isEmpty()) {
        // Unprepared, so statements the engine cannot prepare (DDL) run too.
        if (!q.exec(sql))
            throw EDBEngineError::fromSqlError(eng, q.lastError(), sql);
        return q;
    }
    if (!q.prepare(prepared))
        fail(q, sql);
    // Binds by position, looking up each name without regard to case; a repeated name is bound
    // once per marker. A name without a value stops the call before anything runs.
    for (const QString &name : names) {
        auto it = std::find_if(params.cbegin(), params.cend(), [&](const QPair<QString, QVariant> &p) {
            return p.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == params.cend())
            throw generalError(QStringLiteral("No value for parameter '%1'").arg(name));
        q.addBindValue(bindableValue(eng, it->second));
    }
    if (!q.exec())
        fail(q, sql);
    return q;
}

void Database::fail(QSqlQuery &query, const QString &sql) const
{
    throw EDBEngineError::fromSqlError(m_endpoint.engine, query.lastError(), sql);
}

void Database::releaseOnServer(const QString &statement) const
{
    {
        QMutexLocker lock(&m_mutex);
        ThreadConnection *tc = m_connected ? threadConnection() : nullptr;
        // A closed connection has taken its server-side objects with it, so there is nothing to
        // release.
        if (!tc || !tc->handle.isOpen())
            return;
        tc->serverCleanup << statement;
    }
    runServerCleanup();
}

void Database::runServerCleanup() const
{
    QStringList statements;
    PGconn *conn = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        ThreadConnection *tc = m_connected ? threadConnection() : nullptr;
        if (!tc || tc->serverCleanup.isEmpty())
            return;
        conn = postgresHandle(tc->handle);
        // Only PostgreSQL keeps such objects on a server; on another engine the list is simply
        // emptied.
        if (!conn) {
            tc->serverCleanup.clear();
            return;
        }
        // An aborted transaction refuses every statement until it ends.
        if (PQtransactionStatus(conn) == PQTRANS_INERROR)
            return;
        // Taken out under the lock and run after it. When the check above returns early the list
        // stays, and a later Commit(), Rollback() or newly prepared statement tries again.
        statements.swap(tc->serverCleanup);
    }
    for (const QString &statement : std::as_const(statements))
        PQclear(PQexec(conn, statement.toUtf8().constData()));
}

// Call with m_mutex held. This only queues the DEALLOCATEs, one per form the server holds, since a
// failed transaction would refuse them now; runServerCleanup() sends them. A SQLite statement
// needs none, as it is freed with its last reference.
void Database::retire(ThreadConnection &tc, const ThreadConnection::Prepared &st)
{
    if (!st.pg)
        return;
    for (const QByteArray &form : st.pg->forms())
        tc.serverCleanup << QStringLiteral("DEALLOCATE ") + QString::fromLatin1(form);
}

// Returns null for a statement without parameters, which the caller runs directly. Otherwise the
// result is marked busy and must go back through releaseStatement(). If the cached form is in use
// further up the stack, as when a SQLite function runs the same text, a separate copy is made,
// because rebinding would disturb the outer call.
std::shared_ptr<Database::ThreadConnection::Prepared> Database::preparedStatement(const QString &sql) const
{
    // The common case, a statement this thread ran before, takes one lock and one look-up.
    {
        QMutexLocker lock(&m_mutex);
        ThreadConnection *tc = m_connected ? threadConnection() : nullptr;
        // A cached form belongs to the connection it was prepared on; a lost one is replaced below.
        if (tc && tc->handle.isOpen() && (tc->inTransaction || !postgresConnectionBad(tc->handle))) {
            auto it = tc->statements.constFind(sql);
            if (it != tc->statements.cend() && !(*it)->busy) {
                (*it)->busy = true;
                return *it;
            }
        }
    }
    // May replace a lost connection, and its cached statements go with it. The new statement
    // enters the cache only when it is released.
    QSqlDatabase db = connection();
    auto st = std::make_shared<ThreadConnection::Prepared>();
    if (m_endpoint.engine == Engine::PostgreSQL) {
        runServerCleanup();
        // Prepared by libpq on first use with the values' types (the driver's own would leave them to the server).
        st->pg = std::make_shared<PostgresPrepared>(dropOwnerPrefix(Engine::PostgreSQL, sql));
        st->names = st->pg->names();
        if (st->names.isEmpty())
            return nullptr;
        st->busy = true;
        return st;
    }
    const QString prepared = parseStatement(dropOwnerPrefix(m_endpoint.engine, sql), m_endpoint.engine, &st->names);
    if (st->names.isEmpty())
        return nullptr;
    st->query = std::make_shared<QSqlQuery>(db);
    st->query->setForwardOnly(true);
    st->query->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    st->busy = true;
    if (!st->query->prepare(prepared))
        fail(*st->query, sql);
    return st;
}

// Ends the use begun by preparedStatement(). A cached statement that worked just loses its busy
// mark; a new one enters the cache here; a failed one is removed, so a broken form is not used
// again.
void Database::releaseStatement(const QString &sql, const std::shared_ptr<ThreadConnection::Prepared> &st,
                                bool failed) const
{
    // Only this thread uses its connection's statements, so the flag needs no lock.
    st->busy = false;
    if (st->cached && !failed)
        return;
    QMutexLocker lock(&m_mutex);
    ThreadConnection *tc = threadConnection();
    if (!tc)
        return;
    auto it = tc->statements.find(sql);
    if (failed) {
        // The next use prepares afresh.
        if (it != tc->statements.end() && *it == st) {
            st->cached = false;
            tc->statements.erase(it);
        }
        retire(*tc, *st);
        return;
    }
    if (it != tc->statements.end()) {
        retire(*tc, *st); // a nested call's copy was cached first
        return;
    }
    // The cache holds up to 64 texts per connection. The next new text empties it completely,
    // which bounds its size without tracking which statements were used last.
    if (tc->statements.size() >= 64) {
        for (const auto &old : std::as_const(tc->statements)) {
            old->cached = false;
            // One in use up the stack is cached again when it is released.
            if (!old->busy)
                retire(*tc, *old);
        }
        tc->statements.clear();
    }
    st->cached = true;
    tc->statements.insert(sql, st);
}

namespace {

// The values of `params` for markers named `names`, in marker order; names match without regard to case.
QVariantList valuesInMarkerOrder(const QStringList &names, const BoundValues &params)
{
    QVariantList values;
    // With the names id, day, id the list gets three values, the first and last the same.
    // Parameters that no marker asks for are ignored.
    values.reserve(names.size());
    for (const QString &name : names) {
        auto it = std::find_if(params.cbegin(), params.cend(), [&](const QPair<QString, QVariant> &p) {
            return p.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == params.cend())
            throw generalError(QStringLiteral("No value for parameter '%1'").arg(name));
        values.append(it->second);
    }
    return values;
}

// The first row a write gives back (`returning`).
void readReturned(QSqlQuery &q, QVariantList *returned)
{
    // Null means the caller does not want the row. Otherwise the list is cleared first, so an
    // empty list afterwards says that no row came back.
    if (!returned)
        return;
    returned->clear();
    if (!q.isSelect() || !q.next())
        return;
    const int n = q.record().count();
    for (int c = 0; c < n; ++c)
        returned->append(q.value(c));
}

} // namespace

// Values go by position, one per marker, so a name used twice needs its value twice; execSQL() is
// the variant that matches by name.
int Database::execPrepared(const QString &sql, const QVariantList &values, QVariantList *returned) const
{
    const std::shared_ptr<ThreadConnection::Prepared> st = preparedStatement(sql);
    if (!st) {
        if (!values.isEmpty())
            throw generalError(QStringLiteral("The statement has no parameters for %1 values").arg(values.size()));
        QSqlQuery q = run(sql);
        const int affected = q.numRowsAffected();
        readReturned(q, returned);
        q.finish();
        return affected;
    }
    if (values.size() != st->names.size()) {
        // Released as not failed, because the statement was not run and its prepared form is still
        // good.
        releaseStatement(sql, st, false);
        throw generalError(QStringLiteral("The statement has %1 parameters, %2 values given")
                               .arg(st->names.size())
                               .arg(values.size()));
    }
    return execStatement(sql, st, values, returned);
}

// Takes over the busy statement from the caller and expects one value per marker. An error from
// the engine releases it as failed, so the next use prepares it again.
int Database::execStatement(const QString &sql, const std::shared_ptr<ThreadConnection::Prepared> &st,
                            const QVariantList &values, QVariantList *returned) const
{
    if (st->pg) {
        int affected = 0;
        try {
            affected = st->pg->exec(connection(), values, returned, sql);
        } catch (...) {
            releaseStatement(sql, st, true);
            throw;
        }
        releaseStatement(sql, st, false);
        return affected;
    }
    QSqlQuery &q = *st->query;
    const Engine eng = m_endpoint.engine;
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, bindableValue(eng, values.at(i)));
    if (!q.exec()) {
        // Dropping it from the cache does not destroy the query: the caller's shared pointer keeps
        // it alive while fail() reads its error.
        releaseStatement(sql, st, true);
        fail(q, sql);
    }
    // The count and the returned row are read before finish(), which discards the result.
    const int affected = q.numRowsAffected();
    readReturned(q, returned);
    // Finished at once: an SQLite statement left stepping would hold its read lock.
    q.finish();
    releaseStatement(sql, st, false);
    return affected;
}

void Database::execPipelined(const QList<QPair<QString, BoundValues>> &statements,
                             const std::function<void()> &meanwhile) const
{
    const QSqlDatabase db = connection();
    PGconn *conn = requirePostgresHandle(db);
    if (InTransaction())
        throw generalError(QStringLiteral("A transaction is already active on '%1'").arg(m_sessionName));
    // Each text taken from the cache once for the whole batch: a text used on every row is one form.
    QHash<QString, std::shared_ptr<ThreadConnection::Prepared>> held;
    // Held by pointer, so the addresses stored in the queue stay good as this vector grows.
    std::vector<std::unique_ptr<PostgresPrepared>> unmarked;
    std::vector<PostgresValues> values;
    // This reserve is needed for correctness, not just speed: the queue stores the address of each
    // element, and a reallocation would leave those pointers dangling.
    values.reserve(size_t(statements.size()));
    std::vector<PipelinedStatement> queue;
    queue.reserve(size_t(statements.size()));
    try {
        for (const auto &[sql, params] : statements) {
            auto it = held.find(sql);
            if (it == held.end())
                it = held.insert(sql, preparedStatement(sql));
            // A text without markers has no cached form. It gets a statement of its own for this
            // batch and is queued with a null form.
            const PostgresPrepared *statement = *it ? (*it)->pg.get() : nullptr;
            if (!statement) {
                unmarked.push_back(std::make_unique<PostgresPrepared>(dropOwnerPrefix(Engine::PostgreSQL, sql)));
                statement = unmarked.back().get();
            }
            values.emplace_back(valuesInMarkerOrder(statement->names(), params));
            const PostgresPrepared::Form *form = *it ? (*it)->pg->formFor(conn, values.back(), sql) : nullptr;
            queue.push_back({statement, form, &values.back(), sql});
        }
        runPostgresPipeline(conn, queue, meanwhile);
    } catch (...) {
        // After a failure all texts of the batch leave the cache and are prepared afresh on their
        // next use, not just the one that failed.
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            if (*it)
                releaseStatement(it.key(), *it, true);
        }
        throw;
    }
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (*it)
            releaseStatement(it.key(), *it, false);
    }
}

int Database::execSQL(const QString &sql, const BoundValues &params) const
{
    if (mayCallProcedure(sql) && ProcedureCall::parse(sql, m_endpoint.engine)) {
        QSqlQuery q = run(sql, params);
        // Qt reports -1 when the number of rows is unknown, and a procedure may leave no active
        // query; both count as 0 here.
        return q.isActive() ? std::max(0, q.numRowsAffected()) : 0;
    }
    // The markers as the engine's own statement reads them.
    const std::shared_ptr<ThreadConnection::Prepared> st = preparedStatement(sql);
    if (!st) {
        QSqlQuery q = run(sql, params);
        return q.numRowsAffected();
    }
    QVariantList values;
    try {
        values = valuesInMarkerOrder(st->names, params);
    } catch (...) {
        // A missing parameter says nothing against the statement, so it goes back to the cache as
        // good.
        releaseStatement(sql, st, false);
        throw;
    }
    return execStatement(sql, st, values, nullptr);
}

void retryOnLostConnection(const Database &db, const std::function<void()> &work)
{
    try {
        work();
        return;
    } catch (const EDBEngineError &e) {
        // Repeats the work only if the server was unreachable, no transaction is open and this
        // thread's connection is really gone. Inside a transaction a repeat would run without the
        // statements before it. The work must be fit to run twice from its start.
        if (!e.isServerUnreachable() || db.InTransaction() || !db.connectionLost())
            throw;
    }
    // connection() opens a new session during this second run. An error now goes to the caller, as
    // there is no third attempt.
    work();
}

} // namespace platform
