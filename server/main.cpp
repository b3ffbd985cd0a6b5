// TSCorvantaServer: the account-book server the registers log in to.
//
//   TSCorvantaServer [delay-seconds] [--home DIR] [--settings-root DIR]
//
// The optional first number delays the start (for a service manager that
// starts it before the database server is up). SIGTERM and SIGINT stop the
// service in order (registers disconnected, their logins closed) and end it
// with 0; one that comes before the service runs ends it with 1, as does a
// failed start. Log lines go to <home>/Log/TSCorvantaServer.log.

#include "corelink/globals.h"
#include "corelink/units.h"
#include "platform/commandline.h"
#include "platform/filewriter.h"
#include "platform/settings/paths.h"
#include "platform/standardstreams.h"
#include "platform/stopsignals.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalrun.h"
#include "server/addressregistration.h"
#include "server/forms/newtrayicon.h"
#include "server/forms/vtserverform.h"
#include "server/headlessanswerer.h"
#include "server/instancechannel.h"
#include "server/serverlog.h"
#include "server/serverlogfile.h"
#include "server/serverpublic.h"
#include "server/serverservice.h"
#include "server/serversettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Registers each take a descriptor: use what the system lets this user have.
void raiseFileLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// A day: a start delay is for a database server still starting.
constexpr int MaxDelaySeconds = 86400;

const platform::ProgramUsage usage {
    QStringLiteral("TSCorvantaServer"),
    { QStringLiteral("[delay-seconds] [--home DIR] [--settings-root DIR]") },
    QStringLiteral("The account-book server the registers log in to. A service manager may pass a start delay "
                   "in seconds first; SIGTERM stops it in order."),
    {
        { QStringLiteral("--home"), QStringLiteral("DIR"), QStringLiteral("the server's folder (Sets.ini, Data/, Log/)"), false,
            platform::checkFolderToMake },
        { QStringLiteral("--settings-root"), QStringLiteral("DIR"), QStringLiteral("the machine's settings (default ~/.config/Vantrel)"),
            false, platform::checkFolderToMake },
    },
    true,
    [](const QStringList &arguments) -> QString {
        if (arguments.size() > 1)
            return QStringLiteral("one start delay at most: %1").arg(arguments.join(u' '));
        bool ok = true;
        const int seconds = arguments.isEmpty() ? 0 : arguments.first().toInt(&ok);
        if (!ok || seconds > MaxDelaySeconds)
            return QStringLiteral("delay-seconds: %1 is not a number of seconds up to %2").arg(arguments.first()).arg(MaxDelaySeconds);
        return {};
    },
};

struct Options
{
    int delaySeconds = 0;
    QString home;
    QString settingsRoot;
};

Options parseOptions(const QStringList &args)
{
    const platform::CommandLine line(usage, args.mid(1));
    Options o;
    o.home = line.value(QStringLiteral("--home"));
    o.settingsRoot = line.value(QStringLiteral("--settings-root"));
    // Checked before: none, or a number of seconds; 0 and below are no delay.
    o.delaySeconds = qMax(0, line.arguments().value(0).toInt());
    return o;
}

// A start-up failure: in the log, and in a box when someone can see one.
int failStart(const QString &text)
{
    qCCritical(server::lcServer).noquote() << text;
    if (!platform::currentDialogAnswerer())
        platform::MessageBox(text, QStringLiteral("错误"), platform::MB_ICONERROR);
    return 1;
}

