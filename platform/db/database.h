#pragma once

#include "platform/db/engineerror.h"
#include "platform/db/serverresolver.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace platform {

class PostgresPrepared;

// The parameter list of a database ("SERVER NAME=...", "USER NAME=..."): ordered
// lines, names matched without regard to letter case, as the old string list.
class DatabaseParams
{
public:
    QString Values(const QString &name) const;
    void setValue(const QString &name, const QString &value);
    void Add(const QString &line);
    void Clear() { m_lines.clear(); }
    int Count() const { return m_lines.size(); }
    const QStringList &lines() const { return m_lines; }
    void setLines(const QStringList &lines) { m_lines = lines; }

private:
    int indexOf(const QString &name) const;
    QStringList m_lines;
};

// Values bound to a statement in the order their `:name` markers appear.
using BoundValues = QList<QPair<QString, QVariant>>;

// A scalar SQL function implemented in C++ and registered on every SQLite
// connection (on PostgreSQL the schema creates the same function in SQL).
using ScalarFunction = std::function<QVariant(const QVariantList &args)>;

// An aggregate SQL function for SQLite: one state per group, fed the arguments
// of each of its rows; a group of no rows asks a fresh state for its result.
class AggregateState
{
public:
    virtual ~AggregateState() = default;
    virtual void step(const QVariantList &args) = 0;
    virtual QVariant result() const = 0;
};
using AggregateFactory = std::function<std::unique_ptr<AggregateState>()>;

// A database on an engine endpoint, with the old component's shape: a session
// name datasets refer to, parameters, login, connection and transactions.
// Each thread that uses it gets its own connection. Params read: SERVER NAME,
// DATABASE NAME ("master" or empty: the server itself), USER NAME, PASSWORD,
// LOCK TIMEOUT (ms; SQLite waits 5000 by default).
class Database
{
public:
    Database();
    explicit Database(const QString &databaseName);
    ~Database();

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Session name datasets find this database by ("StartupDB"); unique while it lives.
    QString DatabaseName() const { return m_sessionName; }
    void setDatabaseName(const QString &name);
    // Old engine driver name ("MSSQL"); kept for callers that set it, not used to choose the engine.
    QString DriverName;
    bool LoginPrompt = false;
    // Set before Open: every connection's transactions are read-only unless they
    // ask otherwise (PostgreSQL default_transaction_read_only, SQLite query_only).
    bool ReadOnly = false;
    DatabaseParams &Params() { return m_params; }
    const DatabaseParams &Params() const { return m_params; }

    // The `[Servers]` section and the program home the server name resolves with.
    void setServers(const QMap<QString, QString> &servers) { m_servers = servers; }
    void setHome(const QString &home) { m_home = home; }
    // Resolves SERVER NAME now; the login of USER NAME/PASSWORD replaces the endpoint's.
    Endpoint endpoint() const;
    // Uses this endpoint instead of resolving SERVER NAME (tools and tests).
    void setEndpoint(const Endpoint &endpoint);
    Engine engine() const;

    // Throws EDBEngineError: login refused, server unreachable, database missing.
    void Open();
    void Close();
    bool Connected() const { return m_connected; }
    void setConnected(bool value);

    // How a commit waits for the disk. Flushed: once it returns, the commit survives a power
    // cut. MayBeLost: a power cut or a crash of the machine may undo it whole, never in part (a
    // crash of the program alone does not); for writes that are redone when lost. SQLite does
    // not flush its log at such a commit, PostgreSQL does not wait for its log to reach the disk.
    enum class Durability { Flushed, MayBeLost };

    // Transactions belong to the calling thread's connection.
    void StartTransaction(Durability durability = Durability::Flushed);
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // The databases that exist on this database's endpoint (the old server's list).
    QStringList DatabaseList() const;
    // Tables of the open database, as the engine names them. Throws EDBEngineError
    // when the database cannot be asked (a lost connection is no empty database).
    QStringList tableNames() const;
    // The engine's own spelling of a table name, or an empty text when there is no such table.
    QString matchTableName(const QString &name) const;

    // The calling thread's connection, opened on first use; throws when closed. A
    // PostgreSQL connection the server ended is replaced by a new one here, unless
    // a transaction was open on it (that ends with the caller's rollback first).
    QSqlDatabase connection() const;
    // This thread's PostgreSQL connection was ended by the server (a restart, a
    // terminated session) or broke; the next use outside a transaction opens a new one.
    bool connectionLost() const;
    // Prepares, binds and runs one statement; throws EDBEngineError on failure.
    QSqlQuery run(const QString &sql, const BoundValues &params = {}) const;
    // Runs a statement and returns the rows it affected.
    int execSQL(const QString &sql, const BoundValues &params = {}) const;
    // The same for statements run row after row (write-back): `values` follow the
    // statement's markers in order, so nothing is looked up by name. The prepared
    // form is kept per thread and reused. `returned`, when given, receives the
    // first row the statement gives back (a `returning` clause), empty when none.
    // Values go with their types on both engines, as run() binds them.
    int execPrepared(const QString &sql, const QVariantList &values, QVariantList *returned = nullptr) const;

    // Runs a statement that frees what this thread's connection holds on a PostgreSQL
    // server (`CLOSE cursor`, `DEALLOCATE name`): now, or once the transaction has ended
    // when an aborted one refuses statements. Failures are ignored (a rollback may have
    // taken the object already); nothing happens when the connection is gone.
    void releaseOnServer(const QString &statement) const;

