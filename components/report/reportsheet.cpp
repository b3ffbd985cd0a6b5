/*
 * Holds one report layout in memory and carries out the edits made to it, from page margins to
 * lines, cells and merges. A typical edit calls changing() so that an open editor can commit,
 * alters the cells, then calls changed() to mark the layout modified and lay out the lines again.
 * The selection and m_celldisp are plain pointers to cells held by the lines, so they are cleared
 * before those cells are freed. A mouse resize runs from StartMouseDrag through moveDrag to
 * finishDrag, the only one of the three that alters the layout.
 */
#include "components/report/reportsheet.h"

#include "components/report/reportstyle.h"
#include "components/report/textmetrics.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalrun.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Distance in page pixels at which a press counts as on an edge. CellFromPoint excludes the edge
// itself, so the band lies inside the cell: with a bottom of 100, y values 97 to 99 qualify.
constexpr int EdgeSlop = 3;

int truncHalfUp(double v)
{
    return int(std::trunc(v + 0.5));
}

// The comparisons are strict, so rectangles that only share an edge do not meet: one ending at x
// 100 and one starting at x 100 count as apart.
bool meets(const IntRect &a, const IntRect &b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Uses CellLeft and CellWidth, the values the editing code writes, rather than CellRect. The
// result therefore changes as soon as a width is set, which finishDrag has to allow for.
int rightEdge(const TReportCell *cell)
{
    return cell->CellLeft + cell->CellWidth;
}

} // namespace

ReportSheet::ReportSheet()
{
    m_layout.NewTable = true;
    m_layout.DataLine = 57;
    m_layout.TablePerPage = 1;
    m_layout.colour1 = 0;
    m_layout.colour2 = 0;
    m_layout.leftMarginMm = m_layout.topMarginMm = m_layout.rightMarginMm = m_layout.bottomMarginMm = 20;
    // The 20 mm default is converted at 25 mm to the inch, as in the fallback of MillimeterToPels.
    // CalcWndSize below sets page and paper size only, so these pixel margins stay in force.
    const int px = truncHalfUp(ScreenDpi * 20 / 25.0);
    m_layout.leftMargin = m_layout.topMargin = m_layout.rightMargin = m_layout.bottomMargin = px;
    CalcWndSize();
}

ReportSheet::~ReportSheet() = default;

// Returns null for an index out of range. The layout keeps ownership, so the pointer is good only
// until that line is deleted or the layout is replaced.
TReportLine *ReportSheet::line(int index) const
{
    if (index < 0 || index >= int(m_layout.lines.size()))
        return nullptr;
    return m_layout.lines[size_t(index)].get();
}

// Tries the handler first, then a message box, and falls back to the log when there is no display,
// so a run without a screen does not wait on a box.
void ReportSheet::showMessage(const QString &text, const QString &caption)
{
    if (OnMessage)
        OnMessage(text, caption);
    else if (platform::hasDisplay())
        platform::MessageBox(text, caption, platform::MB_OK | platform::MB_ICONWARNING);
    else
        qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
}

// Must run before an operation alters or frees cells, because the hook may write the editor's text
// into one of them. That commit can come in through setEditedText, which does not call back here.
void ReportSheet::changing()
{
    if (BeforeChange)
        BeforeChange();
}

void ReportSheet::changed()
{
    Modified = true;
    UpdateLines();
}

// ---- geometry ----

void ReportSheet::SetScale(int percent)
{
    // Zoom is a matter of display, so neither Modified nor the line layout is touched.
    m_scale = std::clamp(percent, MinScale, MaxScale);
}

int ReportSheet::zoomedWidth() const
{
    return truncHalfUp(double(m_layout.pageWidth) * m_scale / 100);
}

int ReportSheet::zoomedHeight() const
{
    return truncHalfUp(double(m_layout.pageHeight) * m_scale / 100);
}

// Fills in pixel size and paper size together. paperWidth and paperLength are in tenths of a
// millimetre, so 2970 means 297 mm. Margins are not recalculated here.
void ReportSheet::CalcWndSize()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        m_layout.pageWidth = 768;
        m_layout.pageHeight = 1058;
        m_layout.paperSize = 256;
        m_layout.paperWidth = 2970;
        m_layout.paperLength = 2100;
        m_layout.orientation = 0;
        return;
    }
    const QPageSize page = printer.defaultPageSize();
    const QSizeF inches = page.size(QPageSize::Inch);
    const QSizeF mm = page.size(QPageSize::Millimeter);
    m_layout.pageWidth = int(inches.width() * ScreenDpi + 0.5);
    m_layout.pageHeight = int(inches.height() * ScreenDpi + 0.5);
    m_layout.paperSize = page.windowsId();
    m_layout.paperWidth = int(mm.width() * 10 + 0.5);
    m_layout.paperLength = int(mm.height() * 10 + 0.5);
    m_layout.orientation = 1;
}

