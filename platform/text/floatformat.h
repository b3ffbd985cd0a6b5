#pragma once

#include "platform/text/formatsettings.h"

#include <QString>

#include <vector>

namespace platform {

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Numbers are first taken to 15 significant decimal digits (what a double
// holds reliably) and only then rounded half away from zero to the digits
// shown. So 2.675 and 1.005, stored in binary a hair below the half, still
// show as "2.68" and "1.01", as a cashier reads them. A result that rounds
// to zero never gets a minus sign. NaN and infinities give "NAN", "INF", "-INF".

// At most 15 significant digits, no trailing zeros; exponent form from 1E15
// upward and below 0.0001 ("1E15", "1E-5").
QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings &settings);

// precision: significant digits (1..15); digits: decimals for ffFixed,
// ffNumber and ffCurrency, minimum exponent digits (0..4) for ffGeneral and
// ffExponent.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings &settings);

// Picture formats: "0" digit or zero, "#" digit or nothing, "." decimal point,
// "," thousand separators, "E+00"/"E-00" exponent, "..." or '...' literal text,
// up to three sections "positive;negative;zero". An empty format gives FloatToStr.
QString FormatFloat(const QString &format, double value);
QString FormatFloat(const QString &format, double value, const TFormatSettings &settings);

// A picture read once, for a format that numbers row after row go through:
// FloatPicture(f).format(v) is FormatFloat(f, v).
class FloatPicture
{
public:
    explicit FloatPicture(const QString &format);
    FloatPicture(const FloatPicture &);
    FloatPicture &operator=(const FloatPicture &);
    ~FloatPicture();

    QString format(double value) const;
    QString format(double value, const TFormatSettings &settings) const;

private:
    struct Section;
    std::vector<Section> m_sections;
};

} // namespace platform
