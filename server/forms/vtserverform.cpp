/*
 * Connects the server service to its operator: menu and tray entries turn into requests to the
 * service, and the service's signals come back as icons, enabled entries, hint text and log rows.
 * The constructor builds the widgets, tray and menus, connects the signals, and only then asks the
 * service to start. m_quitting separates a real end from a click on the caption button, which
 * merely puts the window away. Address registration runs beside this, with its first result
 * deciding whether it repeats. Many handlers open boxes that run the event loop, so state may
 * change while they wait.
 */
#include "server/forms/vtserverform.h"

#include "components/widgets/grid/flatdbgrid.h"
#include "corelink/globals.h"
#include "platform/db/datasource.h"
#include "platform/devices/machinenames.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "server/accountbooksdb.h"
#include "server/addressregistration.h"
#include "server/forms/aboutform.h"
#include "server/forms/dnsfrm.h"
#include "server/forms/fsetdbuser.h"
#include "server/forms/loginlogdataset.h"
#include "server/forms/newtrayicon.h"
#include "server/forms/readusercountfrm.h"
#include "server/forms/sessionend.h"
#include "server/forms/setserverportform.h"
#include "server/headlessanswerer.h"
#include "server/serverlog.h"
#include "server/maintenance.h"
#include "server/registerserver.h"
#include "server/serverpublic.h"
#include "server/serverservice.h"
#include "server/serversettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

namespace server {

using platform::guarded;

TVTServerForm::TVTServerForm(QWidget *parent)
    : QMainWindow(parent)
    , m_service(new ServerService(this))
    , m_log(std::make_unique<LoginLogDataSet>())
    , m_logSource(std::make_unique<platform::DataSource>(m_log.get()))
    , m_registration(new AddressRegistration(this))
{
    setObjectName(QStringLiteral("VTServerForm"));
    setWindowTitle(serverCaption());
    setWindowIcon(stoppedIcon());
    resize(820, 460);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *top = new QWidget(central);
    top->setFixedHeight(34);
    top->setAutoFillBackground(true);
    QPalette pal = top->palette();
    pal.setColor(QPalette::Window, QColor(0xe9, 0xf2, 0xf8)); // 16314601
    top->setPalette(pal);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(10, 0, 10, 0);
    TSFootPanel1 = new QLabel(QStringLiteral("欢迎使用Tavor软件"), top);
    QFont big = TSFootPanel1->font();
    big.setPixelSize(22);
    TSFootPanel1->setFont(big);
    Label3 = new QLabel(serverCaption(), top);
    topLayout->addWidget(TSFootPanel1);
    topLayout->addStretch();
    topLayout->addWidget(Label3);
    TSFlatDBGrids1 = new widgets::TFlatDBGrid(central);
    // The grid reads m_log through m_logSource, so later changes in showLog() go to the data set
    // and not to the grid.
    showLoginLog(TSFlatDBGrids1, m_logSource.get());
    layout->addWidget(top);
    layout->addWidget(TSFlatDBGrids1);
    setCentralWidget(central);
    statusBar();

    TrayIcon1 = new TNewTrayIcon(this, this);
    TrayIcon1->RestoreOn = TNewTrayIcon::arLeftDblClick;
    TrayIcon1->PopupMenuOn = TNewTrayIcon::arRightClickUp;
    // Creates PopupMenu1 and the start and stop actions, so it has to come before setPopupMenu()
    // and before any call of serviceStateChanged().
    buildMenus();
    TrayIcon1->setPopupMenu(PopupMenu1);
    TrayIcon1->setIcon(stoppedIcon());
    TrayIcon1->setHint(serverCaption());
    TrayIcon1->setEnabled(true);

    AccountBooksDB &books = m_service->accountBooks();
    // Supplies the database login when the stored one does not work. The return value tells
    // whether a login succeeded; it comes from succeeded(), not from the way the dialog was
    // closed.
    books.askLogin = [this](platform::Database &db) {
        // Nobody at a display to type a login: the start fails and says why in the log.
        if (dynamic_cast<HeadlessAnswerer *>(platform::currentDialogAnswerer())) {
            qCCritical(lcServer) << "the stored database login was refused and there is no display to ask for another";
            return false;
        }
        TFSetDBUser dialog(db, this);
        dialog.exec();
        return dialog.succeeded();
    };
    books.showWaiting = &ShowWaiting;
    books.closeWaiting = &CloseWaiting;

    connect(m_service, &ServerService::stateChanged, this, &TVTServerForm::serviceStateChanged);
    connect(m_service, &ServerService::logRead, this,
        guarded([this](const QList<LoginRow> &rows, bool whole) { showLog(rows, whole); }));
    connect(m_service, &ServerService::connectionsChanged, this, [this] { updateHint(); });
    connect(m_service, &ServerService::connectionCheckRequested, this, guarded([this] { ReadUserCountClick(); }));
    // Queued, so a failure reported while this constructor is still running is passed on from the
    // event loop, when the creator of the window has had the chance to connect to quitRequested.
    connect(m_service, &ServerService::startFailed, this, &TVTServerForm::quitRequested, Qt::QueuedConnection);
    connect(&m_service->registers(), &RegisterServer::problem, this,
        [this](const QString &text) { statusBar()->showMessage(text, 15000); });

    TimerRegistVPN = new QTimer(this);
    // 600000 ms are ten minutes. The timer is only prepared here; registrationFinished() starts it
    // after a suitable first result.
    TimerRegistVPN->setInterval(600000);
    connect(TimerRegistVPN, &QTimer::timeout, this, guarded([this] { TimerRegistVPNTimer(); }));
    connect(m_registration, &AddressRegistration::finished, this,
        guarded([this](const RegistrationResult &result) { registrationFinished(result); }));
    // The old creation handler ran before the service started; the run is asynchronous here.
    if (!ServerSettings().registrationName().isEmpty()) {
        // Set before the run begins, so that its result is recognised as the first one however
        // soon it arrives.
        m_startupRegistration = true;
        TimerRegistVPNTimer();
    }

    // Directly: the manager's question is answered before the handler returns.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, guarded([this](QSessionManager &manager) {
            DesktopSessionEndQuestion question(manager);
            answerSessionEnd(question);
        }), Qt::DirectConnection);
    }

    // Comes after the connections above, so that state changes, log rows and problems raised
    // during the start reach the window.
    m_service->RequestServiceState(true);
    // Set from the real state, so the entries are right even if the request changed nothing and no
    // signal came.
    MIStart->setEnabled(!m_service->running());
    MIPause->setEnabled(m_service->running());
}

