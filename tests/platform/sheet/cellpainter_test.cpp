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

// A figure a formula gave as text (its place in the text marked, as the report engine enters
// it), in column B between two cells that hold something, so it has its own cell's room only.
// What the picture of that room reads, the words and units around it left out.
struct TextFigureCase
{
    const char *text;
    const char *figure; // the formatted number in it
    int align;
    int narrower; // twips the column lacks for the whole text
    bool marked;  // the room is too narrow: "#"
};

void PrintTo(const TextFigureCase &c, std::ostream *os)
{
    *os << c.text << " aligned " << c.align << ", " << c.narrower << " twips short";
}

class TextFigure : public testing::TestWithParam<TextFigureCase>
{
};

// Drawn in column B of `book` `width` twips wide, between filled neighbours: what column B reads.
QString readColumnB(const TF1Book &book, int width)
{
    const QImage image = drawnRow(book, 1500, width);
    const QRect b(int(std::ceil(1500 * kScale)), 0, int(width * kScale) - 1, image.height());
    return testsupport::readFigure(image, b, cellFont(styleOf(book, 1, 2), kScale));
}

TEST_P(TextFigure, IsDrawnWholeOrMarkedNeverCut)
{
    const TextFigureCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text), figure = QString::fromUtf8(c.figure);
    for (const bool bold : { false, true }) {
        TF1Book book;
        book.SetTextRC(1, 1, QStringLiteral("a"));
        book.SetTextRC(1, 2, text, FigureSpan { text.indexOf(figure), figure.size() });
        book.SetTextRC(1, 3, QStringLiteral("c"));
        book.SetSelection(1, 2, 1, 2);
        book.SetHAlign(c.align);
        book.SetFontBold(bold);
        const int width = textWidthTwips(styleOf(book, 1, 2), text) - c.narrower;
        // The words and units around the figure are no glyphs the reader knows.
        const QString read = readColumnB(book, width).remove(QRegularExpression(QStringLiteral("^[?:]+|\\?+$")));
        if (c.marked) {
            EXPECT_FALSE(read.isEmpty()) << "bold " << bold;
            EXPECT_EQ(read.count(u'#'), read.size()) << read.toStdString() << " bold " << bold;
        } else {
            EXPECT_EQ(read, figure) << "bold " << bold;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Figures, TextFigure,
    testing::Values(TextFigureCase { "9,999,999,999.99", "9,999,999,999.99", F1HAlignRight, 0, false },
        TextFigureCase { "9,999,999,999.99", "9,999,999,999.99", F1HAlignRight, 150, false },
        TextFigureCase { "-9,876,543,210.98", "-9,876,543,210.98", F1HAlignRight, 150, false },
        TextFigureCase { "136,913,579.02", "136,913,579.02", F1HAlignLeft, 150, false },
        TextFigureCase { "136,913,579.02", "136,913,579.02", F1HAlignGeneral, 150, false },
        TextFigureCase { "-136,913,579.02", "-136,913,579.02", F1HAlignCenter, 150, false },
        TextFigureCase { "合计 136,913,579.02", "136,913,579.02", F1HAlignLeft, 200, false },
        TextFigureCase { "合计: -9,876,543,210.98", "-9,876,543,210.98", F1HAlignRight, 200, false },
        // Written the way a shop writes them: a word or a unit after the figure, or both.
        TextFigureCase { "1,234,567.89元", "1,234,567.89", F1HAlignRight, 200, false },
        TextFigureCase { "-9,876,543,210.98元", "-9,876,543,210.98", F1HAlignRight, 250, false },
        TextFigureCase { "小计 14,413,814.03元", "14,413,814.03", F1HAlignLeft, 250, false },
        TextFigureCase { "金额：1,234,567.89 元", "1,234,567.89", F1HAlignLeft, 250, false },
        TextFigureCase { "合计：137,037,035.80元", "137,037,035.80", F1HAlignCenter, 250, false },
        TextFigureCase { "共 4 笔", "4", F1HAlignRight, 100, false },
        TextFigureCase { "5 盒", "5", F1HAlignRight, 60, false },
        TextFigureCase { "净重 12.345kg", "12.345", F1HAlignLeft, 150, false },
        // Half the room it needs: no shrinking keeps that readable, the cell is marked.
        TextFigureCase { "-9,876,543,210.98", "-9,876,543,210.98", F1HAlignRight, 800, true },
        TextFigureCase { "合计 136,913,579.02", "136,913,579.02", F1HAlignLeft, 900, true },
        TextFigureCase { "-9,876,543,210.98元", "-9,876,543,210.98", F1HAlignRight, 900, true },
        TextFigureCase { "合计：137,037,035.80元", "137,037,035.80", F1HAlignLeft, 1100, true }));

// A code is a text however many digits it has (a text field's value, as the report engine
// enters it): drawn whole where it fits a little smaller, else cut with a mark at the cut edge
// and whole digits beside it; never replaced by "#", never some digits without the mark.
TEST(CodeText, IsDrawnWholeOrCutWithAMarkNeverMarkedAsAFigure)
{
    const QString code = QStringLiteral("26121601001010010001");
    const struct
    {
        int align;
        int width; // twips; 0: what the code needs less 150
    } cases[] = { { F1HAlignGeneral, 0 }, { F1HAlignRight, 0 }, { F1HAlignGeneral, kDefaultColWidth },
        { F1HAlignLeft, kDefaultColWidth }, { F1HAlignRight, kDefaultColWidth }, { F1HAlignCenter, kDefaultColWidth } };
    for (const auto &c : cases) {
        TF1Book book;
        book.SetTextRC(1, 1, QStringLiteral("a"));
        book.SetTextRC(1, 2, code);
        book.SetTextRC(1, 3, QStringLiteral("c"));
        book.SetSelection(1, 2, 1, 2);
        book.SetHAlign(c.align);
        const int width = c.width > 0 ? c.width : textWidthTwips(styleOf(book, 1, 2), code) - 150;
        const QString read = readColumnB(book, width);
        const std::string where = std::to_string(c.align) + " in " + std::to_string(width);
        EXPECT_FALSE(read.contains(u'#')) << read.toStdString() << ": " << where;
        if (c.width == 0) {
            EXPECT_EQ(read, code) << where;
            continue;
        }
        // The mark reads as no digit; the digits beside it are the code's own, whole.
        const bool left = c.align == F1HAlignRight || c.align == F1HAlignCenter;
        const bool right = c.align != F1HAlignRight;
        EXPECT_EQ(read.startsWith(u'?'), left) << read.toStdString() << ": " << where;
        EXPECT_EQ(read.endsWith(u'?'), right) << read.toStdString() << ": " << where;
        const QString digits = read.mid(left ? 1 : 0, read.size() - left - right);
        EXPECT_GE(digits.size(), 5) << read.toStdString() << ": " << where;
        EXPECT_FALSE(digits.contains(u'?')) << read.toStdString() << ": " << where;
        if (!left)
            EXPECT_TRUE(code.startsWith(digits)) << read.toStdString() << ": " << where;
        else if (!right)
            EXPECT_TRUE(code.endsWith(digits)) << read.toStdString() << ": " << where;
        else
            EXPECT_TRUE(code.contains(digits)) << read.toStdString() << ": " << where;
    }
}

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
// the cut shows: the mark (a solid triangle, not dots a reader takes for nothing) beside the
// last whole character at the cut edge.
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
            const QRectF mark = fm.tightBoundingRect(cutMark(true));
            const int glyph = int(fm.horizontalAdvance(name.left(1))) + 1;
            const auto inked = [&](int x) {
                for (int y = 0; y < image.height(); ++y)
                    if (qGray(image.pixel(x, y)) < 160)
                        return true;
                return false;
            };
            const int b0 = int(std::ceil(600 * kScale)) + 1, b1 = int((600 + width) * kScale) - 1;
            for (const auto &[marked, fromRight] : { std::pair { c.left, false }, std::pair { c.right, true } }) {
                if (!marked)
                    continue;
                // The first run of inked columns from the cut edge inwards.
                int x = fromRight ? b1 : b0;
                const int step = fromRight ? -1 : 1;
                int blank = 0;
                while (!inked(x) && blank < 2 * glyph) {
                    x += step;
                    ++blank;
                }
                if (!cut) {
                    EXPECT_GE(blank, glyph) << "room left over is blank: " << c.align;
                    continue;
                }
                ASSERT_LT(blank, glyph + int(mark.width()) + 4) << "ink near the cut edge: " << c.align;
                int run = 0;
                while (inked(x)) {
                    x += step;
                    ++run;
                }
                EXPECT_NEAR(run, mark.width(), 3) << "the mark, not part of a character: " << c.align;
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

// A date-time is a figure too: whole, drawn a little smaller, or marked; never shown without
// its seconds, which would read as another time (the designer gives its column the room).
TEST(DateTimeFigure, ShrinksThenMarksNeverDropsItsSeconds)
{
    const double lastSecond = dateTimeToSerial(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    const struct
    {
        const char *format;
        double share; // of the width the whole date-time needs; 0: a fresh column
        const char *read;
    } cases[] = { { "yyyy-mm-dd hh:mm:ss", 1, "2024-12-3123:59:59" },
        { "yyyy-mm-dd hh:mm:ss", 0.8, "2024-12-3123:59:59" }, { "yyyy-mm-dd hh:mm:ss", 0, "#" },
        { "yyyy-mm-dd hh:mm:ss", 0.4, "#" }, { "yyyy-mm-dd", 0.75, "2024-12-31" }, { "yyyy-mm-dd", 0.5, "#" },
        { "hh:mm:ss", 0.55, "#" }, { "hh:mm:ss", 0.3, "#" } };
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
