/*
 * Turns a question a wizard step asks into one modal dialog and hands back plain values, so a step
 * needs no knowledge of the dialog classes. The public functions fix the title or the mode, while
 * editExpression, pickField and pickFunction do the shared work. Each dialog is a local of its
 * lambda and is destroyed when the lambda ends. The lambdas run through cancelledWithoutDisplay,
 * which replaces ENoDisplay with the caller's cancel value.
 */
#include "userreport/wizard/forms/wizarddialoghooks.h"

#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/frminputrepname.h"
#include "userreport/wizard/forms/frminsertfield.h"
#include "userreport/wizard/forms/frminsertlike.h"
#include "userreport/wizard/forms/frminsertsqlfunc.h"
#include "userreport/wizard/forms/frmsetexpr.h"
#include "userreport/wizard/forms/insertfieldlists.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

namespace userreport {

namespace {

// The step that asked: the active modal window, else the active window.
QWidget *activeOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    // With no window active this is null, and the dialog opens without an owner.
    return QApplication::activeWindow();
}

// Without a display the dialog was never shown (runModal has logged it): a cancel.
template<typename F> auto cancelledWithoutDisplay(F open, decltype(open()) cancelled)
{
    // Only ENoDisplay counts as a cancel; any other exception passes through to the step that
    // asked.
    try {
        return open();
    } catch (const ENoDisplay &) {
        return cancelled;
    }
}

bool editExpression(TRepQuery &query, QString &expression, const QString &title)
{
    return cancelledWithoutDisplay(
        [&] {
            TfrmSetExpr editor(activeOwner());
            return editor.Execute(query, ViewFieldsMode, expression, title) == QDialog::Accepted;
        },
        false);
}

QString pickField(TRepQuery &query, int mode)
{
    return cancelledWithoutDisplay(
        [&] {
            TfrmInsertField picker(activeOwner());
            if (picker.Execute(query, mode) != QDialog::Accepted)
                return QString();
            // Both branches must yield a QString, like the return above, or the lambda's return
            // type cannot be deduced.
            return mode == ResultFieldsMode ? picker.chosenField() : picker.chosenPiece();
        },
        QString());
}

QString pickFunction(TRepQuery &query, int mode)
{
    return cancelledWithoutDisplay(
        [&] {
            TfrmInsertSQLFunc catalogue(activeOwner());
            // There is no result code to test: the catalogue's Execute returns the text itself, so
            // its empty answer stands for Cancel.
            return catalogue.Execute(query, mode);
        },
        QString());
}

} // namespace

bool editUserFieldExpression(TRepQuery &query, QString &expression)
{
    return editExpression(query, expression, QStringLiteral("自定字段表达式"));
}

bool editJoinCondition(TRepQuery &query, QString &condition)
{
    return editExpression(query, condition, QStringLiteral("联接条件"));
}

QString pickViewField(TRepQuery &query)
{
    return pickField(query, ViewFieldsMode);
}

QString pickResultField(TRepQuery &query)
{
    return pickField(query, ResultFieldsMode);
}

QString pickRowFunction(TRepQuery &query)
{
    return pickFunction(query, ViewFieldsMode);
}

QString pickTotalFunction(TRepQuery &query)
{
    return pickFunction(query, ResultFieldsMode);
}

bool askLikePattern(QString &pattern)
{
    return cancelledWithoutDisplay(
        [&] {
            TfrmInsertLike dialog(activeOwner());
            dialog.CheckBox1->hide();
            // Trimming serves the test only: a pattern of two blanks is refused, while " a%" is
            // stored below with its leading blank. On false the caller's pattern keeps its old
            // value.
            if (runModal(dialog) != QDialog::Accepted || dialog.edtLike->text().trimmed().isEmpty())
                return false;
            pattern = dialog.edtLike->text();
            return true;
        },
        false);
}

bool askNewReportName(QString &name)
{
    return cancelledWithoutDisplay(
        [&] {
            TfrmInputRepName dialog(activeOwner());
            if (runModal(dialog) != QDialog::Accepted)
                return false;
            // Copied without a check of its own, and only after acceptance, so a cancel leaves the
            // caller's name alone.
            name = dialog.edtPrintStyleName->text();
            return true;
        },
        false);
}

} // namespace userreport