// The unique_ptr members are destroyed after this body but before the base class deletes the child
// widgets. Left to the base class, the grid would still exist when m_logSource and m_log are gone.
TVTServerForm::~TVTServerForm()
{
    // The grid goes first: it must not outlive the source it shows.
    delete TSFlatDBGrids1;
    TSFlatDBGrids1 = nullptr;
}

void TVTServerForm::buildMenus()
{
    // Adds an entry whose trigger calls a member function of this form through guarded(). The
    // action is returned so that callers can keep those they later enable, disable or hide.
    auto add = [this](QMenu *menu, const QString &text, void (TVTServerForm::*slot)()) {
        QAction *action = menu->addAction(text);
        connect(action, &QAction::triggered, this, guarded([this, slot] { (this->*slot)(); }));
        return action;
    };
    QMenu *system = menuBar()->addMenu(QStringLiteral("系统(&S)"));
    MIStart = add(system, QStringLiteral("启动服务"), &TVTServerForm::StartServiceClick);
    MIPause = add(system, QStringLiteral("暂停服务"), &TVTServerForm::PauseServiceClick);
    system->addSeparator();
    add(system, QStringLiteral("服务器端口设置"), &TVTServerForm::ServerPortClick);
    add(system, QStringLiteral("帐套维护......"), &TVTServerForm::StartAccountBookMaintenance);
    system->addSeparator();
    add(system, QStringLiteral("建立虚拟专用网(VPN)"), &TVTServerForm::VPNClick);
    add(system, QStringLiteral("注册 VPN 用户"), &TVTServerForm::RegisterVPNUserClick);
    system->addSeparator();
    MIExit = add(system, QStringLiteral("退出"), &TVTServerForm::ExitClick);

    QMenu *users = menuBar()->addMenu(QStringLiteral("用户(&U)"));
    add(users, QStringLiteral("断开某一用户"), &TVTServerForm::DisconnectUserClick);
    add(users, QStringLiteral("断开全部用户"), &TVTServerForm::DisconnectAllClick);
    users->addSeparator();
    add(users, QStringLiteral("信息广播"), &TVTServerForm::BroadcastClick);
    add(users, QStringLiteral("企业QQ"), &TVTServerForm::SendToUserClick);
    QAction *count = add(users, QStringLiteral("读取用户数"), &TVTServerForm::ReadUserCountClick);
    // Hidden from the menu, but the handler is still reached through the service's
    // connectionCheckRequested signal.
    count->setVisible(false);

    QMenu *log = menuBar()->addMenu(QStringLiteral("记录(&L)"));
    MIActiveView = log->addAction(QStringLiteral("显示活动记录"));
    // Connected by hand because add() takes only member functions of this form, and this call goes
    // to the service.
    connect(MIActiveView, &QAction::triggered, this,
        guarded([this] { m_service->setLogView(ServerService::LogView::Active); }));
    MIAllView = log->addAction(QStringLiteral("显示全部记录"));
    connect(MIAllView, &QAction::triggered, this, guarded([this] { m_service->setLogView(ServerService::LogView::All); }));
    log->addSeparator();
    add(log, QStringLiteral("清空登录日记"), &TVTServerForm::ClearLogClick);

    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    QAction *helpFile = add(help, QStringLiteral("帮助"), &TVTServerForm::HelpClick);
    helpFile->setShortcut(QKeySequence(Qt::Key_F1));
    helpFile->setVisible(false);
    addAction(helpFile); // the short cut works while the entry is hidden
    add(help, QStringLiteral("关于"), &TVTServerForm::AboutClick);

    PopupMenu1 = new QMenu(this);
    add(PopupMenu1, QStringLiteral("显示窗口"), &TVTServerForm::RestoreMainWindow);
    PopupMenu1->addSeparator();
    // The same handlers as in the window's menu, but separate actions, which is why
    // serviceStateChanged() has to switch both pairs.
    TrayStart = add(PopupMenu1, QStringLiteral("启动服务"), &TVTServerForm::StartServiceClick);
    TrayStop = add(PopupMenu1, QStringLiteral("停止服务"), &TVTServerForm::PauseServiceClick);
    PopupMenu1->addSeparator();
    add(PopupMenu1, QStringLiteral("建立虚拟专用网"), &TVTServerForm::VPNClick);
    PopupMenu1->addSeparator();
    add(PopupMenu1, QStringLiteral("关闭服务"), &TVTServerForm::ExitClick);
}

