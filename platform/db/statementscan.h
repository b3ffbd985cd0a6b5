#pragma once

// How each engine reads a statement's text, as far as telling code from what is
// not: literals, quoted names, comments, dollar quotes. Used to find a second
// statement before a text carrying outside SQL is sent (an early, friendly
// refusal: the engine itself is what accepts only one) and to find markers in
// the text PostgreSQL will read.

#include "platform/db/serverresolver.h"

#include <QString>

namespace platform::statementscan {

// PostgreSQL with its default standard_conforming_strings: '...' keeps
// backslashes, E'...' escapes with them, B'', X'', N'', U&'' and "names";
// $tag$ bodies; a literal goes on after a line break and another quote;
// "--" comments end at CR or LF; block comments nest. Returns the index after
// the literal, quoted name, comment, dollar body, word or $n parameter that
// starts at i, or i when the character there is code by itself.
int skipPostgres(const QString &s, int i);
// SQLite: '...', "...", `...`, [...], "--" to LF, block comments that do not nest.
int skipSQLite(const QString &s, int i);

// The first ';' the engine reads as ending a statement, or -1.
int separatorIndex(const QString &sql, Engine engine);

} // namespace platform::statementscan
