// The indicator column: dragging a row border there sizes every row; the form's own picture
// per row.
#include "gridfixture.h"
#include "platform/db/field.h"

#include <QImage>
#include <QMap>
#include <QPainter>
#include <QSet>

using namespace widgets;
using gridtest::GridForm;

namespace {

struct IndicatorForm : GridForm<>
{
    explicit IndicatorForm(int rows = 30)
        : GridForm<>(rows)
    {
        grid->SetOptions(grid->Options() | dgIndicator);
        grid->SetOptionsEx(grid->OptionsEx() | dghRowSizing);
        QApplication::processEvents();
    }
    void drag(QPoint from, QPoint to)
    {
        QWidget *vp = grid->viewport();
        QMouseEvent move0(QEvent::MouseMove, from, vp->mapToGlobal(from), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(vp, &move0);
        QMouseEvent press(
            QEvent::MouseButtonPress, from, vp->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &press);
        QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &move);
        QMouseEvent release(
            QEvent::MouseButtonRelease, to, vp->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(vp, &release);
    }
    // The bottom border of a data row, at x.
    QPoint rowBorder(int x, int dataRow) const
    {
        return QPoint(x, grid->CellRect(0, dataRow + grid->TitleOffset()).bottom() + 1);
    }
    int indicatorX() const { return grid->CellRect(0, grid->TitleOffset()).center().x(); }
    int dataX() const { return grid->CellRect(grid->DataToRawColumn(1), grid->TitleOffset()).center().x(); }
};

QColor pixelAt(const QImage &image, TTsCustomDBGrid &grid, QPoint viewportPoint)
{
    return QColor(image.pixel(grid.viewport()->mapTo(&grid, viewportPoint)));
}

} // namespace

TEST(GridRowSizing, ARowBorderDraggedInTheIndicatorSizesEveryRow)
{
    const struct
    {
        const char *name;
        bool inIndicator;
        bool rowSizing;
        bool titleBorder;
        bool grows;
    } cases[] = {
        { "indicator", true, true, false, true },
        { "data column", false, true, false, false },
        { "without dghRowSizing", true, false, false, false },
        { "title border", true, true, true, false },
    };
    for (const auto &c : cases) {
        IndicatorForm f;
        if (!c.rowSizing)
            f.grid->SetOptionsEx(f.grid->OptionsEx() & ~dghRowSizing);
        const int before = f.grid->DefaultRowHeight();
        const int rowsBefore = f.grid->VisibleDataRowCount();
        const int x = c.inIndicator ? f.indicatorX() : f.dataX();
        const QPoint from = c.titleBorder ? QPoint(x, f.grid->CellRect(0, 0).bottom() + 1) : f.rowBorder(x, 1);
        f.drag(from, from + QPoint(0, 12));
        if (c.grows) {
            EXPECT_EQ(f.grid->RowHeight(), before + 12) << c.name;
            EXPECT_EQ(f.grid->DefaultRowHeight(), before + 12) << c.name;
            // Every data row takes the height, not just the dragged one.
            for (int row = 0; row < f.grid->VisibleDataRowCount(); ++row)
                EXPECT_EQ(f.grid->RowHeights(row + f.grid->TitleOffset()), before + 12) << c.name << " row " << row;
            EXPECT_LT(f.grid->VisibleDataRowCount(), rowsBefore) << c.name;
        } else {
            EXPECT_EQ(f.grid->RowHeight(), 0) << c.name;
            EXPECT_EQ(f.grid->DefaultRowHeight(), before) << c.name;
            EXPECT_EQ(f.grid->RowHeights(f.grid->TitleOffset() + 1), before) << c.name;
        }
    }
}

// A height given in text lines gives way to the dragged pixel height.
TEST(GridRowSizing, DraggedHeightReplacesRowLines)
{
    IndicatorForm f;
    f.grid->SetRowLines(2);
    QApplication::processEvents();
    const int before = f.grid->DefaultRowHeight();
    const QPoint from = f.rowBorder(f.indicatorX(), 0);
    f.drag(from, from - QPoint(0, 5));
    EXPECT_EQ(f.grid->RowLines(), 0);
    EXPECT_EQ(f.grid->RowHeight(), before - 5);
    EXPECT_EQ(f.grid->DefaultRowHeight(), before - 5);
}

// Footer and spacer rows keep the heights the layout gives them.
TEST(GridRowSizing, OnlyDataRowBordersCanBeDragged)
{
    IndicatorForm f(3);
    f.grid->SetFooterRowCount(1);
    f.grid->SetShowCalcRow(true);
    QApplication::processEvents();
    const int x = f.indicatorX();
    const int spacer = f.grid->RowCount() - 2;
    const int footer = f.grid->RowCount() - 1;
    EXPECT_GE(f.grid->sizingRowAt(x, f.rowBorder(x, 0).y()), 0);
    EXPECT_EQ(f.grid->sizingRowAt(x, f.grid->CellRect(0, spacer).bottom() + 1), -1);
    EXPECT_EQ(f.grid->sizingRowAt(x, f.grid->CellRect(0, footer).bottom() + 1), -1);
}

TEST(GridIndicatorPicture, TheFormPicturesTheRowsItChooses)
{
    IndicatorForm f(10);
    f.grid->SetIndicatorBarWidth(20);
    QApplication::processEvents();
    QMap<int, int> idOfRow;
    f.grid->OnGetIndicatorParams = [&](TTsCustomDBGrid &g, int row, const QRect &rect, QPixmap &image) {
        EXPECT_EQ(image.size(), rect.size());
        const int dataRow = row - g.TitleOffset();
        if (dataRow < 0 || dataRow >= 10)
            return;
        const int id = f.data.FieldByName(QStringLiteral("ID"))->AsInteger();
        idOfRow[dataRow] = id;
        // Even records get a red picture; odd ones keep the grid's marks.
        if (id % 2 == 0) {
            QPainter painter(&image);
            painter.fillRect(image.rect(), Qt::red);
        }
    };
    f.data.setRecNo(3);
    const QImage image = f.grid->grab().toImage();
    // The handler sees each row's own record; the cursor stays where it was.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(idOfRow.value(row), row + 1) << row;
    EXPECT_EQ(f.data.RecNo(), 3);
    auto indicatorPixel = [&](int dataRow, int dx) {
        const QRect r = f.grid->CellRect(0, dataRow + f.grid->TitleOffset());
        return pixelAt(image, *f.grid, QPoint(r.left() + dx, r.center().y()));
    };
    EXPECT_EQ(indicatorPixel(1, 4), QColor(Qt::red));
    EXPECT_EQ(indicatorPixel(3, 4), QColor(Qt::red));
    EXPECT_NE(indicatorPixel(0, 4), QColor(Qt::red));
    // Record 3 is current and odd: its arrow is still drawn at the right of the cell.
    const QRect current = f.grid->CellRect(0, 2 + f.grid->TitleOffset());
    bool arrow = false;
    for (int x = current.left(); x <= current.right(); ++x)
        for (int y = current.top(); y <= current.bottom(); ++y)
            arrow = arrow || pixelAt(image, *f.grid, QPoint(x, y)) == QColor(Qt::black);
    EXPECT_TRUE(arrow);
    EXPECT_NE(indicatorPixel(2, 4), QColor(Qt::red));
}

namespace {

// The ink of the picture in an indicator cell: the pixels of one colour inside the cell,
// clear of its frame, relative to the cell's corner.
QSet<QPair<int, int>> indicatorInk(const QImage &image, TTsCustomDBGrid &grid, int dataRow, QColor ink)
{
    QSet<QPair<int, int>> out;
    const QRect cell = grid.CellRect(0, dataRow + grid.TitleOffset()).adjusted(2, 2, -2, -2);
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (pixelAt(image, grid, QPoint(x, y)) == ink)
                out.insert({ x - cell.left(), y - cell.top() });
    return out;
}

} // namespace

// Selected rows that are not the current one show the edit or insert picture while the
// dataset is in that state, and nothing while browsing; the current row shows its own.
TEST(GridIndicator, SelectedRowsShowTheEditAndInsertPictures)
{
    const struct
    {
        const char *name;
        platform::TDataSetState state;
    } cases[] = {
        { "browse", platform::dsBrowse },
        { "edit", platform::dsEdit },
        { "insert", platform::dsInsert },
    };
    for (const auto &c : cases) {
        IndicatorForm f(5);
        f.grid->SetOptions(f.grid->Options() | dgMultiSelect);
        for (int recNo : { 2, 4 }) {
            f.data.setRecNo(recNo);
            f.grid->SelectedRows().SetCurrentRowSelected(true);
        }
        f.data.First();
        if (c.state == platform::dsEdit)
            f.data.Edit();
        else if (c.state == platform::dsInsert)
            f.data.Append();
        QApplication::processEvents();
        ASSERT_EQ(f.data.State(), c.state) << c.name;
        const QImage image = f.grid->grab().toImage();
        const int current = f.grid->cursorDataRow();
        const QSet<QPair<int, int>> own = indicatorInk(image, *f.grid, current, Qt::black);
        EXPECT_FALSE(own.isEmpty()) << c.name;
        for (int dataRow : { 1, 3 }) {
            // White on the dark grey of a selected row.
            const QSet<QPair<int, int>> ink = indicatorInk(image, *f.grid, dataRow, Qt::white);
            if (c.state == platform::dsBrowse)
                EXPECT_TRUE(ink.isEmpty()) << c.name << " row " << dataRow;
            else
                EXPECT_EQ(ink, own) << c.name << " row " << dataRow;
        }
        // A row neither current nor selected has no picture.
        EXPECT_TRUE(indicatorInk(image, *f.grid, 2, Qt::black).isEmpty()) << c.name;
        if (f.data.State() != platform::dsBrowse)
            f.data.Cancel();
    }
}
