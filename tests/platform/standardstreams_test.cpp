// A program started with its standard descriptors closed, as a service manager or a careless
// script may start it: what it opens first must not take their numbers.
#include "platform/standardstreams.h"
#include "platform/stopsignals.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs, in a child started with the descriptors `closed` shut, the start of a program's main
// (openStandardStreams, then the stop signals), then a shell that writes where each of 0, 1
// and 2 leads and the signals it ignores.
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
        ::execl("/bin/sh", "sh", "-c",
            // Each command's own redirection: the shell's descriptors stay as they came.
            "for fd in 0 1 2; do readlink /proc/$$/fd/$fd >&9 || echo closed >&9; done; "
            "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status >&9",
            static_cast<char *>(nullptr));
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
