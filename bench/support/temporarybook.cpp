#include "bench/support/temporarybook.h"

#include "platform/db/schemarunner.h"
#include "platform/db/serverresolver.h"

#include <QCoreApplication>

namespace benchsupport {

platform::Engine engineOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? platform::Engine::SQLite : platform::Engine::PostgreSQL;
}

TemporaryBook::TemporaryBook(platform::Engine engine, const QString &name, const QString &schema,
                             const QString &sessionName)
{
    using platform::Database;
    if (engine == platform::Engine::SQLite) {
        m_endpoint.directory = m_dir.path();
        m_name = name;
    } else {
        m_endpoint = platform::ServerResolver().resolve(qEnvironmentVariable("TAVOR_TEST_PG"));
        m_name = QStringLiteral("%1_%2").arg(name).arg(QCoreApplication::applicationPid());
        if (Database::databaseExists(m_endpoint, m_name))
            Database::dropDatabase(m_endpoint, m_name);
    }
    if (schema.isEmpty())
        Database::createDatabase(m_endpoint, m_name);
    else
        platform::SchemaRunner::createDatabase(m_endpoint, m_name, platform::SchemaRunner::defaultRoot(),
                                               schema);
    m_db = sessionName.isEmpty() ? std::make_unique<Database>() : std::make_unique<Database>(sessionName);
    m_db->setEndpoint(m_endpoint);
    m_db->Params().setValue(QStringLiteral("DATABASE NAME"), m_name);
    m_db->Open();
}

TemporaryBook::~TemporaryBook()
{
    m_db->Close();
    m_db.reset();
    if (!m_endpoint.isSQLite())
        platform::Database::dropDatabase(m_endpoint, m_name);
}

} // namespace benchsupport
