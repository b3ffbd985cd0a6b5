/*
 * Drives a server under test over real loopback sockets from the test's own thread. RawRegister
 * gathers replies in a readyRead handler, so its frames grow only while events are processed,
 * which waitUntil does between checks. ServerHome writes its port and server name to Sets.ini, so
 * it must exist before a server reads its settings. ClockRecorder diverts clock changes into one
 * list shared by the whole process.
 */
#include "serverfixture.h"

#include "platform/db/dbtest_engines.h"
#include "platform/devices/systemclock.h"
#include "platform/settings/inifile.h"
#include "server/serverpublic.h"
#include "wire/wirecodec.h"
#include "wire/wirelimits.h"
#include "tests/support/freeport.h"
#include "tests/support/scratchbook.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QUuid>

namespace servertest {

bool waitUntil(const std::function<bool()> &condition, int capMs)
{
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // cap of 0.
    QDeadlineTimer deadline(capMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

RawRegister::RawRegister(const QString &localAddress, quint16 serverPort)
    : m_buffer(wire::wirelimits::ReplyFrameBytes)
{
    // Binding before connecting sets the address the server sees as the peer; port 0 lets the
    // system pick a free one.
    m_socket.bind(QHostAddress(localAddress), 0);
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
        // One read may bring several frames or only part of one, so bytes pass through m_buffer
        // instead of being taken as whole messages.
        for (const auto &frame : m_buffer.feed(m_socket.readAll()))
            m_frames.append(frame.bytes);
    });
    m_socket.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), serverPort);
    // Connected, or closed again at once by a server that does not take this address.
    waitUntil([this] {
        return m_socket.state() == QAbstractSocket::ConnectedState || m_socket.state() == QAbstractSocket::UnconnectedState;
    });
}

bool RawRegister::connected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void RawRegister::sendBytes(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

void RawRegister::sendText(const QString &text)
{
    sendBytes(wire::encodeMessage(text));
}

void RawRegister::close()
{
    m_socket.disconnectFromHost();
    // The disconnect may already be complete here, and waiting is only valid on a socket that is
    // still closing.
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.waitForDisconnected(5000);
}

ServerWindowHome::ServerWindowHome()
{
    server::SetServerDirectories(home.path());
}

// m_dir is declared first, so the folder exists when the body writes Sets.ini. The PostgreSQL
// prefix holds 10 of a UUID's 32 hex digits, for example tsrv_3f2a9c01de_.
ServerHome::ServerHome(platform::Engine engine)
    : m_engine(engine)
    , m_port(testsupport::freePort())
{
    // Databases of their own on a shared PostgreSQL server; SQLite lives in the home anyway.
    m_prefix = engine == platform::Engine::PostgreSQL
        ? QStringLiteral("tsrv_%1_").arg(QUuid::createUuid().toString(QUuid::Id128).left(10))
        : QStringLiteral("TS8112_1_");
    setNetInfo(QStringLiteral("ServerPort"), QString::number(m_port));
    setNetInfo(QStringLiteral("SQLServer"), serverName());
}

ServerHome::~ServerHome()
{
    if (m_engine != platform::Engine::PostgreSQL)
        return;
    // The server made them (what the tests check), so they are no scratch books of the test's.
    const platform::Endpoint ep = testsupport::testServer();
    for (const QString &name : { QStringLiteral("DataConcourse"), QStringLiteral("Sample1") }) {
        // Caught per name, so one failed drop doesn't skip the next and no exception leaves the
        // destructor.
        try {
            testsupport::dropIfExists(ep, m_prefix + name);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "dropping a test database failed: " << e.what();
        }
    }
}

QString ServerHome::serverName() const
{
    // Read at each call, so a fixture that switches servers must set the variable before building
    // the home.
    return m_engine == platform::Engine::PostgreSQL ? qEnvironmentVariable("TAVOR_TEST_PG") : QStringLiteral(".");
}

void ServerHome::setNetInfo(const QString &key, const QString &value)
{
    platform::IniFile(QDir(path()).filePath(QStringLiteral("Sets.ini"))).WriteString(QStringLiteral("NetInfo"), key, value);
}

std::unique_ptr<platform::Database> ServerHome::open(const QString &name) const
{
    auto db = std::make_unique<platform::Database>();
    if (m_engine == platform::Engine::PostgreSQL) {
        db->setEndpoint(testsupport::testServer());
    } else {
        platform::Endpoint ep;
        ep.directory = QDir(path()).filePath(QStringLiteral("Data"));
        db->setEndpoint(ep);
    }
    db->Params().setValue(QStringLiteral("DATABASE NAME"), m_prefix + name);
    db->Open();
    return db;
}

QDateTime fixedServerTime()
{
    return QDateTime(QDate(2008, 3, 5), QTime(14, 7, 9));
}

namespace {
// A single slot: a second ClockRecorder alive at once would overwrite the saved setter with
// recordClock.
platform::ClockSetter g_previous = nullptr;
int recordClock(const timespec &time)
{
    // Whole milliseconds: 10 s and 500000000 ns become 10500.
    ClockRecorder::times().append(QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000));
    return 0;
}
} // namespace

ClockRecorder::ClockRecorder()
{
    // The list outlives each recorder, so times from an earlier test are cleared here.
    times().clear();
    g_previous = platform::setClockSetter(&recordClock);
}

ClockRecorder::~ClockRecorder()
{
    platform::setClockSetter(g_previous);
}

QList<QDateTime> &ClockRecorder::times()
{
    static QList<QDateTime> list;
    return list;
}

} // namespace servertest
