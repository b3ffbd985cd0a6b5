/*
 * Keeps what is selected in a grid: rows by bookmark, a rectangle of cells, columns, or
 * everything. TTSDBGridselection owns the row, rectangle and column parts and the type that says
 * which one is in force, and its DataCellSelected answers from that type. The parts reach back
 * through the grid's Selection(): when one starts a selection of its own kind, it clears the kind
 * in force and then sets the type. A change of type also hides or shows the in-place editor.
 * Selected rows are kept in bookmark order and selected columns in index order.
 */
#include "components/widgets/grid/gxselection.h"

#include "components/widgets/grid/gxcolumn.h"
#include "components/widgets/grid/gxgriddatalink.h"
#include "components/widgets/grid/tscustomdbgrid.h"

#include <algorithm>

using platform::DataSet;
using platform::TBookmarkStr;

namespace widgets {

// ---------------------------------------------------------------- TGXBookmarkList

TGXBookmarkList::TGXBookmarkList(TTsCustomDBGrid *grid)
    : m_grid(grid)
{
}

// Gives the order m_items is kept in, which Find relies on. Without a dataset the bookmarks are
// compared as plain values.
int TGXBookmarkList::Compare(const TBookmarkStr &a, const TBookmarkStr &b) const
{
    DataSet *ds = m_grid->dataSet();
    return ds ? ds->CompareBookmarks(a, b) : (a < b ? -1 : (b < a ? 1 : 0));
}

// Raises a grid error on a closed dataset, whereas CurrentRowSelected just answers false there.
TBookmarkStr TGXBookmarkList::CurrentRow() const
{
    DataSet *ds = m_grid->dataSet();
    if (!m_grid->dataLink()->Active() || !ds)
        RaiseGridError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    return ds->Bookmark();
}

// Binary search that sets index even on a miss, to the place where item must be inserted to keep
// the order. With rows 10, 20, 30, looking for 25 goes to mid 1, then mid 2, and ends with index 2
// and false.
bool TGXBookmarkList::Find(const TBookmarkStr &item, int &index) const
{
    int low = 0;
    int high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = Compare(m_items[size_t(mid)], item);
        if (c >= 0) {
            high = mid - 1;
            if (c == 0) {
                found = true;
                // A hit has already set high to mid - 1, so raising low to mid ends the loop and
                // leaves index on the match.
                low = mid;
            }
        } else {
            low = mid + 1;
        }
    }
    index = low;
    return found;
}

int TGXBookmarkList::IndexOf(const TBookmarkStr &item) const
{
    int index = -1;
    return Find(item, index) ? index : -1;
}

bool TGXBookmarkList::CurrentRowSelected() const
{
    if (!m_grid->dataLink()->Active() || !m_grid->dataSet())
        return false;
    const TBookmarkStr current = m_grid->dataSet()->Bookmark();
    return !current.isEmpty() && contains(current);
}

// Adds or removes the dataset's current row. A row already in the wanted state, or an empty
// bookmark, changes nothing, so SelectAll can call this for rows that are already selected.
void TGXBookmarkList::SetCurrentRowSelected(bool value)
{
    const TBookmarkStr current = CurrentRow();
    if (current.isEmpty())
        return;
    int index = 0;
    const bool found = Find(current, index);
    if (found == value)
        return;
    if (value)
        m_items.insert(m_items.begin() + index, current);
    else
        m_items.erase(m_items.begin() + index);
    m_grid->viewport()->update();
    TTSDBGridselection &selection = m_grid->Selection();
    // The first row selected ends a selection of another kind. The type is set after Clear,
    // because Clear resets it to gstNon.
    if (selection.SelectionType() != gstRecordBookmarks && !m_items.empty()) {
        const std::vector<TBookmarkStr> keep = m_items;
        selection.Clear();
        m_items = keep;
        selection.SetSelectionType(gstRecordBookmarks);
    }
    // Deselecting the last row leaves the list empty, and this turns the type back to gstNon.
    selection.UpdateState();
}

void TGXBookmarkList::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    m_grid->Selection().UpdateState();
    m_grid->viewport()->update();
}

