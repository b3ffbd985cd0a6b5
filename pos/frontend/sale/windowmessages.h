#pragma once

#include <QEvent>
#include <QPointer>
#include <QString>

// The sale window's own window messages as Qt events: 2025 between the ticket
// designer and the sale window (WParam 11 the layout copy failed, 12 the
// cashier leaves; LParam the sender), 2026 brings the register to the front.
// The event types are fixed numbers so that an outside package can make them.

namespace posfront {

enum : int { WM_TICKETLAYOUT = 2025, WM_POSRESTORE = 2026 };
enum : int { TL_COPYFAILED = 11, TL_CASHIERLEAVES = 12 };

class TPosWindowMessage : public QEvent
{
public:
    // Inline, so an outside package can make one from this header alone.
    TPosWindowMessage(int message, int wParam, QObject *lParam)
        : QEvent(eventType(message))
        , m_message(message)
        , m_wParam(wParam)
        , m_lParam(lParam)
    {
    }
    static QEvent::Type eventType(int message) { return QEvent::Type(QEvent::User + message); }
    static bool isWindowMessage(const QEvent *event, int message) { return event->type() == eventType(message); }

    int message() const { return m_message; }
    int wParam() const { return m_wParam; }
    QObject *lParam() const { return m_lParam.data(); }

private:
    int m_message;
    int m_wParam;
    QPointer<QObject> m_lParam;
};

// Delivers the message at once, like the old send; nothing when there is no target.
void SendWindowMessage(QObject *target, int message, int wParam, QObject *lParam);

// The designer's edited layout ("temp/1.Rpt") becomes the ticket layout
// ("Ticket.Rpt"), replaced whole or not at all. False when it could not be copied.
bool CopyTicketLayout(const QString &exeDir);

} // namespace posfront
