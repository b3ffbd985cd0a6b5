#pragma once

// The argument rows of a report-function call: how many a syntax text such as
// "SUBSTRING(<S>,<N1>,<N2>)" asks for, and the argument list the rows give.

#include <QString>
#include <vector>

namespace userreport {

inline constexpr int MaxFunctionArguments = 5;

// The text strictly between the first "(" and the first ")"; empty when one
// is missing or ")" comes first.
QString syntaxArgumentPart(const QString &syntax);

// 0 for an empty argument part; otherwise 1 plus the commas before its last
// character (a trailing comma opens no argument). May exceed the five rows.
int syntaxArgumentCount(const QString &syntax);

// The rows to enable: the count when it fits the five rows, otherwise none.
int enabledArgumentRows(int argumentCount);

struct ArgumentRow
{
    bool enabled = false;
    QString text;
};

// Row 1's text when enabled, then "," + text for each later enabled row; the
// texts as they stand, an empty row still adding its ",".
QString joinArguments(const std::vector<ArgumentRow> &rows);

// An expression put into a row: blanks and control characters off both ends.
QString trimArgumentText(const QString &text);

} // namespace userreport
