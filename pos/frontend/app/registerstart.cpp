#include "pos/frontend/app/registerstart.h"
#include "pos/frontend/app/baskettext.h"
#include "pos/frontend/app/demobasket.h"
#include "pos/frontend/app/demoreprint.h"
#include "pos/frontend/app/lastmessage.h"
#include "pos/frontend/app/runoutcome.h"
#include "platform/commandline.h"

#include "pos/frontend/client/serverclient.h"
#include "pos/frontend/forms/tchange_frmpwd.h"
#include "pos/frontend/forms/tfrmnocommodity.h"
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

#include "corelink/currency.h"
#include "corelink/edition.h"
#include "platform/db/query.h"
#include "corelink/globals.h"
#include "platform/filelock.h"
#include "platform/settings/paths.h"
#include "platform/settings/registry.h"
#include "platform/stopsignals.h"
#include "platform/ui/application.h"
#include "platform/ui/dialoganswerer.h"
#include "platform/ui/modalrun.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <utility>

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

// Ends the process now, with the status the run's outcome gives: `what` ended it, and the log
// says the status the process ends with.
[[noreturn]] void endNow(RunOutcome &outcome, RunOutcome::Cut cut, const QString &what)
{
    const bool said = outcome.settled();
    outcome.cut(cut);
    const int status = outcome.settle();
    QString line = QStringLiteral("%1; ending with %2").arg(what).arg(status);
    if (outcome.sold())
        line += QStringLiteral(": the basket was sold (%1)").arg(outcome.savedBill());
    else if (said)
        line += QStringLiteral(", as said");
    logLine(line);
    std::fflush(stdout);
    std::_Exit(status);
}

// Without a display nobody can answer: plain notices are logged and go on,
// anything asking for an answer or reporting an error ends the run.
class HeadlessAnswerer : public platform::DialogAnswerer
{
public:
    // Once a bill is saved or the status is said, what fails after it is housekeeping, told
    // apart, and never changes the status (a script would sell a sold basket again).
    RunOutcome *outcome = nullptr;
    // While an unattended basket is open: closes it before a question nobody answers ends the
    // run, so its printed lines end as a cleared bill and its code is never drawn again.
    std::function<void()> beforeEnding;

    platform::DialogReply answer(const platform::DialogRequest &request) override
    {
        logLine(request.caption + QStringLiteral(": ") + request.text);
        const bool okOnly = !request.isInput() && (request.flags & platform::MB_TYPEMASK) == platform::MB_OK;
        const bool notice = okOnly && (request.flags & platform::MB_ICONMASK) != platform::MB_ICONERROR;
        platform::DialogReply reply;
        reply.button = platform::IDOK;
        if (notice)
            return reply;
        if (okOnly && outcome->sold()) {
            logLine(QStringLiteral("after the sale: the fault above is logged; %1 stands").arg(outcome->savedBill()));
            return reply;
        }
        if (okOnly && outcome->settled()) {
            logLine(QStringLiteral("while ending: the fault above is logged; the run ends with %1 as said").arg(outcome->status()));
            return reply;
        }
        if (!outcome->sold() && !outcome->settled())
            if (auto close = std::exchange(beforeEnding, {}))
                close();
        endNow(*outcome, RunOutcome::Cut::Unanswered, QStringLiteral("no display to answer this"));
    }
};

class RegisterHost : public posdata::PosHost
{
public:
    TMainfrm *window = nullptr;
    ServerClient *client = nullptr;
    RunOutcome *outcome = nullptr;

