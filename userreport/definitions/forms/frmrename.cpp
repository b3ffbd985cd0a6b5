/*
 * Modal prompt that shows a report's present name read-only and takes a new one. The caller fills
 * edtOldName before exec() and reads edTUpgName after acceptance; the confirm button accepts only
 * text that holds more than blanks.
 */
#include "userreport/definitions/forms/frmrename.h"

#include "platform/ui/messagebox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace userreport {

TfrmReName::TfrmReName(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReName"));
    setWindowTitle(QStringLiteral("重命名"));
    auto *layout = new QGridLayout(this);
    edtOldName = new QLineEdit(this);
    edtOldName->setReadOnly(true);
    edTUpgName = new QLineEdit(this);
    // Counts characters, not stored bytes: 80 Chinese characters fit in here but take 160 bytes in
    // GBK, so the store's own length check still decides.
    edTUpgName->setMaxLength(80);
    layout->addWidget(new QLabel(QStringLiteral("原报表名称:"), this), 0, 0);
    layout->addWidget(edtOldName, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("新报表名称:"), this), 2, 0);
    layout->addWidget(edTUpgName, 3, 0);
    auto *buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnOk->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 4, 0);
    setMinimumWidth(300);
    connect(btnOk, &QPushButton::clicked, this, &TfrmReName::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmReName::btnOkClick()
{
    // Trimming serves the test only; the caller gets the text as typed.
    if (edTUpgName->text().trimmed().isEmpty()) {
        platform::MessageBox(QStringLiteral("请输入新报表名称!"), QStringLiteral("提示"), platform::MB_ICONWARNING);
        return;
    }
    accept();
}

} // namespace userreport
