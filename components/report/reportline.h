#pragma once

// One line (band) of a layout or a prepared page: an ordered list of cells it owns.

#include "components/report/reportcell.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace report {

class TReportLine
{
public:
    TReportLine() = default;
    ~TReportLine();
    TReportLine(const TReportLine &) = delete;
    TReportLine &operator=(const TReportLine &) = delete;

    QList<TReportCell *> Cells; // owned
    int LineIndex = 0;
    QString BandProPerty;
    QString BandPrintProPerty;
    bool FixedHeight = false;
    int CellsHeight = 0;
    int DragHeight = 0;
    int LineTop = 0;
    IntRect LineRect;

    void CreateLine(int left, int count, int width);
    void CopyLine(TReportLine *source, bool withContents);
    void CalcLineHeight();
    int GetLineHeight() const { return qMax(CellsHeight, DragHeight); }
    IntRect GetLineRect();
    void SetLineTop(int y);
    void SetDragHeight(int h) { DragHeight = h; }
    void SetBandProPerty(const QString &band) { BandProPerty = band; }
    void SetBandPrintProPerty(const QString &value) { BandPrintProPerty = value; }
    // A cell of this line is covered by a cell of another line.
    bool hasOwnedCell() const;
};

// Recomputes merged heights, line heights, indexes and tops (the first line at topMargin).
void updateLineList(std::vector<std::unique_ptr<TReportLine>> &lines, int topMargin);

} // namespace report
