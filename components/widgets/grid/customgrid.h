#pragma once

#include "components/widgets/support/tcolor.h"
#include "platform/ui/keycodes.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QFlags>
#include <QVector>

namespace widgets {

enum TGridOption {
    goFixedVertLine = 0x1,
    goFixedHorzLine = 0x2,
    goVertLine = 0x4,
    goHorzLine = 0x8,
    goRangeSelect = 0x10,
    goDrawFocusSelected = 0x20,
    goRowSizing = 0x40,
    goColSizing = 0x80,
    goRowMoving = 0x100,
    goColMoving = 0x200,
    goEditing = 0x400,
    goTabs = 0x800,
    goRowSelect = 0x1000,
    goAlwaysShowEditor = 0x2000,
    goThumbTracking = 0x4000,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)

enum TGridDrawStateFlag { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The cell grid every grid of the library stands on: column widths and row heights, fixed
// rows and columns, the current cell, horizontal scrolling by columns, painting of the
// visible cells only (DrawCell per cell) and column sizing with the mouse. Rows are not
// scrolled here: data grids show a window of records in their rows.
class CustomGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit CustomGrid(QWidget *parent = nullptr);
    ~CustomGrid() override;

    int ColCount() const { return int(m_colWidths.size()); }
    void setColCount(int value);
    int RowCount() const { return int(m_rowHeights.size()); }
    void setRowCount(int value);
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int value);
    int FixedRows() const { return m_fixedRows; }
    void setFixedRows(int value);
    int DefaultColWidth() const { return m_defaultColWidth; }
    void setDefaultColWidth(int value);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    // Every row takes the height.
    void setDefaultRowHeight(int value);
    int GridLineWidth() const { return m_gridLineWidth; }
    void setGridLineWidth(int value);
    int ColWidths(int col) const;
    void setColWidthsRaw(int col, int width);
    int RowHeights(int row) const;
    void setRowHeights(int row, int height);
    TGridOptions gridOptions() const { return m_gridOptions; }
    void setGridOptions(TGridOptions value);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void setScrollBars(TScrollStyle value);

    int Col() const { return m_col; }
    int Row() const { return m_row; }
    int LeftCol() const { return m_leftCol; }
    void setLeftCol(int value);
    int TopRow() const { return m_topRow; }
    void setTopRow(int value);
    // Moves the current cell; with show the column is scrolled into view.
    void MoveColRow(int col, int row, bool moveAnchor, bool show);

    TColor Color() const { return m_color; }
    void setColor(TColor value);
    TColor FixedColor() const { return m_fixedColor; }
    void setFixedColor(TColor value);

    int ClientWidth() const;
    int ClientHeight() const;
    // The extent of the drawn cells (lines included), at most the client size.
    int GridWidth() const;
    int GridHeight() const;
    // Rows after the fixed ones that are fully visible from TopRow.
    int VisibleRowCount() const;
    int VisibleColCount() const;
    // The cell's rectangle in viewport pixels without its lines; empty when out of view.
    QRect CellRect(int col, int row) const;
    // The cell under a viewport point (-1 parts outside the cells).
    QPoint MouseCoord(int x, int y) const;
    // Left edge of a drawn column, -1 when not drawn.
    int columnLeft(int col) const;
    int rowTop(int row) const;
    int effectiveVertLineWidth() const;
    int effectiveHorzLineWidth() const;
    QColor qcolor(TColor color) const;

    // Whether a column border at viewport x can be dragged; its column or -1.
    int sizingColumnAt(int x, int y) const;
    // Whether a row border at viewport y can be dragged (with goRowSizing, over the fixed
    // columns); its row or -1.
    int sizingRowAt(int x, int y) const;
    bool isSizing() const { return m_sizingCol >= 0 || m_sizingRow >= 0; }
    bool isRowSizing() const { return m_sizingRow >= 0; }
    // The pointer over a viewport point: the split cursors over borders that can be
    // dragged, else the arrow.
    virtual QCursor cursorAt(const QPoint &pos) const;

protected:
    virtual void DrawCell(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state) = 0;
    // Paints the cells and lines; subclasses add what lies over them.
    virtual void Paint(QPainter &painter);
    virtual bool SelectCell(int col, int row);
    virtual void ColWidthsChanged() { }
    virtual void RowHeightsChanged() { }
    virtual void TopLeftChanged();
    virtual void SizeChanged() { }
    // The first column whose right border can be dragged.
    virtual int firstSizableCol() const { return m_fixedCols; }
    // How far from the left row borders can be dragged: the fixed columns.
    virtual int rowSizingWidth() const;
    // Whether a row's bottom border can be dragged.
    virtual bool rowSizable(int row) const { return row >= m_fixedRows; }
    virtual QColor lineColor(bool fixed) const;
    void updateHorzScrollBar();
    int maxLeftCol() const;
    void invalidateCell(int col, int row);
    void invalidateRow(int row);
    void invalidateCol(int col);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Column and row sizing with the mouse; answer true when the event was used.
    bool sizingMousePress(QMouseEvent *event);
    bool sizingMouseMove(QMouseEvent *event);
    bool sizingMouseRelease(QMouseEvent *event);

private:
    QVector<int> m_colWidths;
    QVector<int> m_rowHeights;
    int m_fixedCols = 0;
    int m_fixedRows = 0;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    int m_gridLineWidth = 1;
    TGridOptions m_gridOptions;
    TScrollStyle m_scrollBars = ssBoth;
    int m_col = 0;
    int m_row = 0;
    int m_leftCol = 0;
    int m_topRow = 0;
    TColor m_color = clWindow;
    TColor m_fixedColor = clBtnFace;
    bool m_syncingScroll = false;
    int m_sizingCol = -1;
    int m_sizingRow = -1;
    int m_sizingOffset = 0;
    int m_sizingPos = 0;
};

} // namespace widgets

Q_DECLARE_OPERATORS_FOR_FLAGS(widgets::TGridOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(widgets::TGridDrawState)
