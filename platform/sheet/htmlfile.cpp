/*
 * Writes the workbook's current sheet as an HTML page with a single table, returned as UTF-8.
 * writeHtml walks the cells row by row up to the last used row and column and takes each text from
 * cellDisplay. Unless only data is wanted, cellCss turns the cell's style into an inline style
 * attribute, with cssBorder and cssColor supplying the border and color values.
 */
#include "platform/sheet/htmlfile.h"

#include "platform/sheet/cellentry.h"

namespace platform {

namespace {

// Colors keep red in the low byte while CSS wants it first, so 0x0000FF becomes #ff0000. Padding
// to two digits keeps a small component from shortening the code.
QString cssColor(uint32_t bgr)
{
    const int r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    return QStringLiteral("#%1%2%3").arg(r, 2, 16, QLatin1Char('0')).arg(g, 2, 16, QLatin1Char('0')).arg(b, 2, 16, QLatin1Char('0'));
}

QString cssBorder(const CellBorder &b)
{
    if (b.style == 0)
        return QStringLiteral("none");
    // A double line needs 3px to show two strokes with a gap between them.
    const int px = (b.style == F1BorderMedium || b.style == F1BorderThick) ? 2 : b.style == F1BorderDouble ? 3 : 1;
    const char *kind = b.style == F1BorderDouble   ? "double"
                       : b.style == F1BorderDashed ? "dashed"
                       : b.style == F1BorderDotted ? "dotted"
                                                   : "solid";
    return QStringLiteral("%1px %2 %3").arg(px).arg(QLatin1String(kind), cssColor(b.color));
}

QString cellCss(const CellStyle &s, bool isNumber)
{
    QStringList css;
    // Font sizes are twentieths of a point: 200 gives 10pt.
    css << QStringLiteral("font-family:'%1'").arg(s.fontName.toHtmlEscaped())
        << QStringLiteral("font-size:%1pt").arg(s.fontSize / 20.0);
    if (s.bold)
        css << QStringLiteral("font-weight:bold");
    if (s.italic)
        css << QStringLiteral("font-style:italic");
    // Both decorations go into one declaration, since a second text-decoration would replace the
    // first.
    if (s.underline || s.strikeOut)
        css << QStringLiteral("text-decoration:%1%2")
                   .arg(s.underline ? QStringLiteral("underline ") : QString(),
                        s.strikeOut ? QStringLiteral("line-through") : QString());
    if (s.fontColor)
        css << QStringLiteral("color:%1").arg(cssColor(s.fontColor));
    const char *align = nullptr;
    switch (s.hAlign) {
    case F1HAlignLeft: align = "left"; break;
    case F1HAlignCenter:
    case F1HAlignCenterAcrossCells: align = "center"; break;
    case F1HAlignRight: align = "right"; break;
    case F1HAlignJustify: align = "justify"; break;
    // Without an explicit alignment numbers go right, and other cells are left to the browser's
    // default.
    default: align = isNumber ? "right" : nullptr; break;
    }
    if (align)
        css << QStringLiteral("text-align:%1").arg(QLatin1String(align));
    css << QStringLiteral("vertical-align:%1")
               .arg(QLatin1String(s.vAlign == F1VAlignTop ? "top" : s.vAlign == F1VAlignCenter ? "middle" : "bottom"));
    if (!s.wordWrap)
        css << QStringLiteral("white-space:nowrap");
    if (s.pattern != 0)
        css << QStringLiteral("background:%1").arg(cssColor(s.patternFg));
    // The names must stay in the index order of s.borders, as the loop pairs them by position.
    static const char *const sides[] = {"left", "right", "top", "bottom"};
    for (int i = 0; i < 4; ++i)
        if (s.borders[i].style)
            css << QStringLiteral("border-%1:%2").arg(QLatin1String(sides[i]), cssBorder(s.borders[i]));
    return css.join(u';');
}

} // namespace

QByteArray writeHtml(const Workbook &book, bool dataOnly)
{
    const Sheet &s = book.sheets[size_t(book.current)];
    // These come straight from the sheet, without the minimum of 1 that TF1Book::LastRow applies;
    // a last row of 0 gives a table with no rows.
    const int lastRow = s.lastRow(), lastCol = s.lastCol();
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n</head>\n<body>\n")
             .arg(s.name.toHtmlEscaped());
    if (dataOnly) {
        h += QStringLiteral("<table border=\"1\">\n");
    } else {
        h += QStringLiteral("<table style=\"border-collapse:collapse;table-layout:fixed\">\n");
        // Widths are in twips, 15 to a CSS pixel: 1440 twips become 96px. Row heights below
        // convert the same way.
        for (int col = 1; col <= lastCol; ++col)
            h += QStringLiteral("<col style=\"width:%1px\">\n").arg(s.colWidth(col) / 15);
    }
    for (int row = 1; row <= lastRow; ++row) {
        if (dataOnly)
            h += QStringLiteral("<tr>");
        else
            h += QStringLiteral("<tr style=\"height:%1px\">").arg(s.rowHeight(row) / 15);
        for (int col = 1; col <= lastCol; ++col) {
            const Cell *c = s.find(row, col);
            // A position with no stored cell is written as a default cell, so each row has all its
            // columns and later cells do not slide left.
            const Cell cell = c ? *c : Cell();
            const CellStyle &st = book.styles.at(cell.style);
            const FormattedValue v = cellDisplay(cell, st, false, s.showZeroValues);
            QString text = v.text.toHtmlEscaped();
            // Set after escaping, which would otherwise turn the entity's ampersand into visible
            // text.
            if (text.isEmpty())
                text = QStringLiteral("&nbsp;");
            if (dataOnly) {
                h += QStringLiteral("<td>%1</td>").arg(text);
                continue;
            }
            QString css = cellCss(st, cell.kind == CellKind::Number);
            // A color that comes with the formatted value is appended last, so it overrides the
            // font color cellCss may have written.
            if (v.color)
                css += QStringLiteral(";color:%1").arg(cssColor(*v.color));
            h += QStringLiteral("<td style=\"%1\">%2</td>").arg(css, text);
        }
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</table>\n</body>\n</html>\n");
    return h.toUtf8();
}

} // namespace platform
