#pragma once

// A database a benchmark program makes for itself on the engine of its run.

#include "bench/support/benchsupport.h"
#include "platform/db/database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace benchsupport {

// The engine of a benchmark run on benchsupport::engines (its first argument).
platform::Engine engineOf(const benchmark::State &state);

// A database of its own: in a temporary folder on SQLite, on the server of TAVOR_TEST_PG
// otherwise (named after `name` and this process, one a run before left is dropped first).
// `schema` is a folder under SchemaRunner::defaultRoot() ("accountbook"), or empty for an
// empty database. The connection is open; the PostgreSQL database is dropped with the object.
class TemporaryBook
{
public:
    TemporaryBook(platform::Engine engine, const QString &name, const QString &schema = {},
                  const QString &sessionName = {});
    ~TemporaryBook();
    TemporaryBook(const TemporaryBook &) = delete;
    TemporaryBook &operator=(const TemporaryBook &) = delete;

    platform::Database &db() const { return *m_db; }
    const platform::Endpoint &endpoint() const { return m_endpoint; }
    const QString &name() const { return m_name; }

private:
    QTemporaryDir m_dir;
    platform::Endpoint m_endpoint;
    QString m_name;
    std::unique_ptr<platform::Database> m_db;
};

// One fixture per engine, made on first use by `make(engine)` and destroyed after the
// benchmarks, while Qt's SQL layer still exists (not by a static destructor):
//   benchsupport::PerEngine<Book> books(makeBook);   Book &b = books.get(state);
template <class Fixture>
class PerEngine
{
public:
    using Make = std::unique_ptr<Fixture> (*)(platform::Engine);
    explicit PerEngine(Make make) : m_make(make) {}

    Fixture &get(const benchmark::State &state) { return get(engineOf(state)); }
    Fixture &get(platform::Engine engine)
    {
        std::unique_ptr<Fixture> &slot = m_fixtures[engine == platform::Engine::SQLite ? 0 : 1];
        if (!slot) {
            if (!m_fixtures[0] && !m_fixtures[1])
                atExit([this] {
                    for (auto &f : m_fixtures)
                        f.reset();
                });
            slot = m_make(engine);
        }
        return *slot;
    }

private:
    Make m_make;
    std::unique_ptr<Fixture> m_fixtures[2];
};

} // namespace benchsupport
