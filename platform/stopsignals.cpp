#include "platform/stopsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

int g_pipe[2] = { -1, -1 };

void onSignal(int signal)
{
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
}

} // namespace

bool StopSignals::install()
{
    if (g_pipe[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A closed terminal or session: an orderly, logged end too. Started under nohup it stays ignored.
    struct sigaction before {};
    if (sigaction(SIGHUP, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
        sigaction(SIGHUP, &action, nullptr);
    return true;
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
        return QStringLiteral("signal %1").arg(signal);
    }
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
