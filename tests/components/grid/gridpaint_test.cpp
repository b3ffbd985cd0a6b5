// How rows and cells are painted: the current row, a focused flat grid, one text baseline.
#include "components/widgets/grid/gxwritetext.h"
#include "gridfixture.h"
#include "platform/text/floatformat.h"
#include "support/figurereader.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

using namespace widgets;
using gridtest::GridForm;

namespace {

QColor highlight(const QWidget *w)
{
    return w->palette().color(QPalette::Highlight);
}

// A pixel of a data cell away from its text (the right end of a left-aligned cell).
QColor cellPixel(const QImage &image, TTsCustomDBGrid &grid, int dataCol, int dataRow)
{
    const QRect r = grid.CellRect(grid.DataToRawColumn(dataCol), dataRow + grid.TitleOffset());
    return QColor(image.pixel(grid.viewport()->mapTo(&grid, QPoint(r.right() - 3, r.center().y()))));
}

void focus(QWidget &form, QWidget *w)
{
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    w->setFocus();
    QApplication::processEvents();
}

} // namespace

// With whole-row selection or RowHighlight only the cursor's row is highlighted.
TEST(GridPaint, OnlyTheCurrentRowIsHighlighted)
{
    const struct
    {
        const char *name;
        bool rowSelect;
        bool rowHighlight;
    } cases[] = { { "RowSelect", true, false }, { "RowHighlight", false, true } };
    for (const auto &c : cases) {
        GridForm<> f(10);
        if (c.rowSelect)
            f.grid->SetOptions(f.grid->Options() | dgRowSelect);
        f.grid->setRowHighlight(c.rowHighlight);
        f.data.setRecNo(3);
        focus(f.form, f.grid);
        ASSERT_TRUE(f.grid->hasFocus()) << c.name;
        const QImage image = f.grid->grab().toImage();
        // RowHighlight leaves the current column itself to the focus colours.
        EXPECT_EQ(cellPixel(image, *f.grid, 1, 2), highlight(f.grid)) << c.name;
        for (int row : { 0, 1, 3, 5 })
            EXPECT_NE(cellPixel(image, *f.grid, 1, row), highlight(f.grid)) << c.name << " row " << row;
    }
}

// A focused flat grid shows its current cell in the highlight colours, as a selected cell.
TEST(GridPaint, FocusedFlatGridHighlightsTheCurrentCell)
{
    GridForm<TFlatDBGrid> f(5);
    f.data.setRecNo(2);
    f.grid->SetSelectedIndex(1);
    focus(f.form, f.grid);
    ASSERT_TRUE(f.grid->hasFocus());
    const QImage image = f.grid->grab().toImage();
    EXPECT_EQ(cellPixel(image, *f.grid, 1, 1), highlight(f.grid));
    EXPECT_NE(cellPixel(image, *f.grid, 0, 1), highlight(f.grid));
    EXPECT_NE(cellPixel(image, *f.grid, 1, 0), highlight(f.grid));
}

namespace {

// The lowest inked row of the first `width` pixels of an image.
int inkBottom(const QImage &image, int width)
{
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    return -1;
}

QImage written(const QString &text, const QFont &font, bool wordWrap = false)
{
    QImage image(120, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    GXWriteText(p, image.rect(), true, 2, 2, text, taLeftJustify, tlTop, wordWrap, false);
    return image;
}

} // namespace

// Digits sit on the same baseline whether or not Chinese text shares the cell.
TEST(GridPaint, DigitsAndChineseShareOneBaseline)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const int digitsWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("12")) - 1;
    const int alone = inkBottom(written(QStringLiteral("12"), font), digitsWidth);
    const int mixed = inkBottom(written(QStringLiteral("12国"), font), digitsWidth);
    ASSERT_GE(alone, 0);
    EXPECT_EQ(alone, mixed);
}

// In rows of several lines a wrapped text starts on the baseline single-line texts use, so a
// name and a number in one row line up.
TEST(GridPaint, WrappedTextStartsOnTheSingleLineBaseline)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const int digitsWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("12")) - 1;
    const int single = inkBottom(written(QStringLiteral("12"), font), digitsWidth);
    ASSERT_GE(single, 0);
    for (const QString &text : { QStringLiteral("12"), QStringLiteral("12\u56fd") })
        EXPECT_EQ(inkBottom(written(text, font, true), digitsWidth), single) << text.toStdString();
}

