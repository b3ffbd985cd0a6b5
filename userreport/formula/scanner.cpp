/*
 * Cuts names, quoted texts, bracketed references and argument lists out of formula text. The
 * routines return raw pieces, with quotes and inner blanks kept, and report through the position
 * where they stopped. SplitArgs uses GetBracketed to step over references, so commas and
 * parentheses in a name do not split a call.
 */
#include "userreport/formula/scanner.h"

#include "userreport/formula/formulaerror.h"

namespace userreport {

namespace {

bool isScanDelimiter(QChar c)
{
    switch (c.unicode()) {
    case ' ':
    case '\r':
    case '\n':
    case '\t':
    case '+':
    case '-':
    case '*':
    case '/':
    case '>':
    case '<':
    case '=':
    case '(':
    case ')':
    case '[':
        return true;
    default:
        return false;
    }
}

} // namespace

QString GetIdentifier(const QString &text, int &pos)
{
    const int n = int(text.size());
    while (pos < n && isFormulaBlank(text[pos]))
        ++pos;
    // Starting on a delimiter gives an empty text and leaves pos there, so a caller that loops
    // must step on by itself.
    const int start = pos;
    bool inQuotes = false;
    while (pos < n) {
        const QChar c = text[pos];
        if (!inQuotes && isScanDelimiter(c))
            break;
        if (c == QLatin1Char('"'))
            inQuotes = !inQuotes;
        ++pos;
    }
    return text.mid(start, pos - start);
}

QString GetQuotedString(const QString &text, int &pos)
{
    const int n = int(text.size());
    const int start = pos;
    ++pos;
    while (pos < n) {
        if (text[pos] == QLatin1Char('\'')) {
            // A doubled quote is part of the literal: 'it''s' is read through its last quote, not
            // up to the second.
            if (pos + 1 < n && text[pos + 1] == QLatin1Char('\'')) {
                pos += 2;
                continue;
            }
            ++pos;
            return text.mid(start, pos - start);
        }
        ++pos;
    }
    return text.mid(start);
}

QString GetBracketed(const QString &text, int &start, int &pos)
{
    const int n = int(text.size());
    pos = start;
    if (text.isEmpty() || start >= n)
        return {};
    int depth = 0;
    bool inSingle = false;
    bool inDouble = false;
    for (; pos < n; ++pos) {
        const QChar c = text[pos];
        // A quote in a name is a character of it ([a'b]); in an index within
        // it ([a['x']]) it quotes a text again.
        const bool quotes = depth != 1;
        if (c == QLatin1Char('\'') && !inDouble && quotes) {
            inSingle = !inSingle;
        } else if (c == QLatin1Char('"') && !inSingle && quotes) {
            inDouble = !inDouble;
        } else if (!inSingle && !inDouble) {
            if (c == QLatin1Char('[')) {
                // Only the outermost bracket sets start; for [a['x']] the result is a['x'].
                if (depth == 0)
                    start = pos;
                ++depth;
            } else if (c == QLatin1Char(']') && depth > 0) {
                if (--depth == 0)
                    return text.mid(start + 1, pos - start - 1);
            }
        }
    }
    // Unclosed: everything after the opening bracket.
    pos = n;
    // Depth 0 here means that no "[" was found outside quotes, which gives an empty result.
    return depth > 0 ? text.mid(start + 1) : QString();
}

FormulaArgs SplitArgs(const QString &text, int &pos)
{
    FormulaArgs args;
    const int n = int(text.size());
    // The "(" at pos is already counted, so depth 0 is reached at its own ")".
    int depth = 1;
    bool inQuotes = false;
    int argStart = pos + 1;
    int index = 0;
    for (int i = pos + 1; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            // A doubled quote flips this twice and leaves the state as it was, so commas after it
            // are still inside the literal.
            inQuotes = !inQuotes;
            continue;
        }
        if (inQuotes)
            continue;
        if (c == QLatin1Char('[')) {
            // A reference is one argument whatever its name holds: COUNT([a'b]), SUM([a,b]).
            int start = i;
            int end = i;
            GetBracketed(text, start, end);
            // Puts i on the "]", which the loop then steps over; an unclosed "[" runs to the end
            // and so raises below.
            i = end;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0) {
                if (index >= int(args.size()))
                    throw EFormulaError(text);
                args[size_t(index)] = text.mid(argStart, i - argStart);
                pos = i + 1;
                // Commas count at depth 1 only: (a,G(b,c)) gives "a" and "G(b,c)", and the other
                // three arguments stay empty.
                return args;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            // A sixth argument would be lost: refuse the call instead.
            if (index + 1 >= int(args.size()))
                throw EFormulaError(text);
            args[size_t(index++)] = text.mid(argStart, i - argStart);
            argStart = i + 1;
        }
    }
    throw EFormulaError(text);
}

} // namespace userreport
