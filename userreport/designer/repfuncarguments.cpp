/*
 * Sizes the argument rows from a syntax text by cutting out the parenthesised part, counting its
 * commas and checking the row limit, and joins the filled rows back into one argument list.
 */
#include "userreport/designer/repfuncarguments.h"

namespace userreport {

QString syntaxArgumentPart(const QString &syntax)
{
    const qsizetype open = syntax.indexOf(QLatin1Char('('));
    const qsizetype close = syntax.indexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || close < open)
        return QString();
    return syntax.mid(open + 1, close - open - 1);
}

int syntaxArgumentCount(const QString &syntax)
{
    const QString part = syntaxArgumentPart(syntax);
    if (part.isEmpty())
        return 0;
    // "<S>,<N1>,<N2>" holds two commas and gives 3; "<S>," loses its last character before the
    // count and gives 1.
    return 1 + int(part.left(part.size() - 1).count(QLatin1Char(',')));
}

int enabledArgumentRows(int argumentCount)
{
    return argumentCount >= 1 && argumentCount <= MaxFunctionArguments ? argumentCount : 0;
}

QString joinArguments(const std::vector<ArgumentRow> &rows)
{
    QString list;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].enabled)
            continue;
        // The test is on the row's position, not on what the list holds, so enabled rows "A", ""
        // and "C" give "A,,C".
        if (i > 0)
            list += QLatin1Char(',');
        list += rows[i].text;
    }
    return list;
}

QString trimArgumentText(const QString &text)
{
    // Only characters up to U+0020 go; a full-width blank (U+3000) stays. A text of blanks alone
    // ends with first equal to last and gives an empty text.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

} // namespace userreport