// Overrides the pixel size alone; paper size, orientation and margins keep their values, so later
// MillimeterToPels results scale with the new pixels.
void ReportSheet::NoPageSetSize(int width, int height)
{
    m_layout.pageWidth = width;
    m_layout.pageHeight = height;
}

int ReportSheet::MillimeterToPels(char axis, int mm) const
{
    const bool landscape = m_layout.orientation == 2;
    const bool x = axis == 'X' || axis == 'x';
    // The paper side is swapped for landscape: X reads paperWidth in portrait and paperLength in
    // landscape, and Y the reverse. The pixel side below is not swapped, so pageWidth must already
    // be the width of the page as it is turned.
    const int paper = (x != landscape) ? m_layout.paperWidth : m_layout.paperLength;
    const int pixels = x ? m_layout.pageWidth : m_layout.pageHeight;
    if (paper <= 0)
        return truncHalfUp(ScreenDpi * mm / 25.0);
    // Dividing by 10 turns tenths into millimetres, and the result is cut, not rounded: 20 mm on
    // paper 210 mm and 794 pixels wide is 75.6, which gives 75.
    return int(std::trunc(double(mm) * pixels / (paper / 10.0)));
}

void ReportSheet::SetMargin(int left, int top, int right, int bottom)
{
    ReportLayout &l = m_layout;
    // Unchanged margins return before changing(), so confirming the same values neither disturbs
    // an open editor nor marks the layout modified.
    if (l.leftMarginMm == left && l.topMarginMm == top && l.rightMarginMm == right && l.bottomMarginMm == bottom)
        return;
    changing();
    l.leftMarginMm = left;
    l.topMarginMm = top;
    l.rightMarginMm = right;
    l.bottomMarginMm = bottom;
    l.leftMargin = MillimeterToPels('X', left);
    l.rightMargin = MillimeterToPels('X', right);
    l.topMargin = MillimeterToPels('Y', top);
    l.bottomMargin = MillimeterToPels('Y', bottom);
    changed();
}

IntRect ReportSheet::GetMargin() const
{
    return { m_layout.leftMarginMm, m_layout.topMarginMm, m_layout.rightMarginMm, m_layout.bottomMarginMm };
}

// Unlike GetMargin, which returns four margin widths in millimetres, this is a true rectangle in
// page pixels: a page 768 wide with side margins of 77 runs from 77 to 691.
IntRect ReportSheet::printableArea() const
{
    return { m_layout.leftMargin, m_layout.topMargin, m_layout.pageWidth - m_layout.rightMargin,
        m_layout.pageHeight - m_layout.bottomMargin };
}

// This setter and the two after it change no cell or position, so they skip changing() and
// changed(). Modified is set only when the value differs.
void ReportSheet::SetNewTable(bool on)
{
    if (m_layout.NewTable != on) {
        m_layout.NewTable = on;
        Modified = true;
    }
}

void ReportSheet::SetDataLine(int rows)
{
    if (m_layout.DataLine != rows) {
        m_layout.DataLine = rows;
        Modified = true;
    }
}

void ReportSheet::SetTablePerPage(int tables)
{
    if (m_layout.TablePerPage != tables) {
        m_layout.TablePerPage = tables;
        Modified = true;
    }
}

// ---- files ----

void ReportSheet::SaveToFile(const QString &fileName)
{
    // Comes first so that text still in an open editor is part of what is written.
    changing();
    m_scale = 100;
    m_layout.scale = 100;
    m_layout.version = RptVersionLast;
    writeFileAtomically(fileName, writeRptFile(m_layout, RptVersionLast));
    // Reached only when the write did not throw, so a failed save does not clear the modified
    // mark.
    Modified = false;
}

bool ReportSheet::loadChecked(const std::function<ReportLayout()> &read, const QString &wrongVersion)
{
    try {
        // read() finishes before setLayout starts, so a file that cannot be read leaves the
        // present layout in place. Damaged files are thrown on to the caller, a wrong version
        // shows the message, and other faults just return false.
        setLayout(read());
        return true;
    } catch (const ELayoutFileError &e) {
        if (e.fault() == ELayoutFileError::Fault::Damaged)
            throw;
        if (e.fault() == ELayoutFileError::Fault::WrongVersion)
            showMessage(wrongVersion, QStringLiteral("警告"));
        return false;
    }
}

