#pragma once

#include "platform/text/formatsettings.h"

#include <QString>

namespace platform {

// Text to integer as the old runtime read it: leading blanks, an optional
// sign, decimal digits or hexadecimal after "$", "x" or "0x"; nothing after
// the digits (a trailing blank is an error). Hexadecimal may use the full
// unsigned width ("$FFFFFFFF" is -1). Failures raise EConvertError
// "'<text>' is not a valid integer value".
int StrToInt(const QString &text);
qint64 StrToInt64(const QString &text);
int StrToIntDef(const QString &text, int defaultValue);
qint64 StrToInt64Def(const QString &text, qint64 defaultValue);
bool TryStrToInt(const QString &text, int &value);
bool TryStrToInt64(const QString &text, qint64 &value);

// Text to double: blanks around, an optional sign, digits with the decimal
// separator of the settings, an optional exponent ("1.5E3"). No thousand
// separators. Out-of-range values and anything else raise EConvertError
// "'<text>' is not a valid floating point value".
double StrToFloat(const QString &text);
double StrToFloat(const QString &text, const TFormatSettings &settings);
double StrToFloatDef(const QString &text, double defaultValue);
bool TryStrToFloat(const QString &text, double &value);
bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &settings);

} // namespace platform
