#pragma once

// The number-format commands of the report sheets as text rules: what the
// thousands toggle and the decimal buttons make of a format code, the sample
// rows of the four drop-down popups and the code lists of the format dialog.
// No step validates a code; the sheet takes what it is given.

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace userreport {

// Commas out when there are any; otherwise the integer part becomes
// "##,###,###,###" (the decimals, a "%" and later sections kept as far as the
// rule keeps them).
QString thousandsToggled(const QString &format);
// One "0" more after the first "."; a code without decimals gets ".0".
QString oneDecimalMore(const QString &format);
// One decimal placeholder less after the first "." (the "." itself when it
// ends the code); empty when there is nothing to take away.
std::optional<QString> oneDecimalLess(const QString &format);

enum class SamplePopup { Number, Currency, Percent, Fraction };

// One row of a sample popup: the code it sets and the two samples it shows.
struct NumberFormatSample
{
    QString code;
    QString positive;
    QString negative;
    bool negativeRed = false;
};

// The rows of a popup with this currency symbol (as the user reads it; it is
// quoted inside the codes when it holds characters a code would read).
QList<NumberFormatSample> numberFormatSamples(SamplePopup popup, const QString &currency);

// The currency symbol of the regional settings; the program's own when the
// locale has none.
QString currencySymbol(const QLocale &locale = QLocale());

// The categories of the format dialog with their codes, "全部" first.
struct NumberFormatCategory
{
    QString name;
    QStringList codes;
};
const QList<NumberFormatCategory> &numberFormatCategories();

} // namespace userreport
