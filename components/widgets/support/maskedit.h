#pragma once

#include "components/widgets/support/customedit.h"

#include <QVector>

namespace widgets {

// An edit mask in the old syntax ("mask;save literals;blank"), translated to Qt's input mask.
struct EditMaskInfo
{
    QString qtInputMask; // empty when there is no mask
    bool saveLiterals = true;
    QChar blank = QLatin1Char('_');
    QVector<bool> literalAt; // per shown position: a literal, not an input position
};

// Old mask characters: L/l letter, A/a letter or digit, C/c any character, 0/9 digit,
// # digit or sign (upper case required, lower case optional; 0 required, 9 optional),
// > upper case, < lower case, <> no case, ! (leading blanks) ignored, \ literal next,
// : time separator, / date separator ("-", the system's dates are yyyy-mm-dd), _ a blank.
EditMaskInfo parseEditMask(const QString &editMask);

// The old masked edit.
class MaskEdit : public CustomEdit
{
    Q_OBJECT
public:
    explicit MaskEdit(QWidget *parent = nullptr);

    QString editMask() const { return m_editMask; }
    void setEditMask(const QString &mask);
    bool isMasked() const { return !m_mask.qtInputMask.isEmpty(); }

    // The text as the old Text property gave it: without literals unless the mask saves
    // them, and without blanks. EditText is the text as shown.
    QString Text() const;
    QString EditText() const { return displayText(); }

protected:
    void KeyPress(QChar &key) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QString m_editMask;
    EditMaskInfo m_mask;
    QString m_entryText;
};

} // namespace widgets
