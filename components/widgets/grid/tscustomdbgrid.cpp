/*
 * Shows a window of dataset records as grid rows, turning columns, fonts and options into cell
 * sizes, and keys, mouse and scroll bar actions into cursor moves, selections and edits. Setters
 * that affect geometry call LayoutChanged, which runs InternalLayout unless a lock is held; that
 * pass maps fields to columns, sizes titles and widths, then has UpdateRowCount decide how many
 * records the data link buffers. Input handlers mostly move the dataset, and UpdateActive and
 * UpdateScrollBar bring the current row and the bar back in line. Raw columns count the optional
 * indicator at 0, while data columns index m_columns.
 */
#include "components/widgets/grid/tscustomdbgrid.h"

#include "components/widgets/grid/gxgriddatalink.h"
#include "components/widgets/grid/gxinplaceedit.h"
#include "components/widgets/support/keyinput.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/messagebox.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

using platform::DataSet;
using platform::Field;
using platform::TBookmarkStr;

namespace widgets {

namespace {

// The old multiply-divide: rounded half away from zero; a zero divisor gives -1.
int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is formed in double, so it may exceed the int range on the way: 100000 * 100000
    // / 50000 still gives 200000. A half goes away from zero, so 5 * 1 / 2 gives 3 and -5 * 1 / 2
    // gives -3.
    return int(std::llround(double(a) * double(b) / double(c)));
}

} // namespace

TTsCustomDBGrid::TTsCustomDBGrid(QWidget *parent)
    : CustomGrid(parent)
    , m_columns(std::make_unique<TGXDBGridColumns>(this))
    , m_selection(std::make_unique<TTSDBGridselection>(this))
    , m_dataLink(std::make_unique<TGXGridDataLink>(this))
    , m_headTree(std::make_unique<TGXHeadTreeNode>(QStringLiteral("Root"), 0, 0))
{
    setFixedColor(10272462);
    setColor(clWindow);
    m_titleFont = font();
    m_footerFont = font();
    // Starting from no options makes SetOptions see changed layout bits, so it translates them for
    // the base grid and asks for a layout.
    m_options = 0;
    SetOptions(dgEditing | dgTitles | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgConfirmDelete
        | dgCancelOnExit);
    // Assigned directly, so no layout runs here; the LayoutChanged at the end of the constructor
    // takes these bits into account.
    m_optionsEx
        = dghFixed3D | dghHighlightFocus | dghClearSelection | dghColumnDrag | dghDichromatic | dghFullDraw;
    setScrollBars(ssHorizontal);
    setRowCount(2);
    setColCount(1);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &TTsCustomDBGrid::onVerticalAction);
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, &TTsCustomDBGrid::onVerticalReleased);
    // One shot per start: each tick of timerScroll starts the timer again with an interval that
    // fits the mouse's present distance.
    m_scrollTimer.setSingleShot(true);
    connect(&m_scrollTimer, &QTimer::timeout, this, &TTsCustomDBGrid::timerScroll);
    LayoutChanged();
}

// Takes the grid apart in a fixed order: widths are written while the columns and the dataset are
// still there, then the editor goes, then the links, and the columns last.
TTsCustomDBGrid::~TTsCustomDBGrid()
{
    try {
        writeGridIniWidths();
    } catch (const std::exception &e) {
        // A destructor has nobody to tell; the old widths stay in the file.
        qWarning("GridIniFile.ini: %s", e.what());
    }
    if (m_editor) {
        m_editor->hideEditor();
        delete m_editor;
        m_editor = nullptr;
    }
    // Detaching the source below can send notifications back to the grid. With this flag up
    // LinkActive and LayoutChanged return at once instead of working on parts that are going.
    m_destroying = true;
    m_loading = true; // no layout passes while the parts go
    m_dataLink->setDataSource(nullptr);
    // Each column may have a data link of its own for its calculated value, so cutting the grid's
    // link alone is not enough.
    for (int i = 0; i < m_columns->Count(); ++i)
        m_columns->GetColumn(i)->calcDataLink()->setDataSource(nullptr);
    // These lists hold plain pointers to columns and title nodes that they do not own, so they are
    // emptied before the columns are destroyed.
    m_sortMarkedColumns.clear();
    m_visibleColumns.clear();
    m_leafTable.clear();
    // Destroyed here rather than with the other members, while the link and the selection still
    // exist. LayoutChanged tests m_columns for null because of this.
    m_columns.reset();
}

// ---------------------------------------------------------------- binding

platform::DataSource *TTsCustomDBGrid::GetDataSource() const
{
    return m_dataLink ? m_dataLink->dataSource() : nullptr;
}

DataSet *TTsCustomDBGrid::dataSet() const
{
    return m_dataLink ? m_dataLink->dataSet() : nullptr;
}

void TTsCustomDBGrid::SetDataSource(platform::DataSource *value)
{
    if (value == GetDataSource())
        return;
    m_dataLink->setDataSource(value);
    // Columns that show a calculated value read through their own link, which has to follow the
    // grid to the new source. The other columns' links are left as they are.
    for (int i = 0; i < m_columns->Count(); ++i) {
        TGXColumn *column = m_columns->GetColumn(i);
        if (column->ShowCalcValue())
            column->calcDataLink()->setDataSource(value);
    }
    // Called outright with the link's present state, so selection, bound fields and layout are
    // brought up to date even when both sources are open, or both closed.
    LinkActive(m_dataLink->Active());
}

void TTsCustomDBGrid::SetColumns(const TGXDBGridColumns &value)
{
    m_columns->Assign(value);
}

int TTsCustomDBGrid::GetFieldCount() const
{
    return m_dataLink->FieldCount();
}

Field *TTsCustomDBGrid::GetFields(int index) const
{
    // The index counts the link's mapping built by DefineFieldMap, not the dataset's own field
    // list. The two differ when fields are hidden or the columns are customized.
    return m_dataLink->GetFields(index);
}

// The common gate for inserting, appending and deleting from the grid. Callers test
// AllowedOperations, and where it matters dgEditing, themselves.
bool TTsCustomDBGrid::canModifyDataSet() const
{
    DataSet *ds = dataSet();
    if (!ds || !ds->Active() || m_readOnly || !ds->CanModify())
        return false;
    // A log or report grid over a query must not change rows by a stray key.
    if (dynamic_cast<platform::Query *>(ds) && !m_queryEditing)
        return false;
    return true;
}

int TTsCustomDBGrid::SelectedIndex() const
{
    return RawToDataColumn(Col());
}

void TTsCustomDBGrid::SetSelectedIndex(int value)
{
    // Direction 0 makes MoveCol take exactly this column, even one of width 0, once the index is
    // clamped into the data columns.
    MoveCol(DataToRawColumn(value), 0);
}

Field *TTsCustomDBGrid::SelectedField() const
{
    const int index = SelectedIndex();
    // The current cell can stand on a column number with no column behind it, as in a grid without
    // columns, which still keeps one raw column.
    if (index < 0 || index >= m_columns->Count())
        return nullptr;
    return m_columns->GetColumn(index)->GetField();
}

void TTsCustomDBGrid::SetSelectedField(Field *value)
{
    if (!value)
        return;
    for (int i = 0; i < m_columns->Count(); ++i)
        if (m_columns->GetColumn(i)->GetField() == value)
            MoveCol(DataToRawColumn(i), 0);
}