// Brings icons, both start/stop pairs and the hint in line with the given state. It can be
// repeated without harm: the handlers call it directly after a request, in addition to the
// service's signal.
void TVTServerForm::serviceStateChanged(bool running)
{
    const QIcon icon = running ? runningIcon() : stoppedIcon();
    setWindowIcon(icon);
    TrayIcon1->setIcon(icon);
    MIStart->setEnabled(!running);
    MIPause->setEnabled(running);
    TrayStart->setEnabled(!running);
    TrayStop->setEnabled(running);
    updateHint();
}

void TVTServerForm::updateHint()
{
    // With three connections the text is the caption followed by ":3个活动连接". The tray may refuse it
    // for its length and then keeps its former hint, while the status bar shows it in full.
    const QString hint = serverCaption() + QStringLiteral(":") + QString::number(m_service->activeConnections())
        + QStringLiteral("个活动连接");
    TrayIcon1->setHint(hint);
    // The port is added only while the service runs; when it is stopped the bar falls back to the
    // plain caption.
    statusBar()->showMessage(m_service->running()
            ? hint + QStringLiteral("  端口 ") + QString::number(m_service->listeningPort())
            : serverCaption());
}

void TVTServerForm::showLog(const QList<LoginRow> &rows, bool whole)
{
    // A whole read replaces the rows, which also drops those no longer in it; a partial read is
    // merged into what is already there.
    if (whole)
        m_log->setRows(rows);
    else
        m_log->mergeRows(rows);
}

std::optional<LoginRow> TVTServerForm::selectedRow() const
{
    if (const LoginRow *row = m_log->currentRow())
        return *row;
    return std::nullopt;
}

