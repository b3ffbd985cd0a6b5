#pragma once

// A database a test or a benchmark makes for itself on the engine of its run.

#include "platform/db/database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// The PostgreSQL server TAVOR_TEST_PG names (postgresql://USER:PASSWORD@HOST:PORT).
platform::Endpoint testServer();

// Drops the database `name` at `endpoint` if it is there (one a run before left).
void dropIfExists(const platform::Endpoint &endpoint, const QString &name);

// Makes the database `name` at `endpoint` as the schema folder `schemaRoot`/`schema` and then
// the SQL files `seeds` make it, by copying a master made so once per process: a fixture
// that makes the same databases for every test runs their statements once. The copy is the
// database's own; dropping it is the caller's business.
void createSeeded(const platform::Endpoint &endpoint, const QString &name, const QString &schemaRoot,
                  const QString &schema, const QStringList &seeds = {});
// Drops the masters createSeeded made (the test program's end).
void dropSeededMasters();

// A database of its own: in a temporary folder on SQLite, on the server of TAVOR_TEST_PG
// otherwise (one of the same name a run before left is dropped first). Made from the schema
// folder `schemaRoot`/`schema` (SchemaRunner's layout), or empty when `schema` is. The
// connection is open; the database goes with the object.
class ScratchBook
{
public:
    ScratchBook(platform::Engine engine, const QString &name, const QString &schemaRoot = {},
                const QString &schema = {}, const QString &sessionName = {});
    // Never raises (it may run while the process ends): a drop that fails is only logged.
    ~ScratchBook();
    ScratchBook(const ScratchBook &) = delete;
    ScratchBook &operator=(const ScratchBook &) = delete;

    platform::Database &db() const { return *m_db; }
    const platform::Endpoint &endpoint() const { return m_endpoint; }
    const QString &name() const { return m_name; }

    // Another, independent connection to the same database (another user).
    std::unique_ptr<platform::Database> openAnother(const QString &sessionName = {}) const;

    // Closes the connection and drops the database now; why it failed, or empty.
    QString drop();

private:
    QTemporaryDir m_dir;
    platform::Endpoint m_endpoint;
    QString m_name;
    std::unique_ptr<platform::Database> m_db;
    bool m_dropped = false;
};

} // namespace testsupport
