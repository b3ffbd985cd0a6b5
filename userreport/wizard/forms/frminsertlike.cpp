/*
 * Collects a pattern and an escape tick, and hands both to likePiece, which makes the expression
 * text. The dialog keeps no result of its own: piece reads the widgets when it is called, so the
 * caller must ask while the dialog object still exists.
 */
#include "userreport/wizard/forms/frminsertlike.h"

#include "userreport/wizard/exprpieces.h"
#include "userreport/wizard/forms/wizarddialogparts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace userreport {

TfrmInsertLike::TfrmInsertLike(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("插入"));
    setFixedSize(400, 270);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("类似:"), this));
    edtLike = new QLineEdit(this);
    row->addWidget(edtLike, 1);
    layout->addLayout(row);
    CheckBox1 = new QCheckBox(QStringLiteral("包含了一个或多个特殊通配符的字符串. 转义符为!   "), this);
    layout->addWidget(CheckBox1);
    // Only the wildcards both engines' LIKE know; the pattern goes in as a
    // string literal.
    auto *help = new QLabel(QStringLiteral("通配符:\n"
                                           "    %    任意多个字符组成的字符串\n"
                                           "    _    任意单个字符\n"
                                           "例如:\n"
                                           "    A%    以A开头的字符串\n"
                                           "    _A%   第二个字符为A的字符串\n"
                                           "要按原样查找 % 或 _ 时, 在它前面写转义符 ! (如 10!%),\n"
                                           "并勾选上面的选项。"),
        this);
    help->setStyleSheet(QStringLiteral("color: #404040"));
    layout->addWidget(help, 1);
    const OkCancelButtons buttons = addOkCancel(this, layout);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    edtLike->setFocus();
}

QString TfrmInsertLike::piece() const
{
    // The text goes on as typed. With the box ticked, 10!% stands for the plain text 10%;
    // unticked, the ! is an ordinary character and the % after it still matches any ending.
    return likePiece(edtLike->text(), CheckBox1->isChecked());
}

} // namespace userreport