void TVTServerForm::StartServiceClick()
{
    m_service->RequestServiceState(true);
    // A start that failed leaves running() false, so the start entry is offered again.
    serviceStateChanged(m_service->running());
}

void TVTServerForm::PauseServiceClick()
{
    m_service->RequestServiceState(false);
    // Declined: the start entry stays off and pause stays on.
    serviceStateChanged(m_service->running());
}

void TVTServerForm::ExitClick()
{
    m_service->RequestServiceState(false);
    // Still running means the stop did not take place, so the program stays open and m_quitting
    // remains false.
    if (m_service->running())
        return;
    // Must be set before close(), otherwise closeEvent() would ignore the event and minimise the
    // window.
    m_quitting = true;
    close();
    emit quitRequested();
}

void TVTServerForm::RestoreMainWindow()
{
    TrayIcon1->Restore();
}

void TVTServerForm::DisconnectUserClick()
{
    // Taken before the box opens, so the connection named in the question is the one that gets
    // disconnected even if the log changes meanwhile.
    const std::optional<LoginRow> row = selectedRow();
    if (!m_service->running() || !row || !row->active())
        return;
    // MB_DEFBUTTON2 makes Cancel the default, so pressing Enter by accident disconnects nobody.
    const int answer = platform::MessageBox(QStringLiteral("是否确定断开计算机: ") + row->computerNoName
            + QStringLiteral("\r\n上帐套名为: ") + row->accountName + QStringLiteral("\r\n的用户名为: ")
            + row->accountUser + QStringLiteral("的连接？"),
        serverCaption(), platform::MB_OKCANCEL | platform::MB_DEFBUTTON2);
    if (answer == platform::IDOK)
        m_service->disconnectUser(*row);
}

void TVTServerForm::DisconnectAllClick()
{
    m_service->disconnectAll();
}

void TVTServerForm::BroadcastClick()
{
    if (!m_service->running())
        return;
    QString text;
    // A cancelled box sends nothing.
    if (platform::InputQuery(QStringLiteral("信息发送窗口"), QStringLiteral("请输入发送信息"), text))
        m_service->broadcast(text);
}

void TVTServerForm::SendToUserClick()
{
    if (!m_service->running())
        return;
    QString text;
    if (!platform::InputQuery(QStringLiteral("信息发送窗口"), QStringLiteral("请输入发送信息"), text))
        return;
    // The selection is read after the box has closed; with no row selected nothing is sent.
    if (const std::optional<LoginRow> row = selectedRow())
        m_service->sendTo(*row, text);
}

void TVTServerForm::ClearLogClick()
{
    // The log can be cleared only while the service is stopped, and then only after a confirmation
    // whose default is Cancel.
    if (m_service->running()) {
        ShowInfo(QStringLiteral("服务器已启动,请暂停服务器再清空！"));
        return;
    }
    if (platform::MessageBox(QStringLiteral("是否确定删除所有登录日记！"), serverCaption(),
            platform::MB_OKCANCEL | platform::MB_DEFBUTTON2)
        == platform::IDOK)
        m_service->clearLog();
}

void TVTServerForm::ServerPortClick()
{
    if (m_service->running()) {
        ShowInfo(QStringLiteral("服务器已启动,请暂停服务器！"));
        return;
    }
    // Declared before the dialog, which keeps a reference to it and so has to be destroyed first.
    ServerSettings settings;
    TSetServerPortForm dialog(settings, this);
    dialog.exec();
}

void TVTServerForm::StartAccountBookMaintenance()
{
    if (m_service->running()) {
        ShowInfo(QStringLiteral("服务器已启动,请暂停服务器！"));
        return;
    }
    // Filled by the call on failure and shown to the operator as it is.
    QString error;
    if (!RunAccountBookMaintenance(0, &error))
        ShowInfo(error);
}

void TVTServerForm::ReadUserCountClick()
{
    // One check at a time, and only while registers can be connected.
    if (!m_service->running() || m_service->connectionCheck())
        return;
    // The dialog hands its check to the service on construction and withdraws it on destruction,
    // so connectionCheck() tells the test above whether one is open. The service can ask for a
    // check again while exec() runs its event loop.
    TReadUserCount_Frm dialog(*m_service, this);
    dialog.exec();
}

