#pragma once

// Builds layouts in code: the factory receipt, tests and benchmarks use it
// instead of a designer.

#include "components/report/layoutfile.h"

#include <QList>
#include <QString>

namespace report {

struct CellSpec
{
    QString text;
    char kind = 0;
    QString name;
    int width = 60;
    TCellType type = IsText;
    int horzAlign = 0;
    bool borders = true;
    bool upperMoney = false;
    int barModuleWidth = 0;
    QString displayFormat;
    int fontHeight = -16;
    ColorRef background = White;
};

// Static text, a field ("D.NAME"), a variable, a computed value ("求和(D.X)"
// or a formula) as cells.
CellSpec textCell(const QString &text, int width, int align = 0);
CellSpec fieldCell(const QString &field, int width, int align = 0);
CellSpec varCell(const QString &name, int width, int align = 0);
CellSpec sumCell(const QString &expression, int width, int align = 2);

class LayoutBuilder
{
public:
    // Page size and margins in screen pixels, paper in 0.1 mm.
    LayoutBuilder(int pageWidth, int pageHeight, int margin, int paperWidth, int paperLength);
    LayoutBuilder &dataLine(int rows, bool newTable = false);
    LayoutBuilder &tablePerPage(int tables);
    LayoutBuilder &rowColours(ColorRef odd, ColorRef even);
    LayoutBuilder &line(const QString &band, const QList<CellSpec> &cells, const QString &printProperty = QString());
    // The cell (line, cell) covers the cell below it in the following line.
    LayoutBuilder &merge(int line, int cell, int ownedLine, int ownedCell);
    ReportLayout take();

private:
    ReportLayout m_layout;
};

// The factory receipt: the register's sale lines and ticket variables.
ReportLayout makeReceiptLayout();

} // namespace report