// Case is ignored. When several columns show the same field the first in column order is returned,
// and null when there is none.
TGXColumn *TTsCustomDBGrid::ColumnByName(const QString &fieldName) const
{
    for (int i = 0; i < m_columns->Count(); ++i) {
        TGXColumn *column = m_columns->GetColumn(i);
        if (column->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return column;
    }
    return nullptr;
}

TGXColumn *TTsCustomDBGrid::ColumnByTitle(const QString &caption) const
{
    for (int i = 0; i < m_columns->Count(); ++i) {
        TGXColumn *column = m_columns->GetColumn(i);
        // The whole caption is compared, group parts included: under multi-level titles a column
        // is found by "Group|Leaf", not by "Leaf".
        if (column->Title()->Caption().compare(caption, Qt::CaseInsensitive) == 0)
            return column;
    }
    return nullptr;
}

// ---------------------------------------------------------------- properties

void TTsCustomDBGrid::SetOptions(TDBGridOptions value)
{
    // Equal options may still have to be translated: empty base options mean that the grid has not
    // been given its own set yet.
    if (value == m_options && gridOptions() != TGridOptions())
        return;
    TGridOptions grid;
    // The set is built from scratch, so the row sizing bit, which comes from the extended options,
    // has to be put in again or it would be lost here.
    if (m_optionsEx & dghRowSizing)
        grid |= goRowSizing;
    if (value & dgColLines)
        grid |= goFixedVertLine | goVertLine;
    if (value & dgRowLines)
        grid |= goFixedHorzLine | goHorzLine;
    if (value & dgColumnResize)
        grid |= goColSizing | goColMoving;
    if (value & dgTabs)
        grid |= goTabs;
    // Row selection excludes editing. The editing bits are taken out of value before they are
    // tested below, and so out of the stored options too: turning dgRowSelect off later does not
    // bring dgEditing back unless the caller sets it.
    if (value & dgRowSelect) {
        grid |= goRowSelect;
        value &= ~(dgEditing | dgAlwaysShowEditor);
    }
    if (value & dgEditing)
        grid |= goEditing;
    if (value & dgAlwaysShowEditor)
        grid |= goAlwaysShowEditor;
    setGridOptions(grid);
    // Only these bits change sizes or which rows and columns exist. The others, such as dgTabs,
    // dgMultiSelect or dgConfirmDelete, are read when they are needed.
    const TDBGridOptions layoutBits = dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColLines
        | dgRowLines | dgRowSelect | dgAlwaysShowSelection;
    // The exclusive-or keeps just the bits that differ, so turning dgTabs alone on gives no layout
    // pass while dgTitles does.
    const bool relayout = (value ^ m_options) & layoutBits;
    // Stored before the layout runs, because the layout reads m_options.
    m_options = value;
    if (relayout)
        LayoutChanged();
}

void TTsCustomDBGrid::SetOptionsEx(TGXDBGridOptions value)
{
    if (value == m_optionsEx)
        return;
    // Without multi-marking a single sorted column may stay. The first one in sort order keeps its
    // marker; the rest are cleared from the end, as clearing a marker may change the list, and
    // value(i) gives null for a place that is gone or empty.
    if ((m_optionsEx & dghMultiSortMarking) && !(value & dghMultiSortMarking)) {
        for (int i = int(m_sortMarkedColumns.size()) - 1; i >= 1; --i)
            if (TGXColumn *column = m_sortMarkedColumns.value(i))
                column->Title()->SetSortMarker(smNone);
    }
    m_optionsEx = value;
    TGridOptions grid = gridOptions();
    // Just this one bit depends on the extended options; the other base options come from
    // SetOptions and stay as they are.
    grid.setFlag(goRowSizing, bool(value & dghRowSizing));
    setGridOptions(grid);
    LayoutChanged();
}

void TTsCustomDBGrid::setRowSingleColor(TColor value)
{
    m_rowSingleColor = value;
    // This and the other setters that change only how cells are painted need a repaint and no
    // layout.
    viewport()->update();
}

void TTsCustomDBGrid::setRowDoubleColor(TColor value)
{
    m_rowDoubleColor = value;
    viewport()->update();
}

void TTsCustomDBGrid::setFooterColor(TColor value)
{
    m_footerColor = value;
    viewport()->update();
}

void TTsCustomDBGrid::SetTitleFont(const QFont &value)
{
    m_titleFont = value;
    // The title font affects sizes only while a title row is shown; a later switch to dgTitles
    // runs a layout anyway.
    if (m_options & dgTitles)
        LayoutChanged();
}

void TTsCustomDBGrid::setFooterFont(const QFont &value)
{
    m_footerFont = value;
    if (m_footerRowCount > 0)
        LayoutChanged();
}

void TTsCustomDBGrid::setRedWord(bool value)
{
    m_redWord = value;
    viewport()->update();
}

void TTsCustomDBGrid::setShowSerialNo(bool value)
{
    m_showSerialNo = value;
    viewport()->update();
}

void TTsCustomDBGrid::setRowHighlight(bool value)
{
    m_rowHighlight = value;
    viewport()->update();
}

void TTsCustomDBGrid::SetShowCalcRow(bool value)
{
    if (m_showCalcRow == value)
        return;
    m_showCalcRow = value;
    // Of the sizes, only the footer band's height depends on this flag, so the rows are refitted
    // without a full layout.
    UpdateRowCount();
    viewport()->update();
}

void TTsCustomDBGrid::SetFooterRowCount(int value)
{
    if (value < 0 || value == m_footerRowCount)
        return;
    // A count of n adds n + 1 rows below the records: a spacer row that takes up spare height,
    // then the n footer rows. Zero adds neither.
    m_footerRowCount = value;
    LayoutChanged();
}

void TTsCustomDBGrid::SetMultiTitle(bool value)
{
    if (m_multiTitle == value)
        return;
    m_multiTitle = value;
    LayoutChanged();
}

void TTsCustomDBGrid::SetTitleHeight(int value)
{
    m_titleHeight = value;
    LayoutChanged();
}

void TTsCustomDBGrid::SetTitleLines(int value)
{
    m_titleLines = value;
    LayoutChanged();
}

void TTsCustomDBGrid::SetVTitleMargin(int value)
{
    m_vTitleMargin = value;
    LayoutChanged();
}

void TTsCustomDBGrid::SetHTitleMargin(int value)
{
    m_hTitleMargin = value;
    LayoutChanged();
}

void TTsCustomDBGrid::SetMarginText(bool value)
{
    if (m_marginText == value)
        return;
    m_marginText = value;
    LayoutChanged();
}

void TTsCustomDBGrid::SetRowHeight(int value)
{
    value = std::max(0, value);
    if (m_rowHeight == value)
        return;
    // Pixels added to the height of m_rowLines text lines. With both at 0, InternalLayout takes
    // the row height from the font.
    m_rowHeight = value;
    LayoutChanged();
}

void TTsCustomDBGrid::SetRowLines(int value)
{
    value = std::max(0, value);
    if (m_rowLines == value)
        return;
    m_rowLines = value;
    LayoutChanged();
}

void TTsCustomDBGrid::SetAutoFitColWidths(bool value)
{
    if (m_autoFitColWidths == value)
        return;
    // The present widths are remembered so that switching auto-fit off can give them back. During
    // loading the widths are not final, so nothing is remembered then.
    if (value && !m_loading) {
        for (int i = 0; i < m_columns->Count(); ++i)
            m_columns->GetColumn(i)->savedWidth = m_columns->GetColumn(i)->Width();
        setScrollBars(ssNone);
    } else if (!value) {
        // Cleared before the widths are restored, so that the columns are set while the grid
        // already counts as not fitting.
        m_autoFitColWidths = false;
        // The lock keeps each SetWidth from running a layout of its own. It is cancelled instead
        // of ended because the one pass that is needed follows at the end of this method.
        BeginLayout();
        for (int i = 0; i < m_columns->Count(); ++i) {
            TGXColumn *column = m_columns->GetColumn(i);
            // A column with no remembered width, such as one added while auto-fit was on, keeps
            // the width it has.
            if (column->savedWidth > 0)
                column->SetWidth(column->savedWidth);
        }
        CancelLayout();
        setScrollBars(ssHorizontal);
    }
    m_autoFitColWidths = value;
    // The base widths are the proportions autoFit shares the space by. They are taken once here,
    // so that repeated fitting does not pile up rounding errors.
    if (value)
        for (int i = 0; i < m_columns->Count(); ++i)
            m_columns->GetColumn(i)->autoFitBaseWidth = m_columns->GetColumn(i)->Width();
    LayoutChanged();
}

void TTsCustomDBGrid::SetMinAutoFitWidth(int value)
{
    m_minAutoFitWidth = value;
    LayoutChanged();
}

void TTsCustomDBGrid::SetFrozenColCount(int value)
{
    if (value < 0 || value == m_frozenColCount)
        return;
    m_frozenColCount = value;
    LayoutChanged();
}

void TTsCustomDBGrid::SetTitleImages(const QList<QPixmap> &value)
{
    m_titleImages = value;
    LayoutChanged();
}

void TTsCustomDBGrid::SetIndicatorBarWidth(int value)
{
    if (value == m_indicatorBarWidth)
        return;
    if (value < 2)
        RaiseGridError(QStringLiteral("Indicator bar width cannot less than 2"));
    m_indicatorBarWidth = value;
    // The indicator is raw column 0 only while dgIndicator is set; without it that column holds
    // data and must keep its width.
    if (m_options & dgIndicator)
        setColWidthsRaw(0, value);
}

void TTsCustomDBGrid::setColWidths(int col, int width)
{
    setColWidthsRaw(col, width);
    LayoutChanged();
}

void TTsCustomDBGrid::setLoading(bool value)
{
    m_loading = value;
    // InternalLayout does nothing while loading, so leaving that state catches up: base widths
    // from the loaded column widths, the sort list, one notification if any column is marked, and
    // then the layout.
    if (!value) {
        if (m_autoFitColWidths)
            for (int i = 0; i < m_columns->Count(); ++i)
                m_columns->GetColumn(i)->autoFitBaseWidth = m_columns->GetColumn(i)->Width();
        SetSortMarkedColumns();
        if (!m_sortMarkedColumns.isEmpty())
            DoSortMarkingChanged();
        LayoutChanged();
    }
}

void TTsCustomDBGrid::invalidateColumn(TGXColumn *column)
{
    invalidateCol(DataToRawColumn(column->Index()));
}

void TTsCustomDBGrid::SetSortMarkedColumns()
{
    // SortIndex counts from 1, and 0 or less means unmarked. Places without a column are filled
    // with null: indexes 1 and 3 give a list of three with null in the middle, so readers must
    // test each entry.
    m_sortMarkedColumns.clear();
    for (int i = 0; i < m_columns->Count(); ++i) {
        TGXColumn *column = m_columns->GetColumn(i);
        const int index = column->Title()->SortIndex();
        if (index <= 0)
            continue;
        while (m_sortMarkedColumns.size() < index)
            m_sortMarkedColumns.append(nullptr);
        m_sortMarkedColumns[index - 1] = column;
    }
}

void TTsCustomDBGrid::DoSortMarkingChanged()
{
    // The grid only keeps the markers. Putting the records in that order is left to the handler.
    if ((m_optionsEx & dghAutoSortMarking) && OnSortMarkingChanged)
        OnSortMarkingChanged(*this);
}

// ---------------------------------------------------------------- layout locks

void TTsCustomDBGrid::BeginUpdate()
{
    // Locks nest. While the count is above 0 LayoutChanged does nothing, and EndUpdate does not
    // make up for a request made meanwhile, so a caller that needs one must ask again afterwards.
    ++m_updateLock;
}

void TTsCustomDBGrid::EndUpdate()
{
    if (m_updateLock > 0)
        --m_updateLock;
}

// Takes the update lock as well, and the outermost call also holds back the columns' own
// notifications. Each call must be matched by one EndLayout or CancelLayout.
void TTsCustomDBGrid::BeginLayout()
{
    BeginUpdate();
    if (m_layoutLock == 0)
        m_columns->BeginUpdate();
    ++m_layoutLock;
}

void TTsCustomDBGrid::EndLayout()
{
    if (m_layoutLock <= 0)
        return;
    try {
        // The pass runs while the lock still counts 1, so a LayoutChanged set off by the widths
        // and heights it assigns is dropped and cannot start a second pass inside the first.
        if (m_layoutLock == 1)
            InternalLayout();
    } catch (...) {
        // A failed pass still releases the locks in the usual order before the error goes on.
        // Otherwise the grid would never lay itself out again.
        if (m_layoutLock == 1)
            m_columns->EndUpdate();
        --m_layoutLock;
        EndUpdate();
        throw;
    }
    if (m_layoutLock == 1)
        m_columns->EndUpdate();
    --m_layoutLock;
    EndUpdate();
}

// Releases one BeginLayout without a layout pass, for callers that run or post the pass
// themselves.
void TTsCustomDBGrid::CancelLayout()
{
    if (m_layoutLock <= 0)
        return;
    if (m_layoutLock == 1)
        m_columns->EndUpdate();
    --m_layoutLock;
    EndUpdate();
}

// Takes the layout lock only when nobody holds any lock. On true the caller owns it and must end
// or cancel it; on false nothing was taken and nothing may be released.
bool TTsCustomDBGrid::AcquireLayoutLock()
{
    if (m_updateLock == 0 && m_layoutLock == 0) {
        BeginLayout();
        return true;
    }
    return false;
}

void TTsCustomDBGrid::LayoutChanged()
{
    if (m_destroying || !m_columns)
        return;
    // Ending the lock just taken is what runs the pass. Under a layout lock the request is dropped
    // because the outermost EndLayout does the work.
    if (AcquireLayoutLock())
        EndLayout();
}

void TTsCustomDBGrid::DeferLayout()
{
    if (!m_layoutDeferred) {
        m_layoutDeferred = true;
        // The number marks which request the posted call belongs to. InternalLayout raises it too,
        // so a call still in the queue after a layout has run finds another number and does
        // nothing.
        const int serial = ++m_deferSerial;
        // Stands for the posted layout message: one at most, run after the current event.
        QMetaObject::invokeMethod(
            this,
            [this, serial]() {
                if (serial != m_deferSerial || !m_layoutDeferred)
                    return;
                // Cleared first, so that the DeferLayout below can post a new call when a lock is
                // held at this moment.
                m_layoutDeferred = false;
                if (AcquireLayoutLock())
                    EndLayout();
                else
                    DeferLayout();
            },
            Qt::QueuedConnection);
    }
    // Gives up one layout lock the caller holds, since the posted pass takes its place; without a
    // lock this does nothing.
    CancelLayout();
}

void TTsCustomDBGrid::linkLayoutChanged()
{
    // Another dataset (or other fields) may stand behind the link now.
    for (int i = 0; i < m_columns->Count(); ++i)
        if (!m_columns->GetColumn(i)->isPassthrough())
            m_columns->GetColumn(i)->unbindField();
    LayoutChanged();
}

// ---------------------------------------------------------------- the layout pass

void TTsCustomDBGrid::DefineFieldMap()
{
    DataSet *ds = dataSet();
    // Customized columns map one name per column in column order, hidden columns included.
    // Otherwise the dataset's visible fields are mapped in dataset order, and InternalLayout makes
    // the columns from that map.
    if (m_columns->State() == csCustomized) {
        m_dataLink->setSparseMap(true);
        for (int i = 0; i < m_columns->Count(); ++i)
            m_dataLink->AddMapping(m_columns->GetColumn(i)->FieldName());
    } else {
        m_dataLink->setSparseMap(false);
        if (ds)
            for (Field *field : ds->fieldList())
                if (field->Visible())
                    m_dataLink->AddMapping(field->FieldName());
    }
}

void TTsCustomDBGrid::InternalLayout()
{
    if (m_loading || m_destroying)
        return;
    m_inInternalLayout = true;
    // Lowers the flag on every way out, thrown errors included.
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset { m_inInternalLayout };
    // This pass does what a posted one would do. Clearing the flag and raising the number turns a
    // call still waiting in the queue into a no-op.
    m_layoutDeferred = false;
    ++m_deferSerial;

    // Columns made from fields and columns of the user's do not mix: the latter win.
    bool seenPassthrough = false;
    for (int i = 0; i < m_columns->Count(); ++i) {
        if (m_columns->GetColumn(i)->isPassthrough())
            seenPassthrough = true;
        else if (seenPassthrough) {
            // Runs backwards, so a deletion does not shift the indexes still to be looked at.
            for (int j = m_columns->Count() - 1; j >= 0; --j)
                if (m_columns->GetColumn(j)->isPassthrough())
                    m_columns->Delete(j);
            break;
        }
    }

    // Set before anything below turns data columns into raw ones, because the two numberings
    // differ by this offset.
    m_indicatorOffset = (m_options & dgIndicator) ? 1 : 0;
    m_dataLink->ClearMapping();
    const bool active = m_dataLink->Active();
    if (active)
        DefineFieldMap();

    if (m_columns->State() == csDefault) {
        // With the link closed, the fields these columns were made from are gone, so the columns
        // go too. Otherwise only those whose field is no longer in the map are dropped, and the
        // survivors keep their settings.
        if (!active && m_dataLink->GetDefaultFields()) {
            m_columns->Clear();
        } else {
            for (int i = m_columns->Count() - 1; i >= 0; --i) {
                Field *field = m_columns->GetColumn(i)->GetField();
                bool mapped = false;
                for (int k = 0; field && k < m_dataLink->FieldCount() && !mapped; ++k)
                    mapped = m_dataLink->GetFields(k) == field;
                if (!mapped)
                    m_columns->Delete(i);
            }
        }
        int n = m_dataLink->FieldCount();
        // A grid with neither fields nor columns still gets one empty column to show.
        if (n == 0 && m_columns->Count() == 0)
            n = 1;
        for (int i = 0; i < n; ++i) {
            Field *field = m_dataLink->GetFields(i);
            TGXColumn *column = nullptr;
            if (field) {
                // Places before i are settled, so the search starts at i. With map A, B, C and
                // columns C, A: A is found at 1 and moved to 0, B is new and moved to 1, C is
                // found at 2. Existing columns are reused and the order follows the map.
                for (int j = i; j < m_columns->Count() && !column; ++j)
                    if (m_columns->GetColumn(j)->GetField() == field)
                        column = m_columns->GetColumn(j);
                if (!column) {
                    column = m_columns->AddPassthrough();
                    column->SetField(field);
                }
            } else {
                column = m_columns->AddPassthrough();
            }
            m_columns->Move(column->Index(), i);
        }
    } else {
        // The dataset behind the link may have changed since the last pass, so no field bound
        // earlier is kept.
        for (int i = 0; i < m_columns->Count(); ++i)
            m_columns->GetColumn(i)->unbindField();
    }

    // Visible columns and the hidden ones inside or right after the frozen block.
    m_visibleColumns.clear();
    // Hidden columns still take up raw numbers, so those in or right behind the frozen block must
    // count as fixed too. With 2 frozen and A, b, C, d, E (small letters hidden), b and d count;
    // at E, index 4 >= 2 + 2 ends the block. Fixed are the four raw columns A to d.
    int hidden = 0;
    bool afterBlock = false;
    for (int i = 0; i < m_columns->Count(); ++i) {
        TGXColumn *column = m_columns->GetColumn(i);
        if (column->Visible()) {
            m_visibleColumns.append(column);
            if (i >= m_frozenColCount + hidden)
                afterBlock = true;
            continue;
        }
        if (!afterBlock)
            ++hidden;
    }
    // With all columns hidden one is left out of the count, so that a column that is not fixed
    // remains.
    if (m_visibleColumns.isEmpty() && hidden > 0)
        --hidden;

    // Hidden columns keep their raw place and get no visible width instead, so converting between
    // data and raw columns does not depend on visibility. The base grid needs one column at least.
    setColCount(std::max(1, m_columns->Count() + m_indicatorOffset));
    int fixed = m_indicatorOffset + hidden;
    // A closed grid with default columns has nothing to freeze, so only the indicator stays fixed.
    if (active || m_columns->State() == csCustomized)
        fixed += m_frozenColCount;
    else
        fixed = m_indicatorOffset;
    // At least one column has to remain that can scroll and hold the current cell.
    setFixedCols(std::min(fixed, ColCount() - 1));
    m_titleOffset = (m_options & dgTitles) ? 1 : 0;

    // Row heights from the font.
    {
        const QFontMetrics fm(font());
        const int lineWidth = (m_options & dgRowLines) ? GridLineWidth() : 0;
        const int margin = 3 + lineWidth;
        const int th = TextLineHeight(font());
        int rowHeight;
        // For example, 4 extra pixels and 2 lines of 15 with no leading give 34. With neither set,
        // the height is one line plus the margin.
        if (m_rowHeight > 0 || m_rowLines > 0)
            rowHeight = m_rowHeight + m_rowLines * (th + fm.leading());
        else
            rowHeight = th + margin;
        if ((m_optionsEx & dghFitRowHeightToText) && th > 0) {
            // Rounds to whole text lines. With lines of 16 and a margin of 4, a height of 50
            // leaves 46: q is 2, r is 14, and since 14 > 8 the row becomes 3 * 16 + 4 = 52. A
            // height below one line is brought up to one.
            const int q = (rowHeight - margin) / th;
            const int r = (rowHeight - margin) % th;
            rowHeight = (r > th / 2 || q == 0) ? (q + 1) * th + margin : q * th + margin;
            // The rounded result is written back into both properties, so the next pass starts
            // from it and not from the height first asked for.
            m_rowLines = (rowHeight - margin) / th;
            m_rowHeight = margin;
        }
        m_multiLine = th + fm.leading() + 4 < rowHeight;
        setDefaultRowHeight(std::max(1, rowHeight));
        if (m_options & dgTitles) {
            int title = 0;
            // A first title height, one line of the tallest title font. It stands unless
            // m_titleHeight, m_titleLines or multi-level titles replace it further down.
            for (int i = 0; i < m_columns->Count(); ++i)
                title = std::max(title, TextLineHeight(m_columns->GetColumn(i)->Title()->Font()) + 4);
            if (title == 0)
                title = TextLineHeight(m_titleFont) + 4;
            setRowHeights(0, title);
        }
    }

    setScrollBars(HorzScrollBar.Visible && !m_autoFitColWidths ? ssHorizontal : ssNone);
    // Puts the columns' widths into the grid and works out the tab stops. It is called again after
    // the fitting below, since autoFit changes the widths held by the columns and not the grid's
    // own.
    SetColumnAttributes();
    if (m_autoFitColWidths)
        autoFit();

    if (m_options & dgTitles) {
        if (m_titleHeight != 0 || m_titleLines != 0) {
            QFont biggest = m_titleFont;
            int best = 0;
            for (int i = 0; i < m_columns->Count(); ++i) {
                const QFont f = m_columns->GetColumn(i)->Title()->Font();
                const int h = TextLineHeight(f) + 4;
                if (h > best) {
                    best = h;
                    biggest = f;
                }
            }
            const QFontMetrics fm(biggest);
            // For example, 2 lines of 16 with no leading and 4 extra pixels give 32 + 0 + 2 + 4 =
            // 38, or 39 with row lines.
            int height = m_titleLines * TextLineHeight(biggest) + fm.leading() + 2 + m_titleHeight;
            if (m_options & dgRowLines)
                ++height;
            setRowHeights(0, height);
        }
        if (m_multiTitle) {
            std::vector<TGXHeadTreeNode::Leaf> leaves;
            const int lineWidth = (m_options & dgColLines) ? 1 : 0;
            // One leaf per column, hidden ones included, so that titleLeaf can use the column
            // index as the index into m_leafTable.
            for (int i = 0; i < m_columns->Count(); ++i) {
                TGXColumn *column = m_columns->GetColumn(i);
                TGXHeadTreeNode::Leaf leaf;
                leaf.caption = column->Title()->Caption();
                leaf.height = RowHeights(0);
                // A hidden column must add nothing to its group's width. With column lines on, the
                // -1 takes back the one line pixel that the column would bring.
                leaf.width = column->Visible() ? column->Width() : (lineWidth ? -1 : 0);
                // Room for the sort marker is taken from the text, so a sorted title may wrap into
                // more lines.
                leaf.markerIndent = column->Title()->SortMarker() != smNone ? 16 : 0;
                leaf.lineWidth = lineWidth;
                leaf.column = column;
                leaves.push_back(leaf);
            }
            try {
                m_headTree->CreateFieldTree(leaves, m_leafTable);
            } catch (const EInvalidGridOperation &) {
                // Captions that cannot form a tree are shown as plain one-level titles.
                for (TGXHeadTreeNode::Leaf &leaf : leaves)
                    leaf.caption.replace(QLatin1Char('|'), QLatin1Char(' '));
                m_headTree->CreateFieldTree(leaves, m_leafTable);
            }
            const int height = SetChildTreeHeight(m_headTree.get());
            setRowHeights(0, std::max(1, height - ((m_optionsEx & dghFixed3D) ? 1 : 3)));
        } else {
            // The leaf table points into the tree, so both are emptied together.
            m_headTree->FreeAllChild();
            m_leafTable.clear();
        }
    }
    SetColumnAttributes();
    if (m_options & dgRowSelect) {
        // Under row selection the left column is the user's sideways scroll position.
        // UpdateRowCount moves the current cell, which can scroll it away, so it is put back.
        const int left = LeftCol();
        UpdateRowCount();
        setLeftCol(left);
    } else {
        UpdateRowCount();
    }
    // The bar's page is the number of visible data rows, which is settled only after
    // UpdateRowCount.
    UpdateScrollBar();
    UpdateActive();
    updateHorzScrollBar();
    viewport()->update();
}

void TTsCustomDBGrid::SetColumnAttributes()
{
    const bool active = m_dataLink->Active();
    m_tabStops.fill(false, m_columns->Count());
    for (int i = 0; i < m_columns->Count(); ++i) {
        TGXColumn *column = m_columns->GetColumn(i);
        Field *field = column->GetField();
        bool readOnly = !field || field->ReadOnly();
        // A lookup field is edited by writing its key field, so the key decides too: without a
        // key, or with a read-only one, the column cannot be edited.
        if (field && field->FieldKind() == platform::fkLookup) {
            DataSet *ds = dataSet();
            Field *key = ds ? ds->FindField(field->KeyFields()) : nullptr;
            readOnly = field->ReadOnly() || !key || key->ReadOnly();
        }
        // Tab stops at visible columns whose field can be edited. Check-box columns are left out.
        m_tabStops[i]
            = column->Visible() && active && field && !readOnly && column->DisplayStyle() != dsCheckBoxes;
        // A hidden column gets width -1 when column lines are drawn, which cancels its line pixel,
        // and 0 otherwise.
        const int raw = DataToRawColumn(i);
        if (raw < ColCount())
            setColWidthsRaw(raw, column->Visible() ? column->Width() : ((m_options & dgColLines) ? -1 : 0));
    }
    if (m_indicatorOffset)
        setColWidthsRaw(0, m_indicatorBarWidth);
}

// Shares the client width among the visible columns that take part, in proportion to their base
// widths. Bases 100, 200, 100 in 800 pixels ask for 200, 400, 200; if the second takes only 300 it
// is fixed there, and the next pass shares the remaining 500 as 250 and 250.
void TTsCustomDBGrid::autoFit()
{
    QList<TGXColumn *> visible = m_visibleColumns;
    for (TGXColumn *column : visible)
        column->fitted = false;
    int available = 0;
    int sum = 0;
    // Each repeated pass has fixed at least one more column, so one pass per column is the most
    // that can be needed.
    for (int pass = 0; pass < std::max<qsizetype>(1, visible.size()); ++pass) {
        // The vertical bar takes client width, so it is shown or hidden before the width is
        // measured.
        UpdateScrollBar();
        int fixed = 0;
        int base = 0;
        for (TGXColumn *column : visible) {
            if (!column->AutoFitColWidth() || column->fitted)
                fixed += column->Width();
            else
                base += std::max(0, column->autoFitBaseWidth);
        }
        // Below m_minAutoFitWidth the columns stop shrinking with the window. Columns that do not
        // take part, or are already fixed, are taken off first.
        available = std::max(0, std::max(ClientWidth(), m_minAutoFitWidth) - fixed);
        if (m_options & dgIndicator)
            available -= m_indicatorBarWidth;
        // Each visible column draws a line one pixel wide, and the indicator one more, so these
        // pixels are not shared out.
        if (m_options & dgColLines)
            available -= int(visible.size());
        if ((m_options & dgIndicator) && (m_options & dgColLines))
            available -= 1;
        available = std::max(0, available);
        int free = 0;
        for (TGXColumn *column : visible)
            if (column->AutoFitColWidth() && !column->fitted)
                ++free;
        bool changed = false;
        sum = 0;
        for (TGXColumn *column : visible) {
            if (!column->AutoFitColWidth() || column->fitted)
                continue;
            // Columns without a base width share the space evenly instead of dividing by 0.
            const int w = base > 0 ? mulDiv(std::max(0, column->autoFitBaseWidth), available, base)
                                   : (free > 0 ? available / free : 0);
            column->SetWidth(w);
            // The column may refuse the width because of its own limits. Reading it back shows
            // that; the column then counts as fixed and the others share what is left.
            if (column->Width() != w) {
                column->fitted = true;
                changed = true;
            }
            sum += column->Width();
        }
        if (!changed)
            break;
    }
    // Rounding can leave a few pixels over or short: three equal columns in 100 get 33 each, and
    // the last one that is still free takes the missing pixel and becomes 34.
    if (sum != available) {
        for (int i = int(visible.size()) - 1; i >= 0; --i) {
            TGXColumn *column = visible[i];
            if (column->AutoFitColWidth() && !column->fitted) {
                column->SetWidth(std::max(0, column->Width() + available - sum));
                break;
            }
        }
    }
}

// Carries widths changed in the grid, as by dragging a border, back to the columns. The layout at
// the end then works from the columns again.
void TTsCustomDBGrid::ColWidthsChanged()
{
    // During a layout the lock is held, so widths the layout itself writes are not mistaken for
    // the user's.
    if (!(m_dataLink->Active() || m_columns->State() == csCustomized) || !AcquireLayoutLock())
        return;
    try {
        // A first pass holds each width to what its column allows, so the second pass works with
        // final numbers. Widths of 0 or less belong to hidden columns and are left alone.
        for (int raw = m_indicatorOffset; raw < ColCount(); ++raw) {
            const int i = RawToDataColumn(raw);
            if (i >= m_columns->Count())
                break;
            const int allowed = m_columns->GetColumn(i)->AllowableWidth(ColWidths(raw));
            if (ColWidths(raw) > 0 && allowed != ColWidths(raw))
                setColWidthsRaw(raw, allowed);
        }
        for (int raw = m_indicatorOffset; raw < ColCount(); ++raw) {
            const int i = RawToDataColumn(raw);
            if (i >= m_columns->Count())
                break;
            TGXColumn *column = m_columns->GetColumn(i);
            if (!column->Visible())
                continue;
            // These columns do not take the dragged width; the layout at the end puts their own
            // width back into the grid.
            if (column->DisplayStyle() == dsMoney || column->FixedWidth)
                continue;
            const int gridWidth = ColWidths(raw);
            if (!m_autoFitColWidths) {
                column->SetWidth(gridWidth);
                continue;
            }
            const int width = column->Width();
            // Under auto-fit only a column whose grid width differs from its own was resized; the
            // others need nothing.
            if (width == gridWidth)
                continue;
            // The whole right side makes room. Dragging a column from 100 to 120 with 200 pixels
            // of fitting columns to its right scales its own base by 120 / 100 and theirs by (200
            // - 20) / 200, so they keep their proportions among themselves.
            if (m_optionsEx & dghResizeWholeRightPart) {
                const int delta = gridWidth - width;
                if (column->AutoFitColWidth())
                    column->autoFitBaseWidth
                        = width > 0 ? mulDiv(column->autoFitBaseWidth, gridWidth, width) : gridWidth;
                else
                    column->SetWidth(gridWidth);
                int s = 0;
                for (int k = i + 1; k < m_columns->Count(); ++k) {
                    TGXColumn *right = m_columns->GetColumn(k);
                    if (right->Visible() && right->AutoFitColWidth())
                        s += right->Width();
                }
                for (int k = i + 1; k < m_columns->Count() && s > 0; ++k) {
                    TGXColumn *right = m_columns->GetColumn(k);
                    if (right->Visible() && right->AutoFitColWidth())
                        right->autoFitBaseWidth = std::max(1, mulDiv(s - delta, right->autoFitBaseWidth, s));
                }
            } else if (column->AutoFitColWidth()) {
                // Only the next visible column makes room. With base 100 and a drag from 200 to
                // 250 pixels this base becomes 125, and a neighbour at 80 drops to 55. The sum
                // stays 180, so the remaining columns hold their width.
                const int old = column->autoFitBaseWidth;
                column->autoFitBaseWidth = width > 0 ? mulDiv(old, gridWidth, width) : gridWidth;
                const int at = int(m_visibleColumns.indexOf(column));
                if (at >= 0 && at + 1 < m_visibleColumns.size()) {
                    TGXColumn *next = m_visibleColumns[at + 1];
                    next->autoFitBaseWidth
                        = std::max(0, next->autoFitBaseWidth + old - column->autoFitBaseWidth);
                }
            } else {
                column->SetWidth(gridWidth);
            }
        }
    } catch (...) {
        // The lock has to be released on an error as well, or no later change would be laid out.
        EndLayout();
        throw;
    }
    // Runs the layout, which under auto-fit turns the new base widths into real widths.
    EndLayout();
}

TGXHeadTreeNode *TTsCustomDBGrid::titleLeaf(int columnIndex) const
{
    // Null stands for a plain one-level title; callers then use the column's own caption and the
    // whole title cell.
    if (!m_multiTitle || columnIndex < 0 || columnIndex >= int(m_leafTable.size()))
        return nullptr;
    return m_leafTable[size_t(columnIndex)];
}

// Works out title heights from the leaves up and returns the height of the band that holds the
// node's children, 0 for a leaf. Each child needs its own wrapped text plus the band below it, and
// the tallest child sets the band.
int TTsCustomDBGrid::SetChildTreeHeight(TGXHeadTreeNode *node)
{
    const QList<TGXHeadTreeNode *> children = node->children();
    if (children.isEmpty())
        return 0;
    QFont font = m_titleFont;
    std::vector<int> own(size_t(children.size()), 0);
    int band = 0;
    for (int i = 0; i < children.size(); ++i) {
        TGXHeadTreeNode *child = children[i];
        const int s = SetChildTreeHeight(child);
        own[size_t(i)] = s;
        // Chosen once per group, from its first child: that column's title font if it is a leaf,
        // else the grid's. The siblings are measured with the same font.
        if (i == 0)
            font = (child->FirstChild == nullptr && child->Column) ? child->Column->Title()->Font()
                                                                   : m_titleFont;
        int h = 0;
        // A hidden column has width 0 or less and takes part without any text height of its own.
        if (child->Width >= 1) {
            const QFontMetrics fm(font);
            // The text gets the width less 4 pixels and less the room for the sort marker, but at
            // least one pixel, so that wrapping can still be measured.
            const int width = std::max(1, child->Width - 4 - child->MarkerIndent);
            const QString text = child->Text.isEmpty() ? QStringLiteral(" ") : child->Text;
            // The wrapped height divided by the font height gives the number of lines. An empty
            // caption was replaced by a blank and counts as one line.
            const int lines = std::max(1,
                fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height()
                    / std::max(1, fm.height()));
            h = lines * TextLineHeight(font);
        }
        const int total = h > 0 ? h + s + m_vTitleMargin : s;
        band = std::max(band, total);
    }
    for (int i = 0; i < children.size(); ++i) {
        TGXHeadTreeNode *child = children[i];
        // A leaf reaches down to the bottom of the band, while a group leaves room for its
        // children. In a band of 40 a group with 18 below it gets 22, and a leaf beside it gets
        // the full 40.
        child->Height = child->FirstChild ? band - own[size_t(i)] : band;
    }
    node->Height = band;
    return band;
}

// ---------------------------------------------------------------- rows

int TTsCustomDBGrid::StdDefaultRowHeight() const
{
    // The same sum InternalLayout uses for a row sized by the font alone, without the row height
    // and row line properties.
    return TextLineHeight(font()) + 3 + ((m_options & dgRowLines) ? GridLineWidth() : 0);
}

int TTsCustomDBGrid::VisibleDataRowCount() const
{
    if (m_footerRowCount < 1)
        return VisibleRowCount();
    // The spacer and the footer rows count as visible rows of the grid and are taken off. At least
    // 1 is returned, as paging moves by this number and 0 would not move at all.
    return std::max(1, VisibleRowCount() - m_footerRowCount - 1);
}

int TTsCustomDBGrid::DataRowCount() const
{
    if (m_footerRowCount < 1)
        return RowCount() - m_titleOffset;
    // With 13 rows, a title row and 2 footer rows, 13 - 2 - 1 - 1 = 9 rows are left for records.
    return RowCount() - m_footerRowCount - 1 - m_titleOffset;
}

QRect TTsCustomDBGrid::DataRect() const
{
    const int lastRow = m_footerRowCount < 1 ? RowCount() - 1 : RowCount() - m_footerRowCount - 2;
    const QRect a = CellRect(m_indicatorOffset, m_titleOffset);
    QRect b = CellRect(ColCount() - 1, std::max(m_titleOffset, lastRow));
    // The last cell has no rectangle when it is scrolled out of view; the grid's far corner then
    // stands in for it.
    if (b.isEmpty())
        b = QRect(GridWidth() - 1, GridHeight() - 1, 1, 1);
    return a.united(b);
}

bool TTsCustomDBGrid::isFooterRow(int row) const
{
    // Rows run title, records, spacer, footers. With 12 rows and 2 footer rows, 10 and 11 are
    // footers and 9 is the spacer.
    return m_footerRowCount >= 1 && row >= RowCount() - m_footerRowCount;
}

bool TTsCustomDBGrid::isSpacerRow(int row) const
{
    return m_footerRowCount >= 1 && row == RowCount() - m_footerRowCount - 1;
}

// Fits rows to the window. It first finds how many rows fit, has the link buffer that many records
// and sets the real row count. With footers it then makes room for a spacer row and the footer
// rows, by using free height, by giving up buffered records, or in a very low window by falling
// back to a single record.
void TTsCustomDBGrid::UpdateRowCount()
{
    const int TO = m_titleOffset;
    const int F = m_footerRowCount;
    const int lineWidth = (m_options & dgRowLines) ? GridLineWidth() : 0;
    const int drh = DefaultRowHeight();
    const int pitch = std::max(1, drh + lineWidth);
    // Setting the default height affects the heights of single rows, row 0 included, so that row's
    // height is read first and put back.
    auto resetHeights = [&]() {
        const int title = RowHeights(0);
        setDefaultRowHeight(drh);
        setRowHeights(0, title);
    };
    // Height of the first footer row, stretched to use up left-over pixels. With a pitch of 20, a
    // rest of 5 is below 16 and gives 25, while a rest of 17 is nearly a row and gives 17. Without
    // dghFullDraw it is one pitch, and without the calc row 0.
    auto footerHeight = [&](int left) {
        int fh = left < 0.8 * pitch ? left + pitch : left;
        if (!(m_optionsEx & dghFullDraw))
            fh = pitch;
        if (!m_showCalcRow)
            fh = 0;
        return fh;
    };
    // The title row can be fixed only if at least one row follows it.
    if (RowCount() <= TO)
        setRowCount(TO + 1);
    setFixedRows(TO);
    TGXGridDataLink *link = m_dataLink.get();
    // A closed or empty dataset still shows one blank row under the title, with the spacer and the
    // footers below it.
    if (!link->Active() || link->RecordCount() == 0) {
        MoveColRow(Col(), TO, false, false);
        setRowCount(TO + 1);
        resetHeights();
        if (F <= 0)
            return;
        // Measured before the footer rows are added. The spacer then gets what is left after the
        // band and one line pixel, which pushes the footers to the bottom of the window.
        const int free = ClientHeight() - GridHeight();
        setRowCount(TO + 2 + F);
        const int left = (ClientHeight() - RowHeights(0) - RowHeights(RowCount() - F)) % pitch;
        const int fh = footerHeight(left);
        setRowHeights(RowCount() - F, fh);
        setRowHeights(TO + 1, free > fh + 1 ? free - fh - 1 : 0);
        return;
    }
    // Far more rows than a window holds, so that VisibleRowCount tells how many fit rather than
    // how many exist. The link is then told to buffer that many records.
    setRowCount(1000);
    resetHeights();
    link->setBufferCount(VisibleRowCount());
    m_updatingRowCount = true;
    try {
        // The row count is about to shrink, so the current cell is moved to the first data row,
        // which exists in either case. UpdateActive puts it on the active record at the end.
        MoveColRow(Col(), TO, false, false);
    } catch (...) {
        m_updatingRowCount = false;
        throw;
    }
    m_updatingRowCount = false;
    // The link may hold fewer records than fit, when the dataset is short.
    setRowCount(link->RecordCount() + TO);
    // The grid's own top row stays at the first record row: scrolling goes through the link's
    // buffer, not through grid rows.
    setTopRow(FixedRows());
    if (F >= 1) {
        int free = ClientHeight() - GridHeight();
        int fh = footerHeight(free % pitch);
        int spacer = -1; // -1: leave the row's height alone
        // The fallback for a window too low for anything more: the title, one record, the spacer
        // and the footers.
        auto minimal = [&](int spacerHeight) {
            link->setBufferCount(1);
            setRowCount(TO + 2 + F);
            spacer = spacerHeight;
        };
        // Enough room below the records. With 100 free and a band of 20 the spacer gets 79, the
        // last pixel being a line.
        if (free > fh) {
            setRowCount(RowCount() + F + 1);
            spacer = free - fh - 1;
        } else if (free <= drh && (free == 0 || free == -1)) {
            // The records fill the window to the pixel. F + 1 of them are given up and the row
            // count stays, so their rows become the spacer and the footers.
            const int buffer = link->BufferCount() - F - 1;
            if (buffer <= 0)
                minimal(0);
            else {
                link->setBufferCount(buffer);
                spacer = drh + free;
            }
        } else if (free <= drh) {
            // A strip smaller than a row is free. One row is added and F records are given up: 10
            // records and 1 footer become 9 records, a spacer of height 0 and the footer, which
            // also takes in the free strip.
            setRowCount(RowCount() + 1);
            int buffer = link->BufferCount() - F;
            if (buffer <= 1) {
                const int used = lineWidth * (TO + 2) + (TO == 1 ? RowHeights(0) : 0) + RowHeights(1) + fh;
                minimal(std::max(0, ClientHeight() - used));
            } else {
                if (free == drh)
                    --buffer;
                link->setBufferCount(buffer);
                spacer = 0;
                fh = fh + free - 1;
            }
        } else {
            // More than a row is free, but less than the stretched band needs. n is the number of
            // records to give up so that the band fits.
            if (pitch * link->RecordCount() > fh - free) {
                const int n = (fh - free) / pitch + 1;
                setRowCount(RowCount() + F - n + 1);
                const int buffer = link->RecordCount() - n;
                if (buffer <= 0)
                    minimal(0);
                else {
                    link->setBufferCount(buffer);
                    const int r = (free + 1) % pitch;
                    if (r == 0 || r == 1)
                        spacer = drh - 1 + r;
                }
            } else {
                minimal(0);
            }
        }
        if (spacer >= 0)
            setRowHeights(RowCount() - F - 1, spacer);
        // The spacer is set first, because the check below measures where the band begins, and
        // that depends on the spacer's height.
        setRowHeights(RowCount() - F, fh);
        // The band must stay whole inside the window.
        const int top = rowTop(RowCount() - F);
        if (top >= 0 && top + fh > ClientHeight())
            setRowHeights(RowCount() - F, std::max(0, ClientHeight() - top));
    }
    UpdateActive();
}

void TTsCustomDBGrid::UpdateScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    DataSet *ds = dataSet();
    if (!m_dataLink->Active() || !ds) {
        if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return;
    }
    const int page = VisibleDataRowCount();
    const int count = ds->RecordCount();
    const bool shown = VertScrollBar.Visible && count > 1;
    // The bar follows the record number; when every record is in view there is nothing to
    // scroll, so the thumb fills the groove instead of claiming only the rows that exist.
    const bool allInView = count <= page;
    // The changes below follow the dataset; with signals on they could be taken for scrolling by
    // the user.
    bar->blockSignals(true);
    bar->setRange(1, allInView ? 1 : count);
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(1);
    bar->setTracking(VertScrollBar.Tracking);
    // While a record is being inserted, or the user holds the thumb, the position is left alone.
    // Otherwise it is the record number, at least 1 because the range starts there.
    if (ds->State() < platform::dsInsert && !bar->isSliderDown()) {
        bar->setSliderPosition(std::max(1, ds->RecNo()));
        bar->setValue(std::max(1, ds->RecNo()));
    }
    bar->blockSignals(false);
    const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
}

