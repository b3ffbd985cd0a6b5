// TSCorvantaServer: the account-book server the registers log in to.
//
//   TSCorvantaServer [delay-seconds] [--home DIR] [--settings-root DIR]
//
// The optional first number delays the start (for a service manager that
// starts it before the database server is up). SIGTERM and SIGINT stop the
// service in order (registers disconnected, their logins closed) and end it.

#include "corelink/globals.h"
#include "corelink/units.h"
#include "platform/settings/paths.h"
#include "platform/ui/application.h"
#include "server/forms/newtrayicon.h"
#include "server/forms/vtserverform.h"
#include "server/serverlog.h"
#include "server/serverpublic.h"
#include "server/serverservice.h"
#include "server/serversettings.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = { -1, -1 };

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

QString instanceName()
{
    // One per user: the window class name of the old program, made unique to the user.
    return QStringLiteral("Vantrel TSCORVANTAProServer-%1").arg(::getuid());
}

// Asks a running instance to do something ("restore", "start", "stop", "maintenance").
bool tellRunningInstance(const QString &command)
{
    QLocalSocket socket;
    socket.connectToServer(instanceName());
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(command.toUtf8() + '\n');
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return true;
}

struct Options
{
    int delaySeconds = 0;
    QString home;
    QString settingsRoot;
};

Options parseOptions(const QStringList &args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--home") && i + 1 < args.size()) {
            o.home = args.at(++i);
        } else if (a == QLatin1String("--settings-root") && i + 1 < args.size()) {
            o.settingsRoot = args.at(++i);
        } else if (i == 1) {
            // A first parameter that is no integer gives no delay.
            bool ok = false;
            const int seconds = a.toInt(&ok);
            if (ok && seconds > 0)
                o.delaySeconds = seconds;
        }
    }
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    platform::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("TSCorvantaServer"));
    app.setQuitOnLastWindowClosed(false);
    corelink::UnitScope units;

    const Options options = parseOptions(app.arguments());
    if (!options.home.isEmpty())
        platform::setProgramHome(QDir(options.home).absolutePath());
    if (!options.settingsRoot.isEmpty())
        platform::setSettingsRoot(QDir(options.settingsRoot).absolutePath());
    corelink::asCurrDirectory = platform::programHome();

    if (server::ServerSettings().multiServer() == QLatin1String("false") && tellRunningInstance(QStringLiteral("restore")))
        return 0;
    if (options.delaySeconds > 0)
        QThread::sleep(options.delaySeconds);

    try {
        server::SetServerDirectories(platform::programHome());
        QDir::setCurrent(corelink::asCurrDirectory);
        app.setWindowIcon(server::stoppedIcon());

        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
            qCWarning(server::lcServer) << "no signal pipe; SIGTERM ends the program without an orderly stop";
        QSocketNotifier *notifier = nullptr;
        if (g_signalPipe[0] >= 0) {
            notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
            std::signal(SIGTERM, onSignal);
            std::signal(SIGINT, onSignal);
        }

        server::TVTServerForm form;
        // exit(), not quit(): quit() first asks the windows to close, and the main
        // window only hides when asked.
        QObject::connect(&form, &server::TVTServerForm::quitRequested, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        if (!form.service().running() && !form.service().wanted())
            return 0;

        if (notifier) {
            QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form] {
                char byte;
                [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &byte, 1);
                qCInfo(server::lcServer) << "stopping on a signal";
                // No one to ask: the registers are disconnected and their logins closed.
                form.service().confirmStop = [](int) { return true; };
                form.service().RequestServiceState(false);
                QCoreApplication::exit(0);
            });
        }

        QLocalServer instance;
        QLocalServer::removeServer(instanceName());
        instance.listen(instanceName());
        QObject::connect(&instance, &QLocalServer::newConnection, &form, [&instance, &form] {
            while (QLocalSocket *peer = instance.nextPendingConnection()) {
                QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
                QObject::connect(peer, &QLocalSocket::readyRead, &form, platform::guarded([peer, &form] {
                    while (peer->canReadLine()) {
                        const QByteArray command = peer->readLine().trimmed();
                        if (command == "restore")
                            form.RestoreMainWindow();
                        else if (command == "start")
                            form.StartServiceClick();
                        else if (command == "stop")
                            form.PauseServiceClick();
                        else if (command == "maintenance")
                            form.StartAccountBookMaintenance();
                    }
                }));
            }
        });

        // Hidden in the tray; without a notification area it stays reachable, minimised.
        if (!server::TNewTrayIcon::available())
            form.showMinimized();
        return app.exec();
    } catch (...) {
        platform::showCurrentException();
        return 0;
    }
}
