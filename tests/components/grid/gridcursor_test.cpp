// The grid's pointers: where a click selects a row or a column, ticks a check box or opens a
// memo, as the mouse meets them.
#include "components/widgets/grid/gridcursors.h"
#include "gridfixture.h"

#include <utility>

using namespace widgets;

namespace {

// Named spots on the grid. CursorForm::at() turns each into a viewport point from the current cell
// rectangles, so the cases hold no coordinates.
enum CursorPlace {
    IndicatorFirstRow,
    IndicatorLastRow,
    TopLeftCorner,
    TitleStripBottom, // the bottom pixel row of NAME's title
    TitleStripTop, // the seventh pixel row from the bottom
    AboveTitleStrip, // the eighth
    FirstColumnTitleStrip,
    TitleBorder, // the border between NAME and NOTE
    CheckBoxCell, // DONE, the first data column
    MemoCell,
    TextCell,
    FooterCheckBoxCell,
};

// Three records of a check-box column, a text column and a memo column, with a footer.
struct CursorForm
{
    // With rows at 0 the dataset is open but empty. The options are added to the grid's defaults
    // and do not replace them, so a test can leave an option out only if the defaults lack it too.
    explicit CursorForm(TDBGridOptions options = dgMultiSelect | dgIndicator, int rows = 3)
    {
        // Every section of the grids' settings file is erased, so that nothing stored by an
        // earlier grid can alter the layout of this one.
        platform::IniFile ini(TTsCustomDBGrid::gridIniFileName());
        for (const QString &section : ini.ReadSections())
            ini.EraseSection(section);
        data.addField(QStringLiteral("DONE"), platform::ftString, 1);
        data.addField(QStringLiteral("NAME"), platform::ftString, 10);
        data.addField(QStringLiteral("NOTE"), platform::ftMemo);
        data.CreateDataSet();
        for (int i = 1; i <= rows; ++i)
            data.AppendRecord(
                { QStringLiteral("0"), QStringLiteral("N%1").arg(i), QStringLiteral("note %1").arg(i) });
        // Appending leaves the cursor on the last record; the tests start from the first.
        data.First();
        source.setDataSet(&data);
        grid = new TTSDBMoneyGrid(&form);
        grid->setGeometry(0, 0, 400, 300);
        for (const char *name : { "DONE", "NAME", "NOTE" }) {
            TGXColumn *c = grid->Columns().Add();
            c->setFieldName(QString::fromLatin1(name));
            c->setWidth(90);
        }
        grid->Columns().GetColumn(0)->SetDisplayStyle(dsCheckBoxes);
        grid->SetOptions(grid->Options() | options);
        grid->SetFooterRowCount(1);
        grid->SetShowCalcRow(true);
        grid->SetDataSource(&source);
        form.resize(400, 300);
        form.show();
        QApplication::processEvents();
    }
    // The grid has to go before the source and dataset it uses. Left to the form, it would outlive
    // both, because members are destroyed in reverse order and the form is declared first.
    ~CursorForm() { delete grid; }

