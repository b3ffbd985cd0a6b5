/*
 * Provides the fixture and helpers for the settings tests. SetUp points the process-wide settings
 * root at a temporary folder, and TearDown clears it again. The helpers read files and modes
 * directly, or run code in forked children whose exit status carries the result, since a gtest
 * failure recorded in a child does not reach the parent.
 */
#include "settingstest.h"

#include "platform/exception.h"
#include "platform/settings/paths.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>
#include <unistd.h>

namespace settingstest {

void SettingsTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    platform::setSettingsRoot(m_dir.path());
}

void SettingsTest::TearDown()
{
    platform::setSettingsRoot(QString());
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, just like an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // ASSERT macros return from the enclosing function, so this helper has to return void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

int fileMode(const QString &path)
{
    // stat follows symbolic links, so a link gives the mode of its target.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

int inChild(const std::function<int()> &body, bool unprivileged)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 0;
        // The group goes first, because after setuid the process may no longer change it.
        if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(90);
        try {
            code = body();
        } catch (const platform::Exception &) {
            code = 91;
        } catch (...) {
            code = 92;
        }
        ::_exit(code);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    // A child killed by a signal has no exit status and gives -2.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -2;
    return WEXITSTATUS(status);
}

void shareWithOthers(const QString &dir)
{
    ::chmod(QFile::encodeName(dir).constData(), 0755);
}

void inChildrenAtOnce(int count, const std::function<bool(int)> &body)
{
    std::vector<pid_t> pids;
    // Every child is forked before the first wait, so that their work overlaps. They leave through
    // _exit, which skips the destructors and so keeps the shared temporary folder in place.
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            bool ok = false;
            try {
                ok = body(i);
            } catch (...) {
            }
            ::_exit(ok ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        pids.push_back(pid);
    }
    for (const pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

} // namespace settingstest
