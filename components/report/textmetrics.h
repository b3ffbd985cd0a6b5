#pragma once

// Text is measured at a fixed 96 dots per inch with the CJK fonts the install
// script ships, so a layout paginates the same on every machine.

#include "components/report/reporttypes.h"
#include "platform/text/figuretext.h"

#include <QFont>
#include <QRect>
#include <QString>

namespace report {

constexpr int ScreenDpi = 96;

// The shipped font standing in for the face the cell names, sized in pixels.
QFont fontForLogFont(const LogFont &logFont);

// Qt text flags for a cell's horizontal alignment (0 left, 1 centre, 2 right,
// anything else left), with word wrapping.
int textFlags(int horzAlign);

using platform::isFigure;

// The text as it is drawn into the given width: a line break ("\n") wherever a
// line ends. Lines break between words, and inside a word (a long code or a Latin
// name without blanks) only where the word alone is wider than the line. A figure
// never breaks: it stays one line even where it is wider than the width (the painter
// narrows it). A word of a text that fits narrowed to two thirds stays whole too. Of a
// typed text each paragraph that reads as a number is a figure. CR LF and LF are both
// taken as line breaks.
QString wrapCellText(const QFont &font, int width, const QString &text, CellTextKind kind = CellTextKind::Typed);

// The height the text needs when wrapped into the given width, like DrawText
// with DT_CALCRECT.
int measureTextHeight(const QFont &font, int width, int flags, const QString &text);

// Width of one string in the font.
int measureTextWidth(const QFont &font, const QString &text);

} // namespace report
