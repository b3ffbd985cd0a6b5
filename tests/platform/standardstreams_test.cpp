// A program started with its standard descriptors closed, as a service manager or a careless
// script may start it: what it opens first must not take their numbers.
#include "platform/standardstreams.h"
#include "platform/stopsignals.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs, in a child started with the descriptors `closed` shut, the start of a program's main
// (openStandardStreams, then the stop signals), and says where each of 0, 1 and 2 leads, then
// the signals a shell it starts ignores.
QStringList startedWithout(const std::vector<int> &closed)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 9);
        ::close(out[0]);
        ::close(out[1]);
        for (const int fd : closed)
            ::close(fd);
        platform::openStandardStreams();
        platform::StopSignals::install();
        // Read here: a shell moves descriptors about for its own redirections.
        for (int fd = 0; fd <= 2; ++fd) {
            char proc[32];
            char target[256];
            std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
            const ssize_t n = ::readlink(proc, target, sizeof target - 1);
            const char *line = n < 0 ? "closed" : target;
            if (n >= 0)
                target[n] = '\0';
            [[maybe_unused]] ssize_t written = ::write(9, line, std::strlen(line));
            written = ::write(9, "\n", 1);
        }
        // The signals a program started from here ignores.
        ::execl("/bin/sh", "sh", "-c", "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status >&9", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    QByteArray said;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromLocal8Bit(said).split(u'\n', Qt::SkipEmptyParts);
}

TEST(StandardStreams, ClosedOnesLeadToDevNullAndOpenOnesStay)
{
    const std::vector<int> cases[] = { { 1, 2 }, { 0, 1, 2 }, { 0 }, { 2 }, {} };
    for (const std::vector<int> &closed : cases) {
        SCOPED_TRACE(closed.size());
        const QStringList lines = startedWithout(closed);
        ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
        for (int fd = 0; fd <= 2; ++fd) {
            SCOPED_TRACE(fd);
            if (std::find(closed.begin(), closed.end(), fd) != closed.end())
                EXPECT_EQ(lines.at(fd), QStringLiteral("/dev/null"));
            else
                // What the test runner gave it, never the stop-signal socket pair.
                EXPECT_FALSE(lines.at(fd).startsWith(QStringLiteral("socket:"))) << lines.at(fd).toStdString();
        }
    }
}

// The programs a register or server starts get SIGPIPE's default: before, it was ignored in them
// too, and a child writing into a closed pipe went on for ever.
TEST(StandardStreams, ProgramsStartedAfterTheStopSignalsDoNotIgnoreAClosedPipe)
{
    const QStringList lines = startedWithout({});
    ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    bool ok = false;
    const qulonglong ignored = lines.at(3).toULongLong(&ok, 16);
    ASSERT_TRUE(ok) << lines.at(3).toStdString();
    EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0ULL) << lines.at(3).toStdString();
}

} // namespace
