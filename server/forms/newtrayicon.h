#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace server {

// The notification-area icon of the server: running/stopped icon, a hint,
// a menu and a mouse action that brings the window back. When the desktop has
// no notification area the window is minimised instead of hidden, so it stays
// reachable from the task bar.
class TNewTrayIcon : public QObject
{
    Q_OBJECT
public:
    enum TNewTrayIconButtonClick { arLeftClick, arLeftDblClick, arLeftClickUp, arRightClick, arRightDblClick,
        arRightClickUp, arNone };

    explicit TNewTrayIcon(QWidget *window, QObject *parent = nullptr);
    ~TNewTrayIcon() override;

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on);
    QString Hint() const { return m_hint; }
    // A hint of 64 characters or more is ignored, as is an unchanged one.
    void setHint(const QString &hint);
    void setIcon(const QIcon &icon);
    QIcon icon() const { return m_icon; }
    void setPopupMenu(QMenu *menu);
    TNewTrayIconButtonClick RestoreOn = arLeftDblClick;
    TNewTrayIconButtonClick PopupMenuOn = arNone;
    bool Hide = true;

    // A notification area exists: closing the window may hide it.
    static bool available();

    void Minimize();
    void Restore();

    // The mouse actions as the icon reports them.
    void LButtonDblClick();
    void LButtonUp();
    void RButtonUp();

signals:
    void OnMinimize();
    void OnRestore();

private:
    void ShowMenu();
    void react(TNewTrayIconButtonClick action);

    QPointer<QWidget> m_window;
    QSystemTrayIcon *m_tray = nullptr;
    QPointer<QMenu> m_menu;
    QIcon m_icon;
    QString m_hint;
    bool m_enabled = false;
};

// The two state icons of the server: stopped ("STOP") and running ("ISRUNING").
QIcon stoppedIcon();
QIcon runningIcon();

} // namespace server
