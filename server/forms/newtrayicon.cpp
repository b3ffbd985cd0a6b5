/*
 * Keeps an icon in the desktop's notification area and moves a window between hidden, minimised
 * and shown. Clicks reported by Qt are mapped to mouse actions, and react() compares each with
 * RestoreOn and PopupMenuOn to bring the window back or open the menu. Until setEnabled(true) has
 * run, Minimize() only minimises the window. Window and menu are held through QPointer, so either
 * may be destroyed before this object.
 */
#include "server/forms/newtrayicon.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QWidget>

namespace server {

namespace {

QIcon stateIcon(const QColor &colour, bool running)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(160), 2));
    p.setBrush(colour);
    // The 2 pixel pen is centred on the edge, so the outline covers 2 to 30 and stays inside the
    // 32 pixels.
    p.drawRoundedRect(QRectF(3, 3, 26, 26), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    if (running) {
        const QPointF tri[3] = { { 12, 9 }, { 24, 16 }, { 12, 23 } };
        p.drawPolygon(tri, 3);
    } else {
        p.drawRect(QRectF(11, 11, 10, 10));
    }
    return QIcon(pixmap);
}

} // namespace

QIcon stoppedIcon()
{
    return stateIcon(QColor(0xc8, 0x3c, 0x32), false);
}

QIcon runningIcon()
{
    return stateIcon(QColor(0x2e, 0x9a, 0x48), true);
}

TNewTrayIcon::TNewTrayIcon(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    m_tray = new QSystemTrayIcon(this);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::DoubleClick:
            LButtonDblClick();
            break;
        case QSystemTrayIcon::Trigger:
            LButtonUp();
            break;
        case QSystemTrayIcon::Context:
            RButtonUp();
            break;
        default:
            break;
        }
    });
}

TNewTrayIcon::~TNewTrayIcon()
{
    m_tray->hide();
}

bool TNewTrayIcon::available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TNewTrayIcon::setEnabled(bool on)
{
    m_enabled = on;
    // Overwrites whatever was stored in Hide, so a caller's own choice has to be set after this
    // call.
    Hide = on && available();
    m_tray->setVisible(on && available());
}

void TNewTrayIcon::setHint(const QString &hint)
{
    if (hint == m_hint || hint.size() >= 64)
        return;
    m_hint = hint;
    m_tray->setToolTip(hint);
}

void TNewTrayIcon::setIcon(const QIcon &icon)
{
    m_icon = icon;
    m_tray->setIcon(icon);
}

void TNewTrayIcon::setPopupMenu(QMenu *menu)
{
    m_menu = menu;
    // The desktop shows the context menu itself on a right click.
    m_tray->setContextMenu(menu);
}

void TNewTrayIcon::Minimize()
{
    if (!m_window)
        return;
    if (Hide && m_enabled)
        m_window->hide();
    else
        m_window->showMinimized();
    emit OnMinimize();
}

void TNewTrayIcon::Restore()
{
    if (!m_window)
        return;
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
    emit OnRestore();
}

void TNewTrayIcon::ShowMenu()
{
    if (m_menu)
        m_menu->popup(QCursor::pos());
}

void TNewTrayIcon::react(TNewTrayIconButtonClick action)
{
    // Two separate tests, not an else: if both settings name the same action, the window is
    // restored and then the menu opens.
    if (RestoreOn == action)
        Restore();
    if (PopupMenuOn == action)
        ShowMenu();
}

void TNewTrayIcon::LButtonDblClick()
{
    react(arLeftDblClick);
}

void TNewTrayIcon::LButtonUp()
{
    react(arLeftClickUp);
}

void TNewTrayIcon::RButtonUp()
{
    react(arRightClickUp);
}

} // namespace server
