#pragma once

// Functions report expressions may call that the engines lack under the old
// server's names: YEAR, MONTH, DAY, GETDATE, REVERSE (SQLite), the text
// functions LEFT and RIGHT (as LeftText/RightText, see reportdialect.cpp),
// DATEADD by months (AddMonths) and the account book's six dbo. functions. On
// SQLite they are C++ functions registered on every connection; on PostgreSQL
// the account-book schema creates them in SQL.
// On SQLite also the rules the dialect writes in SQL on PostgreSQL: an argument
// read as a number, a count or a date (NumberOf, CountOf, DateOf), and UPPER
// and LOWER by the simple case mapping (SimpleUpper, SimpleLower).

namespace userreport {

// Idempotent; cheap after the first call.
void registerReportFunctions();

} // namespace userreport