// Deletes the selected records from the dataset and returns how many bookmarks were skipped as no
// longer valid, not how many records were deleted. With A, B, C selected and B invalid, C and A
// are deleted, B stays in the list and the result is 1.
int TGXBookmarkList::Delete()
{
    DataSet *ds = m_grid->dataSet();
    if (!ds)
        return 0;
    std::vector<TBookmarkStr> skipped;
    ds->DisableControls();
    try {
        while (!m_items.empty()) {
            if (ds->BookmarkValid(m_items.back())) {
                ds->GotoBookmark(m_items.back());
                ds->Delete();
            } else {
                skipped.push_back(m_items.back());
            }
            // The bookmark is dropped only after its record is deleted, so when Delete throws, the
            // failed row is still selected.
            m_items.pop_back();
        }
    } catch (...) {
        // The skipped bookmarks were collected from the back, so they are put back reversed. They
        // all sort after the rows not yet handled, which keeps m_items in order.
        m_items.insert(m_items.end(), skipped.rbegin(), skipped.rend());
        ds->EnableControls();
        m_grid->Selection().UpdateState();
        throw;
    }
    m_items.assign(skipped.rbegin(), skipped.rend());
    ds->EnableControls();
    m_grid->Selection().UpdateState();
    return int(skipped.size());
}

bool TGXBookmarkList::Refresh()
{
    DataSet *ds = m_grid->dataSet();
    if (!ds)
        return false;
    ds->CheckBrowseMode();
    const auto before = m_items.size();
    // Dropping rows keeps the rest in their order, so Find still works without a new sort.
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                      [ds](const TBookmarkStr &b) { return !ds->BookmarkValid(b); }),
        m_items.end());
    const bool removed = m_items.size() != before;
    m_grid->Selection().UpdateState();
    if (removed)
        m_grid->viewport()->update();
    return removed;
}

