#include "platform/sheet/cellpainter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <cmath>

#include "platform/sheet/cellentry.h"
#include "platform/text/drawingfonts.h"
#include "platform/text/figuretext.h"

namespace platform {

namespace {

constexpr double kPadTwips = 30; // inner margin left and right of a cell's text

QPen borderPen(const CellBorder &b, double scale, bool noColor)
{
    QPen pen(noColor ? QColor(Qt::black) : colorFromBgr(b.color));
    double w = 15 * scale; // one screen pixel
    if (b.style == F1BorderMedium)
        w *= 2;
    else if (b.style == F1BorderThick)
        w *= 3;
    pen.setWidthF(std::max(w, 0.5));
    if (b.style == F1BorderDashed)
        pen.setStyle(Qt::DashLine);
    else if (b.style == F1BorderDotted)
        pen.setStyle(Qt::DotLine);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void drawBorderLine(QPainter &p, const CellBorder &b, QPointF a, QPointF c, double scale, bool noColor,
                    bool vertical)
{
    if (b.style == 0)
        return;
    p.setPen(borderPen(b, scale, noColor));
    if (b.style == F1BorderDouble) {
        const double gap = 30 * scale;
        const QPointF off = vertical ? QPointF(gap / 2, 0) : QPointF(0, gap / 2);
        p.drawLine(a - off, c - off);
        p.drawLine(a + off, c + off);
    } else {
        p.drawLine(a, c);
    }
}

// Calls fn(span of row, span of column, style) for each cell in view that has a style.
template <typename F>
void forEachStyledCell(const Workbook &book, const Sheet &s, const QVector<GridSpan> &rows,
                       const QVector<GridSpan> &cols, F &&fn)
{
    for (const GridSpan &r : rows)
        for (const GridSpan &c : cols) {
            const Cell *cell = s.find(r.index, c.index);
            if (cell && cell->style != 0)
                fn(r, c, book.styles.at(cell->style));
        }
}

bool isEmptyCell(const Sheet &s, int row, int col)
{
    const Cell *c = s.find(row, col);
    return !c || c->kind == CellKind::Empty;
}

double figureShrink(const QFontMetricsF &fm, const QString &text, double width)
{
    return platform::figureShrink(fm.horizontalAdvance(text), width);
}

struct FigureFit
{
    QString text;
    double shrink = 1.0;
};

// A figure in `width`: whole, drawn smaller down to the limit; a number in General with fewer
// decimals at its own size, as a spreadsheet's General rounds to its column; else the mark.
// A date-time keeps its seconds: one that does not fit is marked (the designer gives its
// column the room).
FigureFit fitFigure(const QFontMetricsF &fm, const QString &text, double width, const Cell &cell,
                    const CellStyle &style)
{
    if (const double f = figureShrink(fm, text, width); f > 0)
        return { text, f };
    if (cell.kind == CellKind::Number && !isDateFormat(style.numberFormat)) {
        const QString general = generalNumberText(std::fabs(cell.number));
        const qsizetype point = general.indexOf(u'.');
        const int decimals = point < 0 || general.contains(u'E') ? 0 : int(general.size() - point - 1);
        QString fewer;
        for (int d = decimals - 1; d >= 0; --d) {
            fewer = formatNumber(style.numberFormat, cell.number, d).text;
            if (d == decimals - 1 && fewer == text)
                break; // the format shows no General
            if (fm.horizontalAdvance(fewer) <= width)
                return { fewer, 1.0 };
        }
        if (!fewer.isEmpty() && fewer != text)
            if (const double f = figureShrink(fm, fewer, width); f > 0)
                return { fewer, f };
    }
    return { figureMark(fm, width), 1.0 };
}

// Where a text that does not fit its room is cut, so the cut can be marked.
struct Cut
{
    bool left = false;
    bool right = false;
    bool bottom = false;
};

Cut textCut(const QFontMetricsF &fm, const QString &text, const QRectF &box, const QRectF &inner, int flags)
{
    Cut cut;
    if (flags & Qt::TextWordWrap) {
        const QRectF need = fm.boundingRect(inner, flags, text);
        cut.bottom = need.height() > box.height() + 0.5 || need.width() > box.width() + 0.5;
        return cut;
    }
    double need = 0;
    for (const QString &line : text.split(u'\n'))
        need = std::max(need, fm.horizontalAdvance(line));
    const double pad = inner.left() - box.left();
    if (flags & Qt::AlignHCenter) {
        cut.left = cut.right = need > box.width() + 0.5;
    } else if (flags & Qt::AlignRight) {
        cut.left = need > inner.width() + pad + 0.5;
    } else {
        cut.right = need > inner.width() + pad + 0.5;
    }
    return cut;
}

// The mark of a cut text at the cut edge, over the cell's own background, so the reader knows
// there is more. A text cut on one side shows whole characters only, up to the mark; the text
// itself is kept whole underneath (a PDF's text layer still holds every character).
struct CutDrawing
{
    QRectF clip;  // where the text shows
    QRectF left;  // where a mark goes, or empty
    QRectF right;
};

CutDrawing cutDrawing(const QFontMetricsF &fm, const QString &text, const Cut &cut, const QRectF &box,
                      const QRectF &inner, int flags)
{
    CutDrawing d { box, {}, {} };
    const double markWidth = cutMarkWidth(fm);
    const double line = std::min(inner.height(), fm.height());
    const double edge = (box.width() - inner.width()) / 4; // off the grid line
    if (cut.bottom) {
        d.right = QRectF(inner.right() - markWidth, inner.bottom() - line, markWidth, line);
        return d;
    }
    if (!cut.left && !cut.right)
        return d;
    const double top = inner.top() + (inner.height() - line) / 2;
    if (text.contains(u'\n')) {
        if (cut.right)
            d.right = QRectF(box.right() - edge - markWidth, top, markWidth, line);
        if (cut.left)
            d.left = QRectF(box.left() + edge, top, markWidth, line);
        return d;
    }
    // Where the line starts, as drawText places it.
    const double need = fm.horizontalAdvance(text);
    const double x0 = flags & Qt::AlignRight     ? inner.right() - need
                      : flags & Qt::AlignHCenter ? inner.left() + (inner.width() - need) / 2
                                                 : inner.left();
    const double lo = cut.left ? box.left() + edge + markWidth : -1e9;
    const double hi = cut.right ? box.right() - edge - markWidth : 1e9;
    const Stretch shown = wholeCharacters(fm, text, lo - x0, hi - x0);
    d.clip.setLeft(std::max(box.left(), x0 + shown.from));
    d.clip.setRight(std::min(box.right(), x0 + shown.to));
    if (cut.left)
        d.left = QRectF(d.clip.left() - markWidth, inner.top(), markWidth, inner.height());
    if (cut.right)
        d.right = QRectF(d.clip.right(), inner.top(), markWidth, inner.height());
    return d;
}

void markCut(QPainter &p, const CutDrawing &d, int flags, const QColor &background, const QColor &color)
{
    const auto mark = [&](const QRectF &at, bool right) {
        if (at.isEmpty())
            return;
        p.fillRect(at, background);
        p.setPen(color);
        // On the text's line: aligned in the cell as the text is.
        p.drawText(at, (right ? Qt::AlignLeft : Qt::AlignRight) | (flags & Qt::AlignVertical_Mask), cutMark(right));
    };
    mark(d.left, false);
    mark(d.right, true);
}

} // namespace

QColor colorFromBgr(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QFont faceFont(const QString &face, bool bold)
{
    QFont f;
    f.setFamilies({ face, drawingFamily(face, bold) });
    f.setBold(bold);
    return f;
}

QFont cellFont(const CellStyle &style, double scale)
{
    QFont f = faceFont(style.fontName, style.bold);
    f.setPixelSize(std::max(1, int(std::lround(style.fontSize * scale))));
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    f.setStrikeOut(style.strikeOut);
    return f;
}

int textWidthTwips(const CellStyle &style, const QString &text)
{
    // Measured at one twip per unit so no rounding of a screen size creeps in.
    const QFontMetricsF fm(cellFont(style, 1.0));
    double w = 0;
    for (const QString &line : text.split(u'\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return int(std::ceil(w + 2 * kPadTwips + 15));
}

int textHeightTwips(const CellStyle &style, const QString &text, int wrapWidthTwips)
{
    const QFontMetricsF fm(cellFont(style, 1.0));
    if (text.isEmpty())
        return int(std::ceil(fm.height() + 30));
    if (wrapWidthTwips > 0) {
        const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, wrapWidthTwips - 2 * kPadTwips), 1e7),
                                         Qt::TextWordWrap, text);
        return int(std::ceil(r.height() + 30));
    }
    return int(std::ceil(fm.height() * (text.count(u'\n') + 1) + 30));
}

void paintHeading(QPainter &p, const QRectF &rect, const QString &text, double scale, bool highlighted)
{
    p.fillRect(rect, highlighted ? QColor(0xD0, 0xD0, 0xD0) : QColor(0xEC, 0xEC, 0xEC));
    QPen pen(QColor(0x9A, 0x9A, 0x9A));
    pen.setWidthF(std::max(15 * scale, 0.5));
    p.setPen(pen);
    // All four sides: at fractional positions the next heading's fill covers the
    // line this one drew on their common edge, so each draws its own.
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
    QFont f(QStringLiteral("Sans"));
    f.setPixelSize(std::max(1, int(std::lround(170 * scale))));
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(rect, Qt::AlignCenter, text);
}

void paintCells(QPainter &p, const Workbook &book, const Sheet &s, const QVector<GridSpan> &rows,
                const QVector<GridSpan> &cols, const CellPaintOptions &o)
{
    if (rows.isEmpty() || cols.isEmpty())
        return;
    const double left = cols.front().pos, right = cols.back().pos + cols.back().size;
    const double top = rows.front().pos, bottom = rows.back().pos + rows.back().size;
    p.save();
    // A text may run into the blank beside the columns; all else stays within them.
    const double textLeft = std::isnan(o.spillLeft) ? left : std::min(left, o.spillLeft);
    const double textRight = std::isnan(o.spillRight) ? right : std::max(right, o.spillRight);
    p.setClipRect(QRectF(textLeft, top, textRight - textLeft, bottom - top));

    // Fills.
    p.fillRect(QRectF(left, top, right - left, bottom - top), Qt::white);
    if (!o.noColor)
        forEachStyledCell(book, s, rows, cols, [&](const GridSpan &r, const GridSpan &c, const CellStyle &st) {
            if (st.pattern != 0)
                p.fillRect(QRectF(c.pos, r.pos, c.size, r.size), colorFromBgr(st.patternFg));
        });

    // Grid lines.
    if (o.gridLines) {
        QPen grid(o.gridColor);
        grid.setWidthF(std::max(15 * o.scale, 0.5));
        p.setPen(grid);
        for (const GridSpan &r : rows)
            p.drawLine(QPointF(left, r.pos + r.size), QPointF(right, r.pos + r.size));
        for (const GridSpan &c : cols)
            p.drawLine(QPointF(c.pos + c.size, top), QPointF(c.pos + c.size, bottom));
    }

    // Texts. A text may run over empty neighbours, so each row is drawn across all columns.
    const double pad = kPadTwips * o.scale;
    QHash<quint32, QFont> fonts; // one font per style in view
    for (const GridSpan &r : rows) {
        for (int ci = 0; ci < cols.size(); ++ci) {
            const GridSpan &c = cols[ci];
            const Cell *cell = s.find(r.index, c.index);
            if (!cell || cell->kind == CellKind::Empty)
                continue;
            const CellStyle &st = book.styles.at(cell->style);
            const FormattedValue v = cellDisplay(*cell, st, o.showFormulas, o.showZeroValues);
            if (v.text.isEmpty() && v.fillPos < 0)
                continue;
            int h = st.hAlign;
            if (h == F1HAlignGeneral)
                h = cell->kind == CellKind::Number ? F1HAlignRight
                    : cell->kind == CellKind::Bool ? F1HAlignCenter
                                                   : F1HAlignLeft;
            QRectF box(c.pos, r.pos, c.size, r.size);
            int boxEnd = ci; // the column the room ends in, on the side a cut is marked
            const bool isText = cell->kind == CellKind::Text || cell->kind == CellKind::Formula;
            // A number never breaks across lines and is never cut: it is drawn whole, smaller
            // when need be, or marked. So is a text holding a number a formula formatted (a
            // FORMATFLOAT, "合计：1,234.00元"): its digits are the figure as much as a number's.
            // Any other text (a code of digits among them) is never marked as a figure.
            const bool isFigure = cell->kind == CellKind::Number
                                  || (cell->kind == CellKind::Text && v.fillPos < 0 && !cell->figure().isEmpty());
            if (isText && (!st.wordWrap || isFigure)) {
                if (h == F1HAlignLeft || h == F1HAlignCenterAcrossCells || h == F1HAlignCenter) {
                    for (int k = ci + 1; k < cols.size() && isEmptyCell(s, r.index, cols[k].index); ++k) {
                        if (h == F1HAlignCenterAcrossCells) {
                            const Cell *n = s.find(r.index, cols[k].index);
                            if (!n || book.styles.at(n->style).hAlign != F1HAlignCenterAcrossCells)
                                break;
                        } else if (h == F1HAlignCenter) {
                            break;
                        }
                        box.setRight(cols[k].pos + cols[k].size);
                        boxEnd = k;
                    }
                    // Past the last column drawn, into the page's blank, when all up to it is empty.
                    if (h == F1HAlignLeft && boxEnd == int(cols.size()) - 1 && !std::isnan(o.spillRight))
                        box.setRight(std::max(box.right(), o.spillRight));
                }
                if (h == F1HAlignRight) {
                    for (int k = ci - 1; k >= 0 && isEmptyCell(s, r.index, cols[k].index); --k) {
                        box.setLeft(cols[k].pos);
                        boxEnd = k;
                    }
                    if (boxEnd == 0 && !std::isnan(o.spillLeft))
                        box.setLeft(std::min(box.left(), o.spillLeft));
                }
            }
            auto fit = fonts.find(cell->style);
            if (fit == fonts.end())
                fit = fonts.insert(cell->style, cellFont(st, o.scale));
            const QFont &font = fit.value();
            p.setFont(font);
            QColor color = colorFromBgr(v.color ? *v.color : st.fontColor);
            if (o.noColor)
                color = Qt::black;
            p.setPen(color);
            int flags = st.vAlign == F1VAlignTop ? Qt::AlignTop : st.vAlign == F1VAlignCenter ? Qt::AlignVCenter
                                                                                               : Qt::AlignBottom;
            flags |= h == F1HAlignRight ? Qt::AlignRight
                     : (h == F1HAlignCenter || h == F1HAlignCenterAcrossCells) ? Qt::AlignHCenter
                     : h == F1HAlignJustify ? Qt::AlignJustify
                                            : Qt::AlignLeft;
            if (st.wordWrap && !isFigure)
                flags |= Qt::TextWordWrap;
            QString text = v.text;
            const QRectF inner = box.adjusted(pad, pad / 2, -pad, -pad / 2);
            const QFontMetricsF fm(font, p.device());
            if (v.fillPos >= 0) {
                const double fw = std::max(1.0, fm.horizontalAdvance(v.fillChar));
                const int extra = int((inner.width() - fm.horizontalAdvance(text)) / fw);
                text = v.filled(int(text.size()) + std::max(0, extra));
            }
            double shrink = 1.0;
            Cut cut;
            if (isFigure) {
                if (cell->kind == CellKind::Text && fm.horizontalAdvance(text) > inner.width())
                    text = text.trimmed();
                const FigureFit fitted = fitFigure(fm, text, inner.width(), *cell, st);
                text = fitted.text;
                shrink = fitted.shrink;
            } else if (v.fillPos < 0 && isText) {
                cut = textCut(fm, text, box, inner, flags);
                // A text a little too wide is drawn smaller, as a figure is; cut only beyond that.
                if ((cut.left || cut.right) && !(flags & Qt::TextWordWrap)) {
                    const QString trimmed = text.trimmed();
                    const TextFit fitted = fitText(TextKind::Text, fm, trimmed, inner.width());
                    if (!fitted.cut) {
                        text = trimmed;
                        shrink = fitted.shrink;
                        cut = {};
                    }
                }
            }
            const CutDrawing cutAt = cutDrawing(fm, text, cut, box, inner, flags);
            p.save();
            p.setClipRect(cutAt.clip, Qt::IntersectClip);
            if (shrink < 1.0) {
                p.translate(inner.topLeft());
                p.scale(shrink, shrink);
                p.drawText(QRectF(0, 0, inner.width() / shrink, inner.height() / shrink), flags, text);
            } else {
                p.drawText(inner, flags, text);
            }
            if (cut.left || cut.right || cut.bottom) {
                const Cell *under = s.find(r.index, cols[boxEnd].index);
                const CellStyle &ground = under ? book.styles.at(under->style) : st;
                const QColor background = o.noColor || ground.pattern == 0 ? QColor(Qt::white)
                                                                             : colorFromBgr(ground.patternFg);
                p.restore();
                p.save();
                p.setClipRect(box, Qt::IntersectClip);
                markCut(p, cutAt, flags & ~Qt::TextWordWrap, background, color);
            }
            p.restore();
        }
    }

    // Borders, after the texts so that lines stay whole.
    forEachStyledCell(book, s, rows, cols, [&](const GridSpan &r, const GridSpan &c, const CellStyle &st) {
        const double x0 = c.pos, x1 = c.pos + c.size, y0 = r.pos, y1 = r.pos + r.size;
        drawBorderLine(p, st.border(BorderSide::Left), {x0, y0}, {x0, y1}, o.scale, o.noColor, true);
        drawBorderLine(p, st.border(BorderSide::Right), {x1, y0}, {x1, y1}, o.scale, o.noColor, true);
        drawBorderLine(p, st.border(BorderSide::Top), {x0, y0}, {x1, y0}, o.scale, o.noColor, false);
        drawBorderLine(p, st.border(BorderSide::Bottom), {x0, y1}, {x1, y1}, o.scale, o.noColor, false);
    });
    p.restore();
}

} // namespace platform
