#pragma once

#include <QString>

// The faces text is drawn in on pages, sheets and receipts. Layouts and sheets name Windows
// faces ("宋体", "黑体", "Arial"); they are drawn in the CJK faces the install script ships:
// Song, FangSong and Kai faces (and names with Serif) in the serif face, every other in the sans
// face. Each is drawn from a searchable copy (fontcopy.h), so that text taken from a PDF the
// system writes (a viewer's search, pdftotext) reads as it was drawn. A copy is made once per
// cache folder (the user's, "Vantrel/fonts") and read from there on later starts when it is
// whole; it is registered from memory, so what happens to the file afterwards changes nothing.

namespace platform {

bool isSerifFace(const QString &face);

// The family to draw the face in, registered on first use. When the shipped face is missing
// or cannot be copied, the shipped family itself: it draws the same, but may not search well.
QString drawingFamily(const QString &face, bool bold);

} // namespace platform
