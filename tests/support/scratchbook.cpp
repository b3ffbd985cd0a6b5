#include "tests/support/scratchbook.h"

#include "platform/db/schemarunner.h"
#include "platform/exception.h"
#include "platform/db/serverresolver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QtGlobal>

namespace testsupport {

using platform::Database;

platform::Endpoint testServer()
{
    return platform::ServerResolver().resolve(qEnvironmentVariable("TAVOR_TEST_PG"));
}

void dropIfExists(const platform::Endpoint &endpoint, const QString &name)
{
    if (Database::databaseExists(endpoint, name))
        Database::dropDatabase(endpoint, name);
}

namespace {

struct Master
{
    platform::Endpoint endpoint;
    QString name;
};

struct Masters
{
    QMutex mutex;
    QHash<QString, Master> made;
    QTemporaryDir files; // the SQLite masters
};

Masters &masters()
{
    static Masters m;
    return m;
}

// On the server of the copies (PostgreSQL copies only from a database of its own).
Master makeMaster(const platform::Endpoint &endpoint, const QString &key, const QString &schemaRoot, const QString &schema,
                  const QStringList &seeds)
{
    Master m;
    const QString tag = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    m.name = QStringLiteral("tavormaster_%1_%2").arg(QCoreApplication::applicationPid()).arg(tag);
    if (endpoint.isSQLite()) {
        m.endpoint.engine = platform::Engine::SQLite;
        m.endpoint.directory = masters().files.path();
    } else {
        m.endpoint = endpoint;
        dropIfExists(m.endpoint, m.name);
    }
    platform::SchemaRunner::createDatabase(m.endpoint, m.name, schemaRoot, schema);
    try {
        Database db;
        db.setEndpoint(m.endpoint);
        db.Params().setValue(QStringLiteral("DATABASE NAME"), m.name);
        db.Open();
        for (const QString &seed : seeds)
            platform::SchemaRunner::runScriptFile(db, seed);
        db.Close();
    } catch (...) {
        Database::dropDatabase(m.endpoint, m.name);
        throw;
    }
    return m;
}

} // namespace

void createSeeded(const platform::Endpoint &endpoint, const QString &name, const QString &schemaRoot,
                  const QString &schema, const QStringList &seeds)
{
    const QString key = QStringList{endpoint.isSQLite() ? QStringLiteral("sqlite")
                                                        : QStringLiteral("%1:%2").arg(endpoint.host).arg(endpoint.port),
                                    schemaRoot, schema, seeds.join(u'|')}
                            .join(u'\n');
    Master master;
    {
        QMutexLocker lock(&masters().mutex);
        auto it = masters().made.find(key);
        if (it == masters().made.end())
            it = masters().made.insert(key, makeMaster(endpoint, key, schemaRoot, schema, seeds));
        master = *it;
    }
    Database::checkDatabaseName(name);
    if (!endpoint.isSQLite()) {
        // The server copies the master's files; nobody may be connected to it meanwhile.
        Database server;
        server.setEndpoint(endpoint);
        server.Open();
        server.execSQL(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(name, master.name));
        return;
    }
    if (!Database::makeDataDirectory(endpoint.directory))
        throw platform::Exception(QStringLiteral("cannot make the folder %1").arg(endpoint.directory));
    const QString from = Database::sqliteFile(master.endpoint, master.name);
    const QString file = Database::sqliteFile(endpoint, name);
    if (QFileInfo::exists(file))
        throw platform::Exception(QStringLiteral("the database %1 is already in %2").arg(name, endpoint.directory));
    // With its log, should a connection to the master have kept one.
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        if ((suffix.isEmpty() || QFileInfo::exists(from + suffix))
            && (!QFile::copy(from + suffix, file + suffix)
                || !QFile::setPermissions(file + suffix, QFileDevice::ReadOwner | QFileDevice::WriteOwner)))
            throw platform::Exception(QStringLiteral("cannot make the database %1 in %2").arg(name, endpoint.directory));
    }
}

void dropSeededMasters()
{
    QMutexLocker lock(&masters().mutex);
    for (const Master &m : std::as_const(masters().made)) {
        try {
            Database::dropDatabase(m.endpoint, m.name);
        } catch (const std::exception &e) {
            qWarning("dropping the database %s failed: %s", qPrintable(m.name), e.what());
        }
    }
    masters().made.clear();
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
        dropIfExists(m_endpoint, m_name);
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
