#pragma once

#include "server/addressregistration.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace widgets {
class TTSCharEdit;
}

namespace server {

// "建立虚拟专用网（VPN）": the operator's registration account. "启用VPN通道"
// registers this server's address under it and closes the dialog once the
// run has finished; the event loop runs meanwhile, so registers are served.
class TDnsFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TDnsFrm(QWidget *parent = nullptr);

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    widgets::TTSCharEdit *edt_Name;
    widgets::TTSCharEdit *edt_Pwd;
    QPushButton *btn_Enter;
    QPushButton *Button1;

    // One registration with the account in the edits; false while one runs.
    bool RegisterRendezvous();
    AddressRegistration &registration() { return *m_registration; }

private:
    void registrationFinished(const RegistrationResult &result);

    AddressRegistration *m_registration;
};

// What the operator is told after a registration (empty: nothing to say).
// The unknown-account text is the system's own.
QString registrationMessage(const RegistrationResult &result);

} // namespace server
