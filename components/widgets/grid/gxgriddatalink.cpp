/*
 * Links a dataset to a grid and to the footer totals of single columns. The grid link maps column
 * positions to field indexes and passes dataset notices on to the grid, with m_modified telling
 * whether the editor holds text not yet written. The calc link fills its totals in one pass over
 * the view rows, then tracks an edit or insert as one pending change. When the dataset leaves that
 * state, the change is folded into the totals or the rows are read again. Asking for a value
 * during an edit works on a copy of the totals.
 */
#include "components/widgets/grid/gxgriddatalink.h"

#include "components/widgets/grid/gxcolumn.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "components/widgets/grid/moneytext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace widgets {

namespace {
constexpr int MaxMapSize = 0x0FFFFFFF;
}

TGXGridDataLink::TGXGridDataLink(TTsCustomDBGrid *grid)
    : m_grid(grid)
{
}

TGXGridDataLink::~TGXGridDataLink()
{
    ClearMapping();
}

bool TGXGridDataLink::AddMapping(const QString &fieldName)
{
    if (m_map.size() >= MaxMapSize)
        RaiseGridError(QStringLiteral("Too many columns"));
    platform::DataSet *ds = dataSet();
    platform::Field *field = nullptr;
    if (ds) {
        if (m_sparseMap)
            field = fieldName.isEmpty() ? nullptr : ds->FindField(fieldName);
        else
            field = ds->FieldByName(fieldName);
    }
    if (m_map.capacity() == m_map.size())
        m_map.reserve(std::max<qsizetype>(8, m_map.size() * 2));
    // An entry is appended even when there is no field, since the position in the map is the
    // column number; -1 marks a column without one.
    m_map.append(field ? field->Index() : -1);
    return true;
}

void TGXGridDataLink::ClearMapping()
{
    m_map.clear();
}

int TGXGridDataLink::GetMappedIndex(int column) const
{
    return column >= 0 && column < m_map.size() ? m_map[column] : -1;
}

platform::Field *TGXGridDataLink::GetFields(int column) const
{
    const int index = GetMappedIndex(column);
    platform::DataSet *ds = dataSet();
    // The map holds indexes taken earlier, so an index past the present field count gives no
    // field.
    if (index < 0 || !ds || index >= ds->FieldCount())
        return nullptr;
    return ds->Fields(index);
}

bool TGXGridDataLink::GetDefaultFields() const
{
    // Every dataset here makes its fields from its columns unless told otherwise.
    if (!m_sparseMap)
        return true;
    return !m_map.contains(-1);
}

// Works in two steps: with unsaved editor text, the first call only makes the grid reread the
// record, which clears m_modified. A second call then finds nothing modified and cancels the
// dataset's edit or insert.
void TGXGridDataLink::Reset()
{
    platform::DataSet *ds = dataSet();
    if (!m_modified) {
        if (ds && (ds->State() == platform::dsEdit || ds->State() == platform::dsInsert))
            ds->Cancel();
    } else {
        RecordChanged(nullptr);
    }
}

void TGXGridDataLink::ActiveChanged()
{
    m_grid->LinkActive(Active());
}

void TGXGridDataLink::DataSetChanged()
{
    m_grid->DataChanged();
    m_modified = false;
}

void TGXGridDataLink::DataSetScrolled(int distance)
{
    m_grid->Scroll(distance);
}

void TGXGridDataLink::EditingChanged()
{
    m_grid->EditingChanged();
}

void TGXGridDataLink::FocusControl(platform::Field **field)
{
    if (!field || !*field)
        return;
    m_grid->SetSelectedField(*field);
    // The caller's pointer is cleared only if the grid really took the selection; otherwise it
    // stays set and the request is still open.
    if (m_grid->SelectedField() == *field) {
        m_grid->setFocus();
        *field = nullptr;
    }
}

void TGXGridDataLink::LayoutChanged()
{
    // The earlier flag value is kept and put back, not simply cleared, so a nested layout notice
    // does not end the outer one's state.
    const bool was = m_grid->layoutFromDataSet();
    m_grid->setLayoutFromDataSet(true);
    try {
        m_grid->linkLayoutChanged();
    } catch (...) {
        m_grid->setLayoutFromDataSet(was);
        throw;
    }
    m_grid->setLayoutFromDataSet(was);
}

void TGXGridDataLink::RecordChanged(platform::Field *field)
{
    m_grid->RecordChanged(field);
    m_modified = false;
}

void TGXGridDataLink::UpdateData()
{
    if (!m_modified)
        return;
    m_inUpdateData = true;
    try {
        m_grid->UpdateData();
    } catch (...) {
        // m_modified stays true when the write fails, so the text still counts as unsaved and a
        // later call tries again.
        m_inUpdateData = false;
        throw;
    }
    m_modified = false;
    m_inUpdateData = false;
}

// ---------------------------------------------------------------- TGXCalcDataLink

TGXCalcDataLink::TGXCalcDataLink(TGXColumn *column)
    : m_column(column)
{
}