namespace {

QPixmap swatch(Qt::GlobalColor color)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(color);
    return pixmap;
}

bool cellHasColour(const QImage &image, TTsCustomDBGrid &grid, int rawCol, int row, QColor colour)
{
    const QRect r = grid.CellRect(rawCol, row);
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (QColor(image.pixel(grid.viewport()->mapTo(&grid, QPoint(x, y)))) == colour)
                return true;
    return false;
}

} // namespace

// A title with an image index shows that picture; a column with key pictures shows the one
// of each row's key, and the space bar steps the key.
TEST(GridPaint, TitleAndKeyPicturesFromImageLists)
{
    GridForm<> f(3);
    f.grid->SetTitleImages({ swatch(Qt::red), swatch(Qt::blue) });
    f.grid->Columns()[1]->Title()->SetImageIndex(1);
    TGXColumn *id = f.grid->Columns()[0];
    const QStringList keys { QStringLiteral("1"), QStringLiteral("2") };
    id->setKeyList(&keys);
    id->setImageList({ swatch(Qt::red), swatch(Qt::green) });
    id->DblClickNextValue = true;
    QApplication::processEvents();
    EXPECT_EQ(id->GetColumnType(), ctKeyImageList);
    const QImage image = f.grid->grab().toImage();
    EXPECT_TRUE(cellHasColour(image, *f.grid, f.grid->DataToRawColumn(1), 0, Qt::blue));
    EXPECT_FALSE(cellHasColour(image, *f.grid, f.grid->DataToRawColumn(2), 0, Qt::blue));
    const int col = f.grid->DataToRawColumn(0);
    const int top = f.grid->TitleOffset();
    EXPECT_EQ(QColor(image.pixel(f.grid->viewport()->mapTo(f.grid, f.grid->CellRect(col, top).center()))),
        QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(f.grid->viewport()->mapTo(f.grid, f.grid->CellRect(col, top + 1).center()))),
        QColor(Qt::green));
    // ID 3 is no key and NotInKeyListIndex is -1: no picture.
    EXPECT_FALSE(cellHasColour(image, *f.grid, col, top + 2, Qt::red));
    EXPECT_FALSE(cellHasColour(image, *f.grid, col, top + 2, Qt::green));

    f.data.First();
    f.grid->SetSelectedIndex(0);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(f.grid, &space);
    EXPECT_EQ(f.data.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
}

namespace {

// A record's QTY shown as "#,##0.00" in a column that lacks `short` of the figure's
// width, in a font big enough for the figure reader; what the grab of its cell reads.
struct FigureInGrid
{
    double value;
    TAlignment alignment;
    bool endEllipsis;
    bool footer;   // the column's sum in the footer rather than the cell
    bool wordWrap;
    double narrow; // the share of the figure's width the column gives it
    const char *read;
};

template<class Grid> QString figureReadOffTheGrid(const FigureInGrid &c)
{
    GridForm<Grid> f(2, QSize(800, 300));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    f.grid->setFont(font);
    f.grid->setFooterFont(font);
    platform::Field *qty = f.data.FieldByName(QStringLiteral("QTY"));
    qty->setDisplayFormat(QStringLiteral("#,##0.00"));
    // In the second record, away from the current cell's focus frame; the footer sums both.
    f.data.Last();
    f.data.Edit();
    qty->setAsFloat(c.value);
    f.data.Post();
    f.data.First();
    f.data.Edit();
    qty->setAsFloat(0);
    f.data.Post();
    f.grid->ColumnByName(QStringLiteral("ID"))->SetWidth(60);
    f.grid->ColumnByName(QStringLiteral("NAME"))->SetWidth(80);
    TGXColumn *column = f.grid->ColumnByName(QStringLiteral("QTY"));
    column->setFont(font);
    column->SetAlignment(c.alignment);
    column->setEndEllipsis(c.endEllipsis);
    column->SetWordWrap(c.wordWrap);
    if (c.wordWrap)
        f.grid->SetRowLines(2);
    if (c.footer) {
        column->CalcType = ctSum;
        column->SetShowCalcValue(true);
        f.grid->SetFooterRowCount(1);
        f.grid->SetShowCalcRow(true);
    }
    const int need = QFontMetrics(font).horizontalAdvance(platform::FormatFloat(QStringLiteral("#,##0.00"), c.value));
    column->SetWidth(int(need * c.narrow) + 6);
    QApplication::processEvents();
    const QImage image = f.grid->grab().toImage();
    const int row = c.footer ? f.grid->RowCount() - 1 : f.grid->TitleOffset() + 1;
    const QRect cell = f.grid->CellRect(f.grid->DataToRawColumn(column->Index()), row);
    const QRect strip(f.grid->viewport()->mapTo(f.grid, cell.topLeft()), cell.size());
    return testsupport::readFigure(image, strip.adjusted(1, 0, -1, 0), font);
}

} // namespace

