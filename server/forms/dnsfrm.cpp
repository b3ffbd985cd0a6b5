#include "server/forms/dnsfrm.h"

#include "components/widgets/support/dialogkey.h"
#include "components/widgets/tscharedit.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "server/serverpublic.h"
#include "server/serversettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace server {

QString registrationMessage(const RegistrationResult &result)
{
    switch (result.outcome) {
    case RegistrationOutcome::Registered:
    case RegistrationOutcome::AddressKept:
        return QString();
    case RegistrationOutcome::UnknownAccount:
        return QStringLiteral("你输入的用户不存在,或密码不正确,请到 当地代理商 注册一用户");
    case RegistrationOutcome::NotConfigured:
        return QStringLiteral("没有设置注册服务器，请询问系统管理员！");
    case RegistrationOutcome::Failed:
    case RegistrationOutcome::TimedOut:
        return QStringLiteral("连接注册服务器失败：") + result.error;
    }
    return QString();
}

TDnsFrm::TDnsFrm(QWidget *parent)
    : QDialog(parent)
    , m_registration(new AddressRegistration(this))
{
    setObjectName(QStringLiteral("DnsFrm"));
    setWindowTitle(QStringLiteral("建立虚拟专用网（VPN）"));
    const ServerSettings settings;
    const QString name = settings.registrationName();

    Label1 = new QLabel(QStringLiteral("用户名称："), this);
    Label2 = new QLabel(QStringLiteral("口    令:"), this);
    Label3 = new QLabel(QStringLiteral("输入用户名及密码，然后点击启用VPN"), this);
    edt_Name = new widgets::TTSCharEdit(this);
    edt_Name->setText(name.isEmpty() ? QStringLiteral("tavorsoft") : name);
    edt_Pwd = new widgets::TTSCharEdit(this);
    edt_Pwd->setEchoMode(QLineEdit::Password);
    edt_Pwd->setText(settings.registrationPassword());
    btn_Enter = new QPushButton(QStringLiteral("启用VPN通道"), this);
    btn_Enter->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("取消"), this);
    widgets::setCancelButton(Button1);

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edt_Name, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(edt_Pwd, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Enter);
    buttons->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label3);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(btn_Enter, &QPushButton::clicked, this, platform::guarded([this] { RegisterRendezvous(); }));
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_registration, &AddressRegistration::finished, this,
        platform::guarded([this](const RegistrationResult &result) { registrationFinished(result); }));
}

bool TDnsFrm::RegisterRendezvous()
{
    if (!m_registration->start(edt_Name->text(), edt_Pwd->text()))
        return false;
    btn_Enter->setEnabled(false);
    return true;
}

void TDnsFrm::registrationFinished(const RegistrationResult &result)
{
    btn_Enter->setEnabled(true);
    const QString message = registrationMessage(result);
    if (result.outcome == RegistrationOutcome::UnknownAccount)
        ShowInfo(message);
    else if (!message.isEmpty())
        platform::MessageBox(message, serverCaption(), platform::MB_ICONERROR);
    accept();
}

} // namespace server
