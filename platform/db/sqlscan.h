#pragma once

#include <QChar>
#include <QString>
#include <functional>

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
// End of the quoted text or name whose opening `quote` is at `open` (a doubled quote stays inside).
int quotedEnd(const QString &s, int open, QChar quote);
// End of the token starting at i: what skipNonCode passes over, a run of blanks, a word (a
// name, a number, a qualified name, a cast or a $n parameter: letters, digits and "_.:$"),
// "||", or one other character.
int tokenEnd(const QString &s, int i);

// Rewrites each `:name` marker (not a `::` cast) outside what `skip` passes over
// (a skipNonCode of one engine or another): `marker` gets the name and answers
// the text put in its place.
QString replaceMarkers(const QString &sql, int (*skip)(const QString &, int),
    const std::function<QString(const QString &name)> &marker);

} // namespace platform::sqlscan
