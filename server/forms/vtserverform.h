#pragma once

#include "server/loginlog.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace platform {
class DataSource;
}

namespace widgets {
class TFlatDBGrid;
}

namespace server {

class AddressRegistration;
struct RegistrationResult;
class LoginLogDataSet;
class ServerService;
class SessionEndQuestion;
class TNewTrayIcon;

// The server's main window: hidden at start, reached through the tray icon;
// shows the login log and carries the operator's menus. Closing it hides it;
// the program ends through "退出" or the tray's "关闭服务".
class TVTServerForm : public QMainWindow
{
    Q_OBJECT
public:
    // Starts the service at once (RequestServiceState true).
    explicit TVTServerForm(QWidget *parent = nullptr);
    ~TVTServerForm() override;

    ServerService &service() { return *m_service; }
    LoginLogDataSet &logData() { return *m_log; }
    TNewTrayIcon &trayIcon() { return *TrayIcon1; }
    widgets::TFlatDBGrid *grid() const { return TSFlatDBGrids1; }

    // Handlers (the tray menu calls the same ones).
    void StartServiceClick();
    void PauseServiceClick();
    void ExitClick();
    void RestoreMainWindow();
    void DisconnectUserClick();
    void DisconnectAllClick();
    void BroadcastClick();
    void SendToUserClick();
    void ClearLogClick();
    void ServerPortClick();
    void StartAccountBookMaintenance();
    void ReadUserCountClick();
    void HelpClick();
    void AboutClick();
    // "建立虚拟专用网(VPN)": the account dialog, modal.
    void VPNClick();
    // "注册 VPN 用户": the registration service's account page in the browser.
    void RegisterVPNUserClick();
    // The start-up run and every TimerRegistVPN period: one registration
    // with the account of Sets.ini; skipped while one is still running.
    void TimerRegistVPNTimer();
    AddressRegistration &registration() { return *m_registration; }
    // A shut-down of the session: true when the program may end.
    bool QueryEndSession();
    // The desktop's logoff or shutdown (the application's commitDataRequest):
    // the service stops as at "退出", the operator asked while registers are
    // connected; keeping it running refuses the logoff. When the desktop lets
    // no one be asked, it stops in order without asking, as on SIGTERM.
    void answerSessionEnd(SessionEndQuestion &question);

    // A copy of the selected log row: boxes run the event loop, and a login
    // arriving meanwhile changes the rows under the cursor.
    std::optional<LoginRow> selectedRow() const;
    // Shows a read of the log: all its rows, or those added or closed since the last.
    void showLog(const QList<LoginRow> &rows, bool whole);

    QAction *MIStart;
    QAction *MIPause;
    QAction *MIExit;
    QAction *MIActiveView;
    QAction *MIAllView;
    QTimer *TimerRegistVPN;

signals:
    // The program should end (after "退出", a failed start or a session end).
    void quitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void serviceStateChanged(bool running);
    void updateHint();
    void registrationFinished(const RegistrationResult &result);

    ServerService *m_service;
    std::unique_ptr<LoginLogDataSet> m_log;
    std::unique_ptr<platform::DataSource> m_logSource;
    widgets::TFlatDBGrid *TSFlatDBGrids1;
    QLabel *TSFootPanel1;
    QLabel *Label3;
    TNewTrayIcon *TrayIcon1;
    QMenu *PopupMenu1;
    QAction *TrayStart;
    QAction *TrayStop;
    AddressRegistration *m_registration;
    bool m_startupRegistration = false;
    bool m_quitting = false;
};

} // namespace server
