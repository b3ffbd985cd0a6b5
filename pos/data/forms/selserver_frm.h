#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace posdata {

// Asks for the account-book server: its host name or fixed address and its
// port, or, for a server whose Internet address changes, the account under
// which it publishes its address. OK leaves the choice in asServerName and
// iServerPort; cancel leaves asServerName empty and the default port.
class TSelserver_Frm : public QDialog
{
    Q_OBJECT
public:
    explicit TSelserver_Frm(QWidget *parent = nullptr);

    // Fills the fields from the settings; runs once, when the form is first shown.
    void FormShow();
    // Looks the server's address up by the account; true when found (Edit1 then holds it).
    bool LookupServerByUser();

    QLabel *Label1;
    QLineEdit *Edit1;
    QLabel *Label2;
    QLineEdit *Edit2;
    QCheckBox *ckIP;
    QGroupBox *GB;
    QLabel *Label3;
    QLineEdit *edt_Name;
    QLabel *Label4;
    QLineEdit *edt_Pwd;
    QPushButton *Button1;
    QPushButton *Button2;

public slots:
    void Button1Click();
    void ckIPClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_accountName; // as read when shown
    bool m_shown = false;
};

// Shows the server dialog modally; the outcome is in asServerName and
// iServerPort (an empty name: cancelled).
void ShowSelectServer();

} // namespace posdata
