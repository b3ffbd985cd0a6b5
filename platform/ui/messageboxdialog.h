#pragma once

#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {

// The window of a message box: icon, text and the buttons of the flags in
// their fixed order. exec() returns the id of the button pressed.
class MessageBoxDialog : public QDialog
{
    Q_OBJECT
public:
    MessageBoxDialog(const QString &text, const QString &caption, unsigned flags, QWidget *parent = nullptr);

    QPushButton *button(int id) const { return m_buttons.value(id); }
    QLabel *textLabel() const { return m_text; }

public slots:
    // Esc and the close box: allowed only where the box has a way out.
    void reject() override;

private:
    QHash<int, QPushButton *> m_buttons;
    QLabel *m_text = nullptr;
    int m_escapeResult = 0;
};

// The window of an input box: prompt, one edit, OK and Cancel.
class InputQueryDialog : public QDialog
{
    Q_OBJECT
public:
    InputQueryDialog(const QString &caption, const QString &prompt, const QString &value, bool password,
        int maxLength, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString value() const;

private:
    QLineEdit *m_edit = nullptr;
};

} // namespace platform
