// What the sheet draws for a figure is what a person reads off the picture: never its last
// digits only.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/sheet/cellpainter.h"
#include "platform/sheet/f1book.h"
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
    const int height = book.sheet().rowHeight(1);

    const QVector<GridSpan> rows { { 1, 0, height * kScale } };
    const QVector<GridSpan> cols { { 1, 0, 1500 * kScale }, { 2, 1500 * kScale, width * kScale },
        { 3, (1500 + width) * kScale, 1500 * kScale } };
    QImage image(int((3000 + width) * kScale) + 2, int(height * kScale) + 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        CellPaintOptions o;
        o.scale = kScale;
        o.gridLines = false;
        paintCells(p, book.workbook(), book.sheet(), rows, cols, o);
    }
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

} // namespace