    // Databases on an endpoint, without an open Database object.
    static QStringList databaseList(const Endpoint &endpoint);
    static bool databaseExists(const Endpoint &endpoint, const QString &name);
    static void createDatabase(const Endpoint &endpoint, const QString &name);
    static void dropDatabase(const Endpoint &endpoint, const QString &name);
    // Throws EDBEngineError for a name that cannot safely become a file or database name.
    static void checkDatabaseName(const QString &name);
    // The SQLite file of a database.
    static QString sqliteFile(const Endpoint &endpoint, const QString &name);
    // Makes the folder of SQLite files (and its parents) when missing; the folder
    // itself is made owner-only (0700). False when it cannot be made.
    static bool makeDataDirectory(const QString &path);

    // The open database registered under a session name, or null.
    static Database *find(const QString &databaseName);

    // Registered for every SQLite connection opened afterwards (and the open ones).
    static void registerFunction(const QString &name, int argumentCount, const ScalarFunction &function);
    static void registerAggregate(const QString &name, int argumentCount, const AggregateFactory &factory);
    static bool hasFunction(const QString &name);

    // The value as the engine stores it: dates and times as text in the stored form. A text
    // holding a NUL character is refused (EDBEngineError) on both engines.
    static QVariant bindableValue(Engine engine, const QVariant &value);
    // Replaces each `:name` marker (outside quotes and comments as `engine` reads
    // them, not `::`) by `?` and lists the names in marker order; a name used
    // twice is listed twice.
    static QString parseStatement(const QString &sql, Engine engine, QStringList *names);
    // Splits a script into statements at `;` outside quotes, comments, dollar
    // quotes and (SQLite) trigger bodies.
    static QStringList splitScript(const QString &script, Engine engine);

private:
    friend class WriteBatch;
    // PostgreSQL: runs the statements (texts with their values by marker name) in one round
    // trip as one transaction and commits it; each text prepared once per connection, as
    // execSQL's are. Not while this thread has a transaction open.
    // `meanwhile` runs once they are sent (see runPostgresPipeline).
    void execPipelined(const QList<QPair<QString, BoundValues>> &statements,
                       const std::function<void()> &meanwhile) const;

    struct ThreadConnection
    {
        QString name;
        bool inTransaction = false;
        int functionGeneration = 0; // functions registered up to this registry change
        int synchronousAfter = -1; // SQLite: the synchronous level set again when the transaction ends
        QSqlDatabase handle; // kept, so each statement does not look the connection up by name
        // Statements that free server objects, waiting for a transaction that refuses them to end.
        QStringList serverCleanup;
        // Prepared write statements by their text, reused by execSQL and execPrepared.
        struct Prepared
        {
            std::shared_ptr<QSqlQuery> query;       // SQLite
            std::shared_ptr<PostgresPrepared> pg;   // PostgreSQL
            QStringList names;
            bool busy = false;   // a nested call of the same text prepares its own
            bool cached = false; // in `statements`
        };
        QHash<QString, std::shared_ptr<Prepared>> statements;
    };

    QString connectionNameFor(QThread *thread) const;
    // SQLite: sets the synchronous level a MayBeLost transaction lowered back, once it has ended.
    void restoreDurability(QSqlDatabase &db) const;
    QSqlDatabase openConnection(const QString &connectionName) const;
    void setUpConnection(QSqlDatabase &db) const;
    ThreadConnection *threadConnection() const;
    [[noreturn]] void fail(QSqlQuery &query, const QString &sql) const;
    // Runs the statements of `serverCleanup` unless an aborted transaction would refuse them.
    void runServerCleanup() const;
    // A statement that leaves the cache for good: its server forms are freed.
    static void retire(ThreadConnection &tc, const ThreadConnection::Prepared &st);
    // The cached prepared form of `sql` for this thread (made on first use), marked busy; null for
    // a statement without markers. A busy one (nested use) gets a private, uncached copy.
    std::shared_ptr<ThreadConnection::Prepared> preparedStatement(const QString &sql) const;
    // Runs a prepared statement with one value per marker and returns it to the cache.
    int execStatement(const QString &sql, const std::shared_ptr<ThreadConnection::Prepared> &st,
                      const QVariantList &values, QVariantList *returned) const;
    // Returns a statement to the cache after use; a failed one leaves the cache.
    void releaseStatement(const QString &sql, const std::shared_ptr<ThreadConnection::Prepared> &st,
                          bool failed) const;
    QString serverDatabaseName() const;
    // Param "LOCK TIMEOUT" in ms: how long a write waits for another's lock before 0x280F.
    int lockTimeout(int fallback) const;
    bool isServerLevel() const;

    QString m_sessionName;
    DatabaseParams m_params;
    QMap<QString, QString> m_servers;
    QString m_home;
    std::optional<Endpoint> m_fixedEndpoint;
    bool m_connected = false;
    Endpoint m_endpoint;
    QString m_databaseName; // the engine's database, fixed at Open
    quint64 m_id;

    mutable QMutex m_mutex;
    mutable QHash<QThread *, ThreadConnection> m_threads;
};

// Runs `work` once more when it failed because the server had ended this thread's
// connection (a database restart, a terminated session); the retry runs on a new
// one. For work that opens and ends its own transactions, so the failed attempt
// left nothing behind, and that may run twice; never retried while the caller
// still holds a transaction open, which the loss has ended.
void retryOnLostConnection(const Database &db, const std::function<void()> &work);

} // namespace platform