void TTsCustomDBGrid::onVerticalAction(int action)
{
    DataSet *ds = dataSet();
    if (!m_dataLink->Active() || !ds)
        return;
    if (!hasFocus())
        setFocus();
    QScrollBar *bar = verticalScrollBar();
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        // Goes to the record just above the window, so that the view scrolls by one: from window
        // row 3 the cursor moves by -4. One step down works the same way, as 10 records with row 3
        // active give a move of 7.
        ds->MoveBy(-m_dataLink->ActiveRecord() - 1);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        ds->MoveBy(m_dataLink->RecordCount() - m_dataLink->ActiveRecord());
        break;
    case QAbstractSlider::SliderPageStepSub:
        ds->MoveBy(-VisibleDataRowCount());
        break;
    case QAbstractSlider::SliderPageStepAdd:
        ds->MoveBy(VisibleDataRowCount());
        break;
    case QAbstractSlider::SliderToMinimum:
        ds->First();
        break;
    case QAbstractSlider::SliderToMaximum:
        ds->Last();
        break;
    case QAbstractSlider::SliderMove:
        if (VertScrollBar.Tracking) {
            // Thumb positions are record numbers, so the difference is the distance to move. The
            // flag tells onVerticalReleased that the dataset has already followed the thumb.
            ds->MoveBy(bar->sliderPosition() - ds->RecNo());
            m_thumbTracking = true;
        }
        // The thumb is where the user holds it, so it is not set back to the record as after the
        // other actions.
        return;
    default:
        return;
    }
    UpdateScrollBar();
    // The slider applies its own idea of the position after this signal.
    bar->setSliderPosition(std::max(1, ds->RecNo()));
}

