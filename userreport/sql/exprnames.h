#pragma once

// Every name a report expression writes names something of the report: a
// bracket reference a column of its views, an output field; a relation one of
// its views; a bare or qualified name a column of what its query reads; a call
// a function of the list; a cast one of the types casts may name; a collation
// code-point order. What names nothing is refused by name, never passed on for
// the engine to find something of that name.

#include "userreport/definitions/repquery.h"
#include "userreport/sql/casttype.h"
#include "userreport/sql/exprtree.h"

#include <QHash>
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

// A name the tree holds that reads a view's column: the view it was found in
// (in the query that names it, or one around it), by token.
struct ResolvedColumn
{
    QString viewId;
    QString column;
};
using NameResolution = QHash<int, ResolvedColumn>;

// Checks every node of the tree for what it names, before anything of it is
// written: a call names a function of the list; a view a subquery reads is
// one of the report's; a name where a value stands is a column of what its
// query reads (qualified by a view or an alias that query or one around it
// declares; bare, found in exactly one of them), or TRUE, FALSE, NULL.
// Bracket references are placed as they are written
// (ExpressionTranslator::TranslateFieldRef). `fieldView`: the text is a view's
// output field, one column of that view.
NameResolution checkNames(
    const ExprTree &tree, const TRepQuery *query, ColumnCatalogue &catalogue, const TRepView *fieldView = nullptr);

// The type a cast node (CAST ( x AS type ) or x :: type) names; refused by
// its text when casts may not name it.
CastType castTypeOf(const ExprTree &tree, const Node &cast);

} // namespace userreport
