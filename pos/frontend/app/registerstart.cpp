#include "pos/frontend/app/registerstart.h"
#include "pos/frontend/app/demobasket.h"
#include "pos/frontend/app/demoreprint.h"
#include "platform/commandline.h"

#include "pos/frontend/client/serverclient.h"
#include "pos/frontend/forms/tchange_frmpwd.h"
#include "pos/frontend/forms/tfrmmanage.h"
#include "pos/frontend/forms/tlogin_frm.h"
#include "pos/frontend/forms/tmainfrm.h"
#include "pos/frontend/forms/tsetsystem_frm.h"
#include "pos/frontend/sale/cashier.h"
#include "pos/frontend/sale/cashierlogin.h"
#include "pos/frontend/sale/registersettings.h"
#include "pos/frontend/sale/supervisor.h"

#include "pos/data/accountbooklock.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/datatransfer.h"
#include "pos/data/dtmdstartup.h"
#include "pos/data/forms/computerno_frm.h"
#include "pos/data/homelocks.h"
#include "pos/data/localchecks.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"
#include "pos/data/poshost.h"

#include "corelink/edition.h"
#include "platform/db/query.h"
#include "corelink/globals.h"
#include "platform/filelock.h"
#include "platform/settings/paths.h"
#include "platform/settings/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/dialoganswerer.h"
#include "platform/ui/modalrun.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace posfront {

