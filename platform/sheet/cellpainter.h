#pragma once

#include <QColor>
#include <QFont>
#include <QVector>
#include <limits>

#include "platform/sheet/sheetdata.h"

class QPainter;

// Drawing cells, shared by the view and the printer: fills, grid lines, texts through their
// number formats (overflowing into empty neighbours as the old sheet did) and borders.
// A figure is drawn whole: smaller when its column is a little narrow, else as "###".
// Geometry comes in device units, so the same code draws on screen and on paper.

namespace platform {

QColor colorFromBgr(uint32_t bgr);
// The cell's font at `scale` device units per twip.
// The face where it is installed, else (and for what it lacks) the shipped CJK face that
// stands in for it ("宋体" and the other Windows faces): see platform/text/drawingfonts.h.
QFont faceFont(const QString &face, bool bold);
QFont cellFont(const CellStyle &style, double scale);
// Width of the text in twips with the cell's inner padding.
int textWidthTwips(const CellStyle &style, const QString &text);
// Height a row needs for the text in twips; wrapWidthTwips > 0 wraps at that width.
int textHeightTwips(const CellStyle &style, const QString &text, int wrapWidthTwips);

// One visible row or column: its number, start and extent in device units.
struct GridSpan
{
    int index = 0;
    double pos = 0;
    double size = 0;
};

struct CellPaintOptions
{
    double scale = 1.0 / 15; // device units per twip
    bool gridLines = true;
    QColor gridColor = QColor(0xC0, 0xC0, 0xC0);
    bool noColor = false;   // black on white
    bool showZeroValues = true;
    bool showFormulas = false;
    // Where a text may run beyond the first and the last column drawn when nothing stands
    // there (a printed page's blank beside the columns); NaN: to those columns' edges only.
    double spillLeft = std::numeric_limits<double>::quiet_NaN();
    double spillRight = std::numeric_limits<double>::quiet_NaN();
};

void paintCells(QPainter &painter, const Workbook &book, const Sheet &sheet, const QVector<GridSpan> &rows,
                const QVector<GridSpan> &cols, const CellPaintOptions &options);

// A heading cell (row number or column letter) in the old sheet's grey.
void paintHeading(QPainter &painter, const QRectF &rect, const QString &text, double scale, bool highlighted);

} // namespace platform