void TTsCustomDBGrid::onVerticalReleased()
{
    DataSet *ds = dataSet();
    if (!m_dataLink->Active() || !ds)
        return;
    // With tracking the records have moved during the drag and only the bar needs settling;
    // without it the jump to the released position is made now.
    if (m_thumbTracking) {
        m_thumbTracking = false;
        UpdateScrollBar();
        return;
    }
    const int position = verticalScrollBar()->sliderPosition();
    // Both ends use First and Last, not a record number, so a thumb at either end reaches the true
    // end of the dataset.
    if (position <= 1)
        ds->First();
    else if (position < ds->RecordCount())
        ds->setRecNo(position);
    else
        ds->Last();
    UpdateScrollBar();
}

void TTsCustomDBGrid::SizeChanged()
{
    // A layout can itself change the client size by showing or hiding scroll bars. While it holds
    // the lock nothing is done here, since it fits the rows and sets the bar at its own end.
    if (m_autoFitColWidths && m_layoutLock == 0)
        LayoutChanged();
    if (m_layoutLock == 0) {
        UpdateRowCount();
        UpdateScrollBar();
    }
}

int TTsCustomDBGrid::rowSizingWidth() const
{
    return m_indicatorOffset > 0 ? ColWidths(0) + effectiveVertLineWidth() : 0;
}

