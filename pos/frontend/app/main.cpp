// The cashier's register.
//   TavorPos [--home DIR] [--settings-root DIR] [--server HOST[:PORT]] [--start network|standalone]
//            [--till NUMBER] [--download] [--upload] [--login CODE:SHIFT (--password-env VAR | --password-file FILE)]
//            [--sell BASKET] [--screenshot FILE]
#include "pos/frontend/app/loginpassword.h"
#include "pos/frontend/app/registerstart.h"

#include "corelink/units.h"
#include "platform/commandline.h"
#include "platform/filewriter.h"
#include "platform/standardstreams.h"
#include "platform/stopsignals.h"
#include "platform/ui/application.h"
#include "platform/ui/modalrun.h"

#include <cstdio>

namespace {

// The option table that answers the command line, words its refusals and drives the parsing. The
// names must stay the same as the strings main and parseRegisterOptions look up. A check function
// returns an empty string for a good value and otherwise the reason for refusing it. The exit
// statuses described here are a promise to calling scripts, so they have to change together with
// the outcome rules in the register's start.
const platform::ProgramUsage usage {
    QStringLiteral("TavorPos"),
    { QStringLiteral("[--home DIR] [--settings-root DIR] [--server HOST[:PORT]] [--start network|standalone] "
                     "[--till NUMBER] [--download] [--upload] [--login CODE:SHIFT (--password-env VAR | --password-file FILE)] "
                     "[--sell BASKET] [--screenshot FILE]") },
    QStringLiteral("The cashier's register. --download, --upload, --sell and --screenshot each do their job unattended, "
                   "and the run then ends with the status of what they did; --download and --till without --login end "
                   "before the login. Given no job, the register stays up (after --login, logged in) until it is stopped "
                   "(SIGTERM, SIGHUP or Ctrl-C). Exit status: 0 the jobs were done; with --sell, 0 says the basket was "
                   "sold, whatever came beside it or after its bill was saved (--download or --upload skipped off line, "
                   "a stop by any signal that would end the run, a log whose reader went away, a picture or reprint "
                   "that failed: each logged where it can be), and every other status says it was not: 1 "
                   "stopped or a job not done (a stop before the sale sells nothing), 2 the command line or the login "
                   "refused (--screenshot that cannot be saved included), 3 a question nobody can answer without a "
                   "display, 4 the basket or its cash refused or not paid, or the picture not saved. The status the log "
                   "says (\"ending with N\") is the status the run ends with."),
    {
        { QStringLiteral("--home"), QStringLiteral("DIR"),
            QStringLiteral("the register's folder (Set.ini, local database, Ticket.Rpt); made when missing"), false,
            platform::checkFolderToMake },
        { QStringLiteral("--settings-root"), QStringLiteral("DIR"), QStringLiteral("the machine's settings (default ~/.config/Vantrel)"),
            false, platform::checkFolderToMake },
        { QStringLiteral("--server"), QStringLiteral("HOST[:PORT]"), QStringLiteral("stores the server to connect to"), false,
            platform::checkHostAndPort },
        { QStringLiteral("--start"), QStringLiteral("network|standalone"), QStringLiteral("the start choice, without its page"),
            false, platform::checkOneOf({ QStringLiteral("network"), QStringLiteral("standalone") }) },
        { QStringLiteral("--till"), QStringLiteral("NUMBER"),
            QStringLiteral("registers this register as that till of the book (1 to 3 digits, as 002), made by the back "
                           "office, answering the registration box (once; a register that is another till already is "
                           "refused)"),
            false, posfront::checkTillValue },
        { QStringLiteral("--download"), {}, QStringLiteral("on line: downloads the base data from the server before the login") },
        { QStringLiteral("--upload"), {}, QStringLiteral("on line: uploads the bills saved off line after the login") },
        { QStringLiteral("--login"), QStringLiteral("CODE:SHIFT"),
            QStringLiteral("logs in without the dialog, with the password of --password-env or --password-file"), false,
            posfront::checkLoginValue },
        { QStringLiteral("--password-env"), QStringLiteral("VAR"), QStringLiteral("environment variable holding the cashier's password") },
        { QStringLiteral("--password-file"), QStringLiteral("FILE"),
            QStringLiteral("file holding the cashier's password on its first line, readable by its owner only") },
        { QStringLiteral("--sell"), QStringLiteral("BASKET"),
            QStringLiteral("sells \"CODE[*QTY],...;CASH\" after the login and logs the saved bill (no display)"), false,
            posfront::checkBasketValue },
        { QStringLiteral("--screenshot"), QStringLiteral("FILE"),
            QStringLiteral("saves a picture of the sale window once ready (a relative FILE lies in the current folder); "
                           "with --sell also FILE-cash.png (the cash window), FILE-ticket.txt (the printer's bytes) and "
                           "FILE-ticket.pdf (the layout ticket), FILE's extension replaced") },
    },
    true,
    // A word left over is a mistyped option or a value without its option: never taken silently.
    [](const QStringList &arguments) {
        // An empty string accepts the line. Only the first stray word is named: "TavorPos
        // download" is refused with "download is no option".
        return arguments.isEmpty() ? QString()
                                   : QStringLiteral("%1 is no option: TavorPos takes options only").arg(arguments.first());
    },
};

} // namespace

