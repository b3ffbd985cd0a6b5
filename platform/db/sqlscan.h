#pragma once

// How each engine reads a statement's text, as far as telling code from what is
// not: literals, quoted names, comments, dollar quotes. Every reader of statement
// text (markers, script splitting, procedure calls, the report dialect's
// rewrites, the one-statement check) goes through these, so they all agree with
// the engine that will run the text.

#include "platform/db/serverresolver.h"

#include <QChar>
#include <QString>
#include <functional>

namespace platform::sqlscan {

bool isIdentStart(QChar c);
bool isIdentChar(QChar c);
// End of the quoted text or name whose opening `quote` is at `open` (a doubled quote stays inside).
int quotedEnd(const QString &s, int open, QChar quote);

// What the engine reads as no code at i: returns the index after the literal,
// quoted name, comment or dollar body that starts there, or i.
// PostgreSQL with its default standard_conforming_strings: '...' keeps
// backslashes, E'...' escapes with them, B'', X'', N'', U&'' and "names";
// $tag$ bodies; a literal goes on after a line break and another quote; "--"
// comments end at CR or LF; block comments nest.
// SQLite: '...', "...", `...`, [...], "--" to LF, block comments that do not nest.
int skipNonCode(const QString &s, int i, Engine engine);
// End of the name (or PostgreSQL $n parameter) starting at i, as the engine reads
// names: on PostgreSQL every character past ASCII and '$' belong to a name. i when
// no name starts there.
int wordEnd(const QString &s, int i, Engine engine);
// End of the token starting at i: what skipNonCode passes over, a run of blanks, a
// word (a name, a number, a qualified name, a cast or a $n parameter: letters,
// digits and "_.:$"), "||", or one other character.
int tokenEnd(const QString &s, int i, Engine engine);

// The first ';' the engine reads as ending a statement, or -1.
int separatorIndex(const QString &sql, Engine engine);

// Rewrites each `:name` marker (not a `::` cast) in the code the engine reads:
// `marker` gets the name and answers the text put in its place.
QString replaceMarkers(const QString &sql, Engine engine,
    const std::function<QString(const QString &name)> &marker);

} // namespace platform::sqlscan