int TTsCustomDBGrid::dataRowEnd() const
{
    // One past the last record row: the spacer row when there are footers, else the row count.
    // Neither the spacer nor a footer can be resized.
    return m_footerRowCount >= 1 ? RowCount() - m_footerRowCount - 1 : RowCount();
}

bool TTsCustomDBGrid::rowSizable(int row) const
{
    return row >= m_titleOffset && row < dataRowEnd();
}

void TTsCustomDBGrid::RowHeightsChanged()
{
    // A dragged row sets the height of every row.
    if (m_rowSized) {
        // Raised by mouseReleaseEvent for the end of a row drag only. It is lowered before the
        // layout below, which sets row heights itself and could otherwise come back in here.
        m_rowSized = false;
        for (int r = m_titleOffset; r < dataRowEnd(); ++r) {
            // The one row that differs from the default is the row that was dragged. Its whole
            // height becomes m_rowHeight and the line count goes to 0, so the layout gives that
            // height to all record rows.
            if (RowHeights(r) != DefaultRowHeight()) {
                m_rowHeight = RowHeights(r);
                m_rowLines = 0;
                LayoutChanged();
                break;
            }
        }
        UpdateScrollBar();
    }
    CustomGrid::RowHeightsChanged();
}

void TTsCustomDBGrid::TopLeftChanged()
{
    // Group captions span scrolled columns: redraw the titles.
    if (m_titleOffset)
        invalidateRow(0);
}

// ---------------------------------------------------------------- link notifications

void TTsCustomDBGrid::LinkActive(bool value)
{
    if (m_destroying)
        return;
    m_selection->LinkActive(value);
    if (!value) {
        HideEditor();
        // The dataset's own fields are gone already: forget them, but keep the widths the
        // user gave the columns while they were bound.
        saveWidthsOnClose();
        for (int i = 0; i < m_columns->Count(); ++i)
            m_columns->GetColumn(i)->unbindField();
    }
    LayoutChanged();
    UpdateScrollBar();
}

void TTsCustomDBGrid::saveWidthsOnClose()
{
    if (m_widthsSavedOnClose)
        return;
    // With no field bound in any column the grid was not open, or its fields were already let go,
    // and there is nothing to save.
    bool anyBound = false;
    for (int i = 0; i < m_columns->Count() && !anyBound; ++i)
        anyBound = m_columns->GetColumn(i)->hasCachedField();
    if (!anyBound)
        return;
    // A failure is only logged, because closing the dataset has to go on.
    try {
        writeGridIniWidths();
    } catch (const std::exception &e) {
        qWarning("GridIniFile.ini: %s", e.what());
    }
}

void TTsCustomDBGrid::DataChanged()
{
    // Fitting the rows comes first: it sets how many records are buffered, and the page size of
    // the bar and the active row both depend on that.
    UpdateRowCount();
    UpdateScrollBar();
    UpdateActive();
    viewport()->update();
    // While the editor is writing its own text to the field it must not be refreshed, or the text
    // would be replaced halfway.
    if (m_editorMode && !m_dataLink->inUpdateData())
        InvalidateEditor();
}

void TTsCustomDBGrid::RecordChanged(Field *field)
{
    (void)field;
    viewport()->update();
    // A field changed by anyone but the editor shows in the editor at once.
    if (m_editorMode && !m_dataLink->inUpdateData())
        InvalidateEditor();
}

void TTsCustomDBGrid::UpdateActive()
{
    if (!m_dataLink->Active() || m_loading)
        return;
    // The current grid row follows the link's active record: with a title row, record 2 of the
    // window is grid row 3. During a change the link can be ahead of the row count, and then the
    // move is left out.
    const int row = m_dataLink->ActiveRecord() + m_titleOffset;
    if (row != Row() && row < RowCount())
        MoveColRow(Col(), row, false, false);
}

void TTsCustomDBGrid::EditingChanged()
{
    if (!(m_options & dgIndicator))
        return;
    invalidateCell(0, Row());
    // Selected rows show the edit and insert pictures too.
    if (m_selection->SelectionType() == gstAll || SelectedRows().Count() > 0)
        viewport()->update(QRect(0, 0, ColWidths(0) + 1, viewport()->height()));
}

void TTsCustomDBGrid::Scroll(int distance)
{
    // The active record lies beyond the rows now shown, so the rows are fitted again before the
    // current cell can follow.
    if (m_dataLink->ActiveRecord() >= DataRowCount())
        UpdateRowCount();
    UpdateScrollBar();
    UpdateActive();
    // Only the visible rows are painted, so a full repaint costs no more than the rows shown.
    (void)distance;
    viewport()->update();
    if (m_editorMode) {
        // The editor now stands over another record. It is loaded afresh if it is to stay open and
        // hidden otherwise.
        if (m_options & dgAlwaysShowEditor)
            UpdateEdit();
        else
            HideEditor();
    }
}

bool TTsCustomDBGrid::SelectCell(int col, int row)
{
    bool result = CustomGrid::SelectCell(col, row);
    // The handler gets the data column, without the indicator, but the grid's row number with the
    // title row counted. It may change the result.
    if (OnSelectCell)
        OnSelectCell(*this, (m_options & dgIndicator) ? col - 1 : col, row, result);
    return result;
}

// ---------------------------------------------------------------- keyboard

void TTsCustomDBGrid::keyPressEvent(QKeyEvent *event)
{
    int key = platform::virtualKeyFromQt(event);
    const platform::ShiftState shift = platform::shiftStateFromQt(event->modifiers());
    QChar ch = keyChar(event);
    // Neither a known key nor a character, so the base grid deals with it.
    if (key == 0 && ch.isNull()) {
        CustomGrid::keyPressEvent(event);
        return;
    }
    try {
        // KeyDown takes the key by reference and sets it to 0 for keys it has used up.
        if (key != 0)
            KeyDown(key, shift);
        if ((key != 0 || !ch.isNull()) && !ch.isNull() && !(shift & (platform::ssCtrl | platform::ssAlt)))
            WMChar(ch, shift);
    } catch (const platform::Exception &e) {
        platform::ShowMessage(e.message());
    }
    event->accept();
}

void TTsCustomDBGrid::keyReleaseEvent(QKeyEvent *event)
{
    // Set when titles are marked with Ctrl held. Letting go of Ctrl ends the group, and the
    // handler is told once for all the marks.
    if (m_sortNotifyPending && event->key() == Qt::Key_Control) {
        m_sortNotifyPending = false;
        DoSortMarkingChanged();
    }
    CustomGrid::keyReleaseEvent(event);
}

int TTsCustomDBGrid::autoScrollInterval(int distance, bool columns)
{
    // Faster the farther the mouse is, but never more often than every 10 ms.
    return std::max(10, 200 - (columns ? 10 : 15) * distance);
}

void TTsCustomDBGrid::timerScrollColumns()
{
    const QRect data = DataRect();
    const int x = m_lastMouse.x();
    int distance = 0;
    int edgeCol = -1;
    if (x < data.left()) {
        distance = data.left() - x;
        if (LeftCol() > FixedCols())
            setLeftCol(LeftCol() - 1);
        // The column to extend to is the leftmost one that scrolls, or the first data column once
        // nothing is left to scroll.
        edgeCol = LeftCol() > FixedCols() ? LeftCol() : m_indicatorOffset;
    } else if (x > data.right()) {
        distance = x - data.right();
        if (LeftCol() < maxLeftCol())
            setLeftCol(LeftCol() + 1);
        // The last column showing at the right edge.
        for (int c = LeftCol(); c < ColCount(); ++c)
            if (columnLeft(c) >= 0 && columnLeft(c) < ClientWidth())
                edgeCol = c;
    } else {
        m_scrollTimer.stop();
        return;
    }
    selectColumnsTo(RawToDataColumn(edgeCol));
    // The timer fires once, so it is started again here and the speed follows the mouse's present
    // distance.
    m_scrollTimer.start(autoScrollInterval(distance, true));
}

void TTsCustomDBGrid::selectColumnsTo(int dataCol)
{
    // The timer passes on -1 when it finds no column at the edge; such a number is ignored.
    if (dataCol >= 0 && dataCol < m_columns->Count()) {
        m_selection->Columns().SelectShift(m_columns->GetColumn(dataCol));
        viewport()->update();
    }
}

void TTsCustomDBGrid::timerScroll()
{
    if (m_gridState == dgsColSelecting) {
        timerScrollColumns();
        return;
    }
    const QRect data = DataRect();
    const QPoint p = m_lastMouse;
    int vertical = 0;
    int distance = 0;
    if (p.y() < data.top()) {
        vertical = -1;
        distance = data.top() - p.y();
    } else if (p.y() > data.bottom()) {
        vertical = 1;
        distance = p.y() - data.bottom();
    }
    // The mouse is back at the height of the records, the selection has ended or the dataset was
    // closed, so scrolling stops.
    if (vertical == 0 || !m_dataLink->Active() || m_gridState == dgsNormal) {
        m_scrollTimer.stop();
        return;
    }
    // Besides ticking faster, a distant mouse skips rows: 3 pixels give 1 row, 30 give 5, and from
    // 48 on it is 8.
    const int rows = vertical * std::clamp(distance / 6, 1, 8);
    try {
        if (m_gridState == dgsRowSelecting) {
            DoSelection(true, rows, false, true);
        } else if (m_gridState == dgsRectSelecting) {
            dataSet()->MoveBy(rows);
            rectSelectTo();
        }
    } catch (const platform::Exception &e) {
        // The selection is ended before the message is shown, so that no further tick or mouse
        // move repeats the step that failed.
        m_scrollTimer.stop();
        m_gridState = dgsNormal;
        platform::ShowMessage(e.message());
        return;
    }
    m_scrollTimer.start(autoScrollInterval(distance, false));
}

bool TTsCustomDBGrid::focusNextPrevChild(bool next)
{
    // Tab moves between columns while the grid has dgTabs.
    if (m_options & dgTabs)
        return false;
    return CustomGrid::focusNextPrevChild(next);
}