// A figure too wide for its column is drawn whole, a little smaller, or marked "#": never its
// first or last digits only, nor an ellipsis in place of some of them.
TEST(GridPaint, AFigureTooWideForItsColumnIsDrawnWholeOrMarked)
{
    const FigureInGrid cases[] = { { 1234567.89, taRightJustify, false, false, false, 1.0, "1,234,567.89" },
        { 1234567.89, taRightJustify, false, false, false, 0.8, "1,234,567.89" },
        { -9876543.21, taLeftJustify, false, false, false, 0.8, "-9,876,543.21" },
        { 1234567.89, taCenter, false, false, false, 0.8, "1,234,567.89" },
        { 1234567.89, taLeftJustify, true, false, false, 0.8, "1,234,567.89" },
        { 1234567.89, taRightJustify, false, false, true, 0.8, "1,234,567.89" },
        { 1234567.89, taRightJustify, false, true, false, 0.8, "1,234,567.89" },
        { -9876543210.98, taRightJustify, false, false, false, 0.5, "#" },
        { -9876543210.98, taLeftJustify, true, true, false, 0.5, "#" } };
    for (const FigureInGrid &c : cases) for (const bool flat : { false, true }) {
        // The register's and the server window's grids are flat ones.
        const QString read = flat ? figureReadOffTheGrid<TFlatDBGrid>(c) : figureReadOffTheGrid<TTSDBMoneyGrid>(c);
        const std::string what = QStringLiteral("%1 aligned %2%3%4%5 at %6%7")
                                     .arg(c.value, 0, 'f', 2)
                                     .arg(int(c.alignment))
                                     .arg(c.endEllipsis ? QStringLiteral(" with ellipsis") : QString())
                                     .arg(c.footer ? QStringLiteral(" in the footer") : QString())
                                     .arg(c.wordWrap ? QStringLiteral(" wrapped") : QString())
                                     .arg(c.narrow)
                                     .arg(flat ? QStringLiteral(" (flat grid)") : QString())
                                     .toStdString();
        if (QString::fromLatin1(c.read) == QStringLiteral("#")) {
            EXPECT_FALSE(read.isEmpty()) << what;
            EXPECT_EQ(read.count(u'#'), read.size()) << what << ": " << read.toStdString();
        } else {
            EXPECT_EQ(read.toStdString(), c.read) << what;
        }
    }
}


namespace {

// The percentage a progress-bar column shows for QTY (its bar's maximum 100, so the bar is
// full), in a column `width` pixels wide; what the grab of the second record's cell reads.
QString percentageReadOffTheGrid(double value, int width)
{
    GridForm<TFlatDBGrid> f(2, QSize(800, 300));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    f.grid->setFont(font);
    f.data.Last();
    f.data.Edit();
    f.data.FieldByName(QStringLiteral("QTY"))->setAsFloat(value);
    f.data.Post();
    f.data.First();
    TGXColumn *column = f.grid->ColumnByName(QStringLiteral("QTY"));
    column->setFont(font);
    column->SetDisplayStyle(dsProgressBar);
    column->SetWidth(width);
    QApplication::processEvents();
    QImage image = f.grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The percentage is written in the window colour over the bar: its ink is what is white.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qGray(image.pixel(x, y)) > 230 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    const QRect cell = f.grid->CellRect(f.grid->DataToRawColumn(column->Index()), f.grid->TitleOffset() + 1);
    const QRect strip(f.grid->viewport()->mapTo(f.grid, cell.topLeft()), cell.size());
    return testsupport::readFigure(image, strip.adjusted(3, 3, -3, -3), font);
}

} // namespace