bool ReportSheet::LoadFromFile(const QString &fileName)
{
    return loadChecked([&] { return readRptFile(readFileBytes(fileName), m_layout.orientation); },
        QStringLiteral("打开文件错误,此文件不是Marivell报表文件 --") + fileName);
}

bool ReportSheet::LoadTempFile(const QString &fileName)
{
    return loadChecked([&] { return readPageFile(readFileBytes(fileName)); }, QStringLiteral("打开临时文件错误!!!"));
}

void ReportSheet::setLayout(ReportLayout layout)
{
    // The order matters: the hook runs while the old cells still exist, then the selection and
    // m_celldisp are emptied, and only then does the move assignment replace the lines they
    // pointed into.
    changing();
    m_selection.clear();
    m_celldisp = nullptr;
    m_layout = std::move(layout);
    m_layout.scale = 100;
    m_scale = 100;
    if (m_layout.pageWidth <= 0 || m_layout.pageHeight <= 0)
        CalcWndSize();
    // Cleared after changing(), because an editor commit there may have set it. UpdateLines is
    // then called directly, since changed() would mark the freshly loaded layout as modified.
    Modified = false;
    UpdateLines();
}

ReportLayout ReportSheet::copyLayout() const
{
    // The lines are held by unique_ptr and cells point at each other through merge links, so the
    // layout cannot be copied member by member. Writing it out and reading it back builds a
    // separate set of lines.
    return readRptFile(writeRptFile(m_layout, RptVersionLast), m_layout.orientation);
}

// Empties lines, fields and variables but keeps page size, paper and margins. With no lines left,
// NewTable accepts a new table.
void ReportSheet::ResetContent()
{
    changing();
    m_selection.clear();
    m_celldisp = nullptr;
    m_layout.lines.clear();
    m_layout.fields.clear();
    m_layout.vars.clear();
    m_layout.colour1 = White;
    m_layout.colour2 = White;
}

void ReportSheet::UpdateLines()
{
    updateLineList(m_layout.lines, m_layout.topMargin);
}

// ---- selection ----

TReportCell *ReportSheet::CellFromPoint(QPoint p) const
{
    // The line test includes the lower boundary while the cell test excludes it, so a point on the
    // border of two lines belongs to the lower one. The outer loop goes on after a hit, so the
    // last matching line wins.
    TReportCell *found = nullptr;
    for (const auto &line : m_layout.lines) {
        const int top = line->LineTop;
        if (p.y() < top || p.y() > top + line->GetLineHeight())
            continue;
        for (TReportCell *cell : std::as_const(line->Cells)) {
            const IntRect &r = cell->CellRect;
            if (p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom) {
                // A hit on a cell covered by a merge is reported as the owner, so callers deal
                // with the merged cell as one.
                found = cell->OwnerCell ? cell->OwnerCell : cell;
                break;
            }
        }
    }
    return found;
}

// Null is accepted so that the result of CellFromPoint can be passed straight in. Duplicates are
// ignored, which keeps the selection order; getcellfont and InsertLine work from the first entry.
void ReportSheet::AddSelectedCell(TReportCell *cell)
{
    if (!cell || IsCellSelected(cell))
        return;
    m_selection.append(cell);
    m_celldisp = cell;
}

void ReportSheet::RemoveSelectedCell(TReportCell *cell)
{
    m_selection.removeAll(cell);
}

void ReportSheet::RemoveAllSelectedCell()
{
    m_selection.clear();
}

void ReportSheet::StartMouseSelect(QPoint p, bool additive)
{
    if (!additive)
        m_selection.clear();
    AddSelectedCell(CellFromPoint(p));
    // Stored even when the press hit no cell, so a band can start on empty space.
    m_anchor = p;
}

void ReportSheet::MouseMoveHandler(QPoint p, bool additive)
{
    IntRect band { qMin(m_anchor.x(), p.x()), qMin(m_anchor.y(), p.y()), qMax(m_anchor.x(), p.x()),
        qMax(m_anchor.y(), p.y()) };
    // A band without width or height is widened by one pixel; otherwise a band lying exactly on a
    // cell's left or top edge would fail the strict comparisons in meets.
    if (band.right == band.left)
        ++band.right;
    if (band.bottom == band.top)
        ++band.bottom;
    // Cells that the band no longer reaches are dropped, so pulling the mouse back shrinks the
    // selection.
    if (!additive)
        m_selection.removeIf([&](TReportCell *cell) { return !meets(cell->CellRect, band); });
    for (const auto &line : m_layout.lines) {
        if (!meets(line->LineRect, band))
            continue;
        for (TReportCell *cell : std::as_const(line->Cells))
            if (meets(cell->CellRect, band))
                AddSelectedCell(cell->OwnerCell ? cell->OwnerCell : cell);
    }
}

