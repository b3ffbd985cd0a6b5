/*
 * Tests the locked read, edit and replace cycle of SettingsFile::update. The caller passes a
 * function that gets the current content and returns the new bytes, or an empty optional to write
 * nothing. The tests look at the result on disk: content, modes, leftover files and the lock file
 * beside the settings file. Failures are expected as a false result with an error text, while an
 * exception from the edit function passes through to the caller.
 */
#include "platform/settings/settingsfile.h"
#include "settingstest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using platform::SettingsFile;
using namespace settingstest;

namespace {

class SettingsFileTest : public SettingsTest
{
};

// Gives lambdas the optional return type that update expects, without spelling it out in each one.
std::optional<QByteArray> replaceWith(const QByteArray &bytes)
{
    return bytes;
}

TEST_F(SettingsFileTest, ConcurrentReadModifyWriteLosesNoUpdate)
{
    // Each child adds 1 to a counter 25 times; without the lock and the re-read under it,
    // increments would overwrite each other.
    const QString file = path(QStringLiteral("counter"));
    const int children = 4;
    const int rounds = 25;
    inChildrenAtOnce(children, [&](int) {
        SettingsFile counter(file, false);
        for (int i = 0; i < rounds; ++i) {
            QString error;
            const bool ok = counter.update(
                [](const SettingsFile::Content &content) {
                    // At first there is no file, so the empty content converts to 0 and the first
                    // round writes 1.
                    return std::optional(QByteArray::number(content.bytes.toInt() + 1));
                },
                &error);
            if (!ok)
                return false;
        }
        return true;
    });
    // 4 children with 25 rounds each must end at exactly 100.
    EXPECT_EQ(readBytes(file).toInt(), children * rounds);
}

TEST_F(SettingsFileTest, WritesLeaveNoTemporaryFiles)
{
    SettingsFile file(path(QStringLiteral("a.ini")), false);
    QString error;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(file.update([&](const auto &) { return replaceWith(QByteArray::number(i)); }, &error))
            << qPrintable(error);
    // A refused edit must clean up as well.
    EXPECT_THROW(
        file.update(
            [](const auto &) -> std::optional<QByteArray> { throw std::runtime_error("no"); }, &error),
        std::runtime_error);
    // The lock file is meant to stay, so it is the one extra name. The content is 4 from the last
    // successful round, which shows that the throwing edit changed nothing.
    EXPECT_EQ(entries(dir()), QStringList({ QStringLiteral(".a.ini.lock"), QStringLiteral("a.ini") }));
    EXPECT_EQ(readBytes(path(QStringLiteral("a.ini"))), QByteArray("4"));
}

TEST_F(SettingsFileTest, FileModes)
{
    struct Case
    {
        const char *what;
        bool ownerOnly;
        int before; // -1: no file yet
        int after;
    };
    // For a private file the mode is forced even if the file already exists, while an ordinary
    // file keeps what its owner chose.
    const Case cases[] = {
        { "private file is created 0600", true, -1, 0600 },
        { "private file is narrowed to 0600", true, 0644, 0600 },
        { "ordinary file keeps its mode", false, 0640, 0640 },
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString name = path(QStringLiteral("f%1").arg(n++));
        if (c.before >= 0) {
            writeBytes(name, "old");
            // The mode is set explicitly because the one given at creation depends on the umask.
            ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), mode_t(c.before)), 0);
        }
        QString error;
        ASSERT_TRUE(
            SettingsFile(name, c.ownerOnly).update([](const auto &) { return replaceWith("new"); }, &error));
        EXPECT_EQ(fileMode(name), c.after) << c.what;
    }
}

// Anyone who can open the lock file can hold it and stall every writer.
TEST_F(SettingsFileTest, LockFilesAreTheOwnersOnly)
{
    // With a umask of 022 a file created with default permissions would get 0644, so a result of
    // 0600 has to come from the code under test.
    const mode_t previous = ::umask(022);
    struct Case
    {
        const char *name;
        bool ownerOnly;
        int lockBefore; // -1: no lock file yet
    };
    // The last two rows start with a lock file that others may open, and an update must narrow it
    // to 0600.
    const Case cases[] = {
        { "Set.ini", false, -1 },
        { "machine.reg", true, -1 },
        { "old.ini", false, 0644 },
        { "wide.ini", false, 0666 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The lock is a hidden file in the same folder, so Set.ini is guarded by .Set.ini.lock.
        const QString lock = path(QStringLiteral(".%1.lock").arg(QLatin1String(c.name)));
        if (c.lockBefore >= 0) {
            writeBytes(lock, "");
            ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), mode_t(c.lockBefore)), 0);
        }
        QString error;
        ASSERT_TRUE(SettingsFile(path(QLatin1String(c.name)), c.ownerOnly)
                        .update([](const auto &) { return replaceWith("x"); }, &error))
            << qPrintable(error);
        EXPECT_EQ(fileMode(lock), 0600);
    }
    ::umask(previous);
}

