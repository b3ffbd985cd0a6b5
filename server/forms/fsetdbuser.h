#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace platform {
class Database;
}

namespace server {

// "数据库用户与密码": tries logins on the server's connection; after three
// failed attempts the next press ends the dialog unsuccessful. Enter in the name
// moves to the password, Enter there to "确定"; only "确定" tries a login.
class TFSetDBUser : public QDialog
{
    Q_OBJECT
public:
    explicit TFSetDBUser(platform::Database &db, QWidget *parent = nullptr);

    bool succeeded() const { return m_success; }
    int failedAttempts() const { return m_failed; }

    QLineEdit *edt_Name;
    QLineEdit *edt_Pwd;
    QPushButton *btn_Enter;
    QPushButton *Button1;

    void btn_EnterClick();
    void TryLogin(const QString &name, const QString &password);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    platform::Database &m_db;
    bool m_success = false;
    int m_failed = 0;
};

} // namespace server
