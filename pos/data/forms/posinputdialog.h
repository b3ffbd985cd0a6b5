#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace posdata {

// The register's own one-line input form (304 x 106, "宋体" 9): prompt, flat
// edit of at most 260 characters, "确定" and "取消".
class PosInputDialog : public QDialog
{
    Q_OBJECT
public:
    PosInputDialog(const QString &caption, const QString &prompt, const QString &defaultText, bool password,
                   QWidget *parent = nullptr);

    QString text() const;
    QLineEdit *edit() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    static constexpr int MaxLength = 260;

private:
    QLabel *m_prompt;
    QLineEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace posdata
