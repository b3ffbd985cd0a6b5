#pragma once

// Controls the expression dialogs share: the OK/Cancel row and the function
// picker's syntax and description labels.

#include <QString>

class QBoxLayout;
class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace userreport {

struct ExprDialogButtons
{
    QPushButton *ok;
    QPushButton *cancel;
};

// Right-aligned OK and Cancel at the end of `layout`; they close the dialog
// with the modal results 1 and 2.
ExprDialogButtons addExprDialogButtons(
    QDialog &dialog, QBoxLayout &layout, const QString &okText, const QString &cancelText);

// Bold on white: a function's syntax.
QLabel *newSyntaxLabel(QWidget *parent);
// Word-wrapped on pale yellow: a function's description.
QLabel *newDescriptionLabel(QWidget *parent);

} // namespace userreport