std::optional<LogFont> ReportSheet::getcellfont() const
{
    if (m_selection.isEmpty())
        return std::nullopt;
    return m_selection.first()->logFont;
}

// ---- mouse resizing ----

TReportCell *ReportSheet::rightNeighbour(const TReportCell *cell)
{
    const TReportLine *line = cell->OwnerLine;
    if (!line)
        return nullptr;
    // Neighbours follow the order in Cells, not the coordinates. The cast only serves the lookup;
    // the last cell of a line has no neighbour.
    const qsizetype at = line->Cells.indexOf(const_cast<TReportCell *>(cell));
    return at >= 0 && at + 1 < line->Cells.size() ? line->Cells[at + 1] : nullptr;
}

SheetDrag::Kind ReportSheet::edgeAt(QPoint p, TReportCell **cellOut) const
{
    TReportCell *cell = CellFromPoint(p);
    if (cellOut)
        *cellOut = cell;
    if (!cell)
        return SheetDrag::None;
    const IntRect &r = cell->CellRect;
    // The bottom edge is tested first, so a press in the lower right corner starts a height drag.
    if (r.bottom - p.y() <= EdgeSlop)
        return SheetDrag::Height;
    if (r.right - p.x() <= EdgeSlop)
        return SheetDrag::Boundary;
    return SheetDrag::None;
}

SheetDrag ReportSheet::StartMouseDrag(QPoint p, int clientWidth, int clientHeight) const
{
    SheetDrag drag;
    drag.kind = edgeAt(p, &drag.cell);
    if (drag.kind == SheetDrag::None)
        return drag;
    if (drag.kind == SheetDrag::Height) {
        drag.minPos = drag.cell->GetCellTop() + 5;
        drag.maxPos = clientHeight - 10;
        // std::clamp requires the lower limit not to exceed the upper one, and qMax ensures that
        // in a small window: with minPos 205 and maxPos 140 the position becomes 205.
        drag.pos = std::clamp(p.y(), drag.minPos, qMax(drag.minPos, drag.maxPos));
        return drag;
    }
    TReportCell *cell = drag.cell;
    const int edge = rightEdge(cell);
    TReportCell *next = rightNeighbour(cell);
    // If the grabbed boundary touches the selection, only boundaries next to selected cells move.
    // Otherwise every cell whose right edge has the same x moves, which shifts the column border
    // through all lines.
    const bool anySelected = !m_selection.isEmpty()
        && (IsCellSelected(cell) || (next && (IsCellSelected(next) || (next->OwnerCell && IsCellSelected(next->OwnerCell)))));
    for (const auto &line : m_layout.lines)
        for (TReportCell *c : std::as_const(line->Cells)) {
            if (rightEdge(c) != edge)
                continue;
            TReportCell *n = rightNeighbour(c);
            if (!anySelected || IsCellSelected(c) || (n && IsCellSelected(n)))
                drag.moving.append(c);
        }
    // The grabbed cell can be missed above when only its neighbour's merge owner is selected. It
    // has to be in the list, since its edge is the one being dragged.
    if (!drag.moving.contains(cell))
        drag.moving.prepend(cell);
    drag.minPos = 0;
    drag.maxPos = clientWidth - 10;
    // Narrows the range so that each moving cell and its right neighbour keep at least 10 pixels:
    // a cell starting at 100 whose neighbour ends at 300 allows 110 to 290.
    for (TReportCell *c : std::as_const(drag.moving)) {
        drag.minPos = qMax(drag.minPos, c->CellLeft + 10);
        if (TReportCell *n = rightNeighbour(c))
            drag.maxPos = qMin(drag.maxPos, rightEdge(n) - 10);
    }
    drag.pos = std::clamp(p.x(), drag.minPos, qMax(drag.minPos, drag.maxPos));
    return drag;
}

// Updates only the drag record, along the one axis that matters for its kind, so abandoning a drag
// needs no undo.
void ReportSheet::moveDrag(SheetDrag &drag, QPoint p) const
{
    const int v = drag.kind == SheetDrag::Height ? p.y() : p.x();
    drag.pos = std::clamp(v, drag.minPos, qMax(drag.minPos, drag.maxPos));
}