bool TTsCustomDBGrid::event(QEvent *event)
{
    // Qt uses Tab for changing focus before a key press reaches keyPressEvent, so it is caught
    // here and passed on.
    if (event->type() == QEvent::KeyPress && (m_options & dgTabs)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return CustomGrid::event(event);
}

QString TTsCustomDBGrid::hintAt(const QPoint &pos, bool ctrlHeld)
{
    const QPoint cell = MouseCoord(pos.x(), pos.y());
    const int dataCol = RawToDataColumn(cell.x());
    if (cell.y() < 0 || dataCol < 0 || dataCol >= m_columns->Count())
        return {};
    TGXColumn *column = m_columns->GetColumn(dataCol);
    const QRect r = CellRect(cell.x(), cell.y());
    QString text;
    QFont font;
    if (cell.y() < m_titleOffset) {
        // A title's own hint wins over a tooltip.
        if (!column->Title()->Hint.isEmpty())
            return column->Title()->Hint;
        if (!column->Title()->ToolTips)
            return {};
        TGXHeadTreeNode *leaf = titleLeaf(dataCol);
        text = leaf ? leaf->Text : column->Title()->Caption();
        font = column->Title()->Font();
    } else {
        const int dataRow = cell.y() - m_titleOffset;
        if (!column->ToolTips || !m_dataLink->Active() || dataRow >= m_dataLink->RecordCount()
            || isFooterRow(cell.y()) || isSpacerRow(cell.y()) || ctrlHeld)
            return {};
        DataSet *ds = dataSet();
        // The text of another record is read by pointing the link at it for a moment. The read row
        // is put back on both ways out, since otherwise later reads would come from the record
        // under the mouse.
        const int saved = ds->readRow();
        try {
            m_dataLink->setActiveRecord(dataRow);
            text = column->DisplayText();
        } catch (...) {
            ds->setReadRow(saved);
            throw;
        }
        ds->setReadRow(saved);
        font = column->Font();
    }
    // Only a text the cell cannot show whole gets a tooltip.
    const int room = r.width() - 2 - (column->AlwaysShowEditor() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
    return QFontMetrics(font).horizontalAdvance(text) > room ? text : QString();
}

// A pause of 0 tells mouseMoveEvent to show the text at once, which is done where a cut-off text
// may be shown in full. Any other value leaves it to the usual tooltip event, as with a title's
// own hint.
int TTsCustomDBGrid::HintsShowPause(const QPoint &pos) const
{
    const int usual = viewport()->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, viewport());
    const QPoint cell = MouseCoord(pos.x(), pos.y());
    const int dataCol = RawToDataColumn(cell.x());
    if (cell.y() < 0 || dataCol < 0 || dataCol >= m_columns->Count())
        return usual;
    TGXColumn *column = m_columns->GetColumn(dataCol);
    if (cell.y() < m_titleOffset)
        return column->Title()->ToolTips && column->Title()->Hint.isEmpty() ? 0 : usual;
    const bool recordCell = m_dataLink->Active() && cell.y() - m_titleOffset < m_dataLink->RecordCount()
        && !isFooterRow(cell.y()) && !isSpacerRow(cell.y());
    return recordCell && column->ToolTips ? 0 : usual;
}

void TTsCustomDBGrid::showHintAt(const QPoint &pos, const QPoint &globalPos, bool ctrlHeld)
{
    QString text;
    try {
        // A text that cannot be read counts as no hint; an error message for just moving the mouse
        // would be worse.
        text = hintAt(pos, ctrlHeld);
    } catch (const platform::Exception &) {
        text.clear();
    }
    const QPoint cell = MouseCoord(pos.x(), pos.y());
    // The cell's rectangle goes along with the text, so Qt takes the tooltip away as soon as the
    // mouse leaves the cell.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, text, viewport(), CellRect(cell.x(), cell.y()));
}

bool TTsCustomDBGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
        showHintAt(help->pos(), help->globalPos(), ctrl);
        return true;
    }
    // Forgets the last cell, so that coming back into the same one shows its text at once again.
    if (event->type() == QEvent::Leave)
        m_hintCell = QPoint(-1, -1);
    return CustomGrid::viewportEvent(event);
}

void TTsCustomDBGrid::KeyDown(int &key, platform::ShiftState shift)
{
    using namespace platform;
    if (key == EditButtonShortCutKey && shift == EditButtonShortCutShift && OnEditButtonClick) {
        EditButtonClick();
        key = 0;
        return;
    }
    if ((m_options & dgIndicator) && key == VK_RETURN && (shift & ssAlt)) {
        if (OnIndicatorClick)
            OnIndicatorClick(*this);
        key = 0;
        return;
    }
    // In toggle mode a selection step inverts records instead of selecting them. That is so with
    // Ctrl, and in grids where moving does not clear the selection.
    m_toggleMode = (shift & ssCtrl) || !(m_optionsEx & dghClearSelection);
    if (OnKeyDown)
        OnKeyDown(*this, key, shift);
    // A handler that set the key to 0 has taken it.
    if (key == 0 || !m_dataLink->Active())
        return;
    DataSet *ds = dataSet();
    const bool ctrl = shift & ssCtrl;
    const bool select = (shift & ssShift) && (m_options & dgMultiSelect);
    // With Ctrl the vertical keys stay inside the window or go to the ends of the dataset. With 10
    // records shown and row 3 active, Ctrl+Down moves by 10 - 3 - 1 = 6 to the last row, and
    // Ctrl+Up moves by -3 to the first.
    if (ctrl) {
        if (!(shift & ssShift)
            && (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT || key == VK_HOME
                || key == VK_END))
            ClearSelection();
        switch (key) {
        case VK_UP:
        case VK_PRIOR:
            if (select)
                DoSelection(true, -m_dataLink->ActiveRecord(), false, false);
            else
                ds->MoveBy(-m_dataLink->ActiveRecord());
            break;
        case VK_DOWN:
        case VK_NEXT:
            if (select)
                DoSelection(true, m_dataLink->RecordCount() - m_dataLink->ActiveRecord() - 1, false, false);
            else
                ds->MoveBy(m_dataLink->RecordCount() - m_dataLink->ActiveRecord() - 1);
            break;
        case VK_LEFT:
            // The direction points back into the grid, so if the first column is hidden the next
            // visible one to its right is taken.
            MoveCol(m_indicatorOffset, 1, select);
            break;
        case VK_RIGHT:
            MoveCol(ColCount() - 1, -1, select);
            break;
        case VK_HOME:
            if (select)
                DoSelection(true, -1, true, false);
            else
                ds->First();
            break;
        case VK_END:
            if (select)
                DoSelection(true, 1, true, false);
            else
                ds->Last();
            break;
        case VK_DELETE:
            DeleteSelectedRecords();
            break;
        default:
            break;
        }
        // Nothing pressed with Ctrl reaches the plain keys below, so Ctrl+Delete cannot clear a
        // cell as well.
        return;
    }
    switch (key) {
    case VK_UP:
        priorRow(shift & ssShift);
        break;
    case VK_DOWN:
        nextRow(shift & ssShift);
        break;
    case VK_LEFT:
        // With whole rows selected there is no cell to move, so the arrow keys scroll the columns.
        if (m_options & dgRowSelect) {
            if (LeftCol() > FixedCols())
                setLeftCol(LeftCol() - 1);
        } else if (select) {
            MoveCol(Col() - 1, -1, true);
        } else {
            ClearSelection();
            MoveCol(Col() - 1, -1);
        }
        break;
    case VK_RIGHT:
        if (m_options & dgRowSelect) {
            if (LeftCol() < maxLeftCol())
                setLeftCol(LeftCol() + 1);
        } else if (select) {
            MoveCol(Col() + 1, 1, true);
        } else {
            ClearSelection();
            MoveCol(Col() + 1, 1);
        }
        break;
    case VK_HOME:
        // With a single column or whole rows there is no first column to go to, so Home and End go
        // to the first and last record.
        if (ColCount() - m_indicatorOffset == 1 || (m_options & dgRowSelect)) {
            if (select)
                DoSelection(true, -1, true, false);
            else {
                ClearSelection();
                ds->First();
            }
        } else
            MoveCol(m_indicatorOffset, 1, select);
        break;
    case VK_END:
        if (ColCount() - m_indicatorOffset == 1 || (m_options & dgRowSelect)) {
            if (select)
                DoSelection(true, 1, true, false);
            else {
                ClearSelection();
                ds->Last();
            }
        } else
            MoveCol(ColCount() - 1, -1, select);
        break;
    case VK_NEXT:
        if (select)
            DoSelection(true, VisibleDataRowCount(), false, false);
        else {
            ClearSelection();
            ds->MoveBy(VisibleDataRowCount());
        }
        break;
    case VK_PRIOR:
        if (select)
            DoSelection(true, -VisibleDataRowCount(), false, false);
        else {
            ClearSelection();
            ds->MoveBy(-VisibleDataRowCount());
        }
        break;
    case VK_INSERT:
        if (canModifyDataSet() && !m_readOnly && (m_options & dgEditing)) {
            ClearSelection();
            // Inserting at the current place is preferred; a grid that allows only appending adds
            // the record at the end.
            if (AllowedOperations & alopInsert)
                ds->Insert();
            else if (AllowedOperations & alopAppend)
                ds->Append();
        }
        break;
    case VK_TAB:
        if (!(shift & ssAlt)) {
            ClearSelection();
            tabStep(!(shift & ssShift));
        }
        break;
    case VK_ESCAPE:
        m_dataLink->Reset();
        ClearSelection();
        if (!(m_options & dgAlwaysShowEditor))
            HideEditor();
        break;
    case VK_F2:
        ShowEditor();
        break;
    case VK_RETURN: {
        // The handler may refuse. Otherwise Enter acts as Tab in grids that have dgTabs.
        bool wantTab = true;
        if (OnEnterToTab)
            OnEnterToTab(wantTab);
        if (wantTab && (m_options & dgTabs))
            tabStep(true);
        key = 0;
        break;
    }
    default:
        break;
    }
    // Delete clears a check-box or key-image cell.
    TGXColumn *col = currentColumn();
    if (key == VK_DELETE && col && !(m_options & dgRowSelect)
        && (col->DisplayStyle() == dsCheckBoxes || col->GetColumnType() == ctKeyImageList)) {
        Field *field = col->GetField();
        // A required field may not be empty, so Delete leaves it as it is.
        if (field && !field->Required() && col->CanModify(true))
            field->Clear();
    }
}

void TTsCustomDBGrid::DeleteSelectedRecords()
{
    DataSet *ds = dataSet();
    if (!ds || m_readOnly || ds->IsEmpty() || !canModifyDataSet() || !(AllowedOperations & alopDelete))
        return;
    TGXBookmarkList &rows = m_selection->Rows();
    const bool many = rows.Count() > 1;
    if (m_options & dgConfirmDelete) {
        const QString text = many ? QStringLiteral("是否确定删除选定的所有数据？") : QStringLiteral("是否确定删除选定的数据？");
        const int answer = platform::MessageBox(
            text, platform::applicationTitle(), platform::MB_YESNO | platform::MB_ICONQUESTION);
        if (answer != platform::IDYES)
            return;
    }
    HideEditor();
    // With nothing selected the current record is the one meant. The question above uses the
    // plural wording only when more than one record is selected.
    if (rows.Count() == 0) {
        ds->Delete();
        return;
    }
    // A selected record a filter now hides is not deleted behind the user's back.
    if (const int skipped = rows.Delete(); skipped > 0)
        platform::MessageBox(QStringLiteral("选定的数据中有 %1 条当前未显示(已被过滤)，没有删除。").arg(skipped),
            platform::applicationTitle(), platform::MB_OK | platform::MB_ICONWARNING);
}

void TTsCustomDBGrid::ClearSelection()
{
    if ((m_options & dgMultiSelect) && (m_optionsEx & dghClearSelection))
        m_selection->Rows().Clear();
    // Cleared whatever the options say, so that the next selecting step sets a new anchor even
    // where the selection itself is kept.
    m_selecting = false;
    if (hasSelection() && (m_optionsEx & dghClearSelection)) {
        m_selection->Clear();
        viewport()->update();
    }
}

bool TTsCustomDBGrid::cellInSelection(int dataCol, int dataRow)
{
    if (!hasSelection())
        return false;
    DataSet *ds = dataSet();
    if (!ds)
        return false;
    // The selection is kept by bookmark, so the window row is first made a dataset row: with the
    // window starting at 40, row 3 is record row 43.
    return m_selection->DataCellSelected(dataCol, ds->rowBookmark(m_dataLink->FirstRecord() + dataRow));
}

bool TTsCustomDBGrid::columnSelected(TGXColumn *column) const
{
    const TTSDBGridselectionType t = m_selection->SelectionType();
    return t == gstAll || (t == gstColumns && m_selection->Columns().contains(column));
}

// Selects the current record (or inverts it in toggle mode).
void TTsCustomDBGrid::selectRecordStep(bool select, int step)
{
    TGXBookmarkList &rows = m_selection->Rows();
    DataSet *ds = dataSet();
    if (!select) {
        ds->MoveBy(step);
        return;
    }
    // The first step of a run marks the record it starts from and keeps it as the anchor; later
    // steps compare against it.
    if (!m_selecting) {
        m_selectionAnchor = ds->Bookmark();
        m_anchorWasSelected = rows.CurrentRowSelected();
        rows.SetCurrentRowSelected(m_toggleMode ? !m_anchorWasSelected : true);
        m_selecting = true;
    }
    const int towardsAnchor = ds->CompareBookmarks(ds->Bookmark(), m_selectionAnchor);
    // A step back towards the anchor undoes the record being left. With the anchor at 5 and the
    // cursor at 8, a step up deselects 8 and arrives at 7, which stays as it was.
    const bool back = (step < 0 && towardsAnchor > 0) || (step > 0 && towardsAnchor < 0);
    if (back)
        rows.SetCurrentRowSelected(false);
    // Going away from the anchor selects the record arrived at. At the end of the dataset MoveBy
    // returns 0 and nothing is changed, so the last record is not inverted twice.
    if (ds->MoveBy(step) != 0 && !back)
        rows.SetCurrentRowSelected(m_toggleMode ? !rows.CurrentRowSelected() : true);
}

