#pragma once

// The types a report expression may cast to, each with one meaning on every
// engine (what a report author of the old server expects):
// - INT, INTEGER, SMALLINT, BIGINT: the whole number, its fraction dropped
//   toward zero; NULL beyond 64 bits.
// - DECIMAL(p,s), NUMERIC(p,s): rounded half away from zero at s places (0
//   when not given); MONEY at 4. The precision p is not checked.
// - FLOAT, REAL, DOUBLE [PRECISION]: a double.
// - BIT, BOOLEAN, BOOL: 1 for a number other than 0, 0 for 0.
// - VARCHAR(n), CHAR(n), NVARCHAR(n), NCHAR(n), CHARACTER [VARYING](n), TEXT:
//   the value's text (a number as the result grid shows it, a date in its
//   stored form), cut to n characters, never padded; VARCHAR(MAX) and
//   NVARCHAR(MAX) keep it whole.
// - DATE: the day, the time dropped; DATETIME, TIMESTAMP, DATETIME2,
//   SMALLDATETIME: the date-time. A text is read by the one date reader.
// A value that reads as nothing of the type is NULL. Any other type is refused.

#include "userreport/sql/valuekind.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace userreport {

struct CastType
{
    enum To { Whole, Decimal, Double, Bit, Text, Date, DateTime } to = Whole;
    int length = -1; // Text: characters kept, -1 for all
    int scale = 0; // Decimal: places kept

    ValueKind kind() const;
};

// `words` the type's name (one or more words, as written), `numbers` what
// its parentheses hold. Nothing for a type no cast may name.
std::optional<CastType> castType(const QStringList &words, const QStringList &numbers);

} // namespace userreport
