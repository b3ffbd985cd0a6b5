/*
 * Builds a dialog with three buttons and records which source was picked. Each download button
 * stores its word in DownloadSource and accepts; the third rejects and leaves the word empty.
 */
#include "pos/data/forms/downloadbaseinfofrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace posdata {

TDownLoadBaseInfoFrm::TDownLoadBaseInfoFrm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("基础资料更新"));
    Label1 = new QLabel(QStringLiteral("是否下载数据,下载数据可以防止服务器出问题时前台断续工作,。"), this);
    Label1->setWordWrap(true);
    btnNetLoad = new QPushButton(QStringLiteral("从网络下载"), this);
    btnUsbDevice = new QPushButton(QStringLiteral("从移动设备下载"), this);
    btnCancel = new QPushButton(QStringLiteral("不下载"), this);
    btnCancel->setToolTip(QStringLiteral("快捷键 Esc"));
    // Enter therefore starts the network download unless another button has the focus.
    btnNetLoad->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnNetLoad);
    buttons->addWidget(btnUsbDevice);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);

    connect(btnNetLoad, &QPushButton::clicked, this, &TDownLoadBaseInfoFrm::btnNetLoadClick);
    connect(btnUsbDevice, &QPushButton::clicked, this, &TDownLoadBaseInfoFrm::btnUsbDeviceClick);
    // Esc rejects a dialog already; the button does the same.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDownLoadBaseInfoFrm::btnNetLoadClick()
{
    // Set before accept(), so the choice is in place once the dialog reports success.
    // OfferBaseDataDownload compares this exact spelling.
    DownloadSource = QStringLiteral("iNetWork");
    accept();
}

void TDownLoadBaseInfoFrm::btnUsbDeviceClick()
{
    // Leads to ImportBaseData; a changed spelling would match neither branch there, and nothing
    // would run.
    DownloadSource = QStringLiteral("iUsbDevice");
    accept();
}

} // namespace posdata
