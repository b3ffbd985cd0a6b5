/*
 * Asks for the condition of a report group in a single line edit. EditGroupCondition opens the
 * dialog on the caller's text and copies the result back only after OK. The action inside the edit
 * sends the current text through the expression editor, using the query pointer that Execute
 * stored.
 */
#include "userreport/designer/frmsetgroup.h"

#include "platform/ui/application.h"
#include "userreport/designer/frmsetexpression.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/wizarddialogparts.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace userreport {

TfrmSetGroup::TfrmSetGroup(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("分组"));
    resize(272, 121);
    auto *layout = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(QStringLiteral("条件"), this);
    Edit1 = new QLineEdit(GroupBox1);
    // This is an action inside the edit, not a push button, so the handler hangs on triggered
    // rather than clicked.
    BitBtn1 = Edit1->addAction(
        style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
    BitBtn1->setToolTip(QStringLiteral("表达式"));
    (new QVBoxLayout(GroupBox1))->addWidget(Edit1);
    layout->addWidget(GroupBox1);
    layout->addStretch();

    const OkCancelButtons buttons = addPlainOkCancel(this, layout);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(BitBtn1, &QAction::triggered, this, platform::guarded([this] { BitBtn1Click(); }));
}

int TfrmSetGroup::Execute(TRepQuery &query, const QString &condition)
{
    m_query = &query;
    Edit1->setText(condition);
    return runModal(*this) == QDialog::Accepted ? mrOk : mrCancel;
}

QString TfrmSetGroup::Condition() const
{
    return Edit1->text();
}

void TfrmSetGroup::BitBtn1Click()
{
    if (!m_query)
        return;
    // The editor changes this copy; Edit1 is updated only on its OK, so cancelling there keeps
    // what was typed.
    QString expression = Edit1->text();
    if (EditExpression(this, *m_query, 2, expression, QStringLiteral("表达式")) == TfrmSetExpression::mrOk)
        Edit1->setText(expression);
}

int EditGroupCondition(QWidget *owner, TRepQuery &query, QString &condition)
{
    TfrmSetGroup dialog(owner);
    const int result = dialog.Execute(query, condition);
    // The text is read while the dialog still exists; on cancel the caller's string stays
    // unchanged.
    if (result == TfrmSetGroup::mrOk)
        condition = dialog.Condition();
    return result;
}

} // namespace userreport
