/*
 * Edits the register's settings in one dialog with three pages, of which the caller names the one
 * to show: shop titles, hardware, or the choice between network and stand-alone mode. Values are
 * read in the constructor and written back only by a page's OK button. The start page stores
 * nothing here but reports through callbacks, either the chosen mode or that the choice was
 * abandoned. The display's baud rate has its own small dialog and is shared through a variable of
 * this unit.
 */
#include "pos/frontend/forms/tsetsystem_frm.h"

#include "pos/frontend/sale/registersettings.h"

#include "pos/data/posfunctions.h"
#include "pos/data/poshost.h"

#include "platform/ui/messagebox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace posfront {

namespace {

// The display's rate for this run; the port keeps its rate until the next start.
int g_baudRate = 0;

} // namespace

// Gives the baud rate dialog its starting value. Nothing is stored here; that happens only when
// the cashier confirms the dialog.
void setDisplayBaudRate(int rate)
{
    g_baudRate = rate;
}

TSetSystem_Frm::TSetSystem_Frm(const QString &page, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SetSystem_Frm"));
    setWindowTitle(QStringLiteral("设置系统参数"));
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    buildSysParam();
    buildDrawSet();
    buildStartSet();
    for (QWidget *w : { SysParam, DrawSet, StartSet }) {
        // All three pages are always built, since the key and close handlers look at StartSet
        // whichever page is shown. A page name matching none of them leaves the dialog without
        // content.
        layout->addWidget(w);
        w->setVisible(w->objectName() == page);
    }
    // Read for every page, not just the title page: ShowSystemSettings opens the dialog only if
    // this succeeded.
    LoadTitleSettings();
    if (page == QLatin1String("DrawSet")) {
        const HardwareSettings h = ReadHardwareSettings();
        // The port boxes are editable, so a stored port outside the list, such as Com3, is still
        // shown and is saved again unchanged.
        CIsPrintLinkPort->setCurrentText(h.printPort);
        CBCustPort->setCurrentText(h.custPort);
        CBNoCust->setChecked(h.noCustomerDisplay);
        // Button 1 is the drawer card and button 0 the printer, the same ids that Button3Click
        // turns back into a flag.
        RGOpenDraw->button(h.drawerOnCard ? 1 : 0)->setChecked(true);
        CBHandOPen->setChecked(h.noDrawer);
    }
}

