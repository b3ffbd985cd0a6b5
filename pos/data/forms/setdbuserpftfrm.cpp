/*
 * Tries a database login typed by the user and keeps it only if it works. btn_EnterClick hands the
 * fields to TestLocalLogin, which points m_master at the Master database and opens it. On success
 * the server name and login go to the registry, then to the shared globals, and the dialog is
 * accepted. Failures are counted for as long as the dialog object lives, and once the limit is
 * reached the next confirmation rejects the dialog without a test.
 */
#include "pos/data/forms/setdbuserpftfrm.h"

#include "pos/data/forms/formstyle.h"
#include "pos/data/posglobals.h"
#include "pos/data/serveraliases.h"

#include "corelink/regsettings.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "platform/ui/application.h"
#include "platform/ui/formhelpers.h"
#include "platform/ui/messagebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace posdata {

// master is kept by reference, so it must outlive the dialog. A test changes its server, database
// and login, so it must not be a connection used for other work.
TSetDBUserPFTFrm::TSetDBUserPFTFrm(platform::Database &master, QWidget *parent)
    : QDialog(parent)
    , m_master(master)
{
    setWindowTitle(QStringLiteral("SQL Server用户与密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    paintFormBackground(this);
    setFixedSize(317, ClientHeight);

    BNLabel = new QLabel(QStringLiteral("  管理员的名称是指SqlServer管理员(sa)的名称密码是指管理员(sa)的密码"), this);
    BNLabel->setTextFormat(Qt::PlainText);
    BNLabel->setWordWrap(true);
    BNLabel->setAlignment(Qt::AlignCenter);
    BNLabel->setGeometry(16, 8, 285, 36);

    Label4 = placedLabel(QStringLiteral("用户名称："), this, 40, 58);
    edt_Name = new QLineEdit(this);
    edt_Name->setGeometry(112, 54, 160, 22);

    Label2 = placedLabel(QStringLiteral("口    令:"), this, 40, 90);
    edt_Pwd = new QLineEdit(this);
    edt_Pwd->setEchoMode(QLineEdit::Password);
    edt_Pwd->setGeometry(112, 86, 160, 22);

    Label3 = new QLabel(QStringLiteral("提示：网络版前台的SQL Server如果从未设置过密码，口令通常为空。"), this);
    Label3->setTextFormat(Qt::PlainText);
    Label3->setWordWrap(true);
    Label3->setGeometry(16, 114, 285, 32);

    btn_Enter = new QPushButton(QStringLiteral("确定"), this);
    btn_Enter->setGeometry(72, 156, 75, 25);
    btn_Enter->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("取消"), this);
    Button1->setGeometry(170, 156, 75, 25);
    btn_SetServer = new QPushButton(QStringLiteral("↓"), this);
    btn_SetServer->setGeometry(280, 156, 25, 25);

    lbl_Server = placedLabel(QStringLiteral("服务器名称："), this, 28, 194);
    // The field starts with "." and is read at every confirmation even while hidden, so a user who
    // never opens the server part tests against ".".
    edt_Server = new QLineEdit(QStringLiteral("."), this);
    edt_Server->setGeometry(112, 190, 160, 22);
    lbl_Server1 = new QLabel(QStringLiteral("服务器名称是本机的计算机名，缺省为“.”"), this);
    lbl_Server1->setTextFormat(Qt::PlainText);
    lbl_Server1->setGeometry(28, 214, 280, 16);
    lbl_Server->hide();
    edt_Server->hide();
    lbl_Server1->hide();

    connect(btn_Enter, &QPushButton::clicked, this, platform::guarded([this] { btn_EnterClick(); }));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(btn_SetServer, &QPushButton::clicked, this, [this] { btn_SetServerClick(); });

    // This fills the shared variable itself, not just the field, so "sa" remains there even if the
    // dialog is cancelled.
    if (asSQLLoginPFR.isEmpty())
        asSQLLoginPFR = QStringLiteral("sa");
    edt_Name->setText(asSQLLoginPFR);
    edt_Pwd->setText(asSQLPasswordPFR);
    platform::centerOnScreen(this);
}

void TSetDBUserPFTFrm::btn_EnterClick()
{
    // Only the name is required here. An empty password goes on to TestLocalLogin, in line with
    // the hint in Label3.
    if (edt_Name->text().isEmpty()) {
        platform::MessageBox(QStringLiteral("用户名不能为空"), QStringLiteral("提示"), platform::MB_ICONWARNING);
        edt_Name->setFocus();
        return;
    }
    TestLocalLogin(edt_Name->text(), edt_Pwd->text(), edt_Server->text());
}

void TSetDBUserPFTFrm::Button1Click()
{
    // The flag starts false and turns true only just before accept(), so Esc or the close button,
    // which bypass this method, also count as no login.
    m_loginSucceeded = false;
    reject();
}

void TSetDBUserPFTFrm::btn_SetServerClick()
{
    m_serverShown = !m_serverShown;
    edt_Server->setVisible(m_serverShown);
    lbl_Server->setVisible(m_serverShown);
    lbl_Server1->setVisible(m_serverShown);
    btn_SetServer->setText(m_serverShown ? QStringLiteral("↑") : QStringLiteral("↓"));
    // The server field starts at y 190 and its hint ends at 230, so the height of 194 has to grow
    // to 233 to show them. Hiding them again keeps the text typed in edt_Server.
    setFixedHeight(m_serverShown ? ClientHeightWithServer : ClientHeight);
}

void TSetDBUserPFTFrm::TestLocalLogin(const QString &name, const QString &password, const QString &serverName)
{
    // Three failures bring the counter to 3, each leaving the dialog open. The fourth confirmation
    // stops here without contacting the server, even if its login would be right.
    if (m_failedAttempts >= MaxFailedAttempts) {
        platform::MessageBox(QStringLiteral("用户名或密码错误！\r\n 系统将退出。"), QStringLiteral("提示"),
                             platform::MB_ICONWARNING);
        m_loginSucceeded = false;
        reject();
        return;
    }
    // Checked before the login is tried: a login the registry cannot keep is never half stored.
    if (const QString refusal = corelink::SqlLoginRefusal(name, password); !refusal.isEmpty()) {
        platform::MessageBox(refusal, QStringLiteral("错误"), platform::MB_ICONWARNING);
        // A refusal here is not counted as a failed attempt, since no login was tried.
        return;
    }
    try {
        setDatabaseTarget(m_master, serverName, QStringLiteral("Master"), name, password);
        // Opening the connection is the whole test; nothing is read from Master, so it is closed
        // at once.
        m_master.Open();
        m_master.Close();
    } catch (const platform::EDBEngineError &e) {
        // Any engine error uses up an attempt, not just a refused login; the other kinds show
        // their own message.
        ++m_failedAttempts;
        const QString text = e.isLoginRefused() ? QStringLiteral("用户名 或 密码输入错误！请重新登录。") : e.message();
        platform::MessageBox(text, QStringLiteral("错误"), platform::MB_ICONWARNING);
        return;
    } catch (const platform::Exception &e) {
        ++m_failedAttempts;
        platform::MessageBox(e.message(), QStringLiteral("错误"), platform::MB_ICONWARNING);
        return;
    }
    // Stored before the globals change, so a refused write leaves both as they were.
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    // These writes stand outside the try block above, so an exception from them is not counted as
    // a failed login. It leaves the method before accept(), and the dialog stays open.
    reg.OpenKey(QStringLiteral("\\SOFTWARE\\Vantrel"), true);
    reg.WriteString(QStringLiteral("PosFrontSQLName"), serverName);
    corelink::WriteWordToReg(name, QStringLiteral("SQLLogin"));
    corelink::WriteWordToReg(password, QStringLiteral("SQLPassword"));
    asSQLLoginPFR = name;
    asSQLPasswordPFR = password;
    asLocalServer = serverName;
    m_loginSucceeded = true;
    accept();
}

} // namespace posdata