TEST_F(SettingsFileTest, AWriterGivesUpOnALockHeldTooLongWithAClearError)
{
    const QString name = path(QStringLiteral("Set.ini"));
    writeBytes(name, "kept");
    SettingsFile file(name, false);
    QString error;
    // An edit that returns nothing still succeeds and leaves the file as it was. It also creates
    // the lock file, which the open below relies on because it does not pass O_CREAT.
    ASSERT_TRUE(file.update([](const auto &) { return std::optional<QByteArray>(); }, &error));

    // Another program holds the lock and does not let go.
    const int holder = ::open(QFile::encodeName(path(QStringLiteral(".Set.ini.lock"))).constData(), O_RDONLY);
    ASSERT_GE(holder, 0);
    // A flock belongs to the open file description, so this second descriptor conflicts with the
    // one in update even within one process.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    // A short wait keeps the test quick.
    file.setLockWaitMs(50);
    bool edited = false;
    EXPECT_FALSE(file.update(
        [&](const auto &) {
            edited = true;
            return replaceWith("lost");
        },
        &error));
    // The edit function must not run without the lock, since it would work on content that another
    // program may be changing.
    EXPECT_FALSE(edited);
    EXPECT_TRUE(error.contains(name)) << qPrintable(error);
    EXPECT_TRUE(error.contains(QStringLiteral("locked"))) << qPrintable(error);
    EXPECT_EQ(readBytes(name), QByteArray("kept"));

    // Once it lets go, writing works again.
    ::close(holder);
    EXPECT_TRUE(file.update([](const auto &) { return replaceWith("new"); }, &error)) << qPrintable(error);
    EXPECT_EQ(readBytes(name), QByteArray("new"));
}

TEST_F(SettingsFileTest, MissingFolderIsCreatedPrivateForPrivateFiles)
{
    const QString name = path(QStringLiteral("new/deeper/machine.reg"));
    QString error;
    ASSERT_TRUE(SettingsFile(name, true).update([](const auto &) { return replaceWith("x"); }, &error))
        << qPrintable(error);
    EXPECT_EQ(readBytes(name), QByteArray("x"));
    // The innermost new folder is closed to other users too, not just the file in it.
    EXPECT_EQ(fileMode(path(QStringLiteral("new/deeper"))), 0700);
}

TEST_F(SettingsFileTest, UnwritableFolderGivesAnErrorAndKeepsTheFile)
{
    const QString folder = path(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = folder + QStringLiteral("/Set.ini");
    writeBytes(name, "[set]\r\nkeep=1\r\n");
    // The child needs a way through the temporary root to reach the inner folder. The file itself
    // is writable for everyone, so the update can fail only because the folder does not allow new
    // files.
    shareWithOthers(dir());
    ::chmod(QFile::encodeName(name).constData(), 0666);
    ::chmod(QFile::encodeName(folder).constData(), 0555);

    const int status = inChild(
        [&] {
            QString error;
            const bool ok
                = SettingsFile(name, false).update([](const auto &) { return replaceWith("lost"); }, &error);
            // Status 1 means the update wrongly succeeded, and 2 that the error does not name the
            // file.
            return ok ? 1 : (error.contains(name) ? 0 : 2);
        },
        true);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readBytes(name), QByteArray("[set]\r\nkeep=1\r\n"));
    // Neither a lock file nor a temporary file may be left in the folder.
    EXPECT_EQ(entries(folder), QStringList({ QStringLiteral("Set.ini") }));
}

TEST_F(SettingsFileTest, FolderThatIsAFileGivesAnError)
{
    // A plain file takes the place of the folder, so no folder can be created there and the file
    // must survive the attempt.
    writeBytes(path(QStringLiteral("plain")), "x");
    QString error;
    EXPECT_FALSE(SettingsFile(path(QStringLiteral("plain/Set.ini")), false)
                     .update([](const auto &) { return replaceWith("y"); }, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(path(QStringLiteral("plain"))), QByteArray("x"));
}

TEST_F(SettingsFileTest, WritesThroughASymbolicLink)
{
    // Replacing the link itself would detach the settings from their real file.
    const QString target = path(QStringLiteral("real.ini"));
    writeBytes(target, "old");
    ASSERT_TRUE(QFile::link(target, path(QStringLiteral("link.ini"))));
    QString error;
    ASSERT_TRUE(SettingsFile(path(QStringLiteral("link.ini")), false)
                    .update([](const auto &) { return replaceWith("new"); }, &error));
    // The new bytes must arrive in the real file while the link stays a link.
    EXPECT_EQ(readBytes(target), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.ini"))).isSymLink());
}

} // namespace