void TGXCalcDataLink::ActiveChanged()
{
    // Cleared before the pass, because SetCalcValue may itself start a new pending change if the
    // dataset is being edited.
    m_pending = false;
    m_dirty = false;
    SetCalcValue();
}

void TGXCalcDataLink::LayoutChanged()
{
    m_pending = false;
    SetCalcValue();
}

void TGXCalcDataLink::CheckBrowseMode()
{
    // While controls are disabled, more than one record may change before the next notice. The
    // flag makes DataSetChanged read all rows instead of folding in a single change.
    if (dataSet() && dataSet()->ControlsDisabled())
        m_dirty = true;
}

void TGXCalcDataLink::UpdateData()
{
    if (dataSet() && dataSet()->ControlsDisabled())
        m_dirty = true;
}

void TGXCalcDataLink::EditingChanged()
{
    if (Editing() && !m_pending)
        beginPending();
}

void TGXCalcDataLink::RecordChanged(platform::Field *field)
{
    // A field change lives in the edit buffer; value() reads it when the footer is painted.
    (void)field;
}

void TGXCalcDataLink::DataSetChanged()
{
    platform::DataSet *ds = dataSet();
    if (!Active() || !ds) {
        m_pending = false;
        m_valid = false;
        return;
    }
    const platform::TDataSetState state = ds->State();
    if (state == platform::dsEdit || state == platform::dsInsert) {
        // A full pass made during an edit already begins the pending change, so the next test
        // keeps it from being started twice.
        if (!m_valid)
            SetCalcValue();
        if (!m_pending)
            beginPending();
        return;
    }
    const bool folded = m_pending && m_valid && !m_dirty && applyPending();
    m_pending = false;
    m_dirty = false;
    if (!folded)
        SetCalcValue();
}

void TGXCalcDataLink::beginPending()
{
    m_othersCache.reset();
    platform::DataSet *ds = dataSet();
    if (!ds)
        return;
    m_pending = true;
    m_pendingInsert = ds->State() == platform::dsInsert;
    if (m_pendingInsert) {
        m_pendingOld.reset();
        // The row being inserted is already in the view count, so the base leaves it out. With 5
        // rows showing, the base is 4: a later count of 5 means posted, 4 means cancelled.
        m_pendingBase = ds->viewRowCount() - 1;
        m_pendingBookmark.clear();
    } else {
        m_pendingOld = storedValue(ds->cursorRow());
        m_pendingBase = ds->viewRowCount();
        m_pendingBookmark = ds->Bookmark();
    }
}

// Works on a copy, so returning false leaves m_totals as they were for the caller to rebuild. An
// edited record must still be current with the row count unchanged, or be gone with exactly one
// row fewer; other outcomes cannot be explained by the one pending change.
bool TGXCalcDataLink::applyPending()
{
    platform::DataSet *ds = dataSet();
    const int n = ds->viewRowCount();
    Totals t = m_totals;
    bool needFull = false;
    if (m_pendingInsert) {
        if (n == m_pendingBase + 1)
            add(t, storedValue(ds->cursorRow()));
        else if (n != m_pendingBase)
            return false;
    } else if (n == m_pendingBase && ds->Bookmark() == m_pendingBookmark) {
        remove(t, m_pendingOld, needFull);
        add(t, storedValue(ds->cursorRow()));
    } else if (n == m_pendingBase - 1 && !ds->BookmarkValid(m_pendingBookmark)) {
        remove(t, m_pendingOld, needFull);
    } else {
        return false;
    }
    if (needFull)
        return false;
    m_totals = t;
    return true;
}

// NaN is no value; a value money cannot hold is kept as such, never dropped.
std::optional<TGXCalcDataLink::Amount> TGXCalcDataLink::amountOf(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    if (const std::optional<corelink::Currency> money = currencyFromDouble(value))
        return Amount { money->raw, false };
    return Amount { 0, true };
}

std::optional<TGXCalcDataLink::Amount> TGXCalcDataLink::storedValue(int row) const
{
    platform::DataSet *ds = dataSet();
    platform::Field *field = m_column->GetField();
    if (!ds || !field || row < 0 || row >= ds->viewRowCount())
        return std::nullopt;
    const QVariant v = ds->rowValues(row).value(field->Index());
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return amountOf(d);
}

std::optional<TGXCalcDataLink::Amount> TGXCalcDataLink::bufferValue() const
{
    platform::DataSet *ds = dataSet();
    platform::Field *field = m_column->GetField();
    if (!ds || !field)
        return std::nullopt;
    const int saved = ds->readRow();
    ds->setReadRow(-1);
    std::optional<Amount> result;
    if (!field->IsNull())
        result = amountOf(field->AsFloat());
    ds->setReadRow(saved);
    return result;
}

// A NULL still counts as a row and adds zero to the sum. Amounts 10, NULL and 20 give count 3,
// valued 2 and sum 30, so the average is taken over 3 rows while the minimum stays 10.
void TGXCalcDataLink::add(Totals &t, std::optional<Amount> v) const
{
    ++t.count;
    if (v && v->beyond) {
        ++t.beyond;
        return;
    }
    const qint64 x = v ? v->raw : 0;
    // A NULL is no value to the extremes, as SQL's MAX and MIN skip it.
    if (v) {
        if (t.valued == 0) {
            t.max = x;
            t.min = x;
        } else {
            t.max = std::max(t.max, x);
            t.min = std::min(t.min, x);
        }
        ++t.valued;
    }
    t.sum += x;
}

