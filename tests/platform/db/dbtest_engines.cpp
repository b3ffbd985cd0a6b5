#include "dbtest_engines.h"

#include "platform/db/schemarunner.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace dbtest {

using namespace platform;

std::vector<Engine> engines()
{
    std::vector<Engine> list{Engine::SQLite};
    if (!qEnvironmentVariableIsEmpty("TAVOR_TEST_PG"))
        list.push_back(Engine::PostgreSQL);
    return list;
}

std::string engineName(const testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

Endpoint postgresEndpoint()
{
    return ServerResolver().resolve(qEnvironmentVariable("TAVOR_TEST_PG"));
}

QString fixturesDir()
{
    const QString source = qEnvironmentVariable("TAVOR_SOURCE_DIR");
    if (!source.isEmpty())
        return QDir(source).filePath(QStringLiteral("tests/platform/db/fixtures"));
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("fixtures"));
}

void EngineTest::SetUp()
{
    // Unique per process and test, so parallel test processes never share a database.
    static QAtomicInteger<int> counter{0};
    m_name = QStringLiteral("tavortest_%1_%2_%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(counter.fetchAndAddRelaxed(1))
                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    if (GetParam() == Engine::SQLite) {
        m_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_dir->isValid());
        m_endpoint.engine = Engine::SQLite;
        m_endpoint.directory = m_dir->path();
    } else {
        m_endpoint = postgresEndpoint();
    }
    if (schemaName().isEmpty())
        Database::createDatabase(m_endpoint, m_name);
    else
        SchemaRunner::createDatabase(m_endpoint, m_name, fixturesDir(), schemaName());
    m_db = std::make_unique<Database>();
    m_db->setEndpoint(m_endpoint);
    m_db->Params().setValue(QStringLiteral("DATABASE NAME"), m_name);
    m_db->Open();
}

void EngineTest::TearDown()
{
    m_db.reset();
    if (!m_name.isEmpty() && GetParam() == Engine::PostgreSQL) {
        try {
            Database::dropDatabase(m_endpoint, m_name);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "dropping the test database failed: " << e.what();
        }
    }
    m_dir.reset();
}

std::unique_ptr<Database> EngineTest::openAnother(const QString &sessionName)
{
    auto other = std::make_unique<Database>();
    if (!sessionName.isEmpty())
        other->setDatabaseName(sessionName);
    other->setEndpoint(m_endpoint);
    other->Params().setValue(QStringLiteral("DATABASE NAME"), m_name);
    other->Open();
    return other;
}

void EngineTest::exec(const QString &sql, const BoundValues &params)
{
    m_db->execSQL(sql, params);
}

QVariant EngineTest::scalar(const QString &sql, const BoundValues &params)
{
    QSqlQuery q = m_db->run(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace dbtest