bool ReportSheet::finishDrag(const SheetDrag &drag)
{
    if (drag.kind == SheetDrag::None || !drag.cell)
        return false;
    changing();
    if (drag.kind == SheetDrag::Height) {
        TReportCell *cell = drag.cell;
        // The bottom edge of a merged cell belongs to the lowest line it covers, so the height
        // goes to that line and not to the owner's.
        for (TReportCell *owned : std::as_const(drag.cell->OwnedCells))
            if (owned->GetCellTop() > cell->GetCellTop())
                cell = owned;
        cell->CalcMinCellHeight();
        TReportLine *line = cell->OwnerLine;
        if (!line)
            return false;
        line->SetDragHeight(qMax(0, drag.pos - line->LineTop));
        changed();
        return true;
    }
    QList<TReportCell *> moving = drag.moving;
    // Covered cells move with their owner, or the lines under a merged cell would keep the old
    // border.
    for (TReportCell *c : drag.moving)
        for (TReportCell *owned : std::as_const(c->OwnedCells))
            if (!moving.contains(owned))
                moving.append(owned);
    if (moving.isEmpty())
        return false;
    int lowest = 0;
    for (TReportCell *c : std::as_const(moving))
        lowest = qMax(lowest, c->CellRect.bottom);
    if (TReportCell *n = rightNeighbour(moving.first()); n && n->OwnerCell)
        return false;
    // A neighbour reaching below all moving cells is merged over further lines, so only part of
    // its left edge would move. With moving cells ending at 60 and a neighbour ending at 80, the
    // drag is refused before anything is resized.
    for (TReportCell *c : std::as_const(moving))
        if (TReportCell *n = rightNeighbour(c); n && n->CellRect.bottom > lowest)
            return false;
    for (TReportCell *c : std::as_const(moving)) {
        // Must be read before SetCellWidth, which changes rightEdge(c).
        const int delta = drag.pos - rightEdge(c);
        c->SetCellWidth(drag.pos - c->CellLeft);
        // The neighbour gives up what the cell gains, so its right edge stays put: dragging an
        // edge from 180 to 200 turns a neighbour at 180 with width 90 into one at 200 with width
        // 70. The last cell of a line has none, so the line itself grows or shrinks.
        if (TReportCell *n = rightNeighbour(c)) {
            n->SetCellLeft(n->CellLeft + delta);
            n->SetCellWidth(n->CellWidth - delta);
        }
    }
    changed();
    return true;
}

// ---- editing ----

int ReportSheet::lineIndexOf(const TReportLine *line) const
{
    for (size_t i = 0; i < m_layout.lines.size(); ++i)
        if (m_layout.lines[i].get() == line)
            return int(i);
    return -1;
}

// Must be called before a cell is freed, or the selection and m_celldisp would keep a dangling
// pointer.
void ReportSheet::forgetCell(TReportCell *cell)
{
    m_selection.removeAll(cell);
    if (m_celldisp == cell)
        m_celldisp = nullptr;
}

// Frees the cell, so callers must not use the pointer afterwards. It can leave a line without
// cells; DeleteCell removes such lines at the end, and CombineCell keeps one cell in each line.
void ReportSheet::removeCellFromLine(TReportCell *cell)
{
    // Both directions of every merge link go before the cell is freed.
    if (cell->OwnerCell)
        cell->OwnerCell->RemoveOwnedCell(cell);
    cell->RemoveAllOwnedCell();
    if (TReportLine *line = cell->OwnerLine) {
        // The line starts where it started: the next cell takes a removed first cell's place.
        if (line->Cells.size() > 1 && line->Cells.first() == cell)
            line->Cells[1]->CellLeft = cell->CellLeft;
        line->Cells.removeAll(cell);
    }
    forgetCell(cell);
    delete cell;
}

void ReportSheet::removeEmptyLines()
{
    std::erase_if(m_layout.lines, [](const auto &line) { return line->Cells.isEmpty(); });
}

bool ReportSheet::NewTable(int columns, int rows)
{
    if (!m_layout.lines.empty()) {
        showMessage(QStringLiteral("关闭正在编辑的文件后，才能建立新表格。"), QStringLiteral("警告"));
        return false;
    }
    if (columns <= 0 || rows <= 0)
        return false;
    changing();
    auto line = std::make_unique<TReportLine>();
    line->LineTop = m_layout.topMargin;
    // The table fills the width between the side margins: a page of 768 with margins of 77 leaves
    // 614 pixels for the columns.
    line->CreateLine(m_layout.leftMargin, columns, m_layout.pageWidth - m_layout.leftMargin - m_layout.rightMargin);
    for (TReportCell *cell : std::as_const(line->Cells))
        cell->CalcMinCellHeight();
    m_layout.lines.push_back(std::move(line));
    changed();
    // The first line is already in place, and AddLine models each further one on the last, so the
    // count starts at 1.
    for (int i = 1; i < rows; ++i)
        AddLine();
    return true;
}

