#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

namespace testsupport {

// Reads back a figure as it was drawn (digits, "," "." "-" ":" and the "#" of a too-narrow cell; blanks are not read)
// from a picture, the way a person reads the page: the dark pixels of `strip` are cut into
// glyphs at blank columns and each is matched against those characters drawn in `font`.
// The figure may be drawn smaller than `font`. The strip is a line of the picture, taller
// than the figure: long straight rules (cell borders) and what touches its top or bottom
// edge are left out. A glyph that matches none reads as "?".
QString readFigure(const QImage &picture, const QRect &strip, const QFont &font);

} // namespace testsupport