// The running instance was told to show itself; it may still be starting, so try for a while.
int handOverToRunningInstance()
{
    QDeadlineTimer deadline(10000);
    QString error;
    while (!server::InstanceChannel::tell(QStringLiteral("restore"), &error)) {
        if (deadline.hasExpired()) {
            qCWarning(server::lcServer).noquote() << "another server is starting and does not answer yet:" << error;
            break;
        }
        QThread::msleep(200);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Started with stdout or stderr closed: the first descriptor opened below would take its place.
    platform::openStandardStreams();
    platform::ignoreFileSizeSignal();
    if (const auto exitCode = platform::answerCommandLine(usage, argc, argv))
        return *exitCode;
    // Whatever the server writes in its home holds the shop's data, logins or
    // its log: owner-only, whichever code makes the file (the databases and
    // their journals, Temp/, BackUp/, the maintenance package's files).
    ::umask(077);
    // Before anything else: a SIGTERM during a slow start must still end the program.
    const bool signalsCaught = platform::StopSignals::install();
    platform::fallBackToOffscreen();
    platform::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("TSCorvantaServer"));
    if (const QString stale = platform::staleDisplay(); !stale.isEmpty())
        std::fprintf(stderr, "TSCorvantaServer: the display %s does not answer: serving without windows\n", qPrintable(stale));
    app.setQuitOnLastWindowClosed(false);

    bool stopAsked = false;
    platform::StopSignals::watch(&app, [&stopAsked](int signal) {
        if (stopAsked)
            return;
        stopAsked = true;
        qCInfo(server::lcServer).noquote() << "stopping on" << platform::StopSignals::name(signal);
        // Every loop ends, a box's too; the stop itself runs once they have.
        QCoreApplication::exit(0);
    });

    corelink::UnitScope units;
    const Options options = parseOptions(app.arguments());
    if (!options.home.isEmpty())
        platform::setProgramHome(QDir(options.home).absolutePath());
    if (!options.settingsRoot.isEmpty())
        platform::setSettingsRoot(QDir(options.settingsRoot).absolutePath());
    corelink::asCurrDirectory = platform::programHome();

    server::ServerLogFile logFile(platform::programHome());
    if (!logFile.error().isEmpty())
        qCWarning(server::lcServer).noquote() << "no log file" << logFile.fileName() << ":" << logFile.error();
    if (!signalsCaught)
        qCWarning(server::lcServer) << "no signal pipe; SIGTERM ends the program without an orderly stop";

    server::HeadlessAnswerer headless;
    std::optional<platform::DialogAnswererGuard> noBoxes;
    if (!platform::hasDisplay())
        noBoxes.emplace(&headless);
    raiseFileLimit();

    const bool single = server::ServerSettings().multiServer() == QLatin1String("false");
    server::InstanceChannel instance;
    QString error;
    switch (instance.claim(&error)) {
    case server::InstanceChannel::Claim::Listening:
        if (!instance.describe(platform::programHome(), server::ServerSettings().ReadServerPort(), &error))
            qCWarning(server::lcServer).noquote() << "a second start will not learn which server runs:" << error;
        break;
    case server::InstanceChannel::Claim::OtherRunning:
        if (single) {
            const int handedOver = handOverToRunningInstance();
            if (platform::hasDisplay())
                return handedOver;
            // No window comes forward for anyone to see: whoever started this one must learn it did not run,
            // and which server does.
            const QString running = server::InstanceChannel::runningInstance();
            qCCritical(server::lcServer).noquote()
                << QStringLiteral("another server already runs on this computer%1; this one ends "
                                  "(several run side by side when MultiServer in %2 is not \"false\")")
                       .arg(running.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(running),
                           server::ServerSettings().fileName());
            return 1;
        }
        qCWarning(server::lcServer) << "another server takes the local commands; this one takes none";
        break;
    case server::InstanceChannel::Claim::Failed:
        if (single)
            return failStart(QStringLiteral("The single-instance socket cannot be set up: ") + error);
        qCWarning(server::lcServer).noquote() << "no local commands:" << error;
        break;
    }

    if (options.delaySeconds > 0) {
        // Waits on the event loop, so a signal ends the wait.
        QEventLoop wait;
        QTimer::singleShot(options.delaySeconds * 1000, &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (stopAsked || platform::StopSignals::pending()) {
        qCInfo(server::lcServer) << "stopping on a signal that came before the start";
        return 1;
    }

    try {
        server::SetServerDirectories(platform::programHome());
        QDir::setCurrent(corelink::asCurrDirectory);
        app.setWindowIcon(server::stoppedIcon());

        // After the window has gone: a registration's database step still running ends
        // within its own limits, and must not outlive the program.
        struct JoinRegistrationSteps
        {
            ~JoinRegistrationSteps()
            {
                if (server::AddressRegistration::joinDatabaseSteps(2 * server::DefaultRegistrationDatabaseTimeoutMs))
                    return;
                qCCritical(server::lcServer) << "the registration database step does not end; the program ends without it";
                std::quick_exit(1);
            }
        } joinRegistrationSteps;
        server::TVTServerForm form;
        auto stopInOrder = [&form] {
            // No one to ask: the registers are disconnected and their logins closed.
            form.service().confirmStop = [](int) { return true; };
            form.service().RequestServiceState(false);
        };
        if (stopAsked || platform::StopSignals::pending()) {
            // Once it listens the service is up for its peers and a service manager: an orderly
            // stop then, as in the loop, not a failed start.
            const bool wasRunning = form.service().running();
            qCInfo(server::lcServer) << "stopping on a signal that came during the start";
            stopInOrder();
            return wasRunning ? 0 : 1;
        }
        if (!form.service().running()) {
            qCCritical(server::lcServer) << "the service did not start; the program ends";
            return 1;
        }
        // exit(), not quit(): quit() first asks the windows to close, and the main
        // window only hides when asked.
        QObject::connect(&form, &server::TVTServerForm::quitRequested, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        QObject::connect(&instance, &server::InstanceChannel::command, &form, platform::guarded([&form](const QByteArray &command) {
            if (command == "restore")
                form.RestoreMainWindow();
            else if (command == "start")
                form.StartServiceClick();
            else if (command == "stop")
                form.PauseServiceClick();
            else if (command == "maintenance")
                form.StartAccountBookMaintenance();
        }));

        // Hidden in the tray; without a notification area it stays reachable, minimised.
        if (!server::TNewTrayIcon::available())
            form.showMinimized();
        const int result = app.exec();
        if (stopAsked)
            stopInOrder();
        return result;
    } catch (...) {
        platform::showCurrentException();
        qCCritical(server::lcServer) << "the start failed; the program ends";
        return 1;
    }
}
