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
// (outside a quoted text, a [reference] and a "parameter name"), named with the
// mark to write instead; empty when there is none.
QString fullWidthMark(const QString &expression);

} // namespace userreport