void ReportSheet::AddLine()
{
    if (!CanAdd() || m_layout.lines.empty())
        return;
    changing();
    TReportLine *last = m_layout.lines.back().get();
    auto line = std::make_unique<TReportLine>();
    line->CopyLine(last, false);
    line->LineTop = last->LineTop + last->GetLineHeight();
    line->LineIndex = int(m_layout.lines.size());
    m_layout.lines.push_back(std::move(line));
    changed();
}

void ReportSheet::InsertLine()
{
    if (!CanInsert())
        return;
    TReportLine *source = m_selection.first()->OwnerLine;
    const int at = lineIndexOf(source);
    // A first selected cell whose line is not in the layout ends the operation before anything
    // changes.
    if (at < 0)
        return;
    changing();
    auto line = std::make_unique<TReportLine>();
    line->CopyLine(source, true);
    line->BandProPerty = source->BandProPerty;
    line->BandPrintProPerty = source->BandPrintProPerty;
    line->LineTop = source->LineTop;
    line->LineIndex = at;
    // Inserting at the source's own index puts the copy above it and moves the source and later
    // lines down.
    m_layout.lines.insert(m_layout.lines.begin() + at, std::move(line));
    changed();
}

void ReportSheet::DeleteLine()
{
    if (m_selection.isEmpty())
        return;
    changing();
    // Lines are collected before the selection is cleared, each one once even if several of its
    // cells are selected.
    QList<TReportLine *> doomed;
    for (TReportCell *cell : std::as_const(m_selection))
        if (cell->OwnerLine && !doomed.contains(cell->OwnerLine))
            doomed.append(cell->OwnerLine);
    m_selection.clear();
    // Runs backwards so that erasing a line does not shift the indexes still to be visited.
    for (int i = int(m_layout.lines.size()) - 1; i >= 0; --i) {
        TReportLine *line = m_layout.lines[size_t(i)].get();
        if (!doomed.contains(line))
            continue;
        for (TReportCell *cell : std::as_const(line->Cells)) {
            // A merge may reach into a line that stays, so links are cut in both directions before
            // this line's cells disappear.
            if (cell->OwnerCell)
                cell->OwnerCell->RemoveOwnedCell(cell);
            cell->RemoveAllOwnedCell();
            forgetCell(cell);
        }
        m_layout.lines.erase(m_layout.lines.begin() + i);
    }
    m_celldisp = m_layout.lines.empty() || m_layout.lines.back()->Cells.isEmpty() ? nullptr
                                                                                  : m_layout.lines.back()->Cells.first();
    changed();
}

void ReportSheet::AddCell()
{
    if (m_selection.size() != 1 || !m_selection.first()->OwnerLine)
        return;
    changing();
    TReportLine *line = m_selection.first()->OwnerLine;
    // The new cell goes after the last cell of the line, whichever cell is selected; the selection
    // only picks the line.
    TReportCell *last = line->Cells.last();
    auto *cell = new TReportCell;
    cell->OwnerLine = line;
    cell->CopyCell(last, false);
    cell->CellLeft = rightEdge(last);
    line->Cells.append(cell);
    cell->CalcMinCellHeight();
    changed();
}

void ReportSheet::InsertCell()
{
    if (m_selection.size() != 1 || !m_selection.first()->OwnerLine)
        return;
    changing();
    TReportCell *selected = m_selection.first();
    TReportLine *line = selected->OwnerLine;
    auto *cell = new TReportCell;
    cell->OwnerLine = line;
    cell->CopyCell(selected, false);
    // Taking the selected cell's index places the new cell just to its left.
    line->Cells.insert(line->Cells.indexOf(selected), cell);
    cell->CalcMinCellHeight();
    changed();
}

void ReportSheet::DeleteCell()
{
    if (m_selection.isEmpty())
        return;
    changing();
    // Works on a copy, because removeCellFromLine takes each cell out of m_selection while the
    // loop runs. The covered cells are copied below for the same reason: RemoveAllOwnedCell drops
    // them, yet they are to be deleted with their owner.
    const QList<TReportCell *> doomed = m_selection;
    for (qsizetype i = doomed.size() - 1; i >= 0; --i) {
        TReportCell *cell = doomed[i];
        const QList<TReportCell *> owned = cell->OwnedCells;
        cell->RemoveAllOwnedCell();
        for (TReportCell *o : owned)
            removeCellFromLine(o);
        removeCellFromLine(cell);
    }
    m_selection.clear();
    removeEmptyLines();
    changed();
}

