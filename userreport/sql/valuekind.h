#pragma once

// What a node of a report expression gives, worked out from its children and
// never from the values: a column's from the catalogue, a parameter's and an
// output field's from their declared type, a call's from its function, a cast's
// from its type, CASE, COALESCE and the like from their branches. The rules
// that depend on what a value is (a date beside a text, a text join, a date
// before LIKE) read these kinds, whatever the shape of the operand.

#include "userreport/sql/columncatalogue.h"

#include <QList>
#include <QString>

namespace userreport {

enum class ValueKind { Unknown, Number, Text, Date, DateTime };

inline bool isDateKind(ValueKind k)
{
    return k == ValueKind::Date || k == ValueKind::DateTime;
}

ValueKind columnValueKind(ColumnKind kind);
// A report parameter's or an output field's declared type (字符, 日期, ...).
ValueKind declaredValueKind(const QString &dataType);
// What branches give together (CASE's results, COALESCE's arguments): a text
// when any is one, a date-time beside a date, else the one kind they share;
// an unknown branch (NULL) decides nothing.
ValueKind commonKind(const QList<ValueKind> &branches);
// What a call of `name` gives over arguments of these kinds.
ValueKind callKind(const QString &name, const QList<ValueKind> &arguments);

} // namespace userreport
