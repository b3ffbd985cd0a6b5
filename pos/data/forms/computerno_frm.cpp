/*
 * Builds a small fixed-size dialog with one input line and no buttons. Enter in that line runs
 * Edit3Enter, which accepts the dialog, and the caller then reads number().
 */
#include "pos/data/forms/computerno_frm.h"

#include "pos/data/forms/formstyle.h"

#include "platform/ui/formhelpers.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>

namespace posdata {

TComputerNo_Frm::TComputerNo_Frm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("机器注册"));
    // A title without any border icon: the number is given or the dialog cancelled by key.
    setWindowFlags(
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    paintFormBackground(this);
    setFixedSize(281, 137);

    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(16);

    Label1 = new QLabel(QStringLiteral("机器编号:"), this);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setFont(font);
    Label1->setGeometry(24, 16, 233, 22);

    Label2 = new QLabel(QStringLiteral("(机器号由后台分配：)"), this);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setFont(font);
    Label2->setGeometry(24, 44, 233, 22);

    Edit3 = new QLineEdit(this);
    Edit3->setFont(font);
    Edit3->setGeometry(24, 84, 233, 26);
    // Longer input is cut off by the edit itself, so number() returns at most 20 characters.
    Edit3->setMaxLength(20);

    connect(Edit3, &QLineEdit::returnPressed, this, &TComputerNo_Frm::Edit3Enter);
    platform::centerOnScreen(this);
}

QString TComputerNo_Frm::number() const
{
    // Trims again because it can be called before Enter has tidied the text.
    return Edit3->text().trimmed();
}

void TComputerNo_Frm::Edit3Enter()
{
    // Empty input is accepted too, so the caller has to check for an empty number.
    Edit3->setText(Edit3->text().trimmed());
    accept();
}

} // namespace posdata
