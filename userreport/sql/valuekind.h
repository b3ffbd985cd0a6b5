#pragma once

// What a node of a report expression gives, worked out from its children and
// never from the values: a column's from the catalogue, a parameter's and an
// output field's from their declared type, a call's from its function, a cast's
// from its type, CASE, COALESCE and the like from their branches. The rules
// that depend on what a value is (a date beside a text, a text join, a date
// before LIKE) read these kinds, whatever the shape of the operand.

#include "userreport/sql/columncatalogue.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace userreport {

enum class ValueKind { Unknown, Number, Text, Date, DateTime };

inline bool isDateKind(ValueKind k)
{
    return k == ValueKind::Date || k == ValueKind::DateTime;
}

ValueKind columnValueKind(ColumnKind kind);
// A report parameter's or an output field's declared type (字符, 日期, ...).
ValueKind declaredValueKind(const QString &dataType);
// The table of kinds, as the old server's reports read them. Kinds rank
// text < number < date < date-time; where two meet, the lower converts to the
// higher. Every node that puts kinds together asks here: operators,
// comparisons, IN items, BETWEEN ends, branches, function arguments and
// parameters at binding. An unknown kind (NULL, a computed value) decides
// nothing. A number beside a date has no conversion both engines share and
// is left as the engine reads it.
int kindRank(ValueKind k);
// The kind two kinds meet at: the higher, or the other when one is unknown.
ValueKind meetingKind(ValueKind a, ValueKind b);

// A text literal (or a parameter's value) read as the kind it meets:
// a number by the number rule (argumenttext.h), a date by the one date reader
// (reportdate.h). A blank text is 1900-01-01 00:00 beside a date and 0 beside
// a number, as the old server reads it; anything else that reads as none
// gives nothing.
QString textAsNumber(const QString &text);
std::optional<QDateTime> textAsDate(const QString &text, bool *hasTime = nullptr);
bool textConverts(const QString &text, ValueKind kind);

// A branch of ISNULL, COALESCE or CASE: its kind, and its text when it is a
// text literal.
struct Branch
{
    ValueKind kind = ValueKind::Unknown;
    std::optional<QString> literal;
};
// What branches give together: ISNULL (`firstDecides`) the kind of its first
// argument when that is known, COALESCE and CASE the highest kind of theirs.
// A literal branch that cannot convert to it (a '-' beside a number) leaves
// the whole a text; so does, there, a text that is no literal (a column, a
// parameter), which cannot be known to convert.
ValueKind branchesKind(const QList<Branch> &branches, bool firstDecides);
// What a call of `name` gives over arguments of these kinds.
ValueKind callKind(const QString &name, const QList<ValueKind> &arguments);

} // namespace userreport
