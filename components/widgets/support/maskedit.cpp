/*
 * Translates an old-style edit mask into Qt's input mask and reads the edit's value back through
 * that translation. parseEditMask splits off the optional fields, then walks the mask once,
 * building the Qt mask and, in step with it, literalAt with one entry per shown position.
 * setEditMask keeps the result, and Text uses literalAt to tell literals from typed characters.
 * focusInEvent takes a snapshot of the shown text, which KeyPress puts back on Esc.
 */
#include "components/widgets/support/maskedit.h"

namespace widgets {

namespace {

// Writes save and blank only when their fields exist, so the caller's empty strings mean "not
// given". "00;0;*" gives "00", save "0" and blank "*"; further fields are ignored.
QString maskFields(const QString &editMask, QString *save, QString *blank)
{
    // The two optional fields follow the last unescaped separators.
    QStringList parts;
    QString current;
    for (int i = 0; i < editMask.size(); ++i) {
        const QChar c = editMask.at(i);
        // The backslash stays with its character, because parseEditMask has to see the escape
        // again.
        if (c == QLatin1Char('\\') && i + 1 < editMask.size()) {
            current += c;
            current += editMask.at(++i);
        } else if (c == QLatin1Char(';')) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    if (parts.size() >= 2)
        *save = parts.at(1);
    if (parts.size() >= 3)
        *blank = parts.at(2);
    return parts.at(0);
}

// The escaping backslash takes no shown position, so literalAt grows by one even when two
// characters are appended.
void addLiteral(EditMaskInfo &info, QChar c)
{
    static const QString qtSpecial = QStringLiteral("AaNnXx90DdHhBb#><!\\{}[];");
    if (qtSpecial.contains(c))
        info.qtInputMask += QLatin1Char('\\');
    info.qtInputMask += c;
    info.literalAt << true;
}

void addInput(EditMaskInfo &info, QChar qt)
{
    info.qtInputMask += qt;
    info.literalAt << false;
}

} // namespace

EditMaskInfo parseEditMask(const QString &editMask)
{
    EditMaskInfo info;
    QString save, blank;
    const QString mask = maskFields(editMask, &save, &blank);
    // Returning before the blank suffix is added keeps qtInputMask empty, which is what isMasked
    // tests.
    if (mask.isEmpty())
        return info;
    info.saveLiterals = save.trimmed() != QLatin1String("0");
    if (!blank.isEmpty())
        info.blank = blank.at(0);

    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        switch (c.unicode()) {
        case '\\':
            if (i + 1 < mask.size())
                addLiteral(info, mask.at(++i));
            break;
        case '<':
            // Both characters are consumed here, or the ">" would next switch to upper case. Case
            // switches take no position, so literalAt stays unchanged.
            if (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('>')) {
                info.qtInputMask += QLatin1Char('!');
                ++i;
            } else {
                info.qtInputMask += QLatin1Char('<');
            }
            break;
        case '>':
            info.qtInputMask += QLatin1Char('>');
            break;
        // Dropped, because "!" in a Qt mask would end case conversion.
        case '!':
            break;
        case 'L':
            addInput(info, QLatin1Char('A'));
            break;
        case 'l':
            addInput(info, QLatin1Char('a'));
            break;
        case 'A':
            addInput(info, QLatin1Char('N'));
            break;
        case 'a':
            addInput(info, QLatin1Char('n'));
            break;
        case 'C':
            addInput(info, QLatin1Char('X'));
            break;
        case 'c':
            addInput(info, QLatin1Char('x'));
            break;
        // The two digit codes swap: in Qt "9" is the required digit and "0" the optional one.
        case '0':
            addInput(info, QLatin1Char('9'));
            break;
        case '9':
            addInput(info, QLatin1Char('0'));
            break;
        case '#':
            addInput(info, QLatin1Char('#'));
            break;
        case ':':
            addLiteral(info, QLatin1Char(':'));
            break;
        case '/':
            addLiteral(info, QLatin1Char('-'));
            break;
        case '_':
            addLiteral(info, QLatin1Char(' '));
            break;
        default:
            addLiteral(info, c);
            break;
        }
    }
    // Qt takes the character after ";" as the blank: "0000/00/00" becomes "9999-99-99;_", with
    // literals at positions 4 and 7.
    info.qtInputMask += QLatin1Char(';');
    info.qtInputMask += info.blank;
    return info;
}

MaskEdit::MaskEdit(QWidget *parent)
    : CustomEdit(parent)
{
}

void MaskEdit::setEditMask(const QString &mask)
{
    m_editMask = mask;
    m_mask = parseEditMask(mask);
    setInputMask(m_mask.qtInputMask);
}

// With that date mask, "2024-05-__" gives "2024-05-", or "202405" when literals are not saved.
QString MaskEdit::Text() const
{
    if (!isMasked())
        return text();
    const QString shown = displayText();
    QString result;
    for (int i = 0; i < shown.size() && i < m_mask.literalAt.size(); ++i) {
        const QChar c = shown.at(i);
        if (m_mask.literalAt.at(i)) {
            if (m_mask.saveLiterals)
                result += c;
        } else if (c != m_mask.blank) {
            result += c;
        }
    }
    return result;
}

void MaskEdit::KeyPress(QChar &key)
{
    CustomEdit::KeyPress(key);
    // Esc in a masked edit abandons the changes made since the edit took the focus.
    if (key.unicode() == 27 && isMasked() && displayText() != m_entryText) {
        setText(m_entryText);
        key = QChar();
    }
}

void MaskEdit::focusInEvent(QFocusEvent *event)
{
    m_entryText = displayText();
    CustomEdit::focusInEvent(event);
}

} // namespace widgets