void TSetSystem_Frm::buildSysParam()
{
    SysParam = new QGroupBox(QStringLiteral("商场信息设置"), this);
    SysParam->setObjectName(QStringLiteral("SysParam"));
    auto *form = new QFormLayout(SysParam);
    // The pairs hold the addresses of the member pointers, so the loop can store each new edit in
    // its member. Copies of the pointers would leave the members null.
    for (auto [edit, caption] : { std::pair { &TSCECaption, "窗口标题:" }, std::pair { &LoginCaptionTSCE, "登录标题:" },
             std::pair { &TicketCaptionTSCE, "小票标题:" }, std::pair { &TicketWelComeTSCE, "小票欢迎词:" } }) {
        *edit = new QLineEdit(SysParam);
        form->addRow(QString::fromUtf8(caption), *edit);
    }
    auto *row = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), SysParam);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), SysParam);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    form->addRow(row);
    connect(ok, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetSystem_Frm::buildDrawSet()
{
    DrawSet = new QWidget(this);
    DrawSet->setObjectName(QStringLiteral("DrawSet"));
    auto *layout = new QVBoxLayout(DrawSet);
    auto *form = new QFormLayout;
    CIsPrintLinkPort = new QComboBox(DrawSet);
    CIsPrintLinkPort->setEditable(true);
    CIsPrintLinkPort->addItems({ QStringLiteral("Lpt1"), QStringLiteral("Com1"), QStringLiteral("Com2") });
    CBCustPort = new QComboBox(DrawSet);
    CBCustPort->setEditable(true);
    CBCustPort->addItems({ QStringLiteral("Com1"), QStringLiteral("Com2") });
    form->addRow(QStringLiteral("打印机或钱箱连接的端口:"), CIsPrintLinkPort);
    form->addRow(QStringLiteral("顾客显示屏端口:"), CBCustPort);
    layout->addLayout(form);
    CBNoCust = new QCheckBox(QStringLiteral("(&N)没有顾客显示屏"), DrawSet);
    CBHandOPen = new QCheckBox(QStringLiteral("(&G)我没有钱箱(机器没有安钱箱)"), DrawSet);
    layout->addWidget(CBNoCust);
    layout->addWidget(CBHandOPen);
    auto *group = new QGroupBox(QStringLiteral("钱箱连接方式"), DrawSet);
    auto *groupLayout = new QVBoxLayout(group);
    // The group makes the two buttons exclusive and gives them the ids 0 and 1, in the order of
    // the captions below.
    RGOpenDraw = new QButtonGroup(this);
    const char *items[] = { "(&L)钱箱连接在打印机上.", "(&C)钱箱连接在主机的钱箱卡上(老式钱箱如西式门子)" };
    for (int i = 0; i < 2; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(items[i]), group);
        RGOpenDraw->addButton(radio, i);
        groupLayout->addWidget(radio);
    }
    // One button is checked from the start, so checkedId does not return -1 on a page whose
    // settings were not read.
    RGOpenDraw->button(0)->setChecked(true);
    layout->addWidget(group);
    auto *row = new QHBoxLayout;
    auto *display = new QPushButton(QStringLiteral("顾客显示屏设置(&D)"), DrawSet);
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), DrawSet);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), DrawSet);
    row->addWidget(display);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(display, &QPushButton::clicked, this, [this] {
        TCustomeDisplaySetterForm dialog(this);
        posdata::posHost().execDialog(dialog);
    });
    connect(ok, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetSystem_Frm::buildStartSet()
{
    StartSet = new QWidget(this);
    StartSet->setObjectName(QStringLiteral("StartSet"));
    auto *layout = new QVBoxLayout(StartSet);
    for (const char *text : { "网络模式:前台必需连接服务器,所以后台可以及时查到前台的销售情况;",
             "   单机模式:可以在前台在不连接服务器的情况下独立工作,后台必需在前台提交完数据后,才能查看前台的销售情况;" }) {
        auto *label = new QLabel(QString::fromUtf8(text), StartSet);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto *row = new QHBoxLayout;
    auto *network = new QPushButton(QStringLiteral("网络模式(&N)"), StartSet);
    auto *alone = new QPushButton(QStringLiteral("单机模式(&S)"), StartSet);
    row->addStretch();
    row->addWidget(network);
    row->addWidget(alone);
    layout->addLayout(row);
    // Both buttons end in startChosen; true means network mode and false stand-alone.
    connect(network, &QPushButton::clicked, this, [this] { startChosen(true); });
    connect(alone, &QPushButton::clicked, this, [this] { startChosen(false); });
}

void TSetSystem_Frm::LoadTitleSettings()
{
    try {
        const TitleSettings t = ReadTitleSettings();
        TSCECaption->setText(t.mainTitle);
        LoginCaptionTSCE->setText(t.loginTitle);
        TicketCaptionTSCE->setText(t.ticketTitle);
        TicketWelComeTSCE->setText(t.ticketWelcome);
        // Set last, once all four boxes are filled. If the read throws, it is skipped, and that is
        // what later blocks both showing the dialog and saving.
        m_titlesRead = true;
    } catch (const std::exception &) {
        posdata::PosMessageBox(QStringLiteral("读取设置出错!"), 1);
        for (QLineEdit *e : { TSCECaption, LoginCaptionTSCE, TicketCaptionTSCE, TicketWelComeTSCE })
            e->clear();
    }
}

void TSetSystem_Frm::Button5Click()
{
    // Empty boxes left by a failed read must not replace what is stored.
    if (!m_titlesRead)
        return;
    if (!SaveTitleSettings({ TSCECaption->text(), LoginCaptionTSCE->text(), TicketCaptionTSCE->text(), TicketWelComeTSCE->text() }))
        posdata::PosMessageBox(QStringLiteral("保存设置出错！"), 1);
    // No is the default button, so a hasty Enter does not shut down the register.
    if (platform::MessageBox(QStringLiteral("有些参数需退出重新启动系统方能生效!是否退出本系统？"), QStringLiteral("退出"),
            platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2)
        == platform::IDYES) {
        // The parent is taken to be the main window, and closing it ends the session. Without a
        // parent, answering Yes closes nothing.
        if (QWidget *main = parentWidget())
            main->close();
    }
}

void TSetSystem_Frm::Button3Click()
{
    // The values are matched by position, so their order must follow HardwareSettings: the two
    // flags for absent devices come before the drawer card flag.
    SaveHardwareSettings({ CIsPrintLinkPort->currentText(), CBCustPort->currentText(), CBNoCust->isChecked(),
        CBHandOPen->isChecked(), RGOpenDraw->checkedId() == 1 });
    accept();
}

void TSetSystem_Frm::startChosen(bool network)
{
    // Cleared before the callback and the closing, so closeEvent cannot report a mode that was
    // just chosen as abandoned.
    m_startPending = false;
    if (onStartChoice)
        onStartChoice(network);
    accept();
}

void TSetSystem_Frm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc does not arrive as a window close, so the abandoned choice is reported here as well.
        // On the other pages Esc simply cancels.
        if (StartSet->isVisible() && onStartAbandoned)
            onStartAbandoned();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSetSystem_Frm::closeEvent(QCloseEvent *event)
{
    // Covers the window's close button. The pending flag keeps the callback silent once
    // startChosen has run.
    if (StartSet->isVisible() && m_startPending && onStartAbandoned)
        onStartAbandoned();
    QDialog::closeEvent(event);
}

void ShowSystemSettings(const QString &page, QWidget *parent)
{
    TSetSystem_Frm dialog(page, parent);
    // A failed read closes the dialog (the cashier has been told).
    if (dialog.titlesRead())
        posdata::posHost().execDialog(dialog);
}

TCustomeDisplaySetterForm::TCustomeDisplaySetterForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("顾客显示屏设置"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("波特率："), this));
    // Starts from the rate known in this run, which is 0 until one has been set.
    BaudRateEdit = new QLineEdit(QString::number(g_baudRate), this);
    row->addWidget(BaudRateEdit);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("(请输入一个1~2147483647的整数)"), this));
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCustomeDisplaySetterForm::OKBtnClick()
{
    int rate = 0;
    // Refused text leaves both the running value and the stored one unchanged, and the dialog
    // stays open with the focus back in the field.
    if (!ParseBaudRateEntry(BaudRateEdit->text(), rate)) {
        posdata::PosMessageBox(QStringLiteral("请输入一个1~2147483647的整数！"), 2);
        BaudRateEdit->setFocus();
        return;
    }
    // The variable is updated along with the stored value, so opening this dialog again before the
    // restart shows the new rate.
    g_baudRate = rate;
    SaveBaudRate(rate);
    posdata::PosMessageBox(QStringLiteral("顾客显示屏设置已经修改，请重新启动程序！"), 1);
    accept();
}

} // namespace posfront
