/*
 * Builds a fixed-size dialog with one edit whose two buttons end it with accept or reject. text()
 * returns the edit's content untrimmed whichever way the dialog ended, so the caller must look at
 * the dialog's result first.
 */
#include "pos/data/forms/posinputdialog.h"

#include "platform/ui/formhelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace posdata {

PosInputDialog::PosInputDialog(const QString &caption, const QString &prompt, const QString &defaultText,
                               bool password, QWidget *parent)
    : QDialog(parent)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(304, 106);

    m_prompt = new QLabel(prompt, this);
    m_prompt->setTextFormat(Qt::PlainText);
    m_prompt->move(16, 14);
    m_prompt->adjustSize();

    m_edit = new QLineEdit(this);
    m_edit->setGeometry(16, 34, 257, m_edit->sizeHint().height());
    m_edit->setFrame(false);
    // Set before the text, so a longer default is cut to the limit.
    m_edit->setMaxLength(MaxLength);
    m_edit->setText(defaultText);
    // With the default selected, the first key typed replaces it.
    m_edit->selectAll();
    // Only the display is masked; text() still returns the real characters.
    if (password)
        m_edit->setEchoMode(QLineEdit::Password);

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setGeometry(56, 68, 75, 25);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setGeometry(168, 68, 75, 25);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_edit->setFocus();
    platform::centerOnScreen(this);
}

QString PosInputDialog::text() const
{
    return m_edit->text();
}

} // namespace posdata
