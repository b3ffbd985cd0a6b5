#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace platform {

// The process-wide locale values the old runtime's formatting and conversion
// routines read. In date and time formats "/" stands for DateSeparator and ":"
// for TimeSeparator, so changing a separator changes every date text at once
// (the register switches the date separator at start-up and back at the end).
struct TFormatSettings
{
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('-');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    QString LongDateFormat = QStringLiteral("yyyy'年'm'月'd'日'");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("上午");
    QString TimePMString = QStringLiteral("下午");
    QString CurrencyString = QStringLiteral("￥");
    int CurrencyFormat = 0;  // 0: "￥1", 1: "1￥", 2: "￥ 1", 3: "1 ￥"
    int NegCurrFormat = 2;   // 0..15 as the old runtime numbered them; 2 is "￥-1"
    int CurrencyDecimals = 2;
    // Index 0 is January / Sunday.
    QStringList ShortMonthNames;
    QStringList LongMonthNames;
    QStringList ShortDayNames;
    QStringList LongDayNames;

    TFormatSettings();
};

// A copy of the current process-wide settings.
TFormatSettings formatSettings();
// The current settings without copying them (numbers are shown by the hundred thousand): this
// thread's own copy, taken again after a change. It stays valid, and is overwritten when the
// same thread asks again after another change.
const TFormatSettings &currentFormatSettings();
// Replaces the process-wide settings; safe while other threads format.
void setFormatSettings(const TFormatSettings &settings);

} // namespace platform
