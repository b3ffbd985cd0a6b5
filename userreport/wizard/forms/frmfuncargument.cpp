/*
 * Gathers the arguments of a function call in up to MaxArguments rows. The opener puts the syntax
 * text into lblSyntax first, since start counts the arguments from that label and enables the rows
 * to match; Execute shows the dialog only when start returns true. arguments and BuildArguments
 * read the enabled rows afterwards.
 */
#include "userreport/wizard/forms/frmfuncargument.h"

#include "platform/ui/application.h"
#include "userreport/sql/sqlfunctioncatalogue.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/wizarddialogparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace userreport {

TfrmFuncArgument::TfrmFuncArgument(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("SQL函数参数"));
    setFixedSize(420, 330);
    auto *layout = new QVBoxLayout(this);
    const SyntaxLabels labels = addSyntaxLabels(this, layout);
    lblSyntax = labels.syntax;
    lblDescription = labels.description;
    auto *rows = new QGridLayout;
    for (int i = 0; i < MaxArguments; ++i) {
        const ArgumentRowWidgets row = addArgumentRow(this, rows, i);
        edtArgument[i] = row.edit;
        sbArgument[i] = row.button;
        // i is captured by value so each button keeps its own row number.
        connect(
            sbArgument[i], &QToolButton::clicked, this, platform::guarded([this, i] { sbArgumentClick(i); }));
    }
    layout->addLayout(rows);
    layout->addStretch();
    const OkCancelButtons buttons = addOkCancel(this, layout);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
}

bool TfrmFuncArgument::start(int mode)
{
    m_mode = mode;
    const int count = argumentCount(lblSyntax->text());
    // More than the dialog has rows for opens none.
    m_open = count <= MaxArguments ? count : 0;
    // A count of 3 enables rows 0 to 2 and disables rows 3 and 4, undoing what an earlier start
    // left.
    for (int i = 0; i < MaxArguments; ++i) {
        edtArgument[i]->setEnabled(i < m_open);
        sbArgument[i]->setEnabled(i < m_open);
    }
    if (m_open > 0)
        edtArgument[0]->setFocus();
    return count > 0;
}

int TfrmFuncArgument::Execute(int mode)
{
    if (!start(mode)) {
        // Sets the result too, so result() agrees with the returned value though the window was
        // not shown.
        setResult(QDialog::Accepted);
        return QDialog::Accepted;
    }
    return runModal(*this);
}

QStringList TfrmFuncArgument::arguments() const
{
    QStringList out;
    for (int i = 0; i < m_open; ++i)
        out << edtArgument[i]->text();
    return out;
}

QString TfrmFuncArgument::BuildArguments() const
{
    // An open row left blank still takes its place: a, blank, b gives "a,,b".
    return arguments().join(QLatin1Char(','));
}

void TfrmFuncArgument::sbArgumentClick(int row)
{
    editInExpressionEditor(this, Query, m_mode, edtArgument[row], QStringLiteral("参数%1").arg(row + 1));
}

void TfrmFuncArgument::keyPressEvent(QKeyEvent *event)
{
    // Enter walks to the next row, as the old dialog did.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Handled ahead of QDialog::keyPressEvent, which would press a default button if there is
        // one.
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace userreport
