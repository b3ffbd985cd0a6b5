#pragma once

// How a function that wants a number or a date reads what it is given, one rule
// on both engines: a text that reads as a number (a date) is that number (date),
// any other text is NULL, never a refused statement. The patterns run as they
// stand in PostgreSQL's statements and in the functions SQLite is given.

#include <QString>
#include <QVariant>

namespace userreport {

// Digits with an optional sign, point and exponent, blanks around: " 12 ",
// "-2.5", ".5", "1e3", and "1,5" with a decimal comma (never "1,234").
const QString &numberTextPattern();
// The text of a number by that pattern without its blanks and with a point for
// its decimal comma, or a null text: the one rule by which a text reads as a
// number, in the report language as in the statements.
QString numberTextWithPoint(const QString &text);

// A key of a number's exact value that orders as the numbers do, compared as
// a text: a text by the number rule with every digit kept (20-digit codes
// stay apart, 0123 and 123 are one), a whole number as it is, a double by its
// 15 significant digits. Null for anything that reads as no number. SQLite
// compares a text with a number by it; PostgreSQL has exact numerics.
QString numberKey(const QString &number);
QVariant numberKeyArgument(const QVariant &value);

// Whether a value is a whole number by its kind (a 32- or 64-bit integer).
bool isWholeNumber(const QVariant &value);

// A number stays; a text that reads as a number is that number (whole when it
// is written so and fits); anything else is NULL.
QVariant numberArgument(const QVariant &value);
// The same with its fraction dropped (toward 0), as a count of characters or
// places: NULL beyond what a 32-bit count holds.
QVariant countArgument(const QVariant &value);
// The number with its fraction dropped (toward 0), as a whole number: NULL
// beyond 64 bits. What a cast to INT gives.
QVariant wholeArgument(const QVariant &value);
// What a function that wants a text reads: a number as its text, up to 15
// significant digits without trailing zeros or an exponent ("12.5" for 12.5000,
// as the result grid shows it); anything else as it is.
QVariant textArgument(const QVariant &value);
QString numberText(double value);

// A date, or a text that reads as one (readReportDate), in the stored form ('yyyy-MM-dd' or
// 'yyyy-MM-dd HH:mm:ss.zzz'); anything else is NULL.
QVariant dateArgument(const QVariant &value);

} // namespace userreport
