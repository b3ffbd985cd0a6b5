#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, the way a service manager or a terminal asks a
// program to end: caught from the first lines of main (a signal during a slow start
// must not be lost) and handed to the event loop, where the program ends in
// order and says so in its log. The one place the programs' signals are set.

namespace platform {

class StopSignals
{
public:
    // Installs the handlers; false when they could not be (the signals then end the program as before).
    // A closed pipe never ends the program: its writes fail with EPIPE and are dropped (a log read
    // through `| head` or a `tee` killed with the terminal). The programs it starts get SIGPIPE's
    // default, as every program expects.
    static bool install();
    // From now on every other signal that would end the program and that it may catch (SIGQUIT,
    // SIGUSR1, SIGALRM, the real-time ones, ...) is a stop too: for work whose result must
    // decide the exit status however the run is ended. One ignored when this is called stays ignored.
    static void catchEveryEndingSignal();
    // The signal that came and was not yet taken by the event loop (0 for none); it stays pending.
    static int pending();
    // "SIGTERM", "SIGUSR1", "SIGRTMIN+2", or the number.
    static QString name(int signal);
    // Calls `stop` on the event loop with each signal that comes (one that came before included).
    // The notifier belongs to `parent`.
    static QSocketNotifier *watch(QObject *parent, std::function<void(int signal)> stop);
};

} // namespace platform
