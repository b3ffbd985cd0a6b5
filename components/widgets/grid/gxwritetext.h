#pragma once

#include "platform/exception.h"
#include "platform/text/figuretext.h"

#include <QRect>
#include <QString>

class QFont;
class QFontMetrics;
class QObject;
class QPainter;

namespace widgets {

// The grid's failures ("invalid grid operation"): wrong property values, broken title trees.
class EInvalidGridOperation : public platform::Exception
{
public:
    using Exception::Exception;
};

[[noreturn]] void RaiseGridError(const QString &message);

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// Conversions between the stored alignment ordinals and Qt's flags.
TAlignment alignmentFromQt(Qt::Alignment alignment);
Qt::Alignment qtFromAlignment(TAlignment alignment);

// Writes a cell text. The painter's brush fills the rectangle, its pen colours the text and
// its font is used. Single-line text is placed by dx/dy (right-aligned text sits 3 pixels
// from the right edge whatever dx is); wrapped text is laid out inside the rectangle inset
// by dx/dy with the margins and the vertical layout. fillRect is kept for the callers' sake:
// the rectangle is always filled.
// A text of unknown origin (a caption) that reads as a number is drawn as a figure: whole,
// smaller, or the "#" mark.
void GXWriteText(QPainter &painter, const QRect &rect, bool fillRect, int dx, int dy, const QString &text,
    TAlignment alignment, TTextLayout layout, bool wordWrap, bool endEllipsis, int leftMargin = 0,
    int rightMargin = 0);
// The same for a value whose kind its field gives: a figure never wraps and is drawn whole,
// smaller, or as the mark; a text (a code of digits too) is never the mark: on one line it
// is drawn whole, smaller, or cut after a whole character with the cut mark.
void GXWriteText(QPainter &painter, const QRect &rect, bool fillRect, int dx, int dy, const QString &text,
    TAlignment alignment, TTextLayout layout, bool wordWrap, bool endEllipsis, platform::TextKind kind);

// Cuts characters from the end and appends "..." until the text fits maxWidth; "..." when
// nothing is left.
QString EllipsisText(const QString &text, const QFontMetrics &metrics, int maxWidth);
int MeasureTextWidth(const QFontMetrics &metrics, const QString &text);
// The height of one line of text in the font, fallback fonts included (Chinese glyphs
// usually come from a taller font than the Latin ones).
int TextLineHeight(const QFont &font);
// The ascent of that line: the baseline of single-line cell text below the text's top.
int TextLineAscent(const QFont &font);
// The whole text reads as a floating-point number.
bool IsNumeric(const QString &text);

// A settings section for a control: the class name of its form (or its parent's name)
// followed directly by its own name; a form gives its class name.
QString ComponentSectionName(const QObject *component);

} // namespace widgets
