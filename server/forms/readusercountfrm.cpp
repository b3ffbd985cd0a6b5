/*
 * Runs one round of the connection check while a dialog shows its progress. The constructor starts
 * both timers and lends m_check to the service. Timer1 ticks the check against the service's
 * registers and accepts the dialog once it has finished, while Timer2 only moves the bar.
 */
#include "server/forms/readusercountfrm.h"

#include "server/registerserver.h"
#include "server/serverservice.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace server {

TReadUserCount_Frm::TReadUserCount_Frm(ServerService &service, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_service(service)
{
    setObjectName(QStringLiteral("RefreshConnectForm"));
    setWindowTitle(QStringLiteral("读取用户..."));
    ProgressBar1 = new QProgressBar(this);
    // One step per second: 5000 / 1000 * 5 gives 25, matching the 1000 ms of Timer2.
    ProgressBar1->setRange(0, ConnectionCheck::TickMs / 1000 * ConnectionCheck::Ticks);
    ProgressBar1->setValue(0);
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("正在刷新当前的连接数..."), this));
    layout->addWidget(ProgressBar1);
    layout->addWidget(BtnExit, 0, Qt::AlignRight);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);

    Timer1 = new QTimer(this);
    Timer1->setInterval(ConnectionCheck::TickMs);
    connect(Timer1, &QTimer::timeout, this, &TReadUserCount_Frm::TickConnections);
    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, [this] { ProgressBar1->setValue(ProgressBar1->value() + 1); });
    Timer1->start();
    Timer2->start();
    m_service.setConnectionCheck(&m_check);
}

TReadUserCount_Frm::~TReadUserCount_Frm()
{
    // The service was given a pointer to m_check, so it is cleared before the member is destroyed,
    // also after an early exit by the button.
    m_service.setConnectionCheck(nullptr);
}

void TReadUserCount_Frm::TickConnections()
{
    m_check.TickConnections(m_service.registers());
    if (m_check.finished()) {
        Timer1->stop();
        accept();
    }
}

} // namespace server
