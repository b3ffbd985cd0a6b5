/*
 * Asks for a member card number and, on demand, a member name. The MemberCardEntry object holds
 * whether the name row is shown and supplies the button caption and form height that go with it;
 * the dialog only mirrors that state. OK and Enter both hand the two texts to it, and it decides
 * whether the dialog may close.
 */
#include "pos/frontend/forms/tselvipfrm.h"

#include "components/widgets/tscharedit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace posfront {

TSelVipFrm::TSelVipFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SelVipFrm"));
    setWindowTitle(QStringLiteral("会员卡"));
    auto *grid = new QGridLayout(this);
    lblCarNO = new QLabel(QStringLiteral("请输入会员卡编号:"), this);
    edtCardNO = new widgets::TTSCharEdit(this);
    edtCardNO->setObjectName(QStringLiteral("edtCardNO"));
    btnName = new QPushButton(m_entry.buttonCaption(), this);
    btnName->setObjectName(QStringLiteral("btnName"));
    btnName->setFixedWidth(28);
    // Keeps this button from becoming the default when it has focus, which would make Enter toggle
    // the name row and not confirm.
    btnName->setAutoDefault(false);
    lblName = new QLabel(QStringLiteral("会员姓名:"), this);
    edtName = new widgets::TTSCharEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    grid->addWidget(lblCarNO, 0, 0);
    grid->addWidget(edtCardNO, 0, 1);
    grid->addWidget(btnName, 0, 2);
    grid->addWidget(lblName, 1, 0);
    grid->addWidget(edtName, 1, 1);
    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("读取卡号"), this);
    btnManager = new QPushButton(QStringLiteral("启用管理卡"), this);
    BitBtn2 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn3 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setDefault(true);
    BitBtn3->setAutoDefault(false);
    // No card reader here: the two buttons stay hidden.
    Button1->hide();
    btnManager->hide();
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    grid->addLayout(buttons, 2, 0, 1, 3);
    lblName->hide();
    edtName->hide();
    connect(btnName, &QPushButton::clicked, this, [this] { btnNameClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // The height comes from the entry's starting state and matches the name row hidden just above.
    setFixedSize(340, m_entry.formHeight());
    edtCardNO->setFocus();
}

void TSelVipFrm::btnNameClick()
{
    // Toggled first, because visibility, caption and height below are all read from the new state.
    m_entry.toggleName();
    lblName->setVisible(m_entry.nameShown());
    edtName->setVisible(m_entry.nameShown());
    btnName->setText(m_entry.buttonCaption());
    setFixedSize(width(), m_entry.formHeight());
}

void TSelVipFrm::BitBtn2Click()
{
    // A refused entry leaves the dialog open with both texts in place. The name is passed even
    // while its row is hidden.
    if (m_entry.confirm(edtCardNO->text(), edtName->text()))
        accept();
}

void TSelVipFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Handled here so that Enter confirms whichever field has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        BitBtn2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace posfront