void TVTServerForm::HelpClick()
{
    const QString file = corelink::asCurrDirectory + QLatin1Char('/') + QApplication::applicationName() + QStringLiteral(".chm");
    // Without a help file the key does nothing.
    if (QFileInfo::exists(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TVTServerForm::AboutClick()
{
    // show() returns at once, so the form has to live on the heap; as its parent, this window
    // deletes it at the latest.
    auto *about = new TAboutForm(this);
    about->show();
}

void TVTServerForm::VPNClick()
{
    TDnsFrm dialog(this);
    dialog.exec();
}

void TVTServerForm::RegisterVPNUserClick()
{
    const QUrl page = ServerSettings().accountPage();
    // Only a web page: the setting must not make the shell run a program.
    if (page.scheme() == QLatin1String("http") || page.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(page);
    else
        ShowInfo(QStringLiteral("没有设置VPN用户注册网页，请询问系统管理员！"));
}

void TVTServerForm::TimerRegistVPNTimer()
{
    const ServerSettings settings;
    // start() returns false while a run is still going on. That only costs this period, as the
    // timer fires again ten minutes later.
    if (!m_registration->start(settings.registrationName(), settings.registrationPassword()))
        qCInfo(lcServer) << "address registration still running; this period is skipped";
}

// Logs the result of a registration run and decides after the first one whether the timer starts.
// A first run ending in Failed shows a box and returns, so nothing repeats; one ending in
// UnknownAccount shows a box too but still starts the timer. Later failures reach only the log and
// the status bar, and do not stop a running timer.
void TVTServerForm::registrationFinished(const RegistrationResult &result)
{
    // Reads and clears the flag in one step, before a box can run the event loop and let another
    // result in.
    const bool startup = std::exchange(m_startupRegistration, false);
    const QString message = registrationMessage(result);
    switch (result.outcome) {
    case RegistrationOutcome::Registered:
        qCInfo(lcServer) << "address registered:" << result.address;
        break;
    case RegistrationOutcome::AddressKept:
        break;
    case RegistrationOutcome::UnknownAccount:
        qCWarning(lcServer).noquote() << message;
        statusBar()->showMessage(message, 60000);
        if (startup)
            ShowInfo(message);
        break;
    case RegistrationOutcome::NotConfigured:
    case RegistrationOutcome::Failed:
    case RegistrationOutcome::TimedOut:
        qCWarning(lcServer).noquote() << message;
        statusBar()->showMessage(message, 60000);
        // A failed first run leaves the repetition off; a failing period does not stack boxes.
        if (startup)
            platform::MessageBox(message, serverCaption(), platform::MB_ICONERROR);
        // Leaves before the timer is started below, unlike the outcomes that break.
        return;
    }
    if (startup)
        TimerRegistVPN->start();
}

// Asks the service to stop and reports whether it did. On success m_quitting is set first, so that
// a following close is accepted instead of minimising the window.
bool TVTServerForm::QueryEndSession()
{
    m_service->RequestServiceState(false);
    serviceStateChanged(m_service->running());
    if (m_service->running())
        return false;
    m_quitting = true;
    emit quitRequested();
    return true;
}

void TVTServerForm::answerSessionEnd(SessionEndQuestion &question)
{
    if (question.allowsInteraction()) {
        // Still running after the request means the operator kept the service, so the logoff is
        // refused.
        if (!QueryEndSession())
            question.cancel();
        return;
    }
    qCInfo(lcServer) << "the session ends and no one may be asked: stopping in order";
    // Replaces the service's stop question by one that answers yes, and keeps the former in the
    // guard. The exchange happens as the guard is built, before QueryEndSession() runs; the guard
    // puts the question back on leaving, also by an exception.
    const auto restore = qScopeGuard([this, ask = std::exchange(m_service->confirmStop, [](int) { return true; })] {
        m_service->confirmStop = ask;
    });
    QueryEndSession();
}

void TVTServerForm::closeEvent(QCloseEvent *event)
{
    if (m_quitting) {
        event->accept();
        return;
    }
    // The caption button only puts the window away; the service goes on.
    event->ignore();
    // Hides the window if the tray can bring it back, otherwise minimises it to the task bar.
    TrayIcon1->Minimize();
}

} // namespace server
