#pragma once

#include "components/widgets/grid/tscustomdbgrid.h"

#include <QList>

namespace widgets {

// One group of the upper title: the columns after the previous group up to EndColumnIndex.
struct TUpTitleItem
{
    int EndColumnIndex = 0;
    QString Caption;
    // The caption, or "Group" and the index for an unnamed group.
    QString DisplayName(int index) const;
};

class TUpTitles
{
public:
    int Count() const { return int(m_items.size()); }
    TUpTitleItem &Add();
    TUpTitleItem &operator[](int index) { return m_items[index]; }
    const TUpTitleItem &operator[](int index) const { return m_items.at(index); }
    void Clear() { m_items.clear(); }

private:
    QList<TUpTitleItem> m_items;
};

// A data grid whose title row gathers consecutive columns under a group caption: the group
// caption in the upper half, the column captions in the lower half.
class TTSDoubleDBGrid : public TTsCustomDBGrid
{
    Q_OBJECT
public:
    explicit TTSDoubleDBGrid(QWidget *parent = nullptr);

    TColor MiddleLineColor() const { return m_middleLineColor; }
    void SetMiddleLineColor(TColor c);
    TColor TitleColor() const { return m_titleColor; }
    void SetTitleColor(TColor c);
    TUpTitles &UpTitles() { return m_upTitles; }

    // The horizontal extent (viewport x, right exclusive) a group covers, its hidden part
    // included; false when no part of it is in view.
    bool groupExtent(int start, int end, int &left, int &right) const;

protected:
    void DrawCell(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state) override;
    void Paint(QPainter &painter) override;
    void TopLeftChanged() override;

private:
    int dataColWidth(int dataCol) const;
    void drawTitleRow(QPainter &painter);

    TColor m_middleLineColor = clGray;
    TColor m_titleColor = clBtnFace;
    TUpTitles m_upTitles;
};

} // namespace widgets
