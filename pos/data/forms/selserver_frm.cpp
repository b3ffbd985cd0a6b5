/*
 * Exchanges the server choice with the rest of the program through the shared asServerName and
 * iServerPort. FormShow copies them into the fields and then empties the name; Button1Click puts a
 * name back once its checks pass, and reject() clears it. With ckIP checked, Button1Click first
 * lets LookupServerByUser replace the text of Edit1 with the address found for the account, which
 * then goes through the same checks as a typed one. The account name is remembered in Sets.ini.
 */
#include "pos/data/forms/selserver_frm.h"

#include "platform/settings/inifile.h"
#include "platform/ui/application.h"
#include "platform/ui/formhelpers.h"
#include "platform/ui/messagebox.h"
#include "pos/data/forms/formstyle.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"
#include "pos/data/poshost.h"
#include "pos/data/serverlookup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace posdata {

namespace {

constexpr int kDefaultPort = 9191;
const QString kSetsIni = QStringLiteral("Sets.ini");
const QString kNetInfo = QStringLiteral("NetInfo");
const QString kName = QStringLiteral("Name");

} // namespace

TSelserver_Frm::TSelserver_Frm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("登录服务器"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    paintFormBackground(this);
    setFixedSize(330, 262);

    Label1 = placedLabel(QStringLiteral("服务器名称或固定IP："), this, 16, 18);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(148, 14, 164, 22);
    Label2 = placedLabel(QStringLiteral("端口："), this, 16, 50);
    Edit2 = new QLineEdit(QStringLiteral("9191"), this);
    Edit2->setGeometry(148, 46, 164, 22);

    ckIP = new QCheckBox(QStringLiteral("我用互联网上的动态IP"), this);
    ckIP->setGeometry(16, 80, 296, 20);

    GB = new QGroupBox(QStringLiteral("GB"), this);
    GB->setGeometry(16, 106, 296, 100);
    Label3 = placedLabel(QStringLiteral("用户名称："), GB, 16, 30);
    edt_Name = new QLineEdit(GB);
    edt_Name->setGeometry(100, 26, 176, 22);
    Label4 = placedLabel(QStringLiteral("密码:"), GB, 16, 64);
    edt_Pwd = new QLineEdit(GB);
    edt_Pwd->setEchoMode(QLineEdit::Password);
    edt_Pwd->setGeometry(100, 60, 176, 22);
    GB->setEnabled(false);
    // A label disabled by itself does not come back when GB is enabled, so ckIPClick has to switch
    // all three.
    Label3->setEnabled(false);
    Label4->setEnabled(false);

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setGeometry(76, 222, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setGeometry(180, 222, 75, 25);

    connect(Button1, &QPushButton::clicked, this, platform::guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, &TSelserver_Frm::reject);
    // clicked comes from the user's action only; a setChecked call in code would leave the group
    // as it was.
    connect(ckIP, &QCheckBox::clicked, this, &TSelserver_Frm::ckIPClick);
    // The filter sees Enter before the edit does, and so before the dialog's default button could
    // react to it.
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    platform::centerOnScreen(this);
}

void TSelserver_Frm::FormShow()
{
    // ShowSelectServer calls this before the dialog is shown, and showEvent calls it again. A
    // second run would read the asServerName emptied by the first and blank Edit1.
    if (m_shown)
        return;
    m_shown = true;
    m_accountName = platform::IniFile(kSetsIni).ReadString(kNetInfo, kName, QString());
    edt_Name->setText(m_accountName);
    Edit1->setFocus();
    Edit1->setText(asServerName);
    Edit2->setText(QString::number(iServerPort));
    // A dialog closed any other way than by OK leaves no server chosen.
    asServerName.clear();
    Edit1->selectAll();
}

void TSelserver_Frm::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

bool TSelserver_Frm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Return is the main keyboard's key and Key_Enter the keypad's. In Edit1 either moves
        // on to the port; in Edit2 it presses OK. Returning true ends the event there.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit1) {
                Edit2->setFocus();
                Edit2->selectAll();
                return true;
            }
            if (watched == Edit2) {
                Button1->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSelserver_Frm::ckIPClick()
{
    const bool on = ckIP->isChecked();
    GB->setEnabled(on);
    Label3->setEnabled(on);
    Label4->setEnabled(on);
}

bool TSelserver_Frm::LookupServerByUser()
{
    const QString account = edt_Name->text().trimmed();
    const std::optional<QString> address = lookUpServerAddress(account, edt_Pwd->text().trimmed());
    // No address means the account was refused, and Edit1 keeps its text. An exception from the
    // lookup is left to Button1Click.
    if (!address) {
        PosMessageBox(QStringLiteral("你输入的用户不存在,或密码不正确,请到 当地代理商 注册一用户"), 1);
        return false;
    }
    Edit1->setText(*address);
    // Case is ignored: with "shop" stored, typing "Shop" writes nothing to the file.
    if (edt_Name->text().compare(m_accountName, Qt::CaseInsensitive) != 0) {
        platform::IniFile(kSetsIni).WriteString(kNetInfo, kName, edt_Name->text());
        m_accountName = edt_Name->text();
    }
    return true;
}

void TSelserver_Frm::Button1Click()
{
    if (ckIP->isChecked()) {
        // Stays false after a refusal and after an exception alike, so both leave the dialog open
        // for another try.
        bool found = false;
        try {
            found = LookupServerByUser();
        } catch (const platform::Exception &e) {
            // The registration server could not be asked: say why and let the cashier choose again.
            PosMessageBox(e.message(), 2);
        }
        if (!found)
            return;
    }
    if (Edit1->text().isEmpty()) {
        PosMessageBox(QStringLiteral("服务器名不能为空!"), 2);
        Edit1->setFocus();
        return;
    }
    bool ok = false;
    const int port = Edit2->text().trimmed().toInt(&ok);
    // Empty text, letters or a number too large for an int clear ok; "70000" converts but fails
    // the range check.
    if (!ok || port < 1 || port > 65535) {
        platform::MessageBox(QStringLiteral("请输入1~65535的整数！"), QString(), platform::MB_ICONWARNING);
        return;
    }
    // Both values are written only after all the checks, so a refused entry changes neither of
    // them.
    asServerName = Edit1->text();
    iServerPort = port;
    accept();
}

void TSelserver_Frm::reject()
{
    // Cancel, Esc and the window's close button all end here. The port goes back to 9191, whatever
    // it was before the dialog opened.
    asServerName.clear();
    iServerPort = kDefaultPort;
    QDialog::reject();
}

void ShowSelectServer()
{
    TSelserver_Frm dialog;
    // Fills the fields before the host receives the dialog, so they do not depend on a show event.
    dialog.FormShow();
    posHost().execDialog(dialog);
}

} // namespace posdata
