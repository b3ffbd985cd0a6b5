/*
 * Lays operator buttons out six to a row; a click sends the caption through operatorPiece to
 * insert, which edits the memo the caller supplied.
 */
#include "userreport/wizard/forms/exprinsertpanel.h"

#include "userreport/wizard/exprpieces.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace userreport {

ExprInsertPanel::ExprInsertPanel(QPlainTextEdit *memo, const QStringList &operators, QWidget *parent)
    : QGroupBox(QStringLiteral(" 插入 "), parent)
    , m_memo(memo)
{
    new QGridLayout(this);
    for (const QString &caption : operators) {
        QPushButton *b = addButton(caption);
        connect(b, &QPushButton::clicked, this, [this, caption] { insert(operatorPiece(caption)); });
    }
}

QPushButton *ExprInsertPanel::addButton(const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setMinimumWidth(36);
    // Keeps the focus in the memo while the buttons are clicked.
    b->setFocusPolicy(Qt::NoFocus);
    // With m_count at 7 the button lands in row 1, column 1.
    static_cast<QGridLayout *>(layout())->addWidget(b, m_count / 6, m_count % 6);
    ++m_count;
    return b;
}

void ExprInsertPanel::insert(const QString &piece)
{
    if (!piece.isEmpty())
        m_memo->textCursor().insertText(piece);
}

} // namespace userreport
