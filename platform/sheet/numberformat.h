#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Renders a cell value through a spreadsheet number-format code ("#,##0.00;[Red]-#,##0.00",
// "yyyy-mm-dd", "# ?/?", "0.00E+00", "@"...): sections split by ";", digit placeholders 0 # ?,
// thousands and scaling commas, percent, exponents, fractions, colours, quoted literals,
// "_" spacing, "*" fill, and date-time codes on day serials counted from 1899-12-30.

namespace platform {

struct FormattedValue
{
    QString text;                   // without the fill
    std::optional<uint32_t> color;  // 0x00BBGGRR from a [Colour] code
    int fillPos = -1;               // where the "*" fill goes in text, -1 when none
    QChar fillChar;

    // The text with the fill repeated so that it is at least width characters long.
    QString filled(int width) const;
};

// currencySymbol replaces "$" nowhere: codes carry their own symbols. It is only what
// "[$-...]" locale codes fall back to.
// generalDecimals >= 0 rounds what "General" shows to at most that many decimals (half away
// from zero), as a spreadsheet's General does in a column too narrow for every digit.
FormattedValue formatNumber(const QString &code, double value, int generalDecimals = -1);
FormattedValue formatText(const QString &code, const QString &text);

// True when the code's number section is a date or time code.
bool isDateFormat(const QString &code);

// Day serials as the spreadsheet counts them (1899-12-30 is day 0).
double dateTimeToSerial(const QDateTime &value);
double dateToSerial(const QDate &value);
QDateTime serialToDateTime(double serial);

// The "General" rendering of a number (at most 15 significant digits, exponent beyond),
// rounded to maxDecimals when that is >= 0.
QString generalNumberText(double value, int maxDecimals = -1);

} // namespace platform
