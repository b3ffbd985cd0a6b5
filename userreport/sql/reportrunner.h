#pragma once

// Runs report and test statements. User expressions reach the statement as SQL
// by design, so every statement runs on a connection of its own that cannot
// write (SQLite query_only, a PostgreSQL read-only transaction with a time
// limit), and is sent so that the engine accepts exactly one statement (on
// PostgreSQL the extended protocol). A ';' the engine would read as code is refused before that, with
// a message the user understands.

#include "platform/db/serverresolver.h"
#include "userreport/sql/reportlogin.h"
#include "userreport/sql/sqlgenerator.h"

#include <memory>

namespace platform {
class Database;
class Query;
class EDBEngineError;
} // namespace platform

namespace userreport {

class ReportDialect;

class StatementRunner
{
public:
    virtual ~StatementRunner() = default;
    // Opens the statement and drops its rows; raises with the database's message.
    virtual void check(const ReportStatement &statement) = 0;
};

class ReportStatementRunner : public StatementRunner
{
public:
    // Opens a second connection to the same database as `db`, under `login` when it is set.
    explicit ReportStatementRunner(platform::Database &db, const ReportLogin &login = {});
    ~ReportStatementRunner() override;

    const ReportDialect &dialect() const;
    platform::Database &database() { return *m_db; }

    void check(const ReportStatement &statement) override;
    // Fetches the rows into `target`, which is bound to the read-only connection.
    void open(platform::Query &target, const ReportStatement &statement);

    // Raises "查询语句中不能包含分号(;)" for a ';' the engine reads as ending a statement.
    static void refuseSeparators(const QString &sql, platform::Engine engine);

    // How long one report statement may run on PostgreSQL before the server stops it
    // (a slow or hostile expression must not hold the book); the report then says so.
    static constexpr int DefaultStatementLimitMs = 120000;
    int statementLimitMs = DefaultStatementLimitMs;
    // What a report stopped by the limit says.
    static QString stoppedText(int limitMs);
    // What an engine's own parser refuses below the translator's bounds
    // (exprbounds.h): SQLite about 30 nested brackets or calls and 1,000 terms
    // in a row, PostgreSQL what passes its stack depth.
    static QString tooDeepText(platform::Engine engine);

private:
    template<typename Fn> void readOnly(Fn &&fn);
    // PostgreSQL: what a statement could keep in the session past its transaction is released.
    void leaveNothingBehind();
    // Raises tooDeepText when `e` is the engine saying a statement is too deep for it.
    static void refuseTooDeep(const platform::EDBEngineError &e, platform::Engine engine);
    // Sets a PostgreSQL session's time zone to this machine's.
    static void useTillClock(platform::Database &db);

    std::unique_ptr<platform::Database> m_db;
};

} // namespace userreport
