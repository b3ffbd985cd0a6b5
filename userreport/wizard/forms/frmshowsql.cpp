/*
 * Shows a statement in a read-only text box with a close button; the text is set once in the
 * constructor and not changed afterwards.
 */
#include "userreport/wizard/forms/frmshowsql.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace userreport {

TfrmShowSql::TfrmShowSql(const QString &sql, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("SQL"));
    resize(560, 360);
    auto *layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    // Without wrapping, the line breaks on screen are those of the statement itself, and long
    // lines scroll sideways.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setPlainText(sql);
    layout->addWidget(Memo1, 1);
    auto *panel = new QHBoxLayout;
    panel->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("关闭"), this);
    panel->addWidget(BitBtn1);
    layout->addLayout(panel);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

} // namespace userreport
