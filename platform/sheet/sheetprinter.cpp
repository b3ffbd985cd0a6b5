/*
 * Splits a sheet into pages and paints them on a paged Qt device. layout() works out the scale,
 * the repeated titles and the list of pages; pageCount() and print() both run it first, so they
 * count pages by the same rules. paintPage() turns one page's row and column numbers into pixel
 * spans, hands them to paintCells() and adds headings, header and footer. Sizes stay in twips
 * (1/1440 inch) until multiplied by m_scale, or by m_dpiScale for what the print scale must not
 * change. Margins or titles that leave no room, or a device that fails, end in EF1BookError.
 */
#include "platform/sheet/sheetprinter.h"

#include <QDateTime>
#include <QPainter>
#include <QPagedPaintDevice>
#include <algorithm>

#include "platform/sheet/sheeterror.h"

namespace platform {

namespace {

// Both heading sizes are twips before the print scale, so headings shrink and grow with the cells.
constexpr double kPrintRowHeadingTwips = 600;
constexpr double kPrintColHeadingTwips = 270;

double sumTwips(const QVector<int> &items, const std::function<int(int)> &size)
{
    double total = 0;
    for (int i : items)
        total += size(i);
    return total;
}

// Splits [first, last] into runs whose sizes fit `room`; a run always holds at least one item.
// `breaks` start a new run. A run does not end on an item of `keep` when the item can go on
// with the one after it (a header is not left alone at the foot of a page).
QVector<QVector<int>> splitRuns(int first, int last, double room, const std::function<int(int)> &size,
                                const QVector<int> &breaks, const QVector<int> &keep = {})
{
    QVector<QVector<int>> runs;
    QVector<int> cur;
    double used = 0;
    for (int i = first; i <= last; ++i) {
        const double s = size(i);
        const bool forced = breaks.contains(i);
        // With room 1000 and rows of 270, rows 1 to 3 take 810 and row 4 would make 1080, so it
        // starts a new run. An item larger than the room is still accepted into an empty run.
        if (!cur.isEmpty() && (used + s > room || forced)) {
            QVector<int> carried;
            double carriedSize = 0;
            // If row 3 in that case is a keep row, it moves over to join row 4 and leaves rows 1
            // and 2 behind. Items move only while they and the next one fit the room, and one
            // stays, so no run is left empty. A forced break carries nothing.
            if (!forced)
                while (cur.size() > 1 && keep.contains(cur.back()) && carriedSize + size(cur.back()) + s <= room) {
                    carriedSize += size(cur.back());
                    carried.prepend(cur.takeLast());
                }
            runs.append(cur);
            cur = carried;
            used = carriedSize;
        }
        cur.append(i);
        used += s;
    }
    if (!cur.isEmpty())
        runs.append(cur);
    return runs;
}

} // namespace

// A sheet index outside the book throws std::out_of_range from at().
SheetPrinter::SheetPrinter(const Workbook &book, int sheetIndex, const QString &documentName)
    : m_book(book)
    , m_sheet(book.sheets.at(size_t(sheetIndex)))
    , m_documentName(documentName)
{
}

// Text before any &L, &C or &R goes to the center. On page 2 of 5, "&LStock&R&P/&N" gives "Stock"
// on the left and "2/5" on the right. Codes work in either case.
SheetPrinter::HeaderParts SheetPrinter::expandHeader(const QString &text, int page, int pages,
                                                     const QString &sheetName, const QString &documentName)
{
    HeaderParts parts;
    QString *cur = &parts.center;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // An & at the very end has no code after it and is kept as text.
        if (c != u'&' || i + 1 >= text.size()) {
            *cur += c;
            continue;
        }
        const QChar code = text[++i].toUpper();
        switch (code.unicode()) {
        case u'L': cur = &parts.left; break;
        case u'C': cur = &parts.center; break;
        case u'R': cur = &parts.right; break;
        case u'P': *cur += QString::number(page); break;
        case u'N': *cur += QString::number(pages); break;
        case u'D': *cur += QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); break;
        case u'T': *cur += QTime::currentTime().toString(QStringLiteral("HH:mm")); break;
        case u'A': *cur += sheetName; break;
        case u'F': *cur += documentName; break;
        case u'&': *cur += u'&'; break;
        case u'"': {
            // &"font name": a font change; the name is skipped.
            const qsizetype end = text.indexOf(u'"', i + 1);
            // Without a closing quote the rest of the text is skipped.
            i = end < 0 ? text.size() : end;
            break;
        }
        // Only a size takes further digits with it: &12 is skipped whole, while the 2 in &B2 stays
        // as text.
        default:
            // &B, &I, &U and point sizes change the font only.
            while (i + 1 < text.size() && text[i + 1].isDigit() && code.isDigit())
                ++i;
            break;
        }
    }
    return parts;
}

