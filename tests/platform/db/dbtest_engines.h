#pragma once

#include "platform/db/database.h"
#include "tests/support/scratchbook.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace dbtest {

// The engines the database tests run on: SQLite always, PostgreSQL when
// TAVOR_TEST_PG names a server (postgresql://USER:PASSWORD@HOST:PORT).
std::vector<platform::Engine> engines();
std::string engineName(const testing::TestParamInfo<platform::Engine> &info);
// The PostgreSQL endpoint of TAVOR_TEST_PG.
platform::Endpoint postgresEndpoint();
// tests/platform/db/fixtures in the source tree.
QString fixturesDir();

// Each test gets a fresh database on the engine of its parameter, created from
// the test schema `fixtures/<schemaName()>/`, and dropped at the end.
class EngineTest : public testing::TestWithParam<platform::Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The schema folder under fixtures/ ("testdb"); empty for an empty database.
    virtual QString schemaName() const { return QStringLiteral("testdb"); }

    bool isSQLite() const { return GetParam() == platform::Engine::SQLite; }
    platform::Database &db() { return m_book->db(); }
    const platform::Endpoint &endpoint() const { return m_book->endpoint(); }
    const QString &databaseName() const { return m_book->name(); }
    // Another, independent connection to the same database (another user).
    std::unique_ptr<platform::Database> openAnother(const QString &sessionName = {});
    // Runs statements for test data.
    void exec(const QString &sql, const platform::BoundValues &params = {});
    QVariant scalar(const QString &sql, const platform::BoundValues &params = {});

private:
    std::unique_ptr<testsupport::ScratchBook> m_book;
};

} // namespace dbtest

// Instantiates a suite derived from EngineTest once per available engine.
#define TAVOR_ENGINE_TEST_SUITE(Suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, testing::ValuesIn(dbtest::engines()), dbtest::engineName)
