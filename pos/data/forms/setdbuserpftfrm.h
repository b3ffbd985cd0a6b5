#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Database;
}

namespace posdata {

// Asks for the login of the register's own database server, tests it on the
// server's maintenance database and, when it works, stores the server name and
// the scrambled login for the next start.
class TSetDBUserPFTFrm : public QDialog
{
    Q_OBJECT
public:
    // master: the data module's database used only for the login test.
    explicit TSetDBUserPFTFrm(platform::Database &master, QWidget *parent = nullptr);

    bool LoginSucceeded() const { return m_loginSucceeded; }
    int failedAttempts() const { return m_failedAttempts; }
    bool serverControlsShown() const { return m_serverShown; }

    // Refused logins allowed before the next confirmation gives up.
    static constexpr int MaxFailedAttempts = 3;
    // Client heights with the server controls hidden and shown.
    static constexpr int ClientHeight = 194;
    static constexpr int ClientHeightWithServer = 233;

    QLabel *BNLabel;
    QLabel *Label4;
    QLineEdit *edt_Name;
    QLabel *Label2;
    QLineEdit *edt_Pwd;
    QLabel *Label3;
    QLabel *lbl_Server;
    QLineEdit *edt_Server;
    QLabel *lbl_Server1;
    QPushButton *btn_SetServer;
    QPushButton *btn_Enter;
    QPushButton *Button1;

public slots:
    void btn_EnterClick();
    void Button1Click();
    void btn_SetServerClick();

public:
    // One login attempt with these texts.
    void TestLocalLogin(const QString &name, const QString &password, const QString &serverName);

private:
    platform::Database &m_master;
    bool m_loginSucceeded = false;
    int m_failedAttempts = 0;
    bool m_serverShown = false;
};

} // namespace posdata
