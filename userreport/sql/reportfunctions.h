#pragma once

// The SQLite twins of the report functions, every one in this file: the C++
// functions registered on each SQLite connection under the names the
// account-book schema gives their PostgreSQL counterparts (its "Report
// functions" block), each called once per call so that a statement grows by
// one call per call. They are the functions report expressions may call that
// the engine lacks under the old server's names: YEAR, MONTH, DAY, GETDATE,
// REVERSE, the text functions LEFT and RIGHT (as LeftText/RightText, see
// reportdialect.cpp), DATEADD by months (AddMonths) and the account book's six
// dbo. functions; the rules the dialect writes as calls (an argument read as a
// number, a count, a date or a text: NumberOf, CountOf, DateOf, TextOf; UPPER
// and LOWER by the simple case mapping; ReportPower and the other number and
// text rules, a number argument read as its exact decimal, never through a
// text of more digits); LOG10 as PostgreSQL computes it; a line's money
// (LineCents); and the exact aggregates ExactSum, ExactAvg and ExactSumText.

namespace userreport {

// Idempotent; cheap after the first call.
void registerReportFunctions();

} // namespace userreport