namespace {

bool headless()
{
    return !platform::hasDisplay();
}

void logLine(const QString &text)
{
    std::fprintf(stderr, "TavorPos: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Without a display nobody can answer: plain notices are logged and go on,
// anything asking for an answer or reporting an error ends the run.
class HeadlessAnswerer : public platform::DialogAnswerer
{
public:
    platform::DialogReply answer(const platform::DialogRequest &request) override
    {
        logLine(request.caption + QStringLiteral(": ") + request.text);
        const bool notice = !request.isInput() && (request.flags & platform::MB_TYPEMASK) == platform::MB_OK
            && (request.flags & platform::MB_ICONMASK) != platform::MB_ICONERROR;
        if (!notice) {
            logLine(QStringLiteral("no display to answer this; ending"));
            std::fflush(stdout);
            std::_Exit(3);
        }
        platform::DialogReply reply;
        reply.button = platform::IDOK;
        return reply;
    }
};

class RegisterHost : public posdata::PosHost
{
public:
    TMainfrm *window = nullptr;
    ServerClient *client = nullptr;

    void clearKeyHelp() override { lines.clear(); sync(); }
    void addKeyHelp(const QString &line) override { lines << line; sync(); }
    void freeSaleWindow() override {}
    void terminateApplication() override { exitProcess(1); }
    [[noreturn]] void exitProcess(int code) override
    {
        std::fflush(stdout);
        std::_Exit(code);
    }
    void switchToStandAlone() override
    {
        if (client)
            client->SwitchToStandAlone();
        else
            PosHost::switchToStandAlone();
    }
    int execDialog(QDialog &dialog) override
    {
        if (headless()) {
            logLine(QStringLiteral("no display for the dialog \"%1\"; ending").arg(dialog.windowTitle()));
            if (dynamic_cast<posdata::TComputerNo_Frm *>(&dialog))
                logLine(QStringLiteral("--till NUMBER registers this register as a till the back office made"));
            exitProcess(3);
        }
        return dialog.exec();
    }

private:
    void sync()
    {
        if (window)
            window->refreshKeyHelp(lines);
    }
    QStringList lines;
};

class RegisterClientHost : public ClientHost
{
public:
    TMainfrm *window = nullptr;
    posdata::TDtMdStartUp *module = nullptr;
    // Asked to start standalone without a display: a server that does not
    // answer is no question for a person, only a line in the log.
    bool offlineUnasked = false;

    // Without a display the wait has no window to show.
    bool waitForServer(int ticks, ServerClient *client) override
    {
        if (headless())
            return WaitForServer(ticks, client, client ? client->waitInterval() : 1000);
        return ClientHost::waitForServer(ticks, client);
    }
    bool askOtherServer() override
    {
        if (!offlineUnasked)
            return ClientHost::askOtherServer();
        logLine(QStringLiteral("no server answered; starting standalone as asked"));
        return false;
    }
    void showSocketError(const QString &text) override
    {
        if (offlineUnasked)
            logLine(text);
        else
            ClientHost::showSocketError(text);
    }
    void setStatusText(const QString &text) override
    {
        if (window)
            window->setNetworkText(text);
    }
    void showServerMessage(const QString &caption, const QString &text) override
    {
        if (window)
            window->showServerMessage(caption, text);
    }
    void useLocalDatabase() override
    {
        if (module)
            module->DbServer.Close();
    }
    bool ConnectDatabases() override { return module ? module->ConnectDatabases() : true; }
};

void fail(const QString &text)
{
    posdata::PosMessageBox(text, 2);
}

} // namespace

RegisterOptions parseRegisterOptions(const platform::CommandLine &line)
{
    RegisterOptions o;
    o.home = line.value(QStringLiteral("--home"));
    o.settingsRoot = line.value(QStringLiteral("--settings-root"));
    o.login = line.value(QStringLiteral("--login"));
    o.screenshot = line.value(QStringLiteral("--screenshot"));
    o.sell = line.value(QStringLiteral("--sell"));
    o.startMode = line.value(QStringLiteral("--start"));
    o.server = line.value(QStringLiteral("--server"));
    o.till = line.value(QStringLiteral("--till"));
    o.download = line.isSet(QStringLiteral("--download"));
    o.upload = line.isSet(QStringLiteral("--upload"));
    return o;
}

int runRegister(const RegisterOptions &options)
{
    QElapsedTimer clock;
    clock.start();
    if (!options.home.isEmpty())
        platform::setProgramHome(QDir(options.home).absolutePath());
    if (!options.settingsRoot.isEmpty())
        platform::setSettingsRoot(QDir(options.settingsRoot).absolutePath());
    posdata::asExeDir = platform::programHome() + QLatin1Char('/');
    posdata::asSetIniFile = posdata::asExeDir + QStringLiteral("Set.ini");
    corelink::asCurrDirectory = platform::programHome();
    QDir::setCurrent(platform::programHome());
    posdata::dtBusinessDate = QDate::currentDate();

    HeadlessAnswerer answerer;
    std::unique_ptr<platform::DialogAnswererGuard> answerGuard;
    if (headless())
        answerGuard = std::make_unique<platform::DialogAnswererGuard>(&answerer);

    // Before anything is opened: a second program on this home would sell under the first one's codes.
    platform::FileLock homeLock(posdata::programLockFile(platform::programHome()));
    QString lockError;
    switch (homeLock.tryLock(&lockError)) {
    case platform::FileLock::Result::Taken:
        break;
    case platform::FileLock::Result::HeldElsewhere:
        logLine(QStringLiteral("another TavorPos runs on %1").arg(platform::programHome()));
        fail(QStringLiteral("本收款机的收款程序已在运行，不能再启动一个！"));
        return 1;
    case platform::FileLock::Result::Failed:
        logLine(QStringLiteral("cannot lock the register home: %1").arg(lockError));
        fail(QStringLiteral("不能锁定收款机目录，程序不能继续！"));
        return 1;
    }

    RegisterHost host;
    posdata::setPosHost(&host);
    CashierBillHost billHost;
    posdata::setBillNumberHost(&billHost);
    setSupervisorDialog([](const QString &caption, const QString &prompt) {
        RunSupervisorDialog(caption, prompt, QApplication::activeWindow());
    });
    setPasswordChanger([](TOperator &op) { return ChangePasswordDialog(op); });

    TMainfrm window;
    RegisterClientHost clientHost;
    clientHost.window = &window;
    clientHost.offlineUnasked = headless() && options.startMode == QLatin1String("standalone");
    ServerClient client(&clientHost);
    host.window = &window;
    host.client = &client;
    posdata::setComputerNoIPSource([&client] { return client.localAddress(); });

    int code = 0;
    try {
        if (corelink::IsNetWork()) {
            if (!options.server.isEmpty()) {
                platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
                reg.OpenKey(SystemSetKey(), true);
                reg.WriteString(QStringLiteral("VTServer"), options.server.section(QLatin1Char(':'), 0, 0));
                reg.WriteString(QStringLiteral("ServerPort"),
                    options.server.section(QLatin1Char(':'), 1, 1).isEmpty() ? QStringLiteral("9191")
                                                                              : options.server.section(QLatin1Char(':'), 1, 1));
            }
            ServerClient::readServerSetting();
            client.ConnectToServer();
            if (posdata::bOnline) {
                if (!options.startMode.isEmpty() || headless()) {
                    if (options.startMode == QLatin1String("standalone")) {
                        posdata::asServerMainDir.clear();
                        client.closeSocket();
                        posdata::bOnline = false;
                    }
                } else {
                    TSetSystem_Frm start(QStringLiteral("StartSet"), &window);
                    start.onStartChoice = [&client](bool network) {
                        if (!network) {
                            posdata::asServerMainDir.clear();
                            client.closeSocket();
                        }
                        posdata::bOnline = network;
                    };
                    start.onStartAbandoned = [&host] { host.exitProcess(0); };
                    start.exec();
                }
            }
        } else {
            posdata::bOnline = true;
            posdata::asServerMainDir = posdata::asExeDir + QStringLiteral("DATA/");
        }

        posdata::TDtMdStartUp module;
        if (!module.started())
            return 1;
        clientHost.module = &module;
        window.attach(&module, &client);
        billHost.onNewBill = [&window] { window.controller().NewBill(); };
        billHost.onChangeCashier = [&window] {
            const QString before = CurrentOperator.OperatorCode + asClassCode;
            window.changeCashierDialog();
            return CurrentOperator.OperatorCode + asClassCode != before;
        };

        try {
            window.LoadPrintSettings();
        } catch (const std::exception &) {
            fail(QStringLiteral("读取设置出错,系统将退出！"));
            return 1;
        }
        setDisplayBaudRate(window.settings().baudRate);

        if (corelink::IsNetWork()) {
            if (!posdata::EnsureMachineIdentity(module.DbServer, options.till)) {
                fail(QStringLiteral("没有机器信息，程序不能继续！"));
                return 1;
            }
            if (posdata::bOnline && options.download) {
                if (!posdata::DownloadBaseData(module, true, &window)) {
                    logLine(QStringLiteral("the base data download failed"));
                    return 1;
                }
                logLine(QStringLiteral("base data downloaded"));
            } else if (posdata::bOnline && !headless()) {
                posdata::OfferBaseDataDownload(module, &window);
            }
            if (!posdata::bOnline && posdata::HasLocalBaseData(module) == 0) {
                fail(QStringLiteral("没有货品数据和收银员数据，程序不能继续！"));
                return 1;
            }
        } else if (!posdata::SetupStandAloneIdentity(module.DbServer)) {
            return 1;
        }

        auto setNetwork = [&window](const QString &text) { window.setNetworkText(text); };
        auto sendLogin = [&client](const QString &name) { client.SendLoginMessage(name); };
        if (!options.login.isEmpty()) {
            const QStringList parts = options.login.split(QLatin1Char(':'));
            CashierLogin login;
            login.setNetworkStatus = setNetwork;
            login.sendLoginMessage = sendLogin;
            if (parts.size() != 3
                || login.confirm(parts.at(0), parts.at(1), parts.at(2)) != LoginStep::LoggedIn) {
                logLine(QStringLiteral("login as given by --login failed"));
                return 2;
            }
        } else {
            TLogin_Frm login(window.settings().loginTitle, &window);
            login.login.setNetworkStatus = setNetwork;
            login.login.sendLoginMessage = sendLogin;
            if (host.execDialog(login) != 1 || login.endProgram())
                return 0;
        }

        if (options.upload && posdata::bOnline) {
            int sent = 0;
            if (!posdata::UploadLocalData(module, &window, &sent)) {
                logLine(QStringLiteral("the bills saved off line were not all uploaded"));
                return 1;
            }
            // With nothing waiting the upload has said so already.
            if (sent > 0)
                logLine(QStringLiteral("bills saved off line uploaded"));
        } else if (options.upload) {
            logLine(QStringLiteral("off line: nothing uploaded"));
        }

        window.FinishStartUp();
        window.show();
        logLine(QStringLiteral("sale window ready after %1 ms").arg(clock.elapsed()));
        if (!options.screenshot.isEmpty()) {
            QTimer::singleShot(0, &window, [&window, &options] {
                QApplication::processEvents();
                bool sold = true;
                if (!options.sell.isEmpty()) {
                    QString cashPicture = options.screenshot;
                    cashPicture.insert(cashPicture.lastIndexOf(QLatin1Char('.')) < 0 ? cashPicture.size() : cashPicture.lastIndexOf(QLatin1Char('.')), QStringLiteral("-cash"));
                    window.cashWindowPicture = cashPicture;
                    window.controller().useCustomerDisplay = false;
                    QStringList log;
                    try {
                        log = SellBasket(window, options.sell, [&window, &options] {
                            QApplication::processEvents();
                            window.grab().save(options.screenshot);
                        });
                    } catch (const std::exception &e) {
                        log << QStringLiteral("selling failed: %1").arg(QString::fromUtf8(e.what()));
                    }
                    const QString billCode = window.controller().savedBillCode;
                    sold = !billCode.isEmpty();
                    if (sold) {
                        // The bill again, as the printer and the layout ticket give it, and the day's figures.
                        QString base = options.screenshot;
                        base.truncate(base.lastIndexOf(QLatin1Char('.')) < 0 ? base.size() : base.lastIndexOf(QLatin1Char('.')));
                        log << ReprintForDemo(window, billCode, base + QStringLiteral("-ticket.txt"), base + QStringLiteral("-ticket.pdf"));
                        log << DayReportForDemo(window);
                    }
                    for (const QString &line : log)
                        logLine(line);
                }
                QApplication::processEvents();
                const bool saved = sold && (options.sell.isEmpty() ? window.grab().save(options.screenshot) : true);
                logLine(saved ? QStringLiteral("screenshot: %1").arg(options.screenshot)
                              : QStringLiteral("could not save %1").arg(options.screenshot));
                window.askBeforeClosing = false;
                window.close();
                QApplication::exit(saved ? 0 : 4);
            });
        }
        code = QApplication::exec();
        window.askBeforeClosing = false;
        window.FormClose();
    } catch (const std::exception &e) {
        platform::showException(e);
        code = 1;
    }
    posdata::setComputerNoIPSource({});
    posdata::setBillNumberHost(nullptr);
    posdata::setPosHost(nullptr);
    return code;
}

} // namespace posfront
