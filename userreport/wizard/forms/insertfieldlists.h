#pragma once

// What the field picker lists, without its window: the view entries of a
// definition and the fields of one entry, for the two picker modes.

#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

namespace userreport {

class TRepQuery;

// Field-picker modes handed through the expression dialogs.
constexpr int ViewFieldsMode = 1; // the fields of the definition's data views
constexpr int ResultFieldsMode = 2; // the output fields of the query result

// The one view entry of mode 2.
inline const QString ResultViewEntry = QStringLiteral("查询结果");

// Mode 1: the aliases of the definition's views in its order; mode 2:
// "查询结果"; any other mode: nothing.
QStringList pickerViewEntries(const TRepQuery &query, int mode);

// Mode 1: the catalogued names (CName) of the view with that alias, in the
// catalogue's order, read from `db` with the view id bound; nothing without a
// database or for an unknown alias. Mode 2: the output names in output order.
// Raises the database's message when the catalogue cannot be read.
QStringList pickerFieldEntries(
    platform::Database *db, const TRepQuery &query, int mode, const QString &viewEntry);

} // namespace userreport
