#include "platform/stopsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

int g_pipe[2] = { -1, -1 };

void onSignal(int signal)
{
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// Caught rather than ignored: the write that met a closed pipe still fails with EPIPE, and a
// program started from here gets the default back at exec (an ignored signal stays ignored
// across exec, and a child that writes into a closed pipe would never end).
void onClosedPipe(int) {}

// Catches `signal` as a stop, unless it is ignored (started under nohup, say).
void catchUnlessIgnored(int signal)
{
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

// The signals whose default ends the process, beside the three stops, that come from outside it.
// SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and SIGSYS report a fault of the program itself, where
// going on is unsound (and the sanitizers hold them): they keep their default.
struct Named
{
    int signal;
    const char *name;
};
constexpr Named otherEnding[] = {
    { SIGQUIT, "SIGQUIT" },
    { SIGUSR1, "SIGUSR1" },
    { SIGUSR2, "SIGUSR2" },
    { SIGALRM, "SIGALRM" },
    { SIGVTALRM, "SIGVTALRM" },
    { SIGPROF, "SIGPROF" },
    { SIGXCPU, "SIGXCPU" },
    { SIGXFSZ, "SIGXFSZ" },
    { SIGIO, "SIGIO" },
    { SIGTRAP, "SIGTRAP" },
#ifdef SIGPWR
    { SIGPWR, "SIGPWR" },
#endif
#ifdef SIGSTKFLT
    { SIGSTKFLT, "SIGSTKFLT" },
#endif
};

} // namespace

bool StopSignals::install()
{
    if (g_pipe[0] >= 0)
        return true;
    struct sigaction closedPipe {};
    closedPipe.sa_handler = onClosedPipe;
    sigemptyset(&closedPipe.sa_mask);
    closedPipe.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &closedPipe, nullptr);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A closed terminal or session: an orderly, logged end too. Started under nohup it stays ignored.
    catchUnlessIgnored(SIGHUP);
    return true;
}

void StopSignals::catchEveryEndingSignal()
{
    if (g_pipe[0] < 0)
        return;
    for (const Named &other : otherEnding)
        catchUnlessIgnored(other.signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        catchUnlessIgnored(signal);
}

int StopSignals::pending()
{
    char byte = 0;
    if (g_pipe[0] < 0 || ::recv(g_pipe[0], &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 1)
        return 0;
    return static_cast<unsigned char>(byte);
}

QString StopSignals::name(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        break;
    }
    for (const Named &other : otherEnding)
        if (other.signal == signal)
            return QString::fromLatin1(other.name);
    if (signal >= SIGRTMIN && signal <= SIGRTMAX)
        return QStringLiteral("SIGRTMIN+%1").arg(signal - SIGRTMIN);
    return QStringLiteral("signal %1").arg(signal);
}

QSocketNotifier *StopSignals::watch(QObject *parent, std::function<void(int signal)> stop)
{
    if (g_pipe[0] < 0)
        return nullptr;
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [stop = std::move(stop)] {
        char bytes[16];
        int last = 0;
        for (ssize_t n; (n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0;)
            last = static_cast<unsigned char>(bytes[n - 1]);
        if (last != 0)
            stop(last);
    });
    return notifier;
}

} // namespace platform
