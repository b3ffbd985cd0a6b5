#pragma once

#include "platform/text/formatsettings.h"

#include <QString>
#include <QVariantList>

namespace platform {

// printf-like formatting with the old runtime's rules:
//   %[index:][-][width][.precision]type, "*" for width or precision from the
//   arguments, "%%" for a percent sign. Types: d u x (integers), e f g n m
//   (floating point; f, n, m default to 2 decimals), s (text). The argument
//   must match the type: an integer for %f, or a number for %s, raises
//   EConvertError "Format '<format>' invalid or incompatible with argument";
//   too few arguments raise "No argument for format '<format>'".
// Integers: int, qint64, quint64 and the smaller kinds; floating point:
// double, float; text: QString, QChar, and QByteArray read as GBK.
QString Format(const QString &format, const QVariantList &args);
QString Format(const QString &format, const QVariantList &args, const TFormatSettings &settings);

} // namespace platform
