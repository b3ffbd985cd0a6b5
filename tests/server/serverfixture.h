#pragma once

#include "corelink/units.h"
#include "platform/db/database.h"
#include "platform/ui/dialoganswerer.h"
#include "wire/framebuffer.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace servertest {

// Runs the event loop until the condition holds or a generous cap passes;
// the cap only stops a broken test from hanging, nothing is timed.
bool waitUntil(const std::function<bool()> &condition, int capMs = 15000);

// A register that speaks the protocol byte by byte, from a chosen loopback
// address, so several computers can be told apart on one machine.
class RawRegister
{
public:
    RawRegister(const QString &localAddress, quint16 serverPort);
    bool connected() const;
    void sendBytes(const QByteArray &bytes);
    void sendText(const QString &text); // GBK text plus NUL
    QList<QByteArray> &frames() { return m_frames; }
    QTcpSocket &socket() { return m_socket; }
    quint16 localPort() const { return m_socket.localPort(); }
    void close();

private:
    QTcpSocket m_socket;
    wire::FrameBuffer m_buffer;
    QList<QByteArray> m_frames;
};

// A server's home folder with its Sets.ini, on the engine of the test's
// parameter: SQLite files in the home's Data folder, or the PostgreSQL server
// of TAVOR_TEST_PG with databases of a prefix of their own, dropped at the end.
class ServerHome
{
public:
    explicit ServerHome(platform::Engine engine);
    ~ServerHome();

    QString path() const { return m_dir.path(); }
    QString prefix() const { return m_prefix; }
    quint16 port() const { return m_port; }
    platform::Engine engine() const { return m_engine; }
    // Writes a key of section NetInfo of the home's Sets.ini.
    void setNetInfo(const QString &key, const QString &value);
    // A connection to one of the served databases ("DataConcourse").
    std::unique_ptr<platform::Database> open(const QString &name) const;
    // Server name for the "SQLServer" setting.
    QString serverName() const;

private:
    QTemporaryDir m_dir;
    platform::Engine m_engine;
    QString m_prefix;
    quint16 m_port;
};

// What a server window needs around it in a test: Corelink's units, an SQLite
// home it serves and an answerer for its boxes.
struct ServerWindowHome
{
    ServerWindowHome();
    corelink::UnitScope units;
    ServerHome home { platform::Engine::SQLite };
    platform::ScriptedAnswerer answerer;
    platform::DialogAnswererGuard guard { &answerer };
};

// A fixed server clock for the reply bytes.
QDateTime fixedServerTime();

// Captures the clock the register sets, instead of the computer's.
class ClockRecorder
{
public:
    ClockRecorder();
    ~ClockRecorder();
    static QList<QDateTime> &times();
};

} // namespace servertest
