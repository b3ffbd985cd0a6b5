#include "userreport/wizard/forms/wizarddialogparts.h"

#include "userreport/definitions/repquery.h"
#include "userreport/wizard/forms/frmsetexpr.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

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
    b.ok->setText(QStringLiteral("确定"));
    b.cancel->setText(QStringLiteral("取消"));
    return b;
}

SyntaxLabels addSyntaxLabels(QWidget *parent, QBoxLayout *layout)
{
    SyntaxLabels l { new QLabel(parent), new QLabel(parent) };
    l.syntax->setStyleSheet(QStringLiteral("font-weight: bold; background: white; padding: 2px"));
    l.description->setWordWrap(true);
    l.description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l.description->setMinimumHeight(44);
    l.description->setStyleSheet(QStringLiteral("background: #ffffe1; padding: 2px"));
    layout->addWidget(l.syntax);
    layout->addWidget(l.description);
    return l;
}

ExpressionEdit addExpressionEdit(QWidget *parent, QBoxLayout *row)
{
    ExpressionEdit e { new QLineEdit(parent), new QToolButton(parent) };
    e.button->setText(QStringLiteral("…"));
    e.button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(e.edit, 1);
    row->addWidget(e.button);
    return e;
}

void editInExpressionEditor(QWidget *owner, TRepQuery *query, int mode, QLineEdit *edit, const QString &title)
{
    if (!query)
        return;
    TfrmSetExpr editor(owner);
    QString text = edit->text();
    if (editor.Execute(*query, mode, text, title) == QDialog::Accepted)
        edit->setText(text);
}

} // namespace userreport