    QRect cell(int rawCol, int row) const { return grid->CellRect(rawCol, row); }
    // The title row that touches the data is the one just above the first data row, hence
    // TitleOffset() - 1.
    QRect title(int dataCol) const { return cell(grid->DataToRawColumn(dataCol), grid->TitleOffset() - 1); }
    QPoint dataCell(int dataCol, int dataRow) const
    {
        return cell(grid->DataToRawColumn(dataCol), grid->TitleOffset() + dataRow).center();
    }
    QPoint at(CursorPlace place) const
    {
        switch (place) {
        case IndicatorFirstRow:
            return cell(0, grid->TitleOffset()).center();
        case IndicatorLastRow:
            // Needs at least one record: with none, the row worked out would be the title row.
            return cell(0, grid->TitleOffset() + data.RecordCount() - 1).center();
        case TopLeftCorner:
            return cell(0, 0).center();
        case TitleStripBottom:
            return QPoint(title(1).center().x(), title(1).bottom());
        case TitleStripTop:
            // bottom() is itself the last pixel row of the title, so subtracting 6 gives the
            // seventh row from the bottom and subtracting 7 the eighth. The two places straddle
            // the upper edge of the strip.
            return QPoint(title(1).center().x(), title(1).bottom() - 6);
        case AboveTitleStrip:
            return QPoint(title(1).center().x(), title(1).bottom() - 7);
        case FirstColumnTitleStrip:
            return QPoint(title(0).center().x(), title(0).bottom() - 1);
        case TitleBorder:
            // right() is the last pixel inside the cell, so the next one lies on the dividing
            // line.
            return QPoint(title(1).right() + 1, title(1).center().y());
        case CheckBoxCell:
            return dataCell(0, 0);
        case MemoCell:
            return dataCell(2, 0);
        case TextCell:
            return dataCell(1, 0);
        case FooterCheckBoxCell:
            // The footer is the last raw row. It lies under the check-box column but belongs to no
            // record.
            return cell(grid->DataToRawColumn(0), grid->RowCount() - 1).center();
        }
        return {};
    }
    // Moves the mouse there, no button held, and names the pointer the grid shows.
    QString pointerAt(CursorPlace place)
    {
        QWidget *vp = grid->viewport();
        const QPoint p = at(place);
        QMouseEvent move(
            QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent returns only after the grid has handled the move, so the cursor can be read
        // straight away.
        QApplication::sendEvent(vp, &move);
        return pointerName(vp->cursor());
    }
    // The standard pointers are told apart by shape. The grid's own all share the bitmap shape, so
    // they are compared by pixmap key and hot spot.
    static QString pointerName(const QCursor &cursor)
    {
        if (cursor.shape() == Qt::ArrowCursor)
            return QStringLiteral("arrow");
        if (cursor.shape() == Qt::SplitHCursor)
            return QStringLiteral("split");
        const std::pair<TGXGridCursor, const char *> ours[] = {
            { TGXGridCursor::ColumnSelect, "column" },
            { TGXGridCursor::RowSelect, "row" },
            { TGXGridCursor::CheckMark, "check" },
            { TGXGridCursor::NoteSheet, "memo" },
        };
        for (const auto &[kind, name] : ours) {
            const QCursor &c = gridCursor(kind);
            // The key is equal only for copies of the same pixmap, not for one drawn again with
            // the same picture. This works as long as gridCursor() keeps handing out the cursors
            // the grid itself sets.
            if (cursor.shape() == Qt::BitmapCursor && c.pixmap().cacheKey() == cursor.pixmap().cacheKey()
                && c.hotSpot() == cursor.hotSpot())
                return QString::fromLatin1(name);
        }
        return QStringLiteral("other");
    }

    QWidget form;
    platform::MemDataSet data;
    platform::DataSource source;
    TTSDBMoneyGrid *grid = nullptr;
};

struct PlaceAndPointer
{
    CursorPlace place;
    const char *pointer;
};

// Visits the places in turn on one form and carries on after a mismatch; setup and the place
// number tell the failures apart.
void expectPointers(CursorForm &f, std::initializer_list<PlaceAndPointer> cases, const char *setup)
{
    for (const PlaceAndPointer &c : cases)
        EXPECT_EQ(f.pointerAt(c.place), QString::fromLatin1(c.pointer)) << setup << ", place " << c.place;
}

TEST(GridCursor, EachAreaShowsItsPointer)
{
    CursorForm f;
    // The title must be taller than the strip by more than a pixel, or the place just above the
    // strip would not be inside the title at all.
    ASSERT_GT(f.title(1).height(), TTsCustomDBGrid::ColSelectionAreaHeight + 1);
    expectPointers(f,
        {
            { IndicatorFirstRow, "row" },
            { IndicatorLastRow, "row" },
            { TopLeftCorner, "arrow" },
            { TitleStripBottom, "column" },
            { TitleStripTop, "column" },
            { AboveTitleStrip, "arrow" },
            { FirstColumnTitleStrip, "column" },
            { TitleBorder, "split" },
            { CheckBoxCell, "check" },
            { MemoCell, "memo" },
            { TextCell, "arrow" },
            { FooterCheckBoxCell, "arrow" },
        },
        "multi-select");
}

TEST(GridCursor, SelectionPointersFollowTheOptionsAndTheData)
{
    {
        // Selecting rows and columns needs dgMultiSelect, while the check-box and memo pointers do
        // not depend on it.
        CursorForm f(dgIndicator);
        expectPointers(f,
            { { IndicatorFirstRow, "arrow" }, { TitleStripBottom, "arrow" }, { CheckBoxCell, "check" },
                { MemoCell, "memo" } },
            "without multi-select");
    }
    {
        // Row select takes away the choice of columns but keeps that of rows.
        CursorForm f(dgMultiSelect | dgIndicator | dgRowSelect);
        expectPointers(f, { { IndicatorFirstRow, "row" }, { TitleStripBottom, "arrow" } }, "row select");
    }
    {
        // Without records there is no row to select, box to tick or memo to open, but a column can
        // still be pointed at.
        CursorForm f(dgMultiSelect | dgIndicator, 0);
        expectPointers(f,
            { { IndicatorFirstRow, "arrow" }, { TitleStripBottom, "column" }, { CheckBoxCell, "arrow" },
                { MemoCell, "arrow" } },
            "empty dataset");
    }
    {
        CursorForm f;
        // Once the dataset is closed, the column pointer goes too, unlike with an open but empty
        // one.
        f.data.Close();
        expectPointers(
            f, { { IndicatorFirstRow, "arrow" }, { TitleStripBottom, "arrow" } }, "closed dataset");
    }
}

TEST(GridCursor, APressInTheTitleStripSelectsTheColumnItPointsAt)
{
    CursorForm f;
    for (CursorPlace place : { TitleStripTop, AboveTitleStrip }) {
        // The pointer is read before the press and serves as the expectation, so the test ties the
        // two together instead of repeating where the strip ends.
        const bool strip = f.pointerAt(place) == QStringLiteral("column");
        const QPoint p = f.at(place);
        QWidget *vp = f.grid->viewport();
        QMouseEvent press(
            QEvent::MouseButtonPress, p, vp->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &press);
        // Ends the press, so that the next place's mouse move is not met with the button still
        // down.
        QMouseEvent release(
            QEvent::MouseButtonRelease, p, vp->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &release);
        // Checks both ways: a press under the column pointer must select columns, and one without
        // it must not.
        EXPECT_EQ(f.grid->Selection().SelectionType() == gstColumns, strip) << place;
        // Otherwise the columns selected from the strip would still be selected when the place
        // above it is tried.
        f.grid->ClearSelection();
    }
}

} // namespace
