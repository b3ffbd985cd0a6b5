#pragma once

// The " 插入 " group of the expression windows: operator and word buttons that
// put their piece at the caret of the expression memo, plus the named extra
// buttons the window wires itself.

#include <QGroupBox>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace userreport {

class ExprInsertPanel : public QGroupBox
{
    Q_OBJECT
public:
    ExprInsertPanel(QPlainTextEdit *memo, const QStringList &operators, QWidget *parent = nullptr);

    // Replaces the memo's selection (or inserts at the caret).
    void insert(const QString &piece);
    QPushButton *addButton(const QString &caption);

private:
    QPlainTextEdit *m_memo;
    int m_count = 0;
};

} // namespace userreport
