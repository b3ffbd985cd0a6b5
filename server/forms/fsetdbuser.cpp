#include "server/forms/fsetdbuser.h"

#include "corelink/globals.h"
#include "corelink/regsettings.h"
#include "platform/db/database.h"
#include "platform/db/engineerror.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace server {

TFSetDBUser::TFSetDBUser(platform::Database &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("FSetDBUser"));
    setWindowTitle(QStringLiteral("数据库用户与密码"));
    edt_Name = new QLineEdit(QStringLiteral("SA"), this);
    edt_Pwd = new QLineEdit(this);
    edt_Pwd->setEchoMode(QLineEdit::Password);
    btn_Enter = new QPushButton(QStringLiteral("确定"), this);
    btn_Enter->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("取消"), this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("  管理员的名称是指SqlServer管理员(sa)的名称密码是指管理员(sa)的密码"), this), 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("用户名称："), this), 1, 0);
    grid->addWidget(edt_Name, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("口    令:"), this), 2, 0);
    grid->addWidget(edt_Pwd, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("(没有设置密码时，通常为空)"), this), 3, 0, 1, 3);
    grid->addWidget(btn_Enter, 4, 1);
    grid->addWidget(Button1, 4, 2);
    // Enter in an edit only moves on; left to the dialog it would also press the default
    // button and spend a try on a login not yet typed.
    edt_Name->installEventFilter(this);
    edt_Pwd->installEventFilter(this);
    connect(btn_Enter, &QPushButton::clicked, this, platform::guarded([this] { btn_EnterClick(); }));
    connect(Button1, &QPushButton::clicked, this, [this] {
        m_success = false;
        reject();
    });
}

bool TFSetDBUser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == edt_Name || watched == edt_Pwd)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edt_Name)
                edt_Pwd->setFocus();
            else
                btn_Enter->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFSetDBUser::btn_EnterClick()
{
    if (edt_Name->text().isEmpty()) {
        platform::MessageBox(QStringLiteral("用户名不能为空"), QStringLiteral("提示"), platform::MB_ICONWARNING);
        edt_Name->setFocus();
        return;
    }
    TryLogin(edt_Name->text(), edt_Pwd->text());
}

void TFSetDBUser::TryLogin(const QString &name, const QString &password)
{
    if (m_failed >= 3) {
        platform::MessageBox(QStringLiteral("用户名或密码错误！\n 系统将退出。"), QStringLiteral("提示"), platform::MB_ICONWARNING);
        m_success = false;
        reject();
        return;
    }
    // Checked before the login is tried: a login the registry cannot keep is never half stored.
    if (const QString refusal = corelink::SqlLoginRefusal(name, password); !refusal.isEmpty()) {
        platform::MessageBox(refusal, QStringLiteral("错误"), platform::MB_ICONWARNING);
        return;
    }
    m_db.Close();
    m_db.Params().setValue(QStringLiteral("USER NAME"), name);
    m_db.Params().setValue(QStringLiteral("PASSWORD"), password);
    try {
        m_db.Open();
    } catch (const platform::EDBEngineError &e) {
        const QString text = e.isLoginRefused() || e.message().contains(QStringLiteral("'") + name + QStringLiteral("' 登录失败"))
            ? QStringLiteral("用户名 或 密码输入错误！请重新登录。")
            : e.message();
        platform::MessageBox(text, QStringLiteral("错误"), platform::MB_ICONWARNING);
        ++m_failed;
        return;
    }
    corelink::asSQLLogin = name;
    corelink::asSQLPassword = password;
    corelink::WriteWordToReg(name, QStringLiteral("SQLLogin"));
    corelink::WriteWordToReg(password, QStringLiteral("SQLPassword"));
    m_success = true;
    accept();
}

} // namespace server
