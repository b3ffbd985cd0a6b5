#pragma once

// Every name a report expression writes names something of the report: a
// bracket reference a column of its views, an output field; a relation one of
// its views; a call a function of the list. What names nothing is refused by
// name, never passed on for the engine to find something of that name.

#include "userreport/sql/exprtree.h"

#include <QString>

namespace userreport {

[[noreturn]] void refuseReference(const QString &reference);
[[noreturn]] void refuseFunction(const QString &name);
[[noreturn]] void refuseRelation(const QString &name);
[[noreturn]] void refuseColumn(const QString &name);

// Whether `name` reads as one unquoted name: letters, digits and "_", not
// starting with a digit.
bool isPlainName(const QString &name);

// Two expressions side by side in a sequence: a "(" or a text right after one
// would make the engine read them as a call ("[x](1)") or as a typed literal
// ("regclass 'x'"), both of a name no rule has checked. Checks the one form
// `starts` (Open or String).
void checkSideBySide(const ExprTree &tree, const Node &before, const Node &after, TokenKind starts);

} // namespace userreport
