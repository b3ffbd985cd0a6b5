// What the sheet draws for a figure is what a person reads off the picture: never its last
// digits only.
#include <QFontMetricsF>
#include <QDateTime>
#include <QImage>
#include <QRegularExpression>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/sheet/cellpainter.h"
#include "platform/sheet/f1book.h"
#include "platform/sheet/numberformat.h"
#include "support/figurereader.h"

using namespace platform;

namespace {

constexpr double kScale = 4.0 / 15; // four times the screen's pixels per twip: glyphs big enough to read

struct FigureCase
{
    const char *format;
    double value;
    const char *shown;   // the figure as its format gives it
    int narrower;        // twips the column lacks for the figure
    const char *read;    // what the picture shows; "#" for the too-wide mark
};

void PrintTo(const FigureCase &c, std::ostream *os)
{
    *os << c.shown << " in " << c.format << ", " << c.narrower << " twips short";
}

class CellFigure : public testing::TestWithParam<FigureCase>
{
};

// One row of three columns, A and C `side` twips wide and B `width`, drawn as the view and the
// printer draw it, four times the screen's size.
QImage drawnRow(const TF1Book &book, int side, int width)
{
    const int height = book.sheet().rowHeight(1);
    const QVector<GridSpan> rows { { 1, 0, height * kScale } };
    const QVector<GridSpan> cols { { 1, 0, side * kScale }, { 2, side * kScale, width * kScale },
        { 3, (side + width) * kScale, side * kScale } };
    QImage image(int((2 * side + width) * kScale) + 2, int(height * kScale) + 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    CellPaintOptions o;
    o.scale = kScale;
    o.gridLines = false;
    paintCells(p, book.workbook(), book.sheet(), rows, cols, o);
    return image;
}

// The figure in column B of a one-row sheet whose neighbours are empty, drawn as the view
// and the printer draw it; what the picture of column B reads.
QString drawnFigure(const FigureCase &c, bool bold)
{
    TF1Book book;
    book.SetNumberRC(1, 2, c.value);
    book.SetSelection(1, 2, 1, 2);
    book.SetNumberFormat(QString::fromUtf8(c.format));
    book.SetFontBold(bold);
    const Cell *cell = book.sheet().find(1, 2);
    const CellStyle &style = book.workbook().styles.at(cell->style);
    const int fits = textWidthTwips(style, QString::fromUtf8(c.shown));
    const int width = fits - c.narrower;
    const QImage image = drawnRow(book, 1500, width);
    // Column B only: a figure that runs over its edges is no figure of this cell.
    const QRect b(int(std::ceil(1500 * kScale)), 0, int(width * kScale) - 1, image.height());
    return testsupport::readFigure(image, b, cellFont(style, kScale));
}

TEST_P(CellFigure, IsDrawnWholeOrMarked)
{
    const FigureCase &c = GetParam();
    for (const bool bold : { false, true }) {
        const QString read = drawnFigure(c, bold);
        if (QString::fromUtf8(c.read) == QStringLiteral("#")) {
            EXPECT_FALSE(read.isEmpty());
            EXPECT_EQ(read.count(u'#'), read.size()) << read.toStdString() << " bold " << bold;
        } else {
            EXPECT_EQ(read.toStdString(), c.read) << "bold " << bold;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Figures, CellFigure,
    testing::Values(FigureCase { "#,##0.00", 1234567.89, "1,234,567.89", 0, "1,234,567.89" },
        // One digit (about 100 twips at 9 points) too narrow: drawn a little smaller, whole.
        FigureCase { "#,##0.00", 1234567.89, "1,234,567.89", 100, "1,234,567.89" },
        FigureCase { "#,##0.00", -123456.78, "-123,456.78", 100, "-123,456.78" },
        FigureCase { "General", 12345678.9, "12345678.9", 100, "12345678.9" },
        FigureCase { "0.00", 157741614493.02, "157741614493.02", 150, "157741614493.02" },
        // Half as wide as the figure: no shrinking keeps that readable, the cell is marked.
        FigureCase { "#,##0.00", 157741614493.02, "157,741,614,493.02", 900, "#" },
        FigureCase { "#,##0.00", -123456.78, "-123,456.78", 500, "#" }));

const CellStyle &styleOf(const TF1Book &book, int row, int col)
{
    return book.workbook().styles.at(book.sheet().find(row, col)->style);
}

// A figure a formula gave as text, in column B between two cells that hold something, so it
// has its own cell's room only. What the picture of that room reads, its word left out.
struct TextFigureCase
{
    const char *text;
    int align;
    int narrower;     // twips the column lacks for the whole text
    const char *read; // the figure; "#" for the too-wide mark
};

void PrintTo(const TextFigureCase &c, std::ostream *os)
{
    *os << c.text << " aligned " << c.align << ", " << c.narrower << " twips short";
}

class TextFigure : public testing::TestWithParam<TextFigureCase>
{
};

TEST_P(TextFigure, IsDrawnWholeOrMarkedNeverCut)
{
    const TextFigureCase &c = GetParam();
    for (const bool bold : { false, true }) {
        TF1Book book;
        book.SetTextRC(1, 1, QStringLiteral("a"));
        book.SetTextRC(1, 2, QString::fromUtf8(c.text));
        book.SetTextRC(1, 3, QStringLiteral("c"));
        book.SetSelection(1, 2, 1, 2);
        book.SetHAlign(c.align);
        book.SetFontBold(bold);
        const CellStyle &style = styleOf(book, 1, 2);
        const int width = textWidthTwips(style, QString::fromUtf8(c.text)) - c.narrower;
        const QImage image = drawnRow(book, 1500, width);
        const QRect b(int(std::ceil(1500 * kScale)), 0, int(width * kScale) - 1, image.height());
        // The word before the figure is no glyph the reader knows.
        const QString read = testsupport::readFigure(image, b, cellFont(style, kScale))
                                 .remove(QRegularExpression(QStringLiteral("^[?:]+")));
        if (QString::fromUtf8(c.read) == QStringLiteral("#")) {
            EXPECT_FALSE(read.isEmpty()) << "bold " << bold;
            EXPECT_EQ(read.count(u'#'), read.size()) << read.toStdString() << " bold " << bold;
        } else {
            EXPECT_EQ(read.toStdString(), c.read) << "bold " << bold;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Figures, TextFigure,
    testing::Values(TextFigureCase { "9,999,999,999.99", F1HAlignRight, 0, "9,999,999,999.99" },
        TextFigureCase { "9,999,999,999.99", F1HAlignRight, 150, "9,999,999,999.99" },
        TextFigureCase { "-9,876,543,210.98", F1HAlignRight, 150, "-9,876,543,210.98" },
        TextFigureCase { "136,913,579.02", F1HAlignLeft, 150, "136,913,579.02" },
        TextFigureCase { "136,913,579.02", F1HAlignGeneral, 150, "136,913,579.02" },
        TextFigureCase { "-136,913,579.02", F1HAlignCenter, 150, "-136,913,579.02" },
        TextFigureCase { "合计 136,913,579.02", F1HAlignLeft, 200, "136,913,579.02" },
        TextFigureCase { "合计: -9,876,543,210.98", F1HAlignRight, 200, "-9,876,543,210.98" },
        // Half the room it needs: no shrinking keeps that readable, the cell is marked.
        TextFigureCase { "-9,876,543,210.98", F1HAlignRight, 800, "#" },
        TextFigureCase { "合计 136,913,579.02", F1HAlignLeft, 900, "#" }));

// With its neighbour empty a figure takes the room beside it, as any text does, and is drawn
// there whole at its own size.
TEST(TextFigureRoom, RunsOverAnEmptyNeighbourWhole)
{
    for (const int align : { F1HAlignLeft, F1HAlignRight }) {
        TF1Book book;
        const QString figure = QStringLiteral("-9,876,543,210.98");
        const int cell = align == F1HAlignLeft ? 1 : 3;
        book.SetTextRC(1, cell, figure);
        book.SetSelection(1, cell, 1, cell);
        book.SetHAlign(align);
        const CellStyle &style = styleOf(book, 1, cell);
        const int side = textWidthTwips(style, figure) * 2 / 3;
        const QImage image = drawnRow(book, side, side);
        EXPECT_EQ(testsupport::readFigure(image, image.rect(), cellFont(style, kScale)), figure) << align;
    }
}

// A text that is no figure still runs over empty neighbours and is cut at a filled one, but
// the cut shows: an ellipsis at the cut edge, where the text's own glyphs would reach the top.
TEST(CutText, IsMarkedAtTheCutEdge)
{
    const QString name = QStringLiteral("天然矿泉水特大号装二十四瓶");
    const struct
    {
        int align;
        bool left, right; // where the cell's edge should show the mark
    } cases[] = { { F1HAlignLeft, false, true }, { F1HAlignRight, true, false }, { F1HAlignCenter, true, true } };
    for (const auto &c : cases) {
        for (const bool cut : { true, false }) {
            TF1Book book;
            book.SetTextRC(1, 1, QStringLiteral("a"));
            book.SetTextRC(1, 2, name);
            book.SetTextRC(1, 3, QStringLiteral("c"));
            book.SetSelection(1, 2, 1, 2);
            book.SetHAlign(c.align);
            const CellStyle &style = styleOf(book, 1, 2);
            const int whole = textWidthTwips(style, name);
            const int width = cut ? whole / 2 : whole + 800;
            const QImage image = drawnRow(book, 600, width);
            const QFontMetricsF fm(cellFont(style, kScale));
            const int band = int(fm.horizontalAdvance(QStringLiteral("\u2026"))) + 1;
            // Inked rows of a band of the cell (pixels of column B only).
            const auto inkRows = [&](int x0) {
                int top = image.height(), bottom = -1;
                for (int x = x0; x < x0 + band; ++x)
                    for (int y = 0; y < image.height(); ++y)
                        if (qGray(image.pixel(x, y)) < 160) {
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                        }
                return std::pair { top, bottom };
            };
            const int b0 = int(std::ceil(600 * kScale)) + 1, b1 = int((600 + width) * kScale) - 1;
            const auto [textTop, textBottom] = inkRows((b0 + b1) / 2 - band / 2);
            ASSERT_LT(textTop, textBottom) << "the text's middle is drawn";
            for (const auto &[side, marked] : { std::pair { b0, c.left }, std::pair { b1 - band, c.right } }) {
                if (!marked)
                    continue;
                const auto [top, bottom] = inkRows(side);
                if (cut) {
                    // Dots on the baseline: ink, but none in the upper half of the text's line.
                    EXPECT_GE(bottom, top) << c.align << " at " << side;
                    EXPECT_GT(top, (textTop + textBottom) / 2) << c.align << " at " << side;
                } else {
                    EXPECT_EQ(bottom, -1) << "room left over is blank: " << c.align << " at " << side;
                }
            }
        }
    }
}

// General in a column too narrow for its fifteen digits rounds its decimals to the column, as
// a spreadsheet's does; "#" only when the whole part cannot fit.
TEST(GeneralFigure, RoundsToItsColumnBeforeItMarks)
{
    const struct
    {
        double value;
        int width; // twips
        bool marked;
    } cases[] = { { 1.25 / 3, kDefaultColWidth, false }, { 0.0001 / 0.333, kDefaultColWidth, false },
        { 7.913333333333333, kDefaultColWidth, false }, { 14413814.0507123, kDefaultColWidth, false },
        { -2.5 / 3, kDefaultColWidth, false }, { -14413814.0507123, kDefaultColWidth, false },
        { 14413814.0507123, 500, true }, { -123456789012.5, 600, true } };
    for (const auto &c : cases) {
        TF1Book book;
        book.SetTextRC(1, 1, QStringLiteral("a"));
        book.SetNumberRC(1, 2, c.value);
        book.SetTextRC(1, 3, QStringLiteral("c"));
        const CellStyle &style = styleOf(book, 1, 2);
        const QString full = generalNumberText(c.value);
        const QImage image = drawnRow(book, 1500, c.width);
        const QRect b(int(std::ceil(1500 * kScale)), 0, int(c.width * kScale) - 1, image.height());
        const QString read = testsupport::readFigure(image, b, cellFont(style, kScale));
        if (c.marked) {
            EXPECT_FALSE(read.isEmpty());
            EXPECT_EQ(read.count(u'#'), read.size()) << read.toStdString();
            continue;
        }
        // Every digit (drawn a little smaller), or the value to as many decimals as the column
        // holds at its own size: one more would not fit.
        if (read == full)
            continue;
        int decimals = -1;
        for (int d = 0; d < 15; ++d)
            if (generalNumberText(c.value, d) == read)
                decimals = d;
        ASSERT_GE(decimals, 0) << read.toStdString() << " is not " << full.toStdString() << " rounded";
        EXPECT_GT(textWidthTwips(style, generalNumberText(c.value, decimals + 1)), c.width - 60) << read.toStdString();
        EXPECT_TRUE(read.contains(u'.') || std::fabs(c.value) < 0.001) << read.toStdString();
    }
}

// A date-time is a figure too: whole, drawn a little smaller, without its seconds (cut, never
// rounded up) where that is what the column lacks, and marked only when even that is too wide.
TEST(DateTimeFigure, ShrinksThenDropsItsSecondsBeforeItMarks)
{
    const double lastSecond = dateTimeToSerial(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    const struct
    {
        const char *format;
        double share; // of the width the whole date-time needs; 0: a fresh column
        const char *read;
    } cases[] = { { "yyyy-mm-dd hh:mm:ss", 1, "2024-12-3123:59:59" },
        { "yyyy-mm-dd hh:mm:ss", 0.8, "2024-12-3123:59:59" }, { "yyyy-mm-dd hh:mm:ss", 0, "2024-12-3123:59" },
        { "yyyy-mm-dd hh:mm:ss", 0.4, "#" }, { "yyyy-mm-dd", 0.75, "2024-12-31" }, { "yyyy-mm-dd", 0.5, "#" },
        { "hh:mm:ss", 0.55, "23:59" }, { "hh:mm:ss", 0.3, "#" } };
    for (const auto &c : cases) {
        TF1Book book;
        book.SetTextRC(1, 1, QStringLiteral("a"));
        book.SetNumberRC(1, 2, lastSecond);
        book.SetTextRC(1, 3, QStringLiteral("c"));
        book.SetSelection(1, 2, 1, 2);
        book.SetNumberFormat(QString::fromUtf8(c.format));
        const CellStyle &style = styleOf(book, 1, 2);
        const int whole = textWidthTwips(style, formatNumber(style.numberFormat, lastSecond).text);
        const int width = c.share > 0 ? int(whole * c.share) : kDefaultColWidth;
        const QImage image = drawnRow(book, 1500, width);
        const QRect b(int(std::ceil(1500 * kScale)), 0, int(width * kScale) - 1, image.height());
        const QString read = testsupport::readFigure(image, b, cellFont(style, kScale));
        if (QString::fromUtf8(c.read) == QStringLiteral("#")) {
            EXPECT_FALSE(read.isEmpty()) << c.format << " in " << width;
            EXPECT_EQ(read.count(u'#'), read.size()) << c.format << " in " << width << ": " << read.toStdString();
        } else {
            EXPECT_EQ(read.toStdString(), c.read) << c.format << " in " << width;
        }
    }
}

} // namespace