// Selects every row by walking the dataset from First to Eof, then returns to the row it started
// on. Controls stay disabled during the walk and are enabled again on an exception too.
void TGXBookmarkList::SelectAll()
{
    DataSet *ds = m_grid->dataSet();
    if (!m_linkActive || !ds)
        return;
    ds->DisableControls();
    const TBookmarkStr saved = ds->Bookmark();
    try {
        ds->First();
        while (!ds->Eof()) {
            SetCurrentRowSelected(true);
            ds->Next();
        }
        ds->GotoBookmark(saved);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

// Empties the list without UpdateState, as TTSDBGridselection::LinkActive resets the type itself.
void TGXBookmarkList::LinkActive(bool value)
{
    m_items.clear();
    m_linkActive = value;
}

// ---------------------------------------------------------------- TTSDBGridselectionRect

TTSDBGridselectionRect::TTSDBGridselectionRect(TTsCustomDBGrid *grid)
    : m_grid(grid)
{
}

// A column of -1 means there is no anchor: DataCellSelected then answers false, and the next
// Select sets a new one.
void TTSDBGridselectionRect::Clear()
{
    m_anchorCol = m_shiftCol = -1;
    m_anchorBookmark.clear();
    m_shiftBookmark.clear();
    m_grid->viewport()->update();
}

bool TTSDBGridselectionRect::CheckState() const
{
    return m_grid->dataSet() && m_grid->dataLink()->Active();
}

// Moves the free corner of the rectangle to this cell. The anchor corner stays when addSel is set
// and an anchor exists; otherwise it moves here as well.
void TTSDBGridselectionRect::Select(int dataCol, const TBookmarkStr &bookmark, bool addSel)
{
    TTSDBGridselection &selection = m_grid->Selection();
    if (selection.SelectionType() != gstRectangle)
        selection.Clear();
    if (m_anchorCol < 0 || !addSel) {
        m_anchorCol = dataCol;
        m_anchorBookmark = bookmark;
    }
    m_shiftCol = dataCol;
    m_shiftBookmark = bookmark;
    // A single cell does not count as a selection, but its anchor is kept. Select(2, b, false)
    // gives gstNon; a following Select(4, b, true) finds that type, so Clear leaves the rectangle
    // alone and columns 2 to 4 are selected.
    if (m_anchorCol == m_shiftCol && m_anchorBookmark == m_shiftBookmark)
        selection.SetSelectionType(gstNon);
    else
        selection.SetSelectionType(gstRectangle);
    m_grid->viewport()->update();
}

// The anchor may lie below or to the right of the free corner, so these getters order the two
// corners on each call.
TBookmarkStr TTSDBGridselectionRect::GetTopRow() const
{
    if (!CheckState())
        RaiseGridError(QStringLiteral("Error in TTSDBGridselectionRect.GetTopRow"));
    return m_grid->dataSet()->CompareBookmarks(m_anchorBookmark, m_shiftBookmark) <= 0 ? m_anchorBookmark
                                                                                    : m_shiftBookmark;
}

TBookmarkStr TTSDBGridselectionRect::GetBottomRow() const
{
    if (!CheckState())
        RaiseGridError(QStringLiteral("Error in TTSDBGridselectionRect.GetBottomRow"));
    return m_grid->dataSet()->CompareBookmarks(m_anchorBookmark, m_shiftBookmark) <= 0 ? m_shiftBookmark
                                                                                    : m_anchorBookmark;
}

int TTSDBGridselectionRect::GetLeftCol() const
{
    if (!CheckState())
        RaiseGridError(QStringLiteral("Error in TTSDBGridselectionRect.GetLeftCol"));
    return std::min(m_anchorCol, m_shiftCol);
}

int TTSDBGridselectionRect::GetRightCol() const
{
    if (!CheckState())
        RaiseGridError(QStringLiteral("Error in TTSDBGridselectionRect.GetRightCol"));
    return std::max(m_anchorCol, m_shiftCol);
}

// Both edges belong to the rectangle, in columns and in rows. The anchor test comes before the
// bookmarks are compared, as they are empty when there is no anchor.
bool TTSDBGridselectionRect::DataCellSelected(int dataCol, const TBookmarkStr &bookmark) const
{
    if (!CheckState())
        RaiseGridError(QStringLiteral("Error in function TTSDBGridselectionRect.CellSelected"));
    if (m_anchorCol < 0)
        return false;
    DataSet *ds = m_grid->dataSet();
    return dataCol >= GetLeftCol() && dataCol <= GetRightCol() && ds->CompareBookmarks(GetTopRow(), bookmark) <= 0
        && ds->CompareBookmarks(bookmark, GetBottomRow()) <= 0;
}

// ---------------------------------------------------------------- TTSDBGridselectionCols

TTSDBGridselectionCols::TTSDBGridselectionCols(TTsCustomDBGrid *grid)
    : m_grid(grid)
{
}

// Inserts the column before the first one whose index is not lower. It does not look for
// duplicates, so callers check contains first.
void TTSDBGridselectionCols::Add(TGXColumn *column)
{
    int i = 0;
    while (i < m_items.size() && m_items[i]->Index() < column->Index())
        ++i;
    m_items.insert(i, column);
    m_grid->invalidateColumn(column);
}

// Leaves the selection type alone; callers set it once their changes are done.
void TTSDBGridselectionCols::remove(TGXColumn *column)
{
    if (m_items.removeOne(column))
        m_grid->invalidateColumn(column);
}

void TTSDBGridselectionCols::Clear()
{
    for (TGXColumn *c : m_items)
        m_grid->invalidateColumn(c);
    m_items.clear();
    m_anchor = m_shift = nullptr;
}

void TTSDBGridselectionCols::Select(TGXColumn *column, bool addSel)
{
    TTSDBGridselection &selection = m_grid->Selection();
    if (selection.SelectionType() != gstColumns)
        selection.Clear();
    if (!addSel)
        Clear();
    if (!contains(column))
        Add(column);
    m_anchor = m_shift = column;
    selection.SetSelectionType(gstColumns);
}

// Toggles one column. It becomes the anchor even when it was just deselected, which SelectShift
// reads as a wish to deselect a range.
void TTSDBGridselectionCols::InvertSelect(TGXColumn *column)
{
    TTSDBGridselection &selection = m_grid->Selection();
    if (selection.SelectionType() != gstColumns)
        selection.Clear();
    if (contains(column))
        remove(column);
    else
        Add(column);
    m_anchor = m_shift = column;
    selection.SetSelectionType(m_items.isEmpty() ? gstNon : gstColumns);
}

// Extends the selection from the anchor to column. Without an anchor it acts as Select with
// addSel.
void TTSDBGridselectionCols::SelectShift(TGXColumn *column, bool clear)
{
    TTSDBGridselection &selection = m_grid->Selection();
    if (selection.SelectionType() != gstColumns)
        selection.Clear();
    if (!m_anchor) {
        Select(column, true);
        return;
    }
    TGXDBGridColumns &columns = m_grid->Columns();
    const int a = m_anchor->Index();
    const int s = m_shift ? m_shift->Index() : a;
    const int c = column->Index();
    // With clear set and the anchor itself deselected, the range is taken out of the selection
    // instead of added.
    const bool removeAll = clear && !contains(m_anchor);
    // Every column between the anchor and the new end is selected, nothing beyond it.
    const int lo = std::min({ a, s, c });
    const int hi = std::max({ a, s, c });
    // The loop also covers the previous end, so a range that shrinks or flips drops its old
    // columns. With anchor 3, previous end 5 and new end 1, it runs from 1 to 5, removes 4 and 5
    // and adds 1 to 3. Hidden columns are not added, and columns outside the loop keep their
    // state.
    for (int i = lo; i <= hi; ++i) {
        TGXColumn *col = columns.GetColumn(i);
        const bool inRange = i >= std::min(a, c) && i <= std::max(a, c);
        if (removeAll || !inRange) {
            if (col != m_anchor || removeAll)
                remove(col);
        } else if (col->Visible() && !contains(col)) {
            Add(col);
        }
    }
    m_shift = column;
    selection.SetSelectionType(m_items.isEmpty() ? gstNon : gstColumns);
}

void TTSDBGridselectionCols::Refresh()
{
    TGXDBGridColumns &columns = m_grid->Columns();
    // Columns that left the grid go first, so that the sort reads Index() only from those still in
    // it. The sort is needed because columns may have been moved.
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                      [&columns](TGXColumn *c) { return columns.IndexOf(c) < 0; }),
        m_items.end());
    std::sort(m_items.begin(), m_items.end(), [](TGXColumn *x, TGXColumn *y) { return x->Index() < y->Index(); });
    if (m_anchor && columns.IndexOf(m_anchor) < 0)
        m_anchor = m_shift = nullptr;
}