bool ReportSheet::CombineCell()
{
    if (m_selection.size() < 2)
        return false;
    // Cells covered by merges already in the selection are added, so that those merges count with
    // their full height.
    QList<TReportCell *> cells = m_selection;
    for (TReportCell *cell : std::as_const(m_selection))
        for (TReportCell *owned : std::as_const(cell->OwnedCells))
            if (!cells.contains(owned))
                cells.append(owned);

    // The selection must be a rectangle: every line spans the same columns without gaps,
    // and the lines follow each other.
    struct Span
    {
        int line;
        QList<TReportCell *> cells; // in line order
    };
    QList<Span> spans;
    int left = 0, right = 0;
    for (size_t i = 0; i < m_layout.lines.size(); ++i) {
        Span span { int(i), {} };
        for (TReportCell *c : std::as_const(m_layout.lines[i]->Cells))
            if (cells.contains(c))
                span.cells.append(c);
        if (span.cells.isEmpty())
            continue;
        int l = span.cells.first()->CellLeft, r = rightEdge(span.cells.first()), widths = 0;
        for (TReportCell *c : std::as_const(span.cells)) {
            l = qMin(l, c->CellLeft);
            r = qMax(r, rightEdge(c));
            widths += c->CellWidth;
        }
        // Any gap makes the widths fall short of the span: cells at 100 to 180 and 260 to 300 add
        // up to 120, but span 200.
        if (widths != r - l)
            return false;
        if (spans.isEmpty()) {
            left = l;
            right = r;
        } else if (l != left || r != right || span.line != spans.last().line + 1) {
            return false;
        }
        spans.append(span);
    }
    if (spans.isEmpty())
        return false;

    // All checks are done by now, so a refused merge leaves the layout and the modified mark
    // alone.
    changing();
    // Old merges are taken apart first, including links to owners outside the selection, so that
    // the new owner starts with clear links.
    for (TReportCell *c : std::as_const(cells)) {
        if (c->OwnerCell && !cells.contains(c->OwnerCell))
            c->OwnerCell->RemoveOwnedCell(c);
        c->RemoveAllOwnedCell();
    }
    QList<TReportCell *> absorbing;
    for (const Span &span : std::as_const(spans)) {
        // Within each line the first cell absorbs the others, which are freed after their widths
        // are added. Two lines of three cells, each 50 wide, become two cells of 150, and the
        // upper one then owns the lower.
        TReportCell *keep = span.cells.first();
        int width = keep->CellWidth;
        for (qsizetype i = 1; i < span.cells.size(); ++i) {
            width += span.cells[i]->CellWidth;
            removeCellFromLine(span.cells[i]);
        }
        keep->SetCellWidth(width);
        absorbing.append(keep);
    }
    TReportCell *owner = absorbing.first();
    for (qsizetype i = 1; i < absorbing.size(); ++i)
        owner->AddOwnedCell(absorbing[i]);
    m_selection = { owner };
    m_celldisp = owner;
    changed();
    return true;
}

// Only merges across lines can be split, since they keep their covered cells. Cells joined within
// one line were deleted, so a merge of a single line leaves nothing to split.
bool ReportSheet::CanSplit() const
{
    return m_selection.size() == 1 && !m_selection.first()->OwnedCells.isEmpty();
}

void ReportSheet::SplitCell()
{
    if (!CanSplit())
        return;
    changing();
    TReportCell *cell = m_selection.first();
    m_selection = { cell };
    cell->RemoveAllOwnedCell();
    cell->CalcMinCellHeight();
    changed();
}

void ReportSheet::VSplitCell(int requested)
{
    if (m_selection.size() != 1)
        return;
    TReportCell *cell = m_selection.first();
    const int w = cell->CellRect.width();
    // Limits the count to parts of about 12 pixels: a width of 100 allows at most 8 even if 10 are
    // requested, and a width of 5 gives 0, which ends the call.
    const int parts = qMin(requested, int(std::trunc(w / 12.0 + 0.5)));
    if (parts < 1 || !cell->OwnerLine)
        return;
    changing();
    const int partWidth = truncHalfUp(double(w) / parts);
    const QList<TReportCell *> owned = cell->OwnedCells;
    cell->SetCellWidth(partWidth);
    // Covered cells take the same width, so the borders line up on every line of the merge.
    for (TReportCell *o : owned)
        o->SetCellWidth(partWidth);
    for (int i = 1; i < parts; ++i) {
        auto *part = new TReportCell;
        part->OwnerLine = cell->OwnerLine;
        part->CopyCell(cell, false);
        QList<TReportCell *> &cells = cell->OwnerLine->Cells;
        // The offset i places the parts from left to right after the original.
        cells.insert(cells.indexOf(cell) + i, part);
        for (TReportCell *o : owned) {
            // Each part gets its own copies of the covered cells on the lower lines, so the new
            // parts span the same lines as the original.
            auto *copy = new TReportCell;
            copy->OwnerLine = o->OwnerLine;
            copy->CopyCell(o, false);
            cell->RemoveOwnedCell(copy);
            QList<TReportCell *> &lineCells = o->OwnerLine->Cells;
            lineCells.insert(lineCells.indexOf(o) + i, copy);
            part->AddOwnedCell(copy);
        }
        part->CalcMinCellHeight();
    }
    changed();
}

