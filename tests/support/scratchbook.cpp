#include "tests/support/scratchbook.h"

#include "platform/db/schemarunner.h"
#include "platform/exception.h"
#include "platform/db/serverresolver.h"

#include <QtGlobal>

namespace testsupport {

using platform::Database;

platform::Endpoint testServer()
{
    return platform::ServerResolver().resolve(qEnvironmentVariable("TAVOR_TEST_PG"));
}

ScratchBook::ScratchBook(platform::Engine engine, const QString &name, const QString &schemaRoot,
                         const QString &schema, const QString &sessionName)
    : m_name(name)
{
    if (engine == platform::Engine::SQLite) {
        if (!m_dir.isValid())
            throw platform::Exception(QStringLiteral("no temporary folder for the database %1").arg(name));
        m_endpoint.engine = platform::Engine::SQLite;
        m_endpoint.directory = m_dir.path();
    } else {
        m_endpoint = testServer();
        if (Database::databaseExists(m_endpoint, m_name))
            Database::dropDatabase(m_endpoint, m_name);
    }
    if (schema.isEmpty())
        Database::createDatabase(m_endpoint, m_name);
    else
        platform::SchemaRunner::createDatabase(m_endpoint, m_name, schemaRoot, schema);
    m_db = openAnother(sessionName);
}

ScratchBook::~ScratchBook()
{
    const QString failed = drop();
    if (!failed.isEmpty())
        qWarning("%s", qPrintable(failed));
}

std::unique_ptr<Database> ScratchBook::openAnother(const QString &sessionName) const
{
    auto db = sessionName.isEmpty() ? std::make_unique<Database>() : std::make_unique<Database>(sessionName);
    db->setEndpoint(m_endpoint);
    db->Params().setValue(QStringLiteral("DATABASE NAME"), m_name);
    db->Open();
    return db;
}

QString ScratchBook::drop()
{
    if (m_dropped)
        return {};
    m_dropped = true;
    try {
        if (m_db)
            m_db->Close();
        m_db.reset();
        if (!m_endpoint.isSQLite())
            Database::dropDatabase(m_endpoint, m_name);
    } catch (const std::exception &e) {
        return QStringLiteral("dropping the database %1 failed: %2").arg(m_name, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return QStringLiteral("dropping the database %1 failed").arg(m_name);
    }
    return {};
}

} // namespace testsupport
