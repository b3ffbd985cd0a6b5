#pragma once

// The scanning routines of the formula language. Positions are 0-based
// indexes into the text; every routine leaves the position where the next
// read starts. Line breaks and tabs separate words like blanks do.

#include <QString>
#include <array>

namespace userreport {

// The raw argument texts of one call; arguments not given are empty.
using FormulaArgs = std::array<QString, 5>;

// Skips blanks, then takes characters up to the next delimiter (blank, line
// break, tab, + - * / > < = ( ) [) or the end. A delimiter inside an odd
// number of double quotes belongs to the name. Commas and "]" are no delimiters.
QString GetIdentifier(const QString &text, int &pos);

// pos on an opening single quote: the literal through its closing quote, inner
// quotes still doubled; pos after it. Unclosed: the rest of the text.
QString GetQuotedString(const QString &text, int &pos);

// start on "[": the text between it and its matching "]" (brackets inside
// quotes do not count); pos ends on that "]". start moves to the first "[".
QString GetBracketed(const QString &text, int &start, int &pos);

// pos on the "(" of an argument list: the raw texts of the arguments, pos just
// after the closing ")". Unbalanced parentheses and more than five arguments
// raise EFormulaError naming the text.
FormulaArgs SplitArgs(const QString &text, int &pos);

// Blanks between words.
inline bool isFormulaBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t');
}

} // namespace userreport
