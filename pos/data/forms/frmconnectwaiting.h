#pragma once

#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QTimer;

namespace posdata {

// The borderless wait window shown while the register waits for the server's
// reply; the base-data download reuses it as its progress window (Label2).
class TFrmConnectWaiting : public QDialog
{
    Q_OBJECT
public:
    // closeSocket: closes the sale window's connection when a tick fails.
    explicit TFrmConnectWaiting(std::function<void()> closeSocket = {}, QWidget *parent = nullptr);

    QFrame *Panel1;
    QLabel *Label2;
    QProgressBar *Animate1;
    QTimer *Timer1;

public slots:
    void Timer1Timer();

private:
    std::function<void()> m_closeSocket;
};

// Shows the wait window modally with n ticks; the outcome is in bOnline.
// intervalMs: the length of a tick (tests shorten it).
void WaitForServer(int ticks, std::function<void()> closeSocket = {}, int intervalMs = 1000);

} // namespace posdata
