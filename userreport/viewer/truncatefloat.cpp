/*
 * Rounds to two decimals by cutting the value's decimal text and looking at the next digit, which
 * avoids the error of scaling a binary fraction.
 */
#include "userreport/viewer/truncatefloat.h"

#include "platform/text/conversion.h"
#include "platform/text/floatformat.h"

#include <cmath>

namespace userreport {

double TruncateFloat(double x)
{
    if (!std::isfinite(x))
        return x;
    // The text is always read and written with "." whatever the regional settings.
    platform::TFormatSettings c;
    c.DecimalSeparator = QLatin1Char('.');
    const QString text = platform::FloatToStr(x, c);
    if (text.contains(QLatin1Char('E')))
        return std::fabs(x) < 1 ? 0.0 : x;

    QString kept = text;
    bool roundUp = false;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0 && text.size() - point - 1 >= 3) {
        kept = text.left(point + 3);
        roundUp = text.at(point + 3) >= QLatin1Char('5');
    }
    double result = 0;
    if (!platform::TryStrToFloat(kept, result, c))
        return x;
    // The sign comes from x because the cut text may read as zero: -0.007 keeps "-0.00" and must
    // still step to -0.01.
    if (roundUp)
        result += x >= 0 ? 0.01 : -0.01;
    return result;
}

} // namespace userreport
