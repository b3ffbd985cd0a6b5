#pragma once

#include "server/connectioncheck.h"

#include <QDialog>

class QProgressBar;
class QPushButton;
class QTimer;

namespace server {

class ServerService;

// "读取用户...": for five ticks of 5000 ms every connection that sends no
// keep-alive loses a point; one that misses five is closed.
class TReadUserCount_Frm : public QDialog
{
    Q_OBJECT
public:
    explicit TReadUserCount_Frm(ServerService &service, QWidget *parent = nullptr);
    ~TReadUserCount_Frm() override;

    ConnectionCheck &check() { return m_check; }
    void TickConnections();

    QProgressBar *ProgressBar1;
    QPushButton *BtnExit;
    QTimer *Timer1;
    QTimer *Timer2;

private:
    ServerService &m_service;
    ConnectionCheck m_check;
};

} // namespace server
