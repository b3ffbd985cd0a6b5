/*
 * Edits a money amount as a row of digit cells and keeps that row in step with a signed value.
 * Loading a text goes from value to digits: parseMoney reads it and the cells are rebuilt from the
 * result. Typing and deleting go the other way: they change the cells, then textToValue reads the
 * magnitude back from them and takes the sign from the old value. The cells hold no sign, so the
 * value is the one place where it lives.
 */
#include "components/widgets/grid/moneydigits.h"

#include "components/widgets/grid/moneytext.h"
#include "platform/text/conversion.h"

namespace widgets {

using corelink::Currency;

// Works in integers, so an amount such as 0.1 is never passed through a double unless the text has
// some other form than sign, digits and point.
std::optional<Currency> parseMoney(const QString &input)
{
    const QString text = input.trimmed();
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 units = 0;
    int digits = 0;
    for (; i < text.size() && text[i].isDigit(); ++i, ++digits) {
        // Checked before the digit is added, leaving room for a 9, the fraction and the rounding
        // step; a longer number gives none instead of wrapping.
        if (units > (std::numeric_limits<qint64>::max() / Currency::Scale - 9) / 10)
            return std::nullopt;
        units = units * 10 + text[i].digitValue();
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        for (; i < text.size() && text[i].isDigit(); ++i, ++digits) {
            // Four decimals are kept, the fifth decides the rounding and later ones are only
            // passed over: "1.23455" gives 12345 and a round-up, so raw 12346.
            if (fractionDigits < 4) {
                fraction = fraction * 10 + text[i].digitValue();
                ++fractionDigits;
            } else if (fractionDigits == 4) {
                roundUp = text[i].digitValue() >= 5;
                ++fractionDigits;
            }
        }
    }
    if (i != text.size() || digits == 0) {
        // Whatever the locale's float reader takes (exponents and the like), rounded once.
        double value = 0;
        if (!platform::TryStrToFloat(text, value))
            return std::nullopt;
        return currencyFromDouble(value);
    }
    // Missing decimals are filled with zeros: the 5 of "1.5" becomes 5000.
    for (int k = std::min(fractionDigits, 4); k < 4; ++k)
        fraction *= 10;
    // Rounding is done on the magnitude and the sign comes last, which takes halves away from zero
    // on both sides.
    qint64 raw = units * Currency::Scale + fraction + (roundUp ? 1 : 0);
    return Currency::fromRaw(negative ? -raw : raw);
}

// Blanks are added or removed at the left only. When more digits are present than the new count
// allows, the buffer keeps its length so that no digit is lost.
void MoneyDigits::setMoneyColCount(int value)
{
    m_colCount = value;
    if (m_digits.size() < value)
        m_digits = Space(value - int(m_digits.size())) + m_digits;
    else if (m_digits.trimmed().size() <= value)
        m_digits = m_digits.right(value);
}

// Leaves the digit cells as they are; the next edit computes the magnitude from those cells again.
void MoneyDigits::setValue(Currency value)
{
    m_value = value;
}

void MoneyDigits::SetControlText(const QString &text)
{
    const QString s = text.isEmpty() ? QStringLiteral("0.00") : text;
    if (const std::optional<Currency> value = parseMoney(s))
        m_value = *value;
    QString t;
    if (m_value.raw != 0) {
        t = moneyValueText(Currency::fromRaw(m_value.raw < 0 ? -m_value.raw : m_value.raw));
        t.remove(QLatin1Char('.'));
    }
    // With 11 columns "12.30" becomes seven blanks and "1230"; zero leaves blanks only.
    m_digits = Space(m_colCount - int(t.size())) + t;
}

// Unlike the cells, this text keeps the minus, which takes up one of the padding blanks.
QString MoneyDigits::GetControlText() const
{
    if (m_value.raw == 0)
        return {};
    QString t = moneyValueText(m_value);
    t.remove(QLatin1Char('.'));
    return Space(m_colCount - int(t.size())) + t;
}

QString MoneyDigits::GetValueText() const
{
    return moneyValueText(m_value);
}

// Works on a copy in which blanks at caret positions 1 to 3 count as zeros, so a lone "5" in the
// last cell reads "0005", then "00.05". A value that reaches zero loses its minus, since the sign
// is taken from the old value.
void MoneyDigits::textToValue()
{
    QString s = m_digits;
    const int n = int(s.size());
    for (int pos = 1; pos <= 3 && pos < n + 1; ++pos) {
        if (n - 1 - pos >= 0 && s[n - 1 - pos] == QLatin1Char(' '))
            s[n - 1 - pos] = QLatin1Char('0');
    }
    s = s.trimmed();
    if (s.size() >= 2)
        s.insert(s.size() - 2, QLatin1Char('.'));
    const std::optional<Currency> number = parseMoney(s);
    const qint64 magnitude = number ? number->raw : 0;
    m_value = Currency::fromRaw(m_value.raw < 0 ? -magnitude : magnitude);
}

MoneyDigits::KeyResult MoneyDigits::typeDigit(int digit)
{
    // A full row refuses every digit, even where it would only overwrite one.
    if (m_digits.trimmed().size() >= m_colCount)
        return KeyResult::Refused;
    const int n = int(m_digits.size());
    // Blank cells below the caret become zeros, so the new digit keeps its place value.
    for (int pos = 0; pos < m_curPos && pos < n; ++pos) {
        if (m_digits[n - 1 - pos] == QLatin1Char(' '))
            m_digits[n - 1 - pos] = QLatin1Char('0');
    }
    const QChar c = QChar(QLatin1Char('0').unicode() + digit);
    const int idx = caretIndex();
    // Jiao and fen are overwritten, and after the jiao the caret steps on to the fen.
    if (m_curPos == 1) {
        m_digits[idx] = c;
        m_curPos = 0;
    } else if (m_curPos == 0) {
        m_digits[idx] = c;
    } else {
        // The leftmost cell drops out and the cells up to the caret move one place left: "1230"
        // with the caret at 2 and a typed 5 becomes "12530", or 125.30.
        m_digits = m_digits.mid(1, idx) + c + m_digits.mid(idx + 1);
    }
    textToValue();
    return KeyResult::Done;
}

// The sign must be flipped first, because textToValue carries it over to the magnitude it reads.
void MoneyDigits::negate()
{
    m_value = Currency::fromRaw(-m_value.raw);
    textToValue();
}

void MoneyDigits::makePositive()
{
    m_value = Currency::fromRaw(m_value.raw < 0 ? -m_value.raw : m_value.raw);
    textToValue();
}

// From the leftmost column the caret wraps to the fen.
void MoneyDigits::left()
{
    m_curPos = m_curPos + 1 >= m_colCount ? 0 : m_curPos + 1;
}

// From the fen the caret wraps to the units of yuan, not to the leftmost column.
void MoneyDigits::right()
{
    m_curPos = m_curPos - 1 < 0 ? 2 : m_curPos - 1;
}

void MoneyDigits::deleteAtCaret()
{
    const int idx = caretIndex();
    if (idx < 0 || idx >= m_digits.size())
        return;
    // A blank enters at the left, so the length stays and the higher digits move down: "1230" at
    // the fen becomes "123", or 1.23.
    m_digits = QLatin1Char(' ') + m_digits.left(idx) + m_digits.mid(idx + 1);
    textToValue();
}

// Removes the digit one place above the caret, so "1230" with the caret at the fen becomes "120".
// At the leftmost column there is nothing to remove.
void MoneyDigits::backspace()
{
    if (m_curPos >= m_colCount - 1)
        return;
    const int idx = caretIndex() - 1;
    if (idx < 0)
        return;
    m_digits = QLatin1Char(' ') + m_digits.left(idx) + m_digits.mid(idx + 1);
    textToValue();
}

} // namespace widgets
