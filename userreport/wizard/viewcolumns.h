#pragma once

// The catalogued columns of a chosen view, typed by what the database reports.

#include "platform/db/field.h"
#include "userreport/definitions/repquery.h"

#include <vector>

namespace platform {
class Database;
}

namespace userreport {

// "字符", "整数", ...; empty for no field.
QString FieldTypeText(const platform::Field *field);

// The view's catalogue rows in Order_Id order as column fields of `view`'s
// alias. Raises when the view or a catalogued column does not exist.
std::vector<TRepField> catalogueColumns(platform::Database &db, const TRepView &view);

} // namespace userreport
