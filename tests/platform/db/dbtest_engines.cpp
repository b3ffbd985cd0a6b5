#include "dbtest_engines.h"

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
    return testsupport::testServer();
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
    const QString name = QStringLiteral("tavortest_%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter.fetchAndAddRelaxed(1))
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    m_book = std::make_unique<testsupport::ScratchBook>(GetParam(), name, fixturesDir(), schemaName());
}

void EngineTest::TearDown()
{
    if (!m_book)
        return;
    const QString failed = m_book->drop();
    if (!failed.isEmpty())
        ADD_FAILURE() << failed.toStdString();
    m_book.reset();
}

std::unique_ptr<Database> EngineTest::openAnother(const QString &sessionName)
{
    return m_book->openAnother(sessionName);
}

void EngineTest::exec(const QString &sql, const BoundValues &params)
{
    db().execSQL(sql, params);
}

QVariant EngineTest::scalar(const QString &sql, const BoundValues &params)
{
    QSqlQuery q = db().run(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace dbtest
