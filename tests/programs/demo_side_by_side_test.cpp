// Two demos started side by side on one desktop, a display each, with this build's programs:
// both reach their register while the other's runs.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// An X server of the test's own, on the first free display.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // It writes its display's number once it takes connections.
        m_process.start(xvfb, { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                  QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24") });
        const QDeadlineTimer deadline(30000);
        while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
            m_process.waitForReadyRead(100);
        if (m_process.canReadLine())
            m_display = u':' + QString::fromLatin1(m_process.readLine().trimmed());
    }
    ~VirtualDisplay()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The register of the session `session` (a demo started in a session of its own): its
// DISPLAY, or nothing while none runs.
std::optional<QByteArray> registerDisplay(qint64 session)
{
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList({ QStringLiteral("[0-9]*") }, QDir::Dirs);
    for (const QString &pid : processes) {
        const QString dir = QStringLiteral("/proc/") + pid;
        if (QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget().section(u'/', -1) != QLatin1String("TavorPos"))
            continue;
        // After the program's name in brackets: state, parent, group, session.
        const QByteArray stat = fileBytes(dir + QStringLiteral("/stat"));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 4 || fields.at(3).toLongLong() != session || fields.at(0) == "Z")
            continue;
        for (const QByteArray &variable : fileBytes(dir + QStringLiteral("/environ")).split('\0'))
            if (variable.startsWith("DISPLAY="))
                return variable.mid(8);
        return QByteArray();
    }
    return std::nullopt;
}

// Before, the second demo printed nothing and waited until the first one's register was
// closed: every demo took the build lock whole, even with nothing to build, while each
// running demo held it shared.
TEST(DemoSideBySide, TwoDemosWithADisplayEachReachTheirRegisters)
{
    VirtualDisplay displays[2];
    for (const VirtualDisplay &display : displays)
        if (display.display().isEmpty())
            GTEST_SKIP() << "no Xvfb here to give each demo a display";
    QTemporaryDir tools;
    QTemporaryDir work;
    // Nothing to install: the packages' tools are stand-ins that do nothing.
    for (const char *tool : { "dpkg-query", "apt-get", "sudo" }) {
        QFile file(tools.filePath(QString::fromLatin1(tool)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), tools.path() + u':' + env.value(QStringLiteral("PATH")));
    // This build's programs, built already: the demos find nothing to build.
    env.insert(QStringLiteral("TAVOR_DEMO_BUILD_DIR"), QStringLiteral(TAVOR_BUILD_DIR));
    env.insert(QStringLiteral("TAVOR_DEMO_HOME"), work.filePath(QStringLiteral("demo-home")));
    for (const char *name : { "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TAVOR_JOBS", "TAVOR_DEMO_INTERRUPT_AT" })
        env.remove(QString::fromLatin1(name));

    QProcess demos[2];
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment own = env;
        own.insert(QStringLiteral("DISPLAY"), displays[i].display());
        demos[i].setProcessEnvironment(own);
        // A session each, as two terminals give them: the group is ended whole below.
        demos[i].setChildProcessModifier([] { ::setsid(); });
        demos[i].start(QStringLiteral("bash"), { QStringLiteral(TAVOR_SOURCE_DIR) + QStringLiteral("/scripts/demo"),
                                                   QStringLiteral("--port"), QStringLiteral("auto"), QStringLiteral("--jobs"),
                                                   QStringLiteral("1") });
        ASSERT_TRUE(demos[i].waitForStarted());
    }
    std::optional<QByteArray> shown[2];
    const QDeadlineTimer deadline(180000);
    while (!deadline.hasExpired() && (!shown[0] || !shown[1])) {
        for (int i = 0; i < 2; ++i)
            if (!shown[i] && demos[i].state() == QProcess::Running)
                shown[i] = registerDisplay(demos[i].processId());
        QThread::msleep(200);
    }
    // Both still run their registers, beside each other.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(demos[i].state(), QProcess::Running) << "demo " << i;
    QByteArray said[2];
    for (int i = 0; i < 2; ++i) {
        if (demos[i].state() == QProcess::Running)
            ::kill(-static_cast<pid_t>(demos[i].processId()), SIGTERM);
        if (!demos[i].waitForFinished(30000)) {
            ::kill(-static_cast<pid_t>(demos[i].processId()), SIGKILL);
            demos[i].waitForFinished();
        }
        said[i] = demos[i].readAllStandardOutput() + demos[i].readAllStandardError();
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("demo " + std::to_string(i) + ":\n" + said[i].toStdString());
        ASSERT_TRUE(shown[i].has_value());
        EXPECT_EQ(QString::fromLatin1(*shown[i]), displays[i].display());
        EXPECT_TRUE(said[i].contains("demo: TavorPos (cashier 001, password 1111, shift 01)"));
        // Neither ran the programs as they were, short of a build.
        EXPECT_FALSE(said[i].contains("another demo runs the programs"));
    }
}

} // namespace