// Works from the cheapest refusal to the dearest: the command line, the password, options that
// contradict each other, and last what depends on the display. Each refusal returns before
// runRegister, so the register's home, lock and databases are still untouched. Moving a check
// further down would leave things behind from a run that was refused.
int main(int argc, char **argv)
{
    // Started with stdout or stderr closed: the first descriptor opened below would take its place.
    platform::openStandardStreams();
    platform::ignoreFileSizeSignal();
    // A value means the run is over already, and it becomes the exit status; without one the start
    // goes on.
    if (const auto exitCode = platform::answerCommandLine(usage, argc, argv))
        return *exitCode;
    // Before anything else: a service manager's stop during a slow start still ends the run, logged.
    platform::StopSignals::install();
    QStringList raw;
    // Taken from argv directly, since the application object that could supply the arguments does
    // not exist yet. Counting from 1 leaves out the program's name.
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    const platform::CommandLine given(usage, raw);
    QString password;
    {
        const QString variable = given.value(QStringLiteral("--password-env"));
        const QString file = given.value(QStringLiteral("--password-file"));
        QString fault;
        if (given.isSet(QStringLiteral("--login"))) {
            // Reading uses the password up: the variable is blanked and removed, so a second call
            // would report it as not set. It happens before the application exists, so whatever
            // that starts no longer inherits the variable.
            const std::optional<QString> read = posfront::readLoginPassword(variable, file, &fault);
            if (!read)
                return platform::refuseCommandLine(usage, fault);
            password = *read;
        } else if (!variable.isEmpty() || !file.isEmpty()) {
            // A password source without a login would go unread, so it is refused rather than
            // ignored.
            return platform::refuseCommandLine(usage, QStringLiteral("a password is given without --login CODE:SHIFT"));
        }
    }
    // Has to come before QT_QPA_PLATFORM is read below and before the application is built,
    // because Qt picks its platform plugin in that constructor.
    platform::fallBackToOffscreen();
    posfront::RegisterOptions options = posfront::parseRegisterOptions(given);
    // Looks at the options alone, so it needs no display: --till 002 with --start standalone is
    // refused here.
    if (const QString fault = posfront::conflictingOptions(options); !fault.isEmpty())
        return platform::refuseCommandLine(usage, fault);
    // The whole command line before anything is made: the application makes its runtime folder.
    // Sure to run without a display, the rest is checked now; a display that may not answer is
    // tried by the application first.
    const QByteArray platformAsked = qgetenv("QT_QPA_PLATFORM");
    // The prefix test also takes in "minimalegl" and a "minimal" with parameters after it. Any
    // other value, an unset variable included, waits for the second check after the application is
    // built.
    if (platformAsked == "offscreen" || platformAsked.startsWith("minimal"))
        if (const QString fault = posfront::unattendedFault(options, true); !fault.isEmpty())
            return platform::refuseCommandLine(usage, fault);
    platform::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("TavorPos"));
    app.setApplicationDisplayName(QStringLiteral("商场POS系统"));
    if (const QString stale = platform::staleDisplay(); !stale.isEmpty())
        std::fprintf(stderr, "TavorPos: the display %s does not answer: running without windows\n", qPrintable(stale));
    // Lives until main returns, so it covers the whole run, and being declared after the
    // application it is destroyed before it.
    corelink::UnitScope units;
    // Now the display is known. With one, --sell without --login passes, as a person can fill in
    // the login box; without one the same line is refused. The screenshot target is checked either
    // way, which for a run with windows happens here for the first time.
    if (const QString fault = posfront::unattendedFault(options, !platform::hasDisplay()); !fault.isEmpty())
        return platform::refuseCommandLine(usage, fault);
    // parseRegisterOptions does not fill in the password, so it is handed over here, once nothing
    // is left to refuse.
    options.password = password;
    // A normal end comes back through this return. A run cut short inside, such as by a question
    // nobody can answer, leaves through std::_Exit instead, so destructors here do not run then
    // and no needed clean-up may depend on them.
    return posfront::runRegister(options);
}