// Changes the orientation on the device itself, and replaces the titles and pages of an earlier
// run, so it can be called again.
void SheetPrinter::layout(QPagedPaintDevice &printer)
{
    const PrintSettings &p = m_sheet.print;
    QPageLayout pageLayout = printer.pageLayout();
    // Full page mode puts the origin at the paper's corner, so the sheet's own margins are
    // measured from the edge and the device's are not added.
    pageLayout.setMode(QPageLayout::FullPageMode);
    pageLayout.setOrientation(p.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageLayout(pageLayout);
    const double dpi = printer.logicalDpiX();
    // Device pixels per twip: at 600 dpi a 1152-twip column is 480 pixels wide. The horizontal
    // resolution serves both directions.
    m_dpiScale = dpi / 1440.0;
    const QRectF page = printer.pageLayout().fullRectPixels(int(dpi));
    m_body = QRectF(page.left() + p.leftMargin * dpi, page.top() + p.topMargin * dpi,
                    page.width() - (p.leftMargin + p.rightMargin) * dpi,
                    page.height() - (p.topMargin + p.bottomMargin) * dpi);
    // A quarter inch must remain each way. This also catches margins that overlap and give a
    // negative size.
    if (m_body.width() < dpi / 4 || m_body.height() < dpi / 4)
        throw EF1BookError(QStringLiteral("页边距太大, 纸张上没有打印的地方"));

    // What to print: the print areas, or everything used.
    QVector<F1RangeRef> areas;
    parseRangeList(p.area, areas);
    // An empty sheet counts as one cell, so it still gives a page.
    const int lastRow = std::max(1, m_sheet.lastRow()), lastCol = std::max(1, m_sheet.lastCol());
    if (areas.isEmpty())
        areas.append(F1RangeRef{1, 1, lastRow, lastCol});
    // An area of whole columns is cut to the last used row, and one of whole rows to the last used
    // column, so that pages are not made for the unused rest of the sheet.
    for (F1RangeRef &a : areas) {
        a.EndRow = a.wholeCols() ? lastRow : a.EndRow;
        a.EndCol = a.wholeRows() ? lastCol : a.EndCol;
    }
    QVector<F1RangeRef> titles;
    parseRangeList(p.titles, titles);
    m_titleRows.clear();
    m_titleCols.clear();
    // Only whole rows or whole columns can repeat; other ranges among the titles are ignored.
    for (const F1RangeRef &t : titles) {
        if (t.wholeRows())
            for (int r = t.StartRow; r <= std::min(t.EndRow, kMaxRow); ++r)
                m_titleRows.append(r);
        else if (t.wholeCols())
            for (int c = t.StartCol; c <= std::min(t.EndCol, kMaxCol); ++c)
                m_titleCols.append(c);
    }

    const auto rowSize = [&](int r) { return m_sheet.rowHeight(r); };
    const auto colSize = [&](int c) { return m_sheet.colWidth(c); };
    m_headingW = p.rowHeading ? kPrintRowHeadingTwips : 0;
    m_headingH = p.colHeading ? kPrintColHeadingTwips : 0;

    // Scale: fixed, or the largest (up to 100 %) that fits the area on the asked pages.
    double scale = p.scale / 100.0;
    // Headings and titles count once for each page asked for, since each page reserves room for
    // them. One page across with 10080 twips of paper, 12000 of columns and 600 of headings gives
    // 10080 / 12600 = 0.8. The first area alone sets the scale for all areas. A count of 0 leaves
    // that direction free, and the scale does not go below 10 %.
    if (p.fitToPage) {
        scale = 1.0;
        const F1RangeRef &a = areas.front();
        QVector<int> rows, cols;
        for (int r = a.StartRow; r <= a.EndRow; ++r)
            rows.append(r);
        for (int c = a.StartCol; c <= a.EndCol; ++c)
            cols.append(c);
        const double w = sumTwips(cols, colSize), h = sumTwips(rows, rowSize);
        if (p.fitWidth > 0)
            scale = std::min(scale, p.fitWidth * m_body.width() / m_dpiScale
                                        / (w + p.fitWidth * (m_headingW + sumTwips(m_titleCols, colSize))));
        if (p.fitHeight > 0)
            scale = std::min(scale, p.fitHeight * m_body.height() / m_dpiScale
                                        / (h + p.fitHeight * (m_headingH + sumTwips(m_titleRows, rowSize))));
        scale = std::max(scale, 0.1);
    }
    m_scale = m_dpiScale * scale;

    // Room for the body's cells in unscaled twips: at 50 % the paper holds twice as many. Titles
    // are taken off for every page, even one that will not repeat them.
    const double roomW = m_body.width() / m_scale - m_headingW - sumTwips(m_titleCols, colSize);
    const double roomH = m_body.height() / m_scale - m_headingH - sumTwips(m_titleRows, rowSize);
    if (roomW <= 0 || roomH <= 0)
        throw EF1BookError(QStringLiteral("打印标题太大, 纸张上放不下"));

    m_pages.clear();
    // Each area starts on a new page. Forced breaks and keep marks apply to rows only.
    for (const F1RangeRef &a : areas) {
        const auto rowRuns = splitRuns(a.StartRow, a.EndRow, roomH, rowSize, m_sheet.rowPageBreaks,
                                          m_sheet.keepWithNextRows);
        const auto colRuns = splitRuns(a.StartCol, a.EndCol, roomW, colSize, {});
        if (p.leftToRight) {
            for (const auto &rr : rowRuns)
                for (const auto &cc : colRuns)
                    m_pages.append(Page{rr, cc});
        } else {
            for (const auto &cc : colRuns)
                for (const auto &rr : rowRuns)
                    m_pages.append(Page{rr, cc});
        }
    }
}

int SheetPrinter::pageCount(QPagedPaintDevice &printer)
{
    layout(printer);
    return int(m_pages.size());
}

void SheetPrinter::print(QPagedPaintDevice &printer)
{
    // Comes before the painter begins, as it changes the device's page layout and fills m_pages.
    layout(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        throw EF1BookError(QStringLiteral("无法开始打印"));
    for (int i = 0; i < m_pages.size(); ++i) {
        // The painter already starts on the first page, so asking for a new one there would leave
        // a blank sheet.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            throw EF1BookError(QStringLiteral("打印中断"));
        }
        paintPage(painter, m_pages[i], i + 1, int(m_pages.size()));
    }
    painter.end();
}

void SheetPrinter::paintPage(QPainter &painter, const Page &page, int number, int total)
{
    const PrintSettings &p = m_sheet.print;
    // Title rows and columns that the page's body already shows are not repeated.
    QVector<int> rows, cols;
    // With title rows 1 to 3, a page starting at row 40 shows all three first, one starting at row
    // 2 adds only row 1, and one starting at row 1 adds none.
    for (int r : m_titleRows)
        if (r < page.rows.front())
            rows.append(r);
    rows += page.rows;
    for (int c : m_titleCols)
        if (c < page.cols.front())
            cols.append(c);
    cols += page.cols;

    double w = m_headingW, h = m_headingH;
    for (int c : cols)
        w += m_sheet.colWidth(c);
    for (int r : rows)
        h += m_sheet.rowHeight(r);
    double ox = m_body.left(), oy = m_body.top();
    // The lower limit of 0 keeps content larger than the body at the margin instead of moving it
    // out past the margin.
    if (p.hCenter)
        ox += std::max(0.0, (m_body.width() - w * m_scale) / 2);
    if (p.vCenter)
        oy += std::max(0.0, (m_body.height() - h * m_scale) / 2);

    // Spans hold device pixels. The cells start after the heading strips, which are filled in
    // further down.
    QVector<GridSpan> rs, cs;
    double y = oy + m_headingH * m_scale;
    for (int r : rows) {
        const double sz = m_sheet.rowHeight(r) * m_scale;
        rs.append(GridSpan{r, y, sz});
        y += sz;
    }
    double x = ox + m_headingW * m_scale;
    for (int c : cols) {
        const double sz = m_sheet.colWidth(c) * m_scale;
        cs.append(GridSpan{c, x, sz});
        x += sz;
    }

    CellPaintOptions o;
    o.scale = m_scale;
    o.gridLines = p.gridLines;
    o.gridColor = p.noColor ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80);
    o.noColor = p.noColor;
    o.showZeroValues = m_sheet.showZeroValues;
    // A text at the edge of what is printed (a title wider than the columns) may take the
    // page's blank beside them, unless columns printed on another page stand there.
    int firstCol = page.cols.front(), lastCol = page.cols.back();
    for (const Page &other : m_pages) {
        firstCol = std::min(firstCol, other.cols.front());
        lastCol = std::max(lastCol, other.cols.back());
    }
    // Title columns and row headings stand to the left of the body's cells, so with either there
    // is no blank to take on that side. The outer columns are found over the pages of all areas.
    if (page.cols.front() == firstCol && m_titleCols.isEmpty() && !p.rowHeading)
        o.spillLeft = m_body.left();
    if (page.cols.back() == lastCol)
        o.spillRight = m_body.right();
    paintCells(painter, m_book, m_sheet, rs, cs, o);

    // Headings start from ox and oy, so they are centred together with the cells.
    if (p.colHeading)
        for (const GridSpan &c : cs)
            paintHeading(painter, QRectF(c.pos, oy, c.size, m_headingH * m_scale), columnName(c.index), m_scale,
                         false);
    if (p.rowHeading)
        for (const GridSpan &r : rs)
            paintHeading(painter, QRectF(ox, r.pos, m_headingW * m_scale, r.size), QString::number(r.index),
                         m_scale, false);

    // Header and footer in the top and bottom margins.
    const double dpi = m_dpiScale * 1440;
    // In full page mode the viewport is the whole paper, so header and footer margins count from
    // its edges and not from the body.
    const QRectF full = painter.viewport();
    QFont f = faceFont(m_book.styles.defaultStyle().fontName, false);
    // 200 twips are 10 points. Using m_dpiScale keeps this size the same at any print scale, and
    // the minimum of 1 is there because Qt does not accept a pixel size of 0.
    f.setPixelSize(std::max(1, int(std::lround(200 * m_dpiScale))));
    painter.setFont(f);
    painter.setPen(Qt::black);
    // The value at is the band's outer edge: its top for the header, its bottom for the footer.
    // The band is 400 twips high and as wide as the body, and the three parts are aligned within
    // it.
    const auto drawParts = [&](const QString &text, double at, Qt::Alignment v) {
        if (text.isEmpty())
            return;
        const HeaderParts parts = expandHeader(text, number, total, m_sheet.name, m_documentName);
        const double lineH = 400 * m_dpiScale;
        const QRectF band(m_body.left(), v == Qt::AlignTop ? at : at - lineH, m_body.width(), lineH);
        painter.drawText(band, Qt::AlignLeft | v, parts.left);
        painter.drawText(band, Qt::AlignHCenter | v, parts.center);
        painter.drawText(band, Qt::AlignRight | v, parts.right);
    };
    drawParts(p.header, full.top() + p.headerMargin * dpi, Qt::AlignTop);
    drawParts(p.footer, full.bottom() - p.footerMargin * dpi, Qt::AlignBottom);
}

} // namespace platform
