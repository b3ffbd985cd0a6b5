/*
 * Collects the arguments for one report-function call in a modal dialog. The caller sets the texts
 * of lblSyntax and lblDescription and hands over the query before Execute, which takes the number
 * of arguments from the syntax text and enables that many rows. A row can be typed in or sent
 * through EditExpression, whose editor can open this dialog again, so the two may nest. After mrOk
 * the caller takes the result from GetArguments.
 */
#include "userreport/designer/frmrepfuncargument.h"

#include "components/widgets/support/dialogkey.h"
#include "platform/ui/application.h"
#include "userreport/designer/frmsetexpression.h"
#include "userreport/designer/repfuncarguments.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/wizarddialogparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace userreport {

TfrmRepFuncArgument::TfrmRepFuncArgument(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("报表函数参数"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(474, 330);
    auto *layout = new QVBoxLayout(this);

    const SyntaxLabels labels = addSyntaxLabels(this, layout);
    lblSyntax = labels.syntax;
    lblDescription = labels.description;
    layout->setStretchFactor(lblDescription, 1);

    auto *rows = new QGridLayout;
    for (int i = 0; i < MaxFunctionArguments; ++i) {
        const ArgumentRowWidgets row = addArgumentRow(this, rows, i);
        lblArgument[i] = row.label;
        edtArgument[i] = row.edit;
        sbArgument[i] = row.button;
        connect(
            sbArgument[i], &QToolButton::clicked, this, platform::guarded([this, i] { sbArgumentClick(i); }));
    }
    layout->addLayout(rows);

    const OkCancelButtons buttons = addOkCancel(this, layout);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;

    // The form sees Enter before any of its controls.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

int TfrmRepFuncArgument::Execute()
{
    // mrOk without showing the dialog lets the caller insert a call that needs no arguments
    // straight away.
    const int count = syntaxArgumentCount(lblSyntax->text());
    if (count == 0)
        return mrOk;
    // This can be 0 although count is not, hence the check before the first row gets the focus.
    const int enabled = enabledArgumentRows(count);
    for (int i = 0; i < enabled; ++i) {
        edtArgument[i]->setEnabled(true);
        sbArgument[i]->setEnabled(true);
    }
    if (enabled > 0)
        edtArgument[0]->setFocus();
    // centerOnScreen would shrink the window to its contents first.
    if (const QScreen *screen = this->screen()) {
        // move() places the frame's corner, so the frame is centred rather than the client area.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    return runModal(*this) == QDialog::Accepted ? mrOk : mrCancel;
}

QString TfrmRepFuncArgument::GetArguments() const
{
    // isEnabledTo(this) looks at the row's own state and ignores whether the dialog or its owner
    // is disabled.
    std::vector<ArgumentRow> rows;
    for (const QLineEdit *edit : edtArgument)
        rows.push_back({ edit->isEnabledTo(this), edit->text() });
    return joinArguments(rows);
}

void TfrmRepFuncArgument::sbArgumentClick(int row)
{
    if (!m_query)
        return;
    // The editor works on a copy, so cancelling leaves the row as typed. Captions count from 1:
    // row 0 opens as 参数1.
    QString expression = edtArgument[row]->text();
    if (EditExpression(this, *m_query, 2, expression, QStringLiteral("参数%1").arg(row + 1))
        == TfrmSetExpression::mrOk)
        edtArgument[row]->setText(trimArgumentText(expression));
}

// Returning true swallows Enter, so QDialog never gets to press its default button. The cast to
// QWidget holds because the constructor installs the filter on QWidget children only, after all of
// them exist.
bool TfrmRepFuncArgument::eventFilter(QObject *watched, QEvent *event)
{
    // A focused button still takes Enter as its click.
    if (event->type() == QEvent::KeyPress && !qobject_cast<QAbstractButton *>(watched)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            widgets::selectNextControl(static_cast<QWidget *>(watched));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace userreport
