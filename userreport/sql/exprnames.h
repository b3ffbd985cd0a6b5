#pragma once

// Every name a report expression writes names something of the report: a
// bracket reference a column of its views, an output field; a relation one of
// its views; a call a function of the list; a field selection a column of the
// views; a cast one of the types casts may name; a collation code-point order.
// What names nothing is refused by name, never passed on for the engine to
// find something of that name.

#include "userreport/definitions/repquery.h"
#include "userreport/sql/casttype.h"
#include "userreport/sql/exprtree.h"

#include <QString>

namespace userreport {

class ColumnCatalogue;

[[noreturn]] void refuseReference(const QString &reference);
[[noreturn]] void refuseFunction(const QString &name);
[[noreturn]] void refuseRelation(const QString &name);
[[noreturn]] void refuseColumn(const QString &name);

// Whether `name` reads as one unquoted name: letters, digits and "_", not
// starting with a digit.
bool isPlainName(const QString &name);

// Checks every node of the tree for what it names, whatever node holds it (a
// list of IN or LIKE ANY, a CASE arm, an argument, a subquery at any depth),
// before anything of it is written. Bracket references are placed as they are
// written (ExpressionTranslator::TranslateFieldRef).
void checkNames(const ExprTree &tree, const TRepQuery *query, ColumnCatalogue &catalogue);

// The first of the report's views that holds a column of that database name,
// or none.
const TRepView *viewWithColumn(const TRepQuery *query, ColumnCatalogue &catalogue, const QString &column);

// The type a cast node (CAST ( x AS type ) or x :: type) names; refused by
// its text when casts may not name it.
CastType castTypeOf(const ExprTree &tree, const Node &cast);

} // namespace userreport
