#pragma once

#include "components/widgets/grid/tscustomdbgrid.h"

namespace widgets {

// The flat-looking data grid of the sale window and the look-up dialogs: a one-pixel border,
// flat title and indicator cells, framed data cells with two row colours by record number,
// the wheel moving one record, and a title click sorting an in-memory list (MemDataSet) by
// that column; a table or query keeps its order.
class TFlatDBGrid : public TTsCustomDBGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFlatDBGrid(QWidget *parent = nullptr);
    ~TFlatDBGrid() override;

    TColor ColorBorder() const { return m_colorBorder; }
    void SetColors(TColor value);
    TColor ColorLine() const { return m_colorLine; }
    void SetColorLine(TColor value);
    TColor ColorRowSingle() const { return m_colorRowSingle; }
    void SetSingleColor(TColor value);
    TColor ColorRowDouble() const { return m_colorRowDouble; }
    void SetDoubleColor(TColor value);
    bool Sorted = true;

    // The sort text a title click on `key` makes from the current one, and whether the result
    // is descending. Only a sort that is exactly by `key` is turned round.
    static QString nextSortText(const QString &current, const QString &key, bool &descending);
    // Shows the rows in their own order again and takes the marker off the title.
    void DropSort();

    static const QString UpMarker;
    static const QString DownMarker;

protected:
    // A focused flat grid shows its current cell as a selected one.
    bool HighlightCell(int dataCol, int dataRow, const QString &value, TGridDrawState &state) override;
    void DrawColumnCell(
        QPainter &painter, const QRect &rect, int dataCol, TGXColumn *column, TGridDrawState state) override;
    void TitleClick(TGXColumn *column) override;
    void Paint(QPainter &painter) override;
    // Paints the fixed cells flat: black separators, no 3-D edges.
    void ShowFix(QPainter &painter);

private:
    void applyBorderColor();
    void clearSortMarkers();

    TColor m_colorBorder = clNavy;
    TColor m_colorLine = 11974326;
    TColor m_colorRowSingle = clWhite;
    TColor m_colorRowDouble = 16183531;
};

} // namespace widgets