void TGXCalcDataLink::remove(Totals &t, std::optional<Amount> v, bool &needFull) const
{
    --t.count;
    if (v && v->beyond) {
        --t.beyond;
        return;
    }
    const qint64 x = v ? v->raw : 0;
    t.sum -= x;
    if (!v)
        return;
    --t.valued;
    // Taking away an extreme needs the others to find the next one.
    const TGXCalcType type = m_column->CalcType;
    // The totals do not record how many rows share an extreme. Removing one 7 from 7, 7 and 3
    // therefore asks for a full pass, though the maximum is still 7.
    if ((type == ctMax && x == t.max) || (type == ctMin && x == t.min))
        needFull = true;
}

std::optional<corelink::Currency> TGXCalcDataLink::result(const Totals &t) const
{
    const TGXCalcType type = m_column->CalcType;
    // One amount beyond money's range leaves the sum, average and extremes unknown, but the row
    // count is still right.
    if (t.beyond > 0 && type != ctCount)
        return std::nullopt;
    switch (type) {
    case ctSum:
        // The sum is checked before it is narrowed to 64 bits, so an overflow gives no value
        // rather than a wrapped one.
        if (t.sum > std::numeric_limits<qint64>::max() || t.sum < std::numeric_limits<qint64>::min())
            return std::nullopt;
        return corelink::Currency::fromRaw(qint64(t.sum));
    case ctAveg:
        // An average of amounts is one.
        return currencyMean(t.sum, t.count);
    case ctCount:
        // A raw currency value is scaled, so the count is multiplied to read as a whole number: 3
        // rows show as 3.
        return corelink::Currency::fromRaw(t.count * corelink::Currency::Scale);
    case ctMax:
        return corelink::Currency::fromRaw(t.valued ? t.max : 0);
    case ctMin:
        return corelink::Currency::fromRaw(t.valued ? t.min : 0);
    case ctNone:
        break;
    }
    return corelink::Currency {};
}

// During an edit, the stored value is swapped for the one in the buffer. With a sum of 100 and a
// row going from 30 to 45, the result is 100 - 30 + 45 = 115. An insert has nothing to take out
// first.
std::optional<corelink::Currency> TGXCalcDataLink::value() const
{
    if (!m_valid || m_column->CalcType == ctNone)
        return corelink::Currency {};
    platform::DataSet *ds = dataSet();
    if (!m_pending || !ds || (ds->State() != platform::dsEdit && ds->State() != platform::dsInsert))
        return result(m_totals);
    Totals t = m_totals;
    bool needFull = false;
    if (!m_pendingInsert)
        remove(t, m_pendingOld, needFull);
    if (needFull)
        t = totalsWithoutPending();
    add(t, bufferValue());
    return result(t);
}

// Totals of the rows other than the current one, needed when the edited row held the extreme. They
// are kept between calls, so typing does not reread the rows; beginPending and SetCalcValue drop
// them.
const TGXCalcDataLink::Totals &TGXCalcDataLink::totalsWithoutPending() const
{
    if (m_othersCache)
        return *m_othersCache;
    Totals t;
    platform::DataSet *ds = dataSet();
    const int skip = ds ? ds->cursorRow() : -1;
    const int n = ds ? ds->viewRowCount() : 0;
    for (int r = 0; r < n; ++r) {
        if (r != skip)
            add(t, storedValue(r));
    }
    m_othersCache = t;
    return *m_othersCache;
}

qint64 TGXCalcDataLink::count() const
{
    platform::DataSet *ds = dataSet();
    const bool inserting = m_pending && m_pendingInsert && ds && ds->State() == platform::dsInsert;
    // The totals leave out a record that is not posted yet, so it is added here.
    return m_totals.count + (inserting ? 1 : 0);
}

void TGXCalcDataLink::SetCalcValue()
{
    m_othersCache.reset();
    m_totals = Totals {};
    // Stays false on the early return below, which makes value() give zero instead of stale
    // totals.
    m_valid = false;
    platform::DataSet *ds = dataSet();
    if (!Active() || !ds || m_column->CalcType == ctNone || !m_column->GetField())
        return;
    ++m_fullPasses;
    // The record being inserted is not posted yet: value() adds its buffer.
    const int skip = ds->State() == platform::dsInsert ? ds->cursorRow() : -1;
    const int n = ds->viewRowCount();
    for (int r = 0; r < n; ++r) {
        if (r != skip)
            add(m_totals, storedValue(r));
    }
    m_valid = true;
    // The pass counted an edited row with its stored value, so that value must be noted as the one
    // to take out later.
    if (ds->State() == platform::dsEdit || ds->State() == platform::dsInsert)
        beginPending();
}

} // namespace widgets
