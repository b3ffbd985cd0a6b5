#pragma once

#include "components/widgets/grid/tscustomdbgrid.h"

#include <QVector>

namespace widgets {

// A data grid that stretches its columns in proportion to their base widths to fill its
// width, hides and shows single columns, skips chosen columns when the cursor moves through
// them, and fills the space below the last record in each column's colour.
class TTSNewDBGrid : public TTsCustomDBGrid
{
    Q_OBJECT
public:
    explicit TTSNewDBGrid(QWidget *parent = nullptr);

    // false: the columns are stretched again at every resize; true: they keep their widths.
    bool HorzScroll = false;
    bool BlackColLines = true;
    std::function<void(QObject *sender, int x, int y)> OnBeforeLBDMD;
    std::function<void(QObject *sender, int x, int y)> OnAfterLBDMD;

    void ReCalGridSize();
    // Takes the base widths from the columns again.
    void ResetGridSize();
    void HideOneColum(int fieldIndex);
    void ShowOneColum(int fieldIndex);
    void ColumnTabSkip(const QVector<int> &skip);
    bool PosOnColumn(int columnIndex, int x, int y) const;
    void ColumnCursor(int columnIndex, int x, int y, Qt::CursorShape cursor);

    const QVector<int> &leftEdges() const { return m_left; }
    const QVector<int> &baseWidths() const { return m_base; }
    // The width the last HideOneColum put aside, shared by every grid of the program.
    static int savedHiddenWidth();

protected:
    void Paint(QPainter &painter) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int columnCount() const;
    bool columnLines() const { return Options() & dgColLines; }

    QVector<int> m_left;
    QVector<int> m_base;
    platform::DataSet *m_arraysFor = nullptr;
    int m_savedIndex = -1;
};

} // namespace widgets
