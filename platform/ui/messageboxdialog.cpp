/*
 * Builds the windows behind message boxes and input boxes. A message box takes its buttons,
 * default and escape result from the flag helpers and ends through done() with a button id, which
 * exec() returns. An input box ends with the ordinary accept or reject, and its text is read
 * through value() after exec() and before the dialog is deleted.
 */
#include "platform/ui/messageboxdialog.h"

#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace platform {

namespace {

QStyle::StandardPixmap iconFor(unsigned flags)
{
    // The icon is one number, not separate bits: 0x30 is the warning, not hand plus question.
    // SP_CustomBase serves as the no-icon mark the constructor tests for.
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
        return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION:
        return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION:
        return QStyle::SP_MessageBoxWarning;
    case MB_ICONASTERISK:
        return QStyle::SP_MessageBoxInformation;
    default:
        return QStyle::SP_CustomBase; // no icon
    }
}

} // namespace

MessageBoxDialog::MessageBoxDialog(
    const QString &text, const QString &caption, unsigned flags, QWidget *parent)
    : QDialog(parent)
    , m_escapeResult(messageBoxEscapeResult(flags))
{
    setWindowTitle(caption);
    setModal(true);
    // CustomizeWindowHint drops the default title-bar controls, so a close box appears only when
    // it is added below.
    Qt::WindowFlags wf = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // A box that cannot be escaped has no close box either.
    if (m_escapeResult != 0)
        wf |= Qt::WindowCloseButtonHint;
    if (flags & (MB_SYSTEMMODAL | MB_TOPMOST))
        wf |= Qt::WindowStaysOnTopHint;
    setWindowFlags(wf);
    if (flags & MB_RTLREADING)
        setLayoutDirection(Qt::RightToLeft);

    auto *top = new QHBoxLayout;
    const QStyle::StandardPixmap icon = iconFor(flags);
    if (icon != QStyle::SP_CustomBase) {
        auto *iconLabel = new QLabel(this);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(size, size));
        iconLabel->setAlignment(Qt::AlignTop);
        top->addWidget(iconLabel);
    }
    m_text = new QLabel(this);
    // Messages carry outside text (names, server errors): never read it as markup.
    m_text->setTextFormat(Qt::PlainText);
    QString shown = text;
    // CRLF must go first; replacing lone CRs first would turn one CRLF into two line breaks.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_text->setText(shown);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (flags & MB_RIGHT)
        m_text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(m_text, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const int defaultId = messageBoxDefaultButton(flags);
    for (int id : messageBoxButtons(flags)) {
        auto *b = new QPushButton(messageBoxButtonText(id), this);
        b->setObjectName(QStringLiteral("button%1").arg(id));
        // The id is captured by value because the handler outlives the loop. done(id) does not
        // pass through reject(), so each button closes the box even when it has no escape result.
        connect(b, &QPushButton::clicked, this, [this, id] { done(id); });
        m_buttons.insert(id, b);
        buttons->addWidget(b);
        if (id == defaultId) {
            b->setDefault(true);
            b->setFocus();
        }
    }
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MessageBoxDialog::reject()
{
    // The box must end with a button id: QDialog::reject() would make exec() return 0, which is no
    // button. With no escape result, doing nothing keeps the box open.
    if (m_escapeResult != 0)
        done(m_escapeResult);
}

InputQueryDialog::InputQueryDialog(const QString &caption, const QString &prompt, const QString &value,
    bool password, int maxLength, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *label = new QLabel(prompt, this);
    label->setTextFormat(Qt::PlainText);
    m_edit = new QLineEdit(this);
    // The limit is set before the text, so a long starting value is cut too. Zero is skipped
    // because QLineEdit would take it as room for no characters.
    if (maxLength > 0)
        m_edit->setMaxLength(maxLength);
    if (password)
        m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setText(value);
    m_edit->selectAll();
    m_edit->setMinimumWidth(260);

    auto *ok = new QPushButton(messageBoxButtonText(IDOK), this);
    ok->setObjectName(QStringLiteral("button%1").arg(IDOK));
    ok->setDefault(true);
    auto *cancel = new QPushButton(messageBoxButtonText(IDCANCEL), this);
    cancel->setObjectName(QStringLiteral("button%1").arg(IDCANCEL));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_edit->setFocus();
}

QString InputQueryDialog::value() const
{
    // text() gives the real characters even when the echo is hidden.
    return m_edit->text();
}

} // namespace platform