// The bar's percentage is a figure: in a narrow column it is drawn whole and smaller or marked,
// never cut at both ends to its middle digits. ("%" is no glyph the reader knows: it reads "?".)
TEST(GridPaint, AProgressBarsPercentageIsDrawnWholeOrMarked)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    const int need = QFontMetrics(font).horizontalAdvance(QStringLiteral("1234567.5%"));
    EXPECT_EQ(percentageReadOffTheGrid(1234567.5, need + 20).toStdString(), "1234567.5?");
    EXPECT_EQ(percentageReadOffTheGrid(1234567.5, int(need * 0.85)).toStdString(), "1234567.5?");
    const QString marked = percentageReadOffTheGrid(1234567.5, need / 2);
    EXPECT_FALSE(marked.isEmpty());
    EXPECT_EQ(marked.count(u'#'), marked.size()) << marked.toStdString();
}

namespace {

// A record's NAME, a text field holding a code of digits, in a column that gives it `narrow`
// of its width, in a font big enough for the figure reader; what the grab of its cell reads.
struct CodeInGrid
{
    double narrow;
    bool endEllipsis;
    bool wordWrap;
};

template<class Grid> QString codeReadOffTheGrid(const QString &code, const CodeInGrid &c)
{
    GridForm<Grid> f(2, QSize(800, 300));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    f.grid->setFont(font);
    f.data.Last();
    f.data.Edit();
    f.data.FieldByName(QStringLiteral("NAME"))->setAsString(code);
    f.data.Post();
    f.data.First();
    f.grid->ColumnByName(QStringLiteral("ID"))->SetWidth(60);
    TGXColumn *column = f.grid->ColumnByName(QStringLiteral("NAME"));
    column->setFont(font);
    column->setEndEllipsis(c.endEllipsis);
    column->SetWordWrap(c.wordWrap);
    if (c.wordWrap)
        f.grid->SetRowLines(2);
    column->SetWidth(int(QFontMetrics(font).horizontalAdvance(code) * c.narrow) + 6);
    QApplication::processEvents();
    const QImage image = f.grid->grab().toImage();
    const QRect cell = f.grid->CellRect(f.grid->DataToRawColumn(column->Index()), f.grid->TitleOffset() + 1);
    const QRect strip(f.grid->viewport()->mapTo(f.grid, cell.topLeft()), cell.size());
    return testsupport::readFigure(image, strip.adjusted(1, 0, -1, 0), font);
}

} // namespace

// A code of digits in a text column is a text: drawn whole, a little smaller, or its first
// whole digits and the cut mark; never the "#" of a figure too wide, nor digits and dots.
TEST(GridPaint, ACodeOfDigitsInATextColumnIsNeverMarkedAsAFigure)
{
    const QString code = QStringLiteral("2612160100"); // the fixture's NAME holds ten characters
    const CodeInGrid cases[] = {
        { 1.1, false, false },
        { 0.8, false, false },
        { 0.8, true, false },
        { 0.5, false, false },
        { 0.5, true, false },
        { 0.5, false, true },
    };
    for (const CodeInGrid &c : cases) for (const bool flat : { false, true }) {
        const QString read = flat ? codeReadOffTheGrid<TFlatDBGrid>(code, c) : codeReadOffTheGrid<TTSDBMoneyGrid>(code, c);
        const std::string what = QStringLiteral("at %1%2%3%4: %5")
                                     .arg(c.narrow)
                                     .arg(c.endEllipsis ? QStringLiteral(" with ellipsis") : QString())
                                     .arg(c.wordWrap ? QStringLiteral(" wrapped") : QString())
                                     .arg(flat ? QStringLiteral(" (flat grid)") : QString())
                                     .arg(read)
                                     .toStdString();
        if (c.narrow >= 2.0 / 3.0) {
            EXPECT_EQ(read, code) << what;
            continue;
        }
        // The mark reads as no figure character.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d{3,})\\?$")).match(read);
        ASSERT_TRUE(m.hasMatch()) << what;
        EXPECT_TRUE(code.startsWith(m.captured(1))) << what;
    }
}
