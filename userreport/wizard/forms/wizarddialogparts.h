#pragma once

// What the expression dialogs share: the OK/Cancel strip, an expression edit
// with its editor button, and opening the expression editor on such an edit.

#include <QString>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace userreport {

class TRepQuery;

struct OkCancelButtons
{
    QPushButton *ok;
    QPushButton *cancel;
};

// "确定(&O)" (default) and "取消(&C)" on the right, OK accepting and Cancel
// rejecting unless `okCloses` is false (the dialog checks first).
OkCancelButtons addOkCancel(QWidget *dialog, QBoxLayout *layout, bool okCloses = true);
// The same strip captioned "确定" and "取消", as the sheet windows' dialogs have it.
OkCancelButtons addPlainOkCancel(QWidget *dialog, QBoxLayout *layout, bool okCloses = true);

struct SyntaxLabels
{
    QLabel *syntax;
    QLabel *description;
};

// A function's syntax line (bold on white) above its description (wrapped, on light yellow).
SyntaxLabels addSyntaxLabels(QWidget *parent, QBoxLayout *layout);

struct ExpressionEdit
{
    QLineEdit *edit;
    QToolButton *button;
};

// An edit with its "…" button, in a row of its own.
ExpressionEdit addExpressionEdit(QWidget *parent, QBoxLayout *row);

// Opens the expression editor owned by `owner` on the edit's text; writes the
// edited text back on OK.
void editInExpressionEditor(
    QWidget *owner, TRepQuery *query, int mode, QLineEdit *edit, const QString &title);

} // namespace userreport
