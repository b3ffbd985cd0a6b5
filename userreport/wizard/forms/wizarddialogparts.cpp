/*
 * Builds the pieces the expression dialogs are assembled from: button strips, syntax labels, a
 * class tree, argument rows. The builders create their widgets, place them in the caller's layout
 * or tree and return raw pointers for wiring; Qt's parent owns the widgets, so the caller must not
 * delete them. showFunctionNames refills an existing list, and editInExpressionEditor lends an
 * edit's text to the editor and takes it back on acceptance.
 */
#include "userreport/wizard/forms/wizarddialogparts.h"

#include "userreport/definitions/repquery.h"
#include "userreport/wizard/forms/frmsetexpr.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

namespace userreport {

OkCancelButtons addOkCancel(QWidget *dialog, QBoxLayout *layout, bool okCloses)
{
    auto *row = new QHBoxLayout;
    OkCancelButtons b { new QPushButton(QStringLiteral("确定(&O)"), dialog),
        new QPushButton(QStringLiteral("取消(&C)"), dialog) };
    b.ok->setDefault(true);
    row->addStretch();
    row->addWidget(b.ok);
    row->addWidget(b.cancel);
    layout->addLayout(row);
    // A parent that is no QDialog gets its buttons unconnected, and the caller must wire both.
    // With okCloses false Cancel still rejects, but OK does nothing until the caller connects its
    // own check.
    if (auto *d = qobject_cast<QDialog *>(dialog)) {
        if (okCloses)
            QObject::connect(b.ok, &QPushButton::clicked, d, &QDialog::accept);
        QObject::connect(b.cancel, &QPushButton::clicked, d, &QDialog::reject);
    }
    return b;
}

OkCancelButtons addPlainOkCancel(QWidget *dialog, QBoxLayout *layout, bool okCloses)
{
    const OkCancelButtons b = addOkCancel(dialog, layout, okCloses);
    // Only the captions change, so the connections and the default button stay. Without the "&"
    // the buttons have no Alt shortcut.
    b.ok->setText(QStringLiteral("确定"));
    b.cancel->setText(QStringLiteral("取消"));
    return b;
}

SyntaxLabels addSyntaxLabels(QWidget *parent, QBoxLayout *layout)
{
    SyntaxLabels l { new QLabel(parent), new QLabel(parent) };
    l.syntax->setStyleSheet(QStringLiteral("font-weight: bold; background: white; padding: 2px"));
    l.syntax->setTextFormat(Qt::PlainText);
    l.description->setTextFormat(Qt::PlainText);
    l.description->setWordWrap(true);
    l.description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l.description->setMinimumHeight(44);
    l.description->setStyleSheet(QStringLiteral("background: #ffffe1; padding: 2px"));
    layout->addWidget(l.syntax);
    layout->addWidget(l.description);
    return l;
}

QTreeWidgetItem *addFunctionClasses(QTreeWidget *tree, const QString &all, const QStringList &classes)
{
    auto *root = new QTreeWidgetItem(tree, { all });
    root->setIcon(0, tree->style()->standardIcon(QStyle::SP_DirOpenIcon));
    const QIcon classIcon = tree->style()->standardIcon(QStyle::SP_DirIcon);
    for (const QString &name : classes)
        (new QTreeWidgetItem(root, { name }))->setIcon(0, classIcon);
    // Has to follow the loop, since it expands the items present at the time of the call.
    tree->expandAll();
    return root;
}

void showFunctionNames(QListWidget *list, const QStringList &names)
{
    // Blocks the list's signals until the function returns, as both clear() and setCurrentRow()
    // would report a change of row. With no names the list ends without a current row, a case the
    // caller has to handle too.
    const QSignalBlocker quiet(list);
    list->clear();
    const QIcon icon = list->style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString &name : names)
        new QListWidgetItem(icon, name, list);
    if (list->count() > 0)
        list->setCurrentRow(0);
}

ExpressionEdit addExpressionEdit(QWidget *parent, QBoxLayout *row)
{
    ExpressionEdit e { new QLineEdit(parent), new QToolButton(parent) };
    e.button->setText(QStringLiteral("…"));
    // A click on the button leaves the focus in the edit, and Tab passes over the button.
    e.button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(e.edit, 1);
    row->addWidget(e.button);
    return e;
}

ArgumentRowWidgets addArgumentRow(QWidget *parent, QGridLayout *grid, int row)
{
    // Rows count from 0 and captions from 1, so row 0 reads "参数1:" and row 2 "参数3:".
    auto *label = new QLabel(QStringLiteral("参数%1:").arg(row + 1), parent);
    auto *line = new QHBoxLayout;
    const ExpressionEdit e = addExpressionEdit(parent, line);
    const ArgumentRowWidgets w { label, e.edit, e.button };
    w.edit->setEnabled(false);
    w.button->setEnabled(false);
    grid->addWidget(w.label, row, 0);
    grid->addLayout(line, row, 1);
    return w;
}

void editInExpressionEditor(QWidget *owner, TRepQuery *query, int mode, QLineEdit *edit, const QString &title)
{
    // Without a definition the call does nothing, since the editor takes the query by reference.
    if (!query)
        return;
    TfrmSetExpr editor(owner);
    // The editor works on this copy, so a cancel leaves the edit as it was. On OK setText emits
    // textChanged but not textEdited, which matters to whoever listens to the edit.
    QString text = edit->text();
    if (editor.Execute(*query, mode, text, title) == QDialog::Accepted)
        edit->setText(text);
}

} // namespace userreport
