#pragma once

// EAN-13 and Code 39 bar codes drawn as module columns, and a Code 39 reader
// that scans a symbol back from a picture.

#include "components/report/reporttypes.h"

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace report {

// The module widths the painters accept; wider asks are clamped.
constexpr int MaxModuleWidth = 20;

// The text with its EAN check digit appended. A character other than a digit
// raises platform::EConvertError.
QString GetEanVerify(const QString &text);

// The 95-module string of an EAN-13 symbol for 12 or 13 digits (only the
// first twelve count; the check digit is computed afresh).
QString eanModules(const QString &text);

// Draws an EAN-13 symbol into rect (left, top, right, bottom as stored) and
// returns the trace of module codes ("1:101>2:0001101>..."). Needs 12 or 13
// digits; anything else raises platform::EConvertError.
QString PutImgBrEan(const QString &text, QPainter &painter, const IntRect &rect, int moduleWidth,
    ColorRef barColor = 0, ColorRef backColor = White);

// The width in pixels an EAN-13 symbol needs with its quiet zones: a narrower rectangle
// cuts the symbol off (the painters clip to their rectangle) and no reader decodes it.
int eanSymbolWidth(int moduleWidth);

// The Code 39 module string: each character's 12 modules and one light gap.
// Characters outside the table add only the gap; the caller adds the '*'s.
QString code39Modules(const QString &text);
void PutImgBr39(const QString &text, QPainter &painter, const IntRect &rect, int moduleWidth,
    ColorRef barColor = 0, ColorRef backColor = White);

// Reads a Code 39 symbol drawn inside rect: mode 0 gives the three scan lines
// raw, 1 the module string, 2 the decoded characters ('*'s included).
QString ScanImgBr39(const QImage &image, const QRect &rect, quint8 mode);

} // namespace report
