// The single-instance socket: in a folder of the user's own, taken under a
// lock, and commands handed over after the read that brought them.

#include "server/instancechannel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using server::InstanceChannel;

// Turns the event loop for at most ten seconds. The condition is asked once more at the end, so
// one that came true in the last round still counts.
bool waitUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer cap(10000);
    while (!condition() && !cap.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

mode_t modeOf(const QString &path)
{
    // Uses lstat, so a symbolic link reports its own mode and not its target's. The result
    // includes the file type bits, which callers mask off.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

class InstanceChannelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = qgetenv("XDG_RUNTIME_DIR");
        // Points the channel at a temporary folder, so a test neither meets nor disturbs a server
        // the user is running.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_previous); }

    QString folder() const { return QDir(runtime.path()).filePath(QStringLiteral("Vantrel")); }

    QTemporaryDir runtime;

private:
    QByteArray m_previous;
};

TEST_F(InstanceChannelTest, TheSocketLivesInAPrivateFolderAndOneInstanceHoldsIt)
{
    // A folder left open to everyone is closed again before it is used.
    ASSERT_TRUE(QDir().mkpath(folder()));
    // Set explicitly, because the mode mkpath gives depends on the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);

    InstanceChannel first;
    QString error;
    ASSERT_EQ(first.claim(&error), InstanceChannel::Claim::Listening) << error.toStdString();
    EXPECT_EQ(modeOf(folder()) & 0777, 0700u);
    const QString socket = InstanceChannel::socketPath(&error);
    EXPECT_TRUE(socket.startsWith(folder()));
    EXPECT_EQ(modeOf(socket) & 077, 0u);

    // The first channel is still alive and holds the claim, so the second must step back without
    // an error.
    InstanceChannel second;
    EXPECT_EQ(second.claim(&error), InstanceChannel::Claim::OtherRunning);

    QSignalSpy commands(&first, &InstanceChannel::command);
    // Needs no channel object of its own, as a second program start would have none listening. The
    // command arrives only once the event loop runs, hence the wait.
    ASSERT_TRUE(InstanceChannel::tell(QStringLiteral("restore"), &error)) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return commands.size() == 1; }));
    EXPECT_EQ(commands.first().first().toByteArray(), QByteArray("restore"));
}

TEST_F(InstanceChannelTest, AFolderThatIsNotTheUsersOwnOrASocketThatCannotListenIsAnError)
{
    QTemporaryDir elsewhere;
    // The target belongs to this user, yet the claim must fail, because the folder's name is
    // itself a link.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder()));
    InstanceChannel channel;
    QString error;
    EXPECT_EQ(channel.claim(&error), InstanceChannel::Claim::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("not a folder of this user's own"))) << error.toStdString();
    // Removes only the link, which frees the name for a real folder in the second half.
    ASSERT_TRUE(QFile::remove(folder()));

    // Something that is no socket holds the name: the listen fails, and says so.
    ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("/TSCorvantaServer.socket/x")));
    InstanceChannel blocked;
    EXPECT_EQ(blocked.claim(&error), InstanceChannel::Claim::Failed);
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot listen"))) << error.toStdString();
}

TEST_F(InstanceChannelTest, ACommandRunsAfterItsReadSoAGonePeerIsNeverTouched)
{
    auto channel = std::make_unique<InstanceChannel>();
    QString error;
    ASSERT_EQ(channel->claim(&error), InstanceChannel::Claim::Listening) << error.toStdString();
    QStringList handled;
    bool channelGone = false;
    QObject::connect(channel.get(), &InstanceChannel::command, channel.get(), [&](const QByteArray &line) {
        handled << QString::fromUtf8(line);
        if (line != "stop")
            return;
        // A box runs its own loop: the peer leaves meanwhile, and the program
        // shuts the channel down (a SIGTERM) before the box returns.
        QEventLoop box;
        // Gives the nested loop 300 ms in which the peer's disconnect is handled while the command
        // handler is still on the stack.
        QTimer::singleShot(300, &box, &QEventLoop::quit);
        box.exec();
        channelGone = true;
    });

    QLocalSocket peer;
    peer.connectToServer(InstanceChannel::socketPath(&error));
    ASSERT_TRUE(peer.waitForConnected(5000));
    // Two commands in one write, so the second can already be waiting while the first one's box is
    // open.
    peer.write("stop\nmaintenance\n");
    ASSERT_TRUE(peer.waitForBytesWritten(5000));
    peer.disconnectFromServer();
    // The flag only says that the box has returned; the channel is destroyed by the reset below,
    // outside its own handler.
    ASSERT_TRUE(waitUntil([&] { return channelGone; }));
    channel.reset();
    QCoreApplication::processEvents();
    // processEvents() alone may leave objects marked by deleteLater() alive, so their deletion is
    // forced here, where a stale pointer would show.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(handled.first(), QStringLiteral("stop"));
}

} // namespace
