#pragma once

// The wizard's checks of a definition step by step: joins, row filter, filter
// on totals. Each answers true with an empty message when its test statement
// opens, true leaving the message alone when there is nothing to test, and
// false with the message to show otherwise (the database's own text follows
// the step's message on a line of its own, and is logged).

#include "userreport/definitions/repquery.h"

#include <QString>

namespace userreport {

class SqlGenerator;
class StatementRunner;

bool ValidateJoins(SqlGenerator &generator, StatementRunner &runner, TRepQuery *query, QString &Message);
bool ValidateWhere(SqlGenerator &generator, StatementRunner &runner, TRepQuery *query, QString &Message);
bool ValidateHaving(SqlGenerator &generator, StatementRunner &runner, TRepQuery *query, QString &Message);

// The first full-width mark typed where the expression needs its ASCII one
// (where the lexer reads an operator, not in a text, a name, a [reference] or a
// comment; a parameter's brackets count too), named with the mark to write
// instead; empty when there is none or when the lexer refuses the expression.
QString fullWidthMark(const QString &expression);

} // namespace userreport