// ---------------------------------------------------------------- TTSDBGridselection

TTSDBGridselection::TTSDBGridselection(TTsCustomDBGrid *grid)
    : m_grid(grid)
    , m_rows(grid)
    , m_rect(grid)
    , m_cols(grid)
{
}

// Does not empty the kind that was in force; callers Clear it first. Going to gstNon shows the
// editor only under dgAlwaysShowEditor, and any other new type hides it.
void TTSDBGridselection::SetSelectionType(TTSDBGridselectionType value)
{
    if (m_type == value)
        return;
    m_type = value;
    if (value == gstNon && (m_grid->Options() & dgAlwaysShowEditor))
        m_grid->ShowEditor();
    else if (value != gstNon)
        m_grid->HideEditor();
}

// Empties only the part in force. With dgAlwaysShowEditor the editor is shown even if nothing was
// selected.
void TTSDBGridselection::Clear()
{
    switch (m_type) {
    case gstRecordBookmarks:
        m_rows.Clear();
        break;
    case gstRectangle:
        m_rect.Clear();
        break;
    case gstColumns:
        m_cols.Clear();
        break;
    case gstAll:
        m_grid->viewport()->update();
        break;
    case gstNon:
        break;
    }
    m_type = gstNon;
    if (m_grid->Options() & dgAlwaysShowEditor)
        m_grid->ShowEditor();
}

void TTSDBGridselection::SelectAll()
{
    if (m_type == gstAll)
        return;
    Clear();
    m_type = gstAll;
    // Needed after Clear, which may just have shown the editor. No bookmarks or columns are stored
    // for gstAll.
    m_grid->HideEditor();
    m_grid->viewport()->update();
}

// Falls back to gstNon when the row or column list in force has run empty. The row list calls it
// after its changes; a rectangle or gstAll is not affected.
void TTSDBGridselection::UpdateState()
{
    if ((m_type == gstRecordBookmarks && m_rows.Count() == 0) || (m_type == gstColumns && m_cols.Count() == 0)) {
        m_type = gstNon;
        m_grid->viewport()->update();
    }
}

void TTSDBGridselection::Refresh()
{
    if (m_type == gstRecordBookmarks)
        m_rows.Refresh();
    else if (m_type == gstColumns) {
        // The column part does not touch the type when it refreshes, so an empty result is handled
        // here, while the row part calls UpdateState itself.
        m_cols.Refresh();
        if (m_cols.Count() == 0) {
            m_type = gstNon;
            m_grid->viewport()->update();
        }
    }
}

// Drops every kind of selection, whichever is in force, when the data link opens or closes. The
// type is set directly, so the editor is neither shown nor hidden here.
void TTSDBGridselection::LinkActive(bool value)
{
    m_rows.LinkActive(value);
    m_rect.Clear();
    m_cols.Clear();
    m_type = gstNon;
}

// Row selection and gstAll ignore dataCol, so they hold even for a negative column, while a
// rectangle or column selection answers false for one.
bool TTSDBGridselection::DataCellSelected(int dataCol, const TBookmarkStr &bookmark) const
{
    switch (m_type) {
    case gstRecordBookmarks:
        return m_rows.contains(bookmark);
    case gstRectangle:
        return dataCol >= 0 && m_rect.DataCellSelected(dataCol, bookmark);
    case gstColumns:
        return dataCol >= 0 && dataCol < m_grid->Columns().Count()
            && m_cols.contains(m_grid->Columns().GetColumn(dataCol));
    case gstAll:
        return true;
    case gstNon:
        break;
    }
    return false;
}

} // namespace widgets
