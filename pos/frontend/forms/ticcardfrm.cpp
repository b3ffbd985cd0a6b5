/*
 * Builds a small dialog with a masked, read-only password box above a button; it only lays out the
 * two widgets and leaves key handling to QDialog.
 */
#include "pos/frontend/forms/ticcardfrm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace posfront {

TIcCardFrm::TIcCardFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("IcCardFrm"));
    setWindowTitle(QStringLiteral("输入储值卡密码"));
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    Password->setReadOnly(true);
    Button1 = new QPushButton(QStringLiteral("密码确认"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Password);
    layout->addWidget(Button1);
}

} // namespace posfront