void ReportSheet::ShareAlikeCell()
{
    if (m_selection.isEmpty())
        return;
    changing();
    int total = 0;
    for (const TReportCell *c : std::as_const(m_selection))
        total += c->CellWidth;
    const int n = int(m_selection.size());
    const int each = total / n;
    // The last selected cell takes the remainder, so the total width is kept: 100 over three cells
    // gives 33, 33 and 34.
    for (int i = 0; i < n; ++i)
        m_selection[i]->SetCellWidth(i + 1 < n ? each : total - (n - 1) * each);
    changed();
}

void ReportSheet::SetCellAlign(int horizontal, int vertical)
{
    changing();
    for (TReportCell *c : std::as_const(m_selection)) {
        c->HorzAlign = horizontal;
        c->VertAlign = vertical;
        c->CalcMinCellHeight();
    }
    changed();
}

void ReportSheet::SetCellColor(ColorRef text, ColorRef background)
{
    changing();
    for (TReportCell *c : std::as_const(m_selection)) {
        c->TextColor = text;
        c->BackGroundColor = background;
    }
    // Colours do not affect sizes or positions, so Modified is set directly and the lines are not
    // laid out again. SetCellDiagonal does the same.
    Modified = true;
}

void ReportSheet::SetCellDiagonal(int bits)
{
    changing();
    for (TReportCell *c : std::as_const(m_selection))
        c->Diagonal = bits;
    Modified = true;
}

void ReportSheet::SetCellFont(const LogFont &font)
{
    changing();
    for (TReportCell *c : std::as_const(m_selection))
        c->SetLogFont(font);
    changed();
}

void ReportSheet::SetCellLines(bool left, bool top, bool right, bool bottom, int leftWidth, int topWidth,
    int rightWidth, int bottomWidth)
{
    changing();
    for (TReportCell *c : std::as_const(m_selection)) {
        c->SetLeftLine(left);
        c->SetTopLine(top);
        c->SetRightLine(right);
        c->SetBottomLine(bottom);
        c->SetLeftLineWidth(leftWidth);
        c->SetTopLineWidth(topWidth);
        c->SetRightLineWidth(rightWidth);
        c->SetBottomLineWidth(bottomWidth);
    }
    changed();
}

void ReportSheet::SetCellText(const QString &text)
{
    changing();
    for (TReportCell *c : std::as_const(m_selection)) {
        c->SetCellText(QString());
        c->SetCellText(text.left(MaxEditText));
    }
    changed();
}

void ReportSheet::setEditedText(TReportCell *cell, const QString &text)
{
    // Compares with the shortened text, so committing an over-long but otherwise unchanged entry
    // does nothing. changing() is left out because its hook is what commits the editor.
    if (!cell || cell->CellText == text.left(MaxEditText))
        return;
    cell->SetCellText(text.left(MaxEditText));
    changed();
}

void ReportSheet::LoadBmp(TReportCell *cell, const QString &fileName)
{
    if (!cell)
        return;
    // The picture is read and encoded before changing(), so an unreadable file throws without
    // touching the cell. Whatever format was loaded, the cell stores BMP bytes.
    QImage picture(fileName);
    if (picture.isNull())
        throw ELayoutFileError(QStringLiteral("无法读取图片 %1").arg(fileName));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    changing();
    cell->CellType = IsBmp;
    cell->CellBitmap = bytes;
    changed();
}

void ReportSheet::SetIsBarCode(TReportCell *cell, int moduleWidth)
{
    if (!cell)
        return;
    changing();
    // Only the type and module width change; the cell's text stays as it is.
    cell->CellType = IsBarCode;
    cell->BarModuleWidth = moduleWidth;
    changed();
}

} // namespace report
