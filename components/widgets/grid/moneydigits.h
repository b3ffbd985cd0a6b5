#pragma once

#include "corelink/currency.h"

#include <QString>
#include <optional>

namespace widgets {

// The ledger editor's buffer, apart from any window: the magnitude as MoneyColCount digit
// cells (blanks, then digits, no point, no sign), the signed value and the caret as a digit
// position from the right (0 = fen, 1 = jiao, 2 = units of yuan). Typing works as on a
// calculator: a digit at the yuan part pushes the digits above the caret one place up.
class MoneyDigits
{
public:
    enum class KeyResult { Done, Refused };

    int MoneyColCount() const { return m_colCount; }
    void setMoneyColCount(int value);
    int CurPos() const { return m_curPos; }
    void setCurPos(int value) { m_curPos = value; }
    const QString &DigitText() const { return m_digits; }
    corelink::Currency Value() const { return m_value; }
    void setValue(corelink::Currency value);

    // Loads an edit text ("12.30", "" = 0); a text that is no number keeps the value.
    void SetControlText(const QString &text);
    // The digits as the grid compares them ("" for 0).
    QString GetControlText() const;
    // "##########0.00" of the value, what is written into the field.
    QString GetValueText() const;

    KeyResult typeDigit(int digit);
    void typePoint() { m_curPos = 1; }
    void negate();
    void makePositive();
    void left();
    void right();
    void deleteAtCaret();
    void backspace();

private:
    void textToValue();
    int caretIndex() const { return int(m_digits.size()) - 1 - m_curPos; }

    int m_colCount = 11;
    int m_curPos = 2;
    QString m_digits = QString(14, QLatin1Char(' '));
    corelink::Currency m_value;
};

// Reads a decimal amount exactly (sign, digits, point), rounding to four decimals halves
// away from zero; none for anything else.
std::optional<corelink::Currency> parseMoney(const QString &text);

} // namespace widgets
