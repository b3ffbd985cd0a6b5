#pragma once

#include <QChar>
#include <QString>

namespace platform::sqlscan {

// Lexical helpers shared by everything that reads statement text (markers,
// script splitting, procedure calls): they agree on what is code and what is not.
bool isIdentStart(QChar c);
bool isIdentChar(QChar c);
// Length of a dollar-quote tag ("$tag$") starting at i, or 0.
int dollarTagLength(const QString &s, int i);
// Skips a quoted literal or name, comment or dollar-quoted body starting at i;
// returns the index after it, or i when nothing is to be skipped there.
int skipNonCode(const QString &s, int i);

} // namespace platform::sqlscan