    void clearKeyHelp() override { lines.clear(); sync(); }
    void addKeyHelp(const QString &line) override { lines << line; sync(); }
    void freeSaleWindow() override {}
    void terminateApplication() override { exitProcess(1); }
    [[noreturn]] void exitProcess(int code) override
    {
        endNow(*outcome, code == 0 ? RunOutcome::Cut::None : RunOutcome::Cut::Fault,
            code == 0 ? QStringLiteral("the register ends") : QStringLiteral("the register cannot go on"));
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
        // A notice that only waits for Esc: logged and closed, so the basket step it
        // belongs to is refused by name and the run goes on to its end.
        if (auto *notice = dynamic_cast<TFrmNoCommodity *>(&dialog); notice && headless()) {
            logLine(dialog.windowTitle() + QStringLiteral(": ") + notice->Label1->text());
            return QDialog::Rejected;
        }
        if (headless()) {
            if (dynamic_cast<posdata::TComputerNo_Frm *>(&dialog))
                logLine(QStringLiteral("--till NUMBER registers this register as a till the back office made"));
            if (dynamic_cast<TLogin_Frm *>(&dialog))
                logLine(QStringLiteral("--login CODE:SHIFT with --password-env VAR or --password-file FILE logs in without it"));
            endNow(*outcome, RunOutcome::Cut::Unanswered, QStringLiteral("no display for the dialog \"%1\"").arg(dialog.windowTitle()));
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

// Only jobs done before the login were asked (--download, --till), and no login:
// the run ends with them instead of waiting at the login box.
bool endsBeforeLogin(const RegisterOptions &options)
{
    return (options.download || !options.till.isEmpty()) && options.login.isEmpty() && jobNeedingLogin(options).isEmpty();
}

// A --home that does not exist yet is made, owner-only as the shop's data are;
// false after saying why when it cannot be. `origin` says where the home came from.
bool makeHome(const QString &home, const QString &origin)
{
    const QFileInfo info(home);
    if (info.isDir())
        return true;
    const QString path = QDir(home).absolutePath();
    if (info.exists() || info.isSymLink()) {
        logLine(QStringLiteral("the register's home %1 (%2) is no folder").arg(path, origin));
        fail(QStringLiteral("收款机目录 %1 不是目录！").arg(home));
        return false;
    }
    if (!QDir().mkpath(path)
        || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        logLine(QStringLiteral("cannot make the register's home %1 (%2)").arg(path, origin));
        fail(QStringLiteral("不能建立收款机目录 %1！").arg(home));
        return false;
    }
    logLine(QStringLiteral("made the register's home %1").arg(path));
    return true;
}

// The home a run without --home takes: the executable's folder, as shops keep their Set.ini
// and local database beside the program; where this user may not write there (a program
// installed for all), the user's own data folder. Empty: programHome() as it stands.
QString defaultHome()
{
    if (!qEnvironmentVariableIsEmpty("TAVOR_HOME"))
        return {};
    const QString beside = platform::programHome();
    if (::access(QFile::encodeName(beside).constData(), W_OK) == 0)
        return {};
    const QString own = platform::userDataFolder() + QStringLiteral("/TavorPos");
    logLine(QStringLiteral("this user may not write in the program's folder %1: the register keeps its files in %2 "
                           "(--home DIR names another)")
                .arg(beside, own));
    return own;
}

// "DIR/sale.png" -> "DIR/sale<suffix>.png", or "DIR/sale<suffix><extension>" when another is given.
QString besidePicture(const QString &picture, const QString &suffix, const QString &extension = {})
{
    const QString own = QFileInfo(picture).suffix();
    const QString stem = own.isEmpty() ? picture : picture.left(picture.size() - own.size() - 1);
    return stem + suffix + (!extension.isEmpty() ? extension : own.isEmpty() ? QString() : QLatin1Char('.') + own);
}

// What keeps a file from being written there, empty when nothing does.
QString unwritable(const QString &path)
{
    const QFileInfo file(path);
    if (file.isDir())
        return QStringLiteral("%1 is a folder").arg(path);
    if (file.exists())
        return file.isWritable() ? QString() : QStringLiteral("%1 may not be written").arg(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("the folder %1 does not exist").arg(folder.filePath());
    if (::access(QFile::encodeName(folder.filePath()).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("no file may be made in the folder %1").arg(folder.filePath());
    return {};
}

// Sells the basket of --sell and logs the saved bill; with --screenshot, the
// pictures and the reprints beside it. Both jobs' states go to `outcome`.
void sellUnattended(TMainfrm &window, const RegisterOptions &options, HeadlessAnswerer &answerer, RunOutcome &outcome)
{
    window.controller().onBillSaved = [&window, &outcome] { outcome.billSaved(SavedBillLine(window.controller())); };
    const bool pictures = !options.screenshot.isEmpty();
    window.cashWindowUnattended = true;
    if (pictures)
        window.cashWindowPicture = besidePicture(options.screenshot, QStringLiteral("-cash"));
    window.controller().useCustomerDisplay = false;
    QStringList log;
    bool pictureSaved = true;
    std::function<void()> beforePaying;
    if (pictures)
        beforePaying = [&window, &options, &log, &pictureSaved] {
            QApplication::processEvents();
            pictureSaved = window.grab().save(options.screenshot);
            log << (pictureSaved ? QStringLiteral("screenshot: %1").arg(options.screenshot)
                                 : QStringLiteral("could not save %1").arg(options.screenshot));
        };
    answerer.beforeEnding = [&window] {
        if (const QString closed = CloseOpenBasket(window.controller()); !closed.isEmpty())
            logLine(closed);
    };
    try {
        log << SellBasket(window, options.sell, beforePaying);
    } catch (const std::exception &e) {
        // A fault after the save is no failed sale.
        const QString fault = QString::fromUtf8(e.what());
        log << (outcome.sold() ? QStringLiteral("%1; after the sale: %2").arg(outcome.savedBill(), fault)
                               : QStringLiteral("selling failed: %1").arg(fault));
    }
    answerer.beforeEnding = {};
    const QString billCode = window.controller().savedBillCode;
    if (!billCode.isEmpty()) {
        try {
            // The link may drop after the rows were read: the figures come from where the bill is.
            log << OnLineAgainAfterSale(window);
            // The bill again, as the printer and the layout ticket give it, and the day's figures.
            if (pictures)
                log << ReprintForDemo(window, billCode,
                    besidePicture(options.screenshot, QStringLiteral("-ticket"), QStringLiteral(".txt")),
                    besidePicture(options.screenshot, QStringLiteral("-ticket"), QStringLiteral(".pdf")));
            log << DayReportForDemo(window);
        } catch (const std::exception &e) {
            log << QStringLiteral("after the sale: %1").arg(QString::fromUtf8(e.what()));
        }
    }
    // The bill stands whatever befell its pictures: the basket was sold.
    if (!billCode.isEmpty() && !pictureSaved)
        log << QStringLiteral("the picture was not saved; %1 stands").arg(outcome.savedBill());
    for (const QString &line : log)
        logLine(line);
    outcome.set(RunOutcome::Job::Sell, billCode.isEmpty() ? RunOutcome::State::Failed : RunOutcome::State::Done);
    if (pictures)
        outcome.set(RunOutcome::Job::Screenshot, pictureSaved ? RunOutcome::State::Done : RunOutcome::State::Failed);
}

} // namespace

QString checkBasketValue(const QString &value)
{
    return basketFault(value);
}

QString checkTillValue(const QString &value)
{
    // The number goes into every bill code, three characters wide; the back office numbers its tills.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,3}$"));
    if (number.match(value).hasMatch())
        return {};
    return QStringLiteral("%1 is not a till number: 1 to 3 digits, as 002").arg(value);
}

QString conflictingOptions(const RegisterOptions &options)
{
    // The till is registered with the server's book; a standalone start never asks the server.
    if (!options.till.isEmpty() && options.startMode == QLatin1String("standalone"))
        return QStringLiteral("--till %1 registers this register with the server: it does not go with --start standalone")
            .arg(options.till);
    return {};
}

QString checkScreenshotTarget(const RegisterOptions &options)
{
    if (options.screenshot.isEmpty())
        return {};
    const QByteArray format = QFileInfo(options.screenshot).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        return QStringLiteral("--screenshot %1: the picture's extension names no picture format this program writes (as .png)")
            .arg(options.screenshot);
    QStringList files { options.screenshot };
    if (!options.sell.isEmpty())
        files << besidePicture(options.screenshot, QStringLiteral("-cash"))
              << besidePicture(options.screenshot, QStringLiteral("-ticket"), QStringLiteral(".txt"))
              << besidePicture(options.screenshot, QStringLiteral("-ticket"), QStringLiteral(".pdf"));
    for (const QString &file : files)
        if (const QString fault = unwritable(file); !fault.isEmpty())
            return QStringLiteral("--screenshot %1 cannot be saved: %2").arg(options.screenshot, fault);
    return {};
}

QString jobNeedingLogin(const RegisterOptions &options)
{
    if (options.upload)
        return QStringLiteral("--upload");
    if (!options.sell.isEmpty())
        return QStringLiteral("--sell");
    if (!options.screenshot.isEmpty())
        return QStringLiteral("--screenshot");
    return {};
}

QString unattendedFault(const RegisterOptions &options, bool withoutDisplay)
{
    // Without a display nobody answers the login box: a job after the login needs --login.
    if (const QString job = jobNeedingLogin(options); !job.isEmpty() && options.login.isEmpty() && withoutDisplay)
        return QStringLiteral("%1 works after the login, and without a display nobody answers the login box: "
                              "give --login CODE:SHIFT with --password-env VAR or --password-file FILE")
            .arg(job);
    // Found before the sale: a picture that cannot be saved would otherwise fail a run that sold.
    return checkScreenshotTarget(options);
}

RegisterOptions parseRegisterOptions(const platform::CommandLine &line)
{
    RegisterOptions o;
    o.home = line.value(QStringLiteral("--home"));
    o.settingsRoot = line.value(QStringLiteral("--settings-root"));
    o.login = line.value(QStringLiteral("--login"));
    if (const QString shot = line.value(QStringLiteral("--screenshot")); !shot.isEmpty())
        o.screenshot = QFileInfo(shot).absoluteFilePath();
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
    RunOutcome outcome;
    if (options.download)
        outcome.ask(RunOutcome::Job::Download);
    if (options.upload)
        outcome.ask(RunOutcome::Job::Upload);
    if (!options.sell.isEmpty())
        outcome.ask(RunOutcome::Job::Sell);
    if (!options.screenshot.isEmpty())
        outcome.ask(RunOutcome::Job::Screenshot);
    // A fault that ends the start: nothing was sold.
    const auto fault = [&outcome] {
        outcome.cut(RunOutcome::Cut::Fault);
        return outcome.settle();
    };
    HeadlessAnswerer answerer;
    answerer.outcome = &outcome;
    std::unique_ptr<platform::DialogAnswererGuard> answerGuard;
    if (headless())
        answerGuard = std::make_unique<platform::DialogAnswererGuard>(&answerer);

    // A home that is no folder is no connection fault: said as what it is, before anything is made.
    const QString home = options.home.isEmpty() ? defaultHome() : options.home;
    const QString origin = options.home.isEmpty()
        ? QStringLiteral("the user's data folder, taken as the program's folder is not writable; --home DIR names another")
        : QStringLiteral("--home");
    if (!home.isEmpty() && !makeHome(home, origin))
        return fault();
    if (!home.isEmpty())
        platform::setProgramHome(QDir(home).absolutePath());
    if (!options.settingsRoot.isEmpty())
        platform::setSettingsRoot(QDir(options.settingsRoot).absolutePath());
    posdata::asExeDir = platform::programHome() + QLatin1Char('/');
    posdata::asSetIniFile = posdata::asExeDir + QStringLiteral("Set.ini");
    corelink::asCurrDirectory = platform::programHome();
    QDir::setCurrent(platform::programHome());
    posdata::dtBusinessDate = QDate::currentDate();

    // Before anything is opened: a second program on this home would sell under the first one's codes.
    platform::FileLock homeLock(posdata::programLockFile(platform::programHome()));
    QString lockError;
    switch (homeLock.tryLock(&lockError)) {
    case platform::FileLock::Result::Taken:
        break;
    case platform::FileLock::Result::HeldElsewhere:
        logLine(QStringLiteral("another TavorPos runs on %1").arg(platform::programHome()));
        fail(QStringLiteral("本收款机的收款程序已在运行，不能再启动一个！"));
        return fault();
    case platform::FileLock::Result::Failed:
        logLine(QStringLiteral("cannot lock the register home: %1").arg(lockError));
        fail(QStringLiteral("不能锁定收款机目录，程序不能继续！"));
        return fault();
    }

    RegisterHost host;
    host.outcome = &outcome;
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
    // A stop from a service manager or a terminal: logged, and the register ends in order once its
    // loop runs; during the start there is nothing to close yet. Cut short, a job is not done;
    // but a basket whose bill was saved is sold, and the run says so with 0 (a script that
    // retries a failed run would sell it again). A stop during the unattended jobs lets them
    // end whole (a sale is saved or refused, never left half) and the log says so.
    bool looping = false;
    bool stopAsked = false;
    bool jobsUnderWay = false;
    platform::StopSignals::watch(&window, [&](int signal) {
        const QString name = platform::StopSignals::name(signal);
        stopAsked = true;
        outcome.cut(RunOutcome::Cut::Stop);
        if (!looping)
            endNow(outcome, RunOutcome::Cut::Stop, QStringLiteral("ending on %1").arg(name));
        if (jobsUnderWay) {
            logLine(options.sell.isEmpty() ? QStringLiteral("%1: ending once the picture is saved").arg(name)
                    : outcome.sold()       ? QStringLiteral("%1: ending after the sale; %2 stands").arg(name, outcome.savedBill())
                                           : QStringLiteral("%1: ending after the sale").arg(name));
            return;
        }
        logLine(QStringLiteral("ending on %1").arg(name));
        window.askBeforeClosing = false;
        QApplication::exit(outcome.status());
    });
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
            return fault();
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
            return fault();
        }
        setDisplayBaudRate(window.settings().baudRate);

        if (corelink::IsNetWork()) {
            if (!posdata::EnsureMachineIdentity(module.DbServer, options.till)) {
                fail(QStringLiteral("没有机器信息，程序不能继续！"));
                return fault();
            }
            if (!options.till.isEmpty())
                logLine(QStringLiteral("this register is till %1 (%2)")
                            .arg(posdata::ComputerNoInfo.ComputerNoCode, posdata::ComputerNoInfo.ComputerNoName));
            if (posdata::bOnline && options.download) {
                if (!posdata::DownloadBaseData(module, true, &window)) {
                    outcome.set(RunOutcome::Job::Download, RunOutcome::State::Failed);
                    logLine(QStringLiteral("the base data download failed, ending with %1").arg(outcome.settle()));
                    return outcome.status();
                }
                outcome.set(RunOutcome::Job::Download, RunOutcome::State::Done);
                logLine(QStringLiteral("base data downloaded"));
            } else if (options.download && !posdata::bOnline) {
                logLine(QStringLiteral("off line: the base data were not downloaded (--download needs the server)"));
                outcome.set(RunOutcome::Job::Download, RunOutcome::State::Skipped);
            } else if (posdata::bOnline && !headless()) {
                posdata::OfferBaseDataDownload(module, &window);
            }
            if (!posdata::bOnline && posdata::HasLocalBaseData(module) == 0) {
                fail(QStringLiteral("没有货品数据和收银员数据，程序不能继续！"));
                return fault();
            }
        } else if (!posdata::SetupStandAloneIdentity(module.DbServer)) {
            return fault();
        }
        if (endsBeforeLogin(options)) {
            const int status = outcome.settle();
            logLine(QStringLiteral("unattended run done before the login, ending with %1").arg(status));
            return status;
        }

        auto setNetwork = [&window](const QString &text) { window.setNetworkText(text); };
        auto sendLogin = [&client](const QString &name) { client.SendLoginMessage(name); };
        if (!options.login.isEmpty()) {
            const QStringList parts = options.login.split(QLatin1Char(':'));
            CashierLogin login;
            login.setNetworkStatus = setNetwork;
            login.sendLoginMessage = sendLogin;
            // Without a display the login window's refusals (no such cashier, no such shift) are
            // logged: the login was refused, no question was left unanswered.
            LastMessage refusal(platform::currentDialogAnswerer());
            refusal.refusalsPass = [] { return true; };
            if (parts.size() != 2 || login.confirm(parts.at(0), options.password, parts.at(1)) != LoginStep::LoggedIn) {
                outcome.cut(RunOutcome::Cut::LoginRefused);
                logLine(QStringLiteral("login as given by --login failed, ending with %1").arg(outcome.settle()));
                return outcome.status();
            }
        } else {
            TLogin_Frm login(window.settings().loginTitle, &window);
            login.login.setNetworkStatus = setNetwork;
            login.login.sendLoginMessage = sendLogin;
            if (host.execDialog(login) != 1 || login.endProgram())
                return outcome.settle();
        }

        if (options.upload && posdata::bOnline) {
            int sent = 0;
            QString stopped;
            if (!posdata::UploadLocalData(module, &window, &sent, &stopped)) {
                outcome.set(RunOutcome::Job::Upload, RunOutcome::State::Failed);
                logLine(QStringLiteral("the bills saved off line were not all uploaded: %1").arg(stopped));
                logLine(QStringLiteral("the upload was not done, ending with %1").arg(outcome.settle()));
                return outcome.status();
            }
            outcome.set(RunOutcome::Job::Upload, RunOutcome::State::Done);
            // With nothing waiting the upload has said so already.
            if (sent > 0)
                logLine(QStringLiteral("bills saved off line uploaded"));
        } else if (options.upload) {
            logLine(QStringLiteral("off line: nothing uploaded"));
            outcome.set(RunOutcome::Job::Upload, RunOutcome::State::Skipped);
        }

        window.FinishStartUp();
        window.show();
        logLine(QStringLiteral("sale window ready after %1 ms").arg(clock.elapsed()));
        if (!outcome.unattended()) {
            logLine(QStringLiteral("no unattended job given (--download, --upload, --sell, --screenshot): the register stays "
                                   "up until it is stopped"));
        } else {
            QTimer::singleShot(0, &window, [&window, &options, &answerer, &outcome, &stopAsked, &jobsUnderWay] {
                const auto stopCame = [&stopAsked] {
                    QApplication::processEvents();
                    // A signal whose notifier the loop has not seen yet is taken now, never lost at the end.
                    if (!stopAsked && platform::StopSignals::pending() != 0)
                        QApplication::processEvents();
                    return stopAsked;
                };
                // A stop asked before the sale began: nothing is begun. One asked during it (the sale
                // lets events in) waits for the bill to be saved or refused, never left half.
                if (stopCame()) {
                    logLine(QStringLiteral("stopped %1, ending with %2").arg(outcome.whereStopped()).arg(outcome.settle()));
                    return;
                }
                // Once a bill may be saved, whatever would end the process ends the run in order, with
                // the status the sale gives: a run killed after its save would be sold again by a retry.
                platform::StopSignals::catchEveryEndingSignal();
                jobsUnderWay = true;
                if (!options.sell.isEmpty())
                    sellUnattended(window, options, answerer, outcome);
                if (!options.screenshot.isEmpty() && options.sell.isEmpty()) {
                    QApplication::processEvents();
                    const bool saved = window.grab().save(options.screenshot);
                    logLine(saved ? QStringLiteral("screenshot: %1").arg(options.screenshot)
                                  : QStringLiteral("could not save %1").arg(options.screenshot));
                    outcome.set(RunOutcome::Job::Screenshot, saved ? RunOutcome::State::Done : RunOutcome::State::Failed);
                }
                jobsUnderWay = false;
                // The stop stands for a run that sold nothing; a sold basket stays sold.
                if (stopCame() && outcome.sold())
                    logLine(QStringLiteral("stopped after the sale: %1").arg(outcome.savedBill()));
                for (const QString &skipped : outcome.skippedJobs())
                    logLine(skipped);
                const int status = outcome.settle();
                logLine(QStringLiteral("unattended run done, ending with %1").arg(status));
                window.askBeforeClosing = false;
                window.close();
                QApplication::exit(status);
            });
        }
        looping = true;
        QApplication::exec();
        looping = false;
        // Said before the shut-down: a fault while closing is logged and leaves it as it is.
        code = outcome.settle();
        window.askBeforeClosing = false;
        window.FormClose();
    } catch (const std::exception &e) {
        platform::showException(e);
        code = fault();
    }
    posdata::setComputerNoIPSource({});
    posdata::setBillNumberHost(nullptr);
    posdata::setPosHost(nullptr);
    return code;
}

} // namespace posfront