// Moves the cursor by direction records, or to the end it points at with toEdge, and extends the
// selection if select is set. Row mode marks each record passed; otherwise only the far corner of
// a rectangle moves.
void TTsCustomDBGrid::DoSelection(bool select, int direction, bool toEdge, bool rowMode)
{
    DataSet *ds = dataSet();
    if (!ds || !m_dataLink->Active())
        return;
    if (rowMode || (m_options & dgRowSelect)) {
        // Without multi-select a request to select is a plain move.
        if (!select || !(m_options & dgMultiSelect)) {
            if (!select)
                ClearSelection();
            if (toEdge)
                direction > 0 ? ds->Last() : ds->First();
            else
                ds->MoveBy(direction);
            return;
        }
        BeginUpdate();
        try {
            const int step = direction < 0 ? -1 : 1;
            // A count of -1 means to go on until the edge, where the loop ends because the
            // bookmark no longer changes. Otherwise exactly that many records are stepped over.
            int left = toEdge ? -1 : std::abs(direction);
            while (left != 0) {
                // Records are taken one at a time, since each one on the way has to be marked. The
                // bookmark shows whether the step moved at all.
                const TBookmarkStr before = ds->Bookmark();
                selectRecordStep(true, step);
                if (ds->Bookmark() == before)
                    break;
                if (left > 0)
                    --left;
            }
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        viewport()->update();
        return;
    }
    if (!select) {
        ds->MoveBy(direction);
        return;
    }
    TTSDBGridselectionRect &rect = m_selection->Rect();
    // A new rectangle starts at the cell the cursor is on before the move, so its corner has to be
    // set first.
    if (m_selection->SelectionType() != gstRectangle || rect.isEmpty())
        rect.Select(SelectedIndex(), ds->Bookmark(), false);
    if (toEdge)
        direction > 0 ? ds->Last() : ds->First();
    else
        ds->MoveBy(direction);
    rect.Select(SelectedIndex(), ds->Bookmark(), true);
}

void TTsCustomDBGrid::rectSelectTo()
{
    DataSet *ds = dataSet();
    if (ds && m_dataLink->Active())
        m_selection->Rect().Select(SelectedIndex(), ds->Bookmark(), true);
}

namespace {

// An appended record stands at the end although the dataset's Eof flag is not set for it.
bool atEnd(const DataSet *ds)
{
    return ds->Eof() || (ds->State() == platform::dsInsert && ds->cursorRow() == ds->viewRowCount() - 1);
}

} // namespace

void TTsCustomDBGrid::priorRow(bool select)
{
    DataSet *ds = dataSet();
    // Moving up from an appended record into which nothing was typed drops it. Cancelling is the
    // whole step, and no further move follows.
    if (ds->State() == platform::dsInsert && !ds->Modified() && atEnd(ds) && !m_dataLink->isModified()) {
        ds->Cancel();
        return;
    }
    if (select)
        DoSelection(true, -1, false, false);
    else
        DoSelection(false, -1, false, true);
}

void TTsCustomDBGrid::nextRow(bool select)
{
    DataSet *ds = dataSet();
    // An empty new record is not left behind: at the end of the dataset moving down does nothing,
    // so no second empty record is added, and anywhere else the insert is cancelled.
    if (ds->State() == platform::dsInsert && !ds->Modified() && !m_dataLink->isModified()) {
        if (atEnd(ds))
            return;
        ds->Cancel();
    } else if (select) {
        DoSelection(true, 1, false, false);
    } else {
        DoSelection(false, 1, false, true);
    }
    // Moving down from the last record sets Eof, and in an editable grid that adds a new record.
    if (ds->Eof() && canModifyDataSet() && !m_readOnly && (m_options & dgEditing) && (AllowedOperations & alopAppend))
        ds->Append();
}

bool TTsCustomDBGrid::tabStopOf(int rawCol) const
{
    const int i = RawToDataColumn(rawCol);
    // Tab stops are counted by data column. The indicator and numbers beyond the last column are
    // no stops.
    return i >= 0 && i < m_tabStops.size() && m_tabStops[i];
}

void TTsCustomDBGrid::tabStep(bool forward)
{
    const int start = Col();
    int col = start;
    BeginUpdate();
    try {
        // Goes on past either end of the row into the next or previous record. Coming back to the
        // starting column ends the search, so a grid without any tab stop does not loop for ever.
        for (;;) {
            col += forward ? 1 : -1;
            if (col >= ColCount()) {
                nextRow(false);
                col = m_indicatorOffset;
            } else if (col < m_indicatorOffset) {
                priorRow(false);
                col = ColCount() - 1;
            }
            // A column of width 0 is as good as hidden: what is typed there is never seen.
            if (col == start || (tabStopOf(col) && ColWidths(col) > 0))
                break;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    MoveCol(col, 0);
}

// Moves the current cell to a raw column. A direction other than 0 skips columns without width
// that way; with select the rectangle is drawn along to the new cell.
void TTsCustomDBGrid::MoveCol(int rawCol, int direction, bool select)
{
    select = select && !(m_options & dgRowSelect) && m_dataLink->Active() && dataSet();
    // The corner is set at the current cell, before the cell moves.
    if (select && m_selection->SelectionType() != gstRectangle)
        m_selection->Rect().Select(SelectedIndex(), dataSet()->Bookmark(), false);
    // Text still in the editor is written to the record before the cell is left, and an error
    // there stops the move.
    if (m_dataLink->Active())
        m_dataLink->UpdateRecord();
    rawCol = std::clamp(rawCol, m_indicatorOffset, ColCount() - 1);
    if (direction != 0) {
        while (rawCol >= m_indicatorOffset && rawCol < ColCount() && ColWidths(rawCol) <= 0)
            rawCol += direction;
        // No visible column lies that way, so the current cell stays where it is.
        if (rawCol < m_indicatorOffset || rawCol >= ColCount())
            return;
    }
    if (rawCol == Col())
        return;
    // The exit handler may move the cell itself. The flag keeps that move from calling the handler
    // again, and if the cell has changed afterwards the handler's choice stands.
    if (!m_inColExit) {
        m_inColExit = true;
        const int before = Col();
        try {
            ColExit();
        } catch (...) {
            m_inColExit = false;
            throw;
        }
        m_inColExit = false;
        if (Col() != before)
            return;
    }
    if (!(m_options & dgAlwaysShowEditor))
        HideEditor();
    if (!(m_options & dgRowSelect))
        MoveColRow(rawCol, Row(), false, rawCol >= FixedCols());
    if (m_options & dgAlwaysShowEditor)
        ShowEditor();
    if (select)
        rectSelectTo();
    ColEnter();
}

void TTsCustomDBGrid::SaveBookmark()
{
    DataSet *ds = dataSet();
    if (!ds || !m_dataLink->Active())
        return;
    const int count = m_dataLink->RecordCount();
    // Not the active record is remembered but one near the middle of the window, and the distance
    // to it. With 10 records and row 7 active, 7 - 5 + 1 = 3, so row 4 is bookmarked. The cursor
    // stays there until RestoreBookmark goes to it and moves on by 3.
    m_savedBookmarkOffset = m_dataLink->ActiveRecord() - count / 2 + (count + 1) % 2;
    ds->MoveBy(-m_savedBookmarkOffset);
    m_savedBookmark = ds->Bookmark();
}

void TTsCustomDBGrid::RestoreBookmark()
{
    DataSet *ds = dataSet();
    // A bookmark that was never set or no longer points to a record leaves the cursor where it is.
    if (!ds || !m_dataLink->Active() || m_savedBookmark.isEmpty() || !ds->BookmarkValid(m_savedBookmark))
        return;
    ds->GotoBookmark(m_savedBookmark);
    ds->MoveBy(m_savedBookmarkOffset);
}

bool TTsCustomDBGrid::moveToRow(int gridRow)
{
    const int dataRow = gridRow - m_titleOffset;
    if (!m_dataLink->Active() || dataRow < 0 || dataRow >= m_dataLink->RecordCount())
        return false;
    if (isSpacerRow(gridRow) || isFooterRow(gridRow))
        return false;
    // The dataset is moved by the distance within the window; the current grid row follows through
    // the link. Titles, the spacer, footers and blank rows return false and move nothing.
    dataSet()->MoveBy(dataRow - m_dataLink->ActiveRecord());
    return true;
}

void TTsCustomDBGrid::ColEnter()
{
    if (OnColEnter)
        OnColEnter(*this);
}

void TTsCustomDBGrid::ColExit()
{
    if (OnColExit)
        OnColExit(*this);
}

void TTsCustomDBGrid::TitleClick(TGXColumn *column)
{
    if (OnTitleClick)
        OnTitleClick(*this, column);
}

void TTsCustomDBGrid::CheckTitleButton(int dataCol, bool &enabled)
{
    // A number outside the columns is no button. For the rest the handler may overrule the title's
    // own setting.
    if (dataCol < 0 || dataCol >= m_columns->Count()) {
        enabled = false;
        return;
    }
    if (OnCheckButton)
        OnCheckButton(*this, dataCol, m_columns->GetColumn(dataCol), enabled);
}

void TTsCustomDBGrid::DoTitleClick(int dataCol, TGXColumn *column)
{
    if (OnTitleBtnClick)
        OnTitleBtnClick(*this, dataCol, column);
}

void TTsCustomDBGrid::TrackButton(int x, int y)
{
    if (!m_titleTracking)
        return;
    const QPoint cell = MouseCoord(x, y);
    // The button looks pressed only while the mouse is over the title it was pressed on, so the
    // user can move off it to call the click off.
    const bool down = viewport()->rect().contains(x, y) && m_titleOffset > 0 && cell.y() == 0
        && RawToDataColumn(cell.x()) == m_pressedTitleCol && onTitleLeafBand(m_pressedTitleCol, y);
    if (down != m_titleDown) {
        m_titleDown = down;
        invalidateRow(0);
    }
}

bool TTsCustomDBGrid::onTitleLeafBand(int dataCol, int y) const
{
    // With group captions only the leaf's own band, below them, is the column's title.
    TGXHeadTreeNode *leaf = m_multiTitle ? titleLeaf(dataCol) : nullptr;
    // With the title cell ending at y 59 and a leaf 20 high, the band begins at 41. A title
    // without a leaf counts in full.
    return !leaf || y >= CellRect(DataToRawColumn(dataCol), 0).bottom() + 1 - leaf->Height + 1;
}

void TTsCustomDBGrid::StopTracking()
{
    if (!m_titleTracking)
        return;
    // A point outside releases the button and has it repainted. It has to come before the flag is
    // lowered, because TrackButton does nothing without it.
    TrackButton(-1, -1);
    m_titleTracking = false;
}

void TTsCustomDBGrid::CellClick(TGXColumn *column)
{
    if (OnCellClick)
        OnCellClick(*this, column);
}

// ---------------------------------------------------------------- mouse

bool TTsCustomDBGrid::appendOnPressBelowRecords(const QMouseEvent *event, QPoint cell)
{
    if (!NextRowClickAppend || event->button() != Qt::LeftButton || !(m_options & dgEditing) || m_readOnly
        || !m_dataLink->Active() || !dataSet() || cell.x() < 0 || RawToDataColumn(cell.x()) < 0)
        return false;
    // Under the records: the blank row above the footer, or below the last row.
    const bool below = m_footerRowCount >= 1 ? cell.y() >= RowCount() - m_footerRowCount - 1
                                             : cell.y() < 0 && m_pressPoint.y() >= GridHeight();
    if (!below)
        return false;
    // What was typed in the present record is written before a new one is added.
    m_dataLink->UpdateRecord();
    if ((AllowedOperations & alopAppend) && canModifyDataSet())
        dataSet()->Append();
    // The press is used up and the column moves even when the dataset allows no new record.
    MoveCol(cell.x(), 0);
    return true;
}

void TTsCustomDBGrid::mousePressEvent(QMouseEvent *event)
{
    m_pressedTitleCol = -1;
    m_pressedCellCol = -1;
    m_pressPoint = event->position().toPoint();
    // A visible editor keeps the focus; taking it here would disturb the text being typed.
    if (focusPolicy() != Qt::NoFocus && !hasFocus() && !(m_editor && m_editor->editorVisible()))
        setFocus(Qt::MouseFocusReason);
    // Column and row borders lie inside cells, so a sizing drag is looked for before the press is
    // taken as one on a cell.
    if (sizingMousePress(event)) {
        m_gridState = dgsColSizing;
        return;
    }
    const QPoint cell = MouseCoord(m_pressPoint.x(), m_pressPoint.y());
    if (appendOnPressBelowRecords(event, cell))
        return;
    if (cell.x() < 0 || cell.y() < 0)
        return;
    const bool left = event->button() == Qt::LeftButton;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool multi = (m_options & dgMultiSelect) && m_dataLink->Active();
    const int dataCol = RawToDataColumn(cell.x());
    try {
        if (cell.y() < m_titleOffset) {
            if (dataCol < 0 && multi && left) {
                // The top-left cell selects everything, or clears a selection.
                if (hasSelection())
                    m_selection->Clear();
                else
                    m_selection->SelectAll();
                viewport()->update();
                return;
            }
            if (dataCol < 0 || dataCol >= m_columns->Count())
                return;
            const QRect r = CellRect(cell.x(), cell.y());
            const bool onLeaf = onTitleLeafBand(dataCol, m_pressPoint.y());
            if (event->button() == Qt::RightButton) {
                // The right button drags the column at once; its release drops it.
                if (onLeaf && columnDragAllowed()) {
                    HideEditor();
                    m_dragging = true;
                    m_dragFromCol = m_dragToCol = cell.x();
                    viewport()->update();
                }
                return;
            }
            if (!left)
                return;
            // A strip of the title selects whole columns: Shift extends to this column, Ctrl
            // inverts it, and a plain press starts afresh.
            if (multi && !(m_options & dgRowSelect) && inColumnSelectionStrip(r, m_pressPoint.y())) {
                TGXColumn *column = m_columns->GetColumn(dataCol);
                HideEditor();
                if (shift)
                    m_selection->Columns().SelectShift(column);
                else if (ctrl)
                    m_selection->Columns().InvertSelect(column);
                else
                    m_selection->Columns().Select(column, false);
                m_gridState = dgsColSelecting;
                viewport()->update();
                return;
            }
            if (!onLeaf)
                return;
            // The press is only noted. Whether it becomes a click or a drag is decided by the
            // movement and the release.
            m_pressedTitleCol = dataCol;
            m_dragFromCol = cell.x();
            m_gridState = dgsTitleDown;
            bool enabled = m_columns->GetColumn(dataCol)->Title()->TitleButton();
            CheckTitleButton(dataCol, enabled);
            if (enabled) {
                m_titleTracking = true;
                TrackButton(m_pressPoint.x(), m_pressPoint.y());
            }
            return;
        }
        if (m_footerRowCount >= 1 && cell.y() >= RowCount() - m_footerRowCount - 1)
            return;
        DataSet *ds = dataSet();
        // Asked before the cursor moves, since afterwards the pressed cell is current in any case.
        // A press on the cell that was already current opens the editor.
        const bool wasCurrent = cell.x() == Col() && cell.y() == Row() && m_dataLink->Active();
        const bool rowSelection = multi && ((m_options & dgRowSelect) || dataCol < 0);
        // The cell held before the press is the corner from which Shift draws a rectangle, so it
        // is kept before the move below.
        const int prevCol = SelectedIndex();
        const TBookmarkStr prevBookmark = ds && m_dataLink->Active() ? ds->Bookmark() : TBookmarkStr();
        const int targetDataRow = cell.y() - m_titleOffset;
        BeginUpdate();
        try {
            if (!(m_options & dgAlwaysShowEditor))
                HideEditor();
            // With Shift in row selection the cursor must stay: DoSelection walks from here to the
            // pressed row and marks the records between.
            if (!(rowSelection && shift))
                moveToRow(cell.y());
            if (dataCol >= 0)
                MoveCol(cell.x(), 0);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        if (rowSelection) {
            m_selecting = false;
            TGXBookmarkList &rows = m_selection->Rows();
            if (shift && targetDataRow != cursorDataRow()) {
                // The record Shift spans from stays selected; Ctrl makes the span invert rows.
                m_toggleMode = ctrl || !(m_optionsEx & dghClearSelection);
                DoSelection(true, targetDataRow - cursorDataRow(), false, true);
            } else if (left && (ctrl || !(m_optionsEx & dghClearSelection))) {
                rows.SetCurrentRowSelected(!rows.CurrentRowSelected());
            } else if (left) {
                ClearSelection();
                rows.SetCurrentRowSelected(true);
            }
            m_gridState = dgsRowSelecting;
        } else if (multi && dataCol >= 0 && ds && !ds->IsEmpty() && left) {
            TTSDBGridselectionRect &rect = m_selection->Rect();
            if (shift) {
                if (m_selection->SelectionType() != gstRectangle || rect.isEmpty())
                    rect.Select(prevCol, prevBookmark, false);
                rect.Select(dataCol, ds->Bookmark(), true);
            } else {
                if (!ctrl && (m_optionsEx & dghClearSelection))
                    ClearSelection();
                rect.Select(dataCol, ds->Bookmark(), false);
            }
            m_gridState = dgsRectSelecting;
        } else if (!ctrl && !shift && (m_optionsEx & dghClearSelection)) {
            ClearSelection();
        }
        // A first press on a cell selects it and a second one edits it. In grids that keep the
        // editor open the first is enough, and a selection keeps it shut.
        if (left && dataCol >= 0 && (wasCurrent || (m_options & dgAlwaysShowEditor)) && !hasSelection())
            ShowEditor();
    } catch (const platform::Exception &e) {
        platform::ShowMessage(e.message());
        return;
    }
    viewport()->update();
    // Noted only when the press went through. After an error the release finds no pressed column
    // and reports no click.
    if (dataCol >= 0 && left)
        m_pressedCellCol = dataCol;
}

void TTsCustomDBGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (sizingMouseMove(event))
        return;
    const QPoint p = event->position().toPoint();
    const QPoint cell = MouseCoord(p.x(), p.y());
    // Entering a cell that may have a tooltip shows it without the usual pause.
    if (event->buttons() == Qt::NoButton && cell != m_hintCell) {
        m_hintCell = cell;
        if (HintsShowPause(p) == 0)
            showHintAt(p, event->globalPosition().toPoint(), event->modifiers() & Qt::ControlModifier);
    }
    try {
        // A title pressed and moved more than 3 pixels sideways is dragged, not clicked.
        if (m_dragging
            || (m_gridState == dgsTitleDown && columnDragAllowed() && m_dragFromCol >= 0
                && std::abs(p.x() - m_pressPoint.x()) > 3)) {
            StopTracking();
            m_dragging = true;
            // The target is the column under the mouse, or the first one when the mouse is left of
            // the grid; -1 means that letting go moves nothing.
            m_dragToCol = cell.x() >= m_indicatorOffset ? cell.x() : (p.x() < 0 ? m_indicatorOffset : -1);
            viewport()->update();
            return;
        }
        // Kept for the scroll timer, whose ticks come without a mouse position.
        m_lastMouse = p;
        if (m_titleTracking) {
            TrackButton(p.x(), p.y());
            return;
        }
        if (m_gridState == dgsColSelecting && (event->buttons() & Qt::LeftButton)) {
            // Columns follow the mouse sideways at any height; past the columns a timer
            // scrolls them and selects on.
            const QRect data = DataRect();
            if (p.x() < data.left() || p.x() > data.right()) {
                if (!m_scrollTimer.isActive())
                    m_scrollTimer.start(0);
                return;
            }
            m_scrollTimer.stop();
            // The height is taken from the top of the records, so the column is found however far
            // the mouse has wandered up or down.
            selectColumnsTo(RawToDataColumn(MouseCoord(p.x(), data.top()).x()));
            return;
        }
        if ((event->buttons() & Qt::LeftButton) && (m_gridState == dgsRowSelecting || m_gridState == dgsRectSelecting)
            && !DataRect().contains(QPoint(DataRect().left(), p.y()))) {
            // Beyond the rows: the auto-scroll timer moves on while the mouse stays out there.
            if (!m_scrollTimer.isActive())
                m_scrollTimer.start(0);
            return;
        }
        m_scrollTimer.stop();
        if (!(event->buttons() & Qt::LeftButton) || cell.y() < m_titleOffset || isFooterRow(cell.y())
            || isSpacerRow(cell.y()))
            return;
        const int dataCol = RawToDataColumn(cell.x());
        if (m_gridState == dgsRowSelecting && cell.y() != Row()) {
            // The distance is counted from the cursor's row, so records a quick mouse jumped over
            // are marked too.
            DoSelection(true, (cell.y() - m_titleOffset) - cursorDataRow(), false, true);
        } else if (m_gridState == dgsRectSelecting && (cell.y() != Row() || cell.x() != Col()) && dataCol >= 0) {
            moveToRow(cell.y());
            MoveCol(cell.x(), 0);
            rectSelectTo();
        }
    } catch (const platform::Exception &e) {
        // Ends the selection, so the next movement does not bring up the same message again.
        m_gridState = dgsNormal;
        platform::ShowMessage(e.message());
    }
}

void TTsCustomDBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // Asked before the release ends the sizing. RowHeightsChanged reads the flag to tell a
    // finished row drag from other height changes.
    m_rowSized = isRowSizing();
    const bool sized = sizingMouseRelease(event);
    m_rowSized = false;
    if (sized) {
        m_gridState = dgsNormal;
        return;
    }
    // The state is copied and reset at once, so that each way out below leaves the grid idle.
    const TTSDBGridState state = m_gridState;
    m_gridState = dgsNormal;
    m_scrollTimer.stop();
    m_selecting = false;
    const QPoint p = event->position().toPoint();
    const QPoint cell = MouseCoord(p.x(), p.y());
    const int dataCol = RawToDataColumn(cell.x());
    // A held title button counts when let go over itself.
    TrackButton(p.x(), p.y());
    // Read before StopTracking, which releases the button and clears m_titleDown.
    const bool titleButtonClick = m_titleTracking && m_titleDown;
    StopTracking();
    const int pressedTitle = m_pressedTitleCol;
    const int pressedCell = m_pressedCellCol;
    m_pressedTitleCol = -1;
    m_pressedCellCol = -1;
    if (m_dragging) {
        m_dragging = false;
        const int from = m_dragFromCol;
        const int to = m_dragToCol;
        m_dragFromCol = m_dragToCol = -1;
        viewport()->update();
        // A drop outside the columns or on the column's own place moves nothing.
        if (from >= m_indicatorOffset && to >= m_indicatorOffset && from != to) {
            moveColumnByDrag(from, to);
            return;
        }
        // A right-button title press that moved nothing is a right click.
        if (event->button() != Qt::RightButton)
            return;
    }
    m_dragFromCol = -1;
    const bool onColumn = dataCol >= 0 && dataCol < m_columns->Count() && cell.y() >= 0;
    if (event->button() == Qt::RightButton) {
        // A column's own menu pops up over its cells and its title; the grid's anywhere else.
        QMenu *menu = onColumn ? m_columns->GetColumn(dataCol)->PopupMenu.data() : nullptr;
        if (!menu)
            menu = PopupMenu;
        if (menu)
            menu->popup(event->globalPosition().toPoint());
        return;
    }
    if (!onColumn)
        return;
    if (event->button() != Qt::LeftButton)
        return;
    try {
        if (cell.y() >= 0 && cell.y() < m_titleOffset) {
            // A click counts only when the button is let go over the title it was pressed on, and
            // not after a drag.
            if (pressedTitle == dataCol && state == dgsTitleDown) {
                TGXColumn *column = m_columns->GetColumn(dataCol);
                if (titleButtonClick)
                    DoTitleClick(dataCol, column);
                TitleClick(column);
                if (m_optionsEx & dghAutoSortMarking) {
                    // With Ctrl held several titles are marked and the form hears of it once,
                    // when Ctrl is let go.
                    const bool ctrl = event->modifiers() & Qt::ControlModifier;
                    // Keeping the marks of other columns needs both Ctrl and the multi-marking
                    // option.
                    column->Title()->SetNextSortMarkerValue(ctrl && (m_optionsEx & dghMultiSortMarking));
                    if (ctrl)
                        m_sortNotifyPending = true;
                    else
                        DoSortMarkingChanged();
                }
            }
        } else if (cell.y() >= m_titleOffset && pressedCell == dataCol) {
            TGXColumn *column = m_columns->GetColumn(dataCol);
            // A click on a check-box or key-image cell steps it (Shift: backwards).
            if ((column->DisplayStyle() == dsCheckBoxes || column->GetColumnType() == ctKeyImageList)
                && (m_options & dgEditing) && !(m_options & dgRowSelect)
                && column->CanModify(false))
                column->SetNextFieldValue(event->modifiers() & Qt::ShiftModifier ? -1 : 1);
            CellClick(column);
        }
    } catch (const platform::Exception &e) {
        platform::ShowMessage(e.message());
    }
}

bool TTsCustomDBGrid::columnDragAllowed() const
{
    return (m_options & dgColumnResize) && (m_optionsEx & dghColumnDrag);
}

void TTsCustomDBGrid::moveColumnByDrag(int fromRaw, int toRaw)
{
    const int from = RawToDataColumn(fromRaw);
    const int to = RawToDataColumn(toRaw);
    if (from < 0 || to < 0 || from >= m_columns->Count() || to >= m_columns->Count())
        return;
    HideEditor();
    // Data columns are used from here on. The handler below hears both places after the move is
    // done.
    m_columns->Move(from, to);
    if (OnColumnMoved)
        OnColumnMoved(*this, from, to);
    viewport()->update();
}

void TTsCustomDBGrid::wheelEvent(QWheelEvent *event)
{
    // Accepted even when nothing moves, so that a scrolling parent does not take the event.
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    try {
        wheelMove(delta);
    } catch (const platform::Exception &e) {
        platform::ShowMessage(e.message());
    }
}

void TTsCustomDBGrid::wheelMove(int delta)
{
    // One record per event whatever the size of the turn: towards the user goes forward, away from
    // the user goes back. The cursor moves, not just the view.
    if (m_dataLink->Active() && dataSet())
        dataSet()->MoveBy(delta < 0 ? 1 : -1);
}

void TTsCustomDBGrid::showEvent(QShowEvent *event)
{
    CustomGrid::showEvent(event);
    // The old grid read its widths when its window was made.
    if (!m_widthsRead) {
        // Raised before reading, so widths are loaded once and a later showing does not overwrite
        // what the user has changed since.
        m_widthsRead = true;
        readGridIniWidths();
        UpdateRowCount();
        UpdateScrollBar();
    }
}

void TTsCustomDBGrid::focusInEvent(QFocusEvent *event)
{
    CustomGrid::focusInEvent(event);
    viewport()->update();
}

void TTsCustomDBGrid::focusOutEvent(QFocusEvent *event)
{
    CustomGrid::focusOutEvent(event);
    viewport()->update();
}

} // namespace widgets
