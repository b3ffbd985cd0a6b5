#pragma once

// The one reader of a date a user types for a report: every form the program
// offers or shows, and nothing that could be read two ways.

#include <QDateTime>
#include <QString>

#include <optional>

namespace userreport {

// The forms below as one pattern, as PostgreSQL's DateOf runs it too.
const QString &reportDatePattern();

// Reads 2023-07-03, 2023/07/03, 2023.07.03 (one- or two-digit month and day)
// and 7/3/2023 (month/day/year, as the parameter box asks), each optionally
// followed by blanks (or a T) and a time H:mm, H:mm:ss or H:mm:ss.zzz; blanks around
// the whole are allowed. The result is a wall-clock reading (midnight when
// no time is given); *hasTime, when given, tells whether a time
// was typed. An impossible day or time, a mixed separator or any other text
// gives nullopt. The functions of the book read a date text (DateOf) by
// the same rule, on both engines.
std::optional<QDateTime> readReportDate(const QString &text, bool *hasTime = nullptr);

} // namespace userreport
