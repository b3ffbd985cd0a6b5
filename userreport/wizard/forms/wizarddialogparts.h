#pragma once

// What the expression dialogs share: the OK/Cancel strip, an expression edit
// with its editor button, and opening the expression editor on such an edit.

#include <QString>
#include <QStringList>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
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

// A function's syntax line (bold on white) above its description (wrapped, on
// light yellow); both plain text, as syntax such as "SUBSTRING(<S>,<N1>,<N2>)"
// is no markup.
SyntaxLabels addSyntaxLabels(QWidget *parent, QBoxLayout *layout);

// A function picker's class tree: `all` as the root, `classes` below it,
// expanded. Returns the root.
QTreeWidgetItem *addFunctionClasses(QTreeWidget *tree, const QString &all, const QStringList &classes);
// Fills a function picker's list with `names`, the first current, without
// signalling the change (the caller shows the current entry).
void showFunctionNames(QListWidget *list, const QStringList &names);

struct ExpressionEdit
{
    QLineEdit *edit;
    QToolButton *button;
};

// An edit with its "…" button, in a row of its own.
ExpressionEdit addExpressionEdit(QWidget *parent, QBoxLayout *row);

struct ArgumentRowWidgets
{
    QLabel *label;
    QLineEdit *edit;
    QToolButton *button;
};

// Row `row` of a function's argument grid: "参数n:" and an expression edit
// with its button, both disabled until the function's syntax opens the row.
ArgumentRowWidgets addArgumentRow(QWidget *parent, QGridLayout *grid, int row);

// Opens the expression editor owned by `owner` on the edit's text; writes the
// edited text back on OK.
void editInExpressionEditor(
    QWidget *owner, TRepQuery *query, int mode, QLineEdit *edit, const QString &title);

} // namespace userreport
