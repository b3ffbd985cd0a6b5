#pragma once

// Draws one cell of a layout or prepared page: background, borders,
// diagonals and its content by type. The only drawing routine for cells.

#include <QString>

class QPainter;

namespace report {

class TReportCell;

// printing: paper, PDF or picture output (no guide lines); false on a design
// screen, where cell boundaries without borders show as grey guides.
// The painter's state is restored afterwards.
void PaintCell(QPainter &painter, const TReportCell &cell, bool printing);

// The digits an IsMoney cell shows in its eleven columns, right-aligned:
// the amount in hundredths without a point. Empty for a text that is not a
// number; "overflow" is set when the amount does not fit the columns.
QString moneyColumnDigits(const QString &text, bool *overflow = nullptr);

} // namespace report
