/*
 * Lets the operator change the stored server port. The dialog opens with the stored value, and OK
 * passes the text through parseServerPort() before anything is written, so only a valid, different
 * port reaches the settings.
 */
#include "server/forms/setserverportform.h"

#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "server/serversettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace server {

std::optional<int> parseServerPort(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    // toInt() skips surrounding blanks, hence the comparison with the trimmed text: " 8080" is
    // refused though it converts. 0 and 65536 convert as well and fail the range test.
    if (!ok || port < 1 || port > 65535 || text.trimmed() != text)
        return std::nullopt;
    return port;
}

TSetServerPortForm::TSetServerPortForm(ServerSettings &settings, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("SetServerPortForm"));
    setWindowTitle(QStringLiteral("服务器端口设置"));
    Edit1 = new QLineEdit(QString::number(settings.ReadServerPort()), this);
    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setDefault(true);
    BtnCanCel = new QPushButton(QStringLiteral("取消"), this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("服务器端口："), this));
    row->addWidget(Edit1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCanCel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, platform::guarded([this] { BtnOKClick(); }));
    connect(BtnCanCel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetServerPortForm::BtnOKClick()
{
    // Empty input leaves the dialog open without a message.
    if (Edit1->text().isEmpty())
        return;
    const std::optional<int> port = parseServerPort(Edit1->text());
    if (!port) {
        platform::MessageBox(QStringLiteral("请1~65535的整数！"), QString(), platform::MB_ICONWARNING);
        // The dialog stays open so the text can be corrected.
        return;
    }
    // An unchanged port is neither written nor announced; the dialog just closes.
    if (*port != m_settings.ReadServerPort()) {
        m_settings.WriteServerPort(*port);
        platform::MessageBox(QStringLiteral("服务器端口已经改变，客户端连接时请输入新的端口号！"), QStringLiteral("提示"),
            platform::MB_ICONINFORMATION);
    }
    accept();
}

} // namespace server
