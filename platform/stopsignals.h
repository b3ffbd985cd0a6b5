#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, the way a service manager or a terminal asks a
// program to end: caught from the first lines of main (a signal during a slow start
// must not be lost) and handed to the event loop, where the program ends in
// order and says so in its log.

namespace platform {

class StopSignals
{
public:
    // Installs the handlers; false when they could not be (the signals then end the program as before).
    static bool install();
    // The signal that came and was not yet taken by the event loop (0 for none); it stays pending.
    static int pending();
    // "SIGTERM", "SIGINT", "SIGHUP", or the number.
    static QString name(int signal);
    // Calls `stop` on the event loop with each signal that comes (one that came before included).
    // The notifier belongs to `parent`.
    static QSocketNotifier *watch(QObject *parent, std::function<void(int signal)> stop);
};

} // namespace platform
