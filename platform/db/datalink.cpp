/*
 * Connects a display control to a data source: the source sends events to dataEvent, which
 * refreshes the link's state and record window and then calls a hook. A link shows up to
 * m_bufferCount consecutive rows starting at m_firstRecord, and fitWindow keeps the data set's
 * cursor among them. Rows are read by pointing the data set's read row at them, without moving the
 * cursor. FieldDataLink narrows this to one field found by name and passes the hooks on to
 * callbacks.
 */
#include "platform/db/datalink.h"

#include "platform/db/datasource.h"

#include <algorithm>

namespace platform {

DataLink::DataLink() = default;

DataLink::~DataLink()
{
    if (m_dataSource)
        m_dataSource->removeLink(this);
}

void DataLink::setDataSource(DataSource *source)
{
    if (m_dataSource == source)
        return;
    if (m_dataSource)
        m_dataSource->removeLink(this);
    m_dataSource = source;
    if (m_dataSource)
        m_dataSource->addLink(this);
    // The new source may be in another state, or null, which counts as inactive.
    updateState();
}

DataSet *DataLink::dataSet() const
{
    return m_dataSource ? m_dataSource->dataSet() : nullptr;
}

void DataLink::setReadOnly(bool value)
{
    if (m_readOnly == value)
        return;
    m_readOnly = value;
    updateState();
}

// Compares the source's state with the stored flags, so a hook runs only on a real change. Each
// flag is set before its hook, and activation is reported before editing.
void DataLink::updateState()
{
    const TDataSetState state = m_dataSource ? m_dataSource->State() : dsInactive;
    const bool active = state != dsInactive;
    if (active != m_active) {
        m_active = active;
        m_firstRecord = 0;
        if (m_active)
            fitWindow();
        ActiveChanged();
    }
    const bool editing = m_active && (state == dsEdit || state == dsInsert) && !m_readOnly;
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

// Keeps the cursor inside the window, moving the window as little as possible and
// filling it from before when the end of the rows is reached.
void DataLink::fitWindow()
{
    DataSet *ds = dataSet();
    if (!m_active || !ds) {
        m_firstRecord = 0;
        return;
    }
    const int n = ds->viewRowCount();
    const int cur = ds->cursorRow();
    if (n == 0 || cur < 0) {
        m_firstRecord = 0;
        return;
    }
    // With 5 buffer rows, first 0 and 20 rows, a cursor at 7 moves first to 3. If the rows then
    // shrink to 6 with the cursor at 5, first falls back to 1 so the window stays full.
    int first = m_firstRecord;
    if (cur < first)
        first = cur;
    if (cur >= first + m_bufferCount)
        first = cur - m_bufferCount + 1;
    if (first + m_bufferCount > n)
        first = std::max(0, n - m_bufferCount);
    m_firstRecord = std::max(0, first);
}

void DataLink::setBufferCount(int value)
{
    value = std::max(1, value);
    if (m_bufferCount == value)
        return;
    m_bufferCount = value;
    fitWindow();
}

int DataLink::RecordCount() const
{
    DataSet *ds = dataSet();
    if (!m_active || !ds)
        return 0;
    // Fewer rows than the buffer holds give a short count; the clamp gives 0 if the rows now end
    // before the window.
    return std::clamp(ds->viewRowCount() - m_firstRecord, 0, m_bufferCount);
}

int DataLink::ActiveRecord() const
{
    DataSet *ds = dataSet();
    if (!m_active || !ds)
        return 0;
    // A read row of 0 or more takes precedence over the cursor, so during a paint this is the row
    // being drawn.
    const int row = ds->readRow() >= 0 ? ds->readRow() : ds->cursorRow();
    return std::max(0, row - m_firstRecord);
}

void DataLink::setActiveRecord(int value)
{
    DataSet *ds = dataSet();
    if (!m_active || !ds)
        return;
    if (value < 0 || value >= RecordCount())
        throw EDatabaseError(QStringLiteral("Buffer row %1 is outside the window").arg(value));
    ds->setReadRow(m_firstRecord + value);
}

QVariant DataLink::fieldValue(int row, const Field *field)
{
    DataSet *ds = dataSet();
    if (!m_active || !ds || !field)
        return {};
    const int saved = ds->readRow();
    setActiveRecord(row);
    const QVariant v = field->AsVariant();
    ds->setReadRow(saved);
    return v;
}

QString DataLink::displayText(int row, const Field *field)
{
    DataSet *ds = dataSet();
    if (!m_active || !ds || !field)
        return {};
    const int saved = ds->readRow();
    // Throws for a row outside the window before the read row is touched, so it can stay outside
    // the try.
    setActiveRecord(row);
    QString text;
    try {
        text = field->DisplayText();
    } catch (...) {
        ds->setReadRow(saved);
        throw;
    }
    ds->setReadRow(saved);
    return text;
}

bool DataLink::Edit()
{
    if (!m_readOnly && m_dataSource)
        m_dataSource->Edit();
    // Reports the flag updateState maintains, so a read-only link answers false.
    return m_editing;
}

void DataLink::UpdateRecord()
{
    // While set, field and record change events are ignored, so the control is not reloaded while
    // its own value is being written.
    m_updating = true;
    try {
        UpdateData();
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void DataLink::dataEvent(TDataEvent event, qintptr info)
{
    switch (event) {
    case deUpdateState:
        updateState();
        break;
    case deFieldChange:
    case deRecordChange:
        // A null field means the whole record changed.
        if (!m_updating)
            RecordChanged(reinterpret_cast<Field *>(info));
        break;
    case deDataSetChange:
        fitWindow();
        DataSetChanged();
        break;
    case deDataSetScroll: {
        const int old = m_firstRecord;
        fitWindow();
        // Rows the window moved: positive towards the end, 0 when only the cursor moved inside it.
        DataSetScrolled(m_firstRecord - old);
        break;
    }
    case deLayoutChange:
        fitWindow();
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(reinterpret_cast<Field **>(info));
        break;
    }
}

// ---------------------------------------------------------------- FieldDataLink

void FieldDataLink::setFieldName(const QString &value)
{
    if (m_fieldName == value)
        return;
    m_fieldName = value;
    updateField();
}

void FieldDataLink::updateField()
{
    Field *f = nullptr;
    if (Active() && dataSet() && !m_fieldName.isEmpty())
        f = dataSet()->FindField(m_fieldName);
    // Null while inactive or unnamed; the callback still runs, so it must accept a link without a
    // field.
    m_field = f;
    m_modified = false;
    if (OnDataChange)
        OnDataChange(*this);
}

bool FieldDataLink::CanModify() const
{
    return !ReadOnly() && m_field && !m_field->ReadOnly() && m_field->FieldKind() == fkData && dataSet()
        && dataSet()->CanModify();
}

void FieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

void FieldDataLink::ActiveChanged()
{
    updateField();
    if (OnActiveChange)
        OnActiveChange(*this);
}

void FieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange(*this);
}

void FieldDataLink::LayoutChanged()
{
    updateField();
}

void FieldDataLink::RecordChanged(Field *field)
{
    if (field && field != m_field)
        return;
    m_modified = false;
    if (OnDataChange)
        OnDataChange(*this);
}

void FieldDataLink::UpdateData()
{
    if (!m_modified)
        return;
    if (OnUpdateData && m_field)
        OnUpdateData(*this);
    // Reached only if the handler did not throw; otherwise the edit stays marked as modified.
    m_modified = false;
}

void FieldDataLink::FocusControl(Field **field)
{
    // Clearing the caller's pointer marks the request as taken, so links asked later skip it.
    if (field && *field && *field == m_field && OnFocusControl) {
        OnFocusControl(*this);
        *field = nullptr;
    }
}

} // namespace platform
