/*
 * Runs a modal wait driven by a timer. Each timeout asks ConnectWaitTick for the outcome: Waiting
 * leaves the dialog open, Connected accepts it and anything else rejects it. WaitForServer passes
 * the number of ticks through the shared iWaitTicks, which it sets before the dialog runs.
 */
#include "pos/data/forms/frmconnectwaiting.h"

#include "platform/ui/formhelpers.h"
#include "pos/data/connectwait.h"
#include "pos/data/forms/formstyle.h"
#include "pos/data/posglobals.h"
#include "pos/data/poshost.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace posdata {

TFrmConnectWaiting::TFrmConnectWaiting(std::function<void()> closeSocket, QWidget *parent)
    : QDialog(parent)
    , m_closeSocket(std::move(closeSocket))
{
    setWindowTitle(QStringLiteral("服务器连接"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(330, 110);

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    paintFormBackground(Panel1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);

    // Stands in for the system's "finding a computer" clip: something moves while we wait.
    Animate1 = new QProgressBar(Panel1);
    // A range of 0 to 0 turns the bar into a busy indicator that moves without a value.
    Animate1->setRange(0, 0);
    Animate1->setTextVisible(false);
    Animate1->setFixedHeight(14);
    Label2 = new QLabel(QStringLiteral("正在与服务器连接,请稍候..."), Panel1);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setAlignment(Qt::AlignCenter);
    auto *inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(24, 18, 24, 18);
    inner->addWidget(Animate1);
    inner->addWidget(Label2);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFrmConnectWaiting::Timer1Timer);
    // Timeouts are delivered by the event loop, so WaitForServer can still set the interval and
    // the tick count before the first tick.
    Timer1->start();
    platform::centerOnScreen(this);
}

void TFrmConnectWaiting::Timer1Timer()
{
    const WaitTick outcome = ConnectWaitTick(m_closeSocket);
    if (outcome == WaitTick::Waiting)
        return;
    // Stopped before the dialog closes, so ConnectWaitTick is not called again once the outcome is
    // known.
    Timer1->stop();
    if (outcome == WaitTick::Connected)
        accept();
    else
        reject();
}

void WaitForServer(int ticks, std::function<void()> closeSocket, int intervalMs)
{
    TFrmConnectWaiting window(std::move(closeSocket));
    window.Timer1->setInterval(intervalMs);
    iWaitTicks = ticks;
    posHost().execDialog(window);
}

} // namespace posdata
