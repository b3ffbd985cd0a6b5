#pragma once

// The report functions' number and text rules that the schema writes in SQL
// on PostgreSQL (schema/accountbook/postgresql.sql, ReportPower and the
// rest), as SQLite runs them: each a C++ function called once per call, so
// that a statement grows by one call per call. A number argument is read as
// its exact decimal (decimalOf), never through a text of more digits.

#include <QString>
#include <QVariant>

namespace userreport {

// A number argument as the decimal it stands for: a whole number as it is, a
// double rounded once to 15 significant digits (1.5 x 3.55 is 5.325, not
// 5.324999999999999), as PostgreSQL casts a double to its exact type.
// `digits` holds no sign and no point; the value is 0.<digits> x 10^point.
struct Decimal
{
    bool negative = false;
    QString digits;
    qint64 point = 0;
};
Decimal decimalOf(const QVariant &number);
// `number` rounded half away from zero at `places` decimals (tens and beyond
// when negative), of its exact decimal: ROUND on both engines.
double roundedDecimal(const QVariant &number, qint64 places);

// Registers ReportPower, ReportExp, ReportDegrees, ReportCot, ReportRound,
// ReportSpace, ReportStuff, ReportSubstring and StepsWithin on SQLite.
void registerReportRules();

} // namespace userreport
