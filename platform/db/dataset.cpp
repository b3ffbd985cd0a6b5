/*
 * Keeps a set of rows in memory with one cursor over them, and leaves loading and storing to
 * doOpen, doClose and the do...Record hooks. m_rows owns the rows in id order; m_view points to
 * those that pass the filter, in sort order, and m_cur is an index into m_view. Edit and Insert
 * fill m_editBuffer, field setters write there, and Post hands the result to the engine or, with
 * cached updates, marks the row for pendingUpdates. Navigation and changes of filter or sort go
 * through CheckBrowseMode first, which posts or cancels an open edit. Events leave through
 * notifyLinks, to nested dataset fields and then to the data sources.
 */
#include "platform/db/dataset.h"

#include "platform/db/datasetfield.h"
#include "platform/db/datasource.h"
#include "platform/db/filterexpression.h"

#include <QtEndian>
#include <algorithm>

namespace platform {

namespace {

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Blank parts are dropped, so " ID; ;Name " gives ID and Name. An empty result is an error in
// fieldsByNames, but in calcRecordValues it only leaves the lookup field null.
QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &part : names.split(QLatin1Char(';'))) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Restores a member on scope exit, also when an event handler throws.
template<typename T> class Restore
{
public:
    // m_old copies the present value in the initializer list, before the body overwrites it.
    // Guards can therefore be nested: each puts back what it found.
    Restore(T &ref, T value)
        : m_ref(ref)
        , m_old(ref)
    {
        m_ref = value;
    }
    ~Restore() { m_ref = m_old; }

private:
    T &m_ref;
    T m_old;
};

} // namespace

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    // Neither Close nor its events run here; the sources are only told to let go while the object
    // still exists.
    for (DataSource *source : std::as_const(m_sources))
        source->detachDataSet();
    m_sources.clear();
}

// ---------------------------------------------------------------- open/close

void DataSet::Open()
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    // defineField appends to m_loadMap, so entries left from an earlier open would send loaded
    // values to the wrong fields.
    m_loadMap.clear();
    clearRows();
    try {
        // Bind the sort now so a bad sort text fails the open, not the first Post.
        doOpen();
        reindexFields();
        // applySortText clears one text when it sets the other, so this picks the one in use. The
        // second argument tells the parser which syntax it has: semicolons for an index list,
        // commas with asc/desc for a sort text.
        if (!m_sortText.isEmpty() || !m_indexFieldNames.isEmpty())
            parseSortText(m_sortText.isEmpty() ? m_indexFieldNames : m_sortText, m_sortText.isEmpty());
        if (m_filtered)
            m_filter = FilterExpression::compile(m_filterText, *this, m_filterOptions);
        if (hasCalcFields()) {
            for (auto &row : m_rows)
                calcRow(row.get());
        }
    } catch (...) {
        // A second failure while closing is swallowed so that the caller gets the error that
        // stopped the open. dsBrowse is assigned only after this block, so a failed open never
        // reaches that state and AfterOpen doesn't run.
        try {
            doClose();
        } catch (...) {
        }
        clearRows();
        removeDynamicFields();
        m_filter.reset();
        m_sortKeys.clear();
        throw;
    }
    m_state = dsBrowse;
    rebuildView(nullptr);
    m_cur = m_view.empty() ? -1 : 0;
    // With rows the cursor starts on row 0 with only m_bof set, so Prior returns at once and Next
    // works. Without rows both flags are set and m_cur is -1.
    m_bof = true;
    m_eof = m_view.empty();
    notifyLinks(deUpdateState, 0);
    if (AfterOpen)
        AfterOpen(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

// An edit in progress is thrown away without BeforeCancel or AfterCancel. Fields made by
// defineField go with the rows, while those from addField stay for the next Open.
void DataSet::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    // Unposted edits are dropped, as before.
    m_editBuffer.clear();
    m_insertRow.reset();
    m_modified = false;
    m_readRow = -1;
    try {
        doClose();
    } catch (...) {
        // Closing always succeeds; the engine's resources go with the object.
    }
    clearRows();
    removeDynamicFields();
    m_filter.reset();
    m_sortKeys.clear();
    m_state = dsInactive;
    notifyLinks(deUpdateState, 0);
    if (AfterClose)
        AfterClose(*this);
}

void DataSet::setActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void DataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    // Tested after CheckBrowseMode because posting an open edit under cached updates itself
    // creates a pending change, which a reload would lose.
    if (UpdatesPending())
        throw EDatabaseError(QStringLiteral("Cannot refresh with cached updates pending"));
    if (BeforeRefresh)
        BeforeRefresh(*this);
    const int oldRow = m_cur;
    DisableControls();
    if (reloadsOnRefresh()) {
        // Keep the rows we have until the new ones are in: a failed reload changes nothing.
        std::vector<std::unique_ptr<Row>> oldRows;
        // Swapping moves only the owners, so the Row objects stay in place and m_view still points
        // to live rows if the reload fails and they are swapped back. After a successful reload
        // oldRows dies at the end of this block, and m_view must not be read until rebuildView has
        // refilled it.
        oldRows.swap(m_rows);
        const QVector<int> oldLoadMap = m_loadMap;
        try {
            doClose();
            m_loadMap.clear();
            doOpen();
            reindexFields();
        } catch (...) {
            m_rows.swap(oldRows);
            m_loadMap = oldLoadMap;
            reindexFields();
            EnableControls();
            throw;
        }
    }
    // Calculated and lookup values are worked out again (the lookup data may have changed).
    if (hasCalcFields()) {
        for (auto &row : m_rows)
            calcRow(row.get());
    }
    rebuildView(nullptr);
    // The cursor keeps its position, not its record: from index 7, a reload that leaves 5 rows
    // puts it on index 4. An old position of -1 becomes 0 once there are rows.
    m_cur = m_view.empty() ? -1 : std::min<int>(std::max(oldRow, 0), int(m_view.size()) - 1);
    updateBofEof();
    // rebuildView sends no event of its own, so this flag is what makes EnableControls report the
    // new rows. If a caller had already disabled the controls, the report waits for the outermost
    // EnableControls.
    m_pendingChange = true;
    EnableControls();
    if (AfterRefresh)
        AfterRefresh(*this);
}

// ---------------------------------------------------------------- fields

Field *DataSet::addField(const QString &fieldName, TFieldType type, int size, TFieldKind kind)
{
    // Adding a field shifts no existing index but changes the length of a record, so it is allowed
    // only while closed. While opening, the engine side uses defineField instead.
    checkInactive();
    if (fieldName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("A field needs a name"));
    if (FindField(fieldName))
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(fieldName));
    if (type == ftDataSet && kind != fkData)
        throw EDatabaseError(QStringLiteral("Field '%1' holds rows and cannot be calculated").arg(fieldName));
    std::unique_ptr<Field> field = type == ftDataSet ? std::make_unique<DataSetField>(this, fieldName)
                                                     : std::make_unique<Field>(this, fieldName, type, size, kind);
    field->m_persistent = true;
    // m_fields holds owners, not the Field objects, so the returned pointer stays good when the
    // vector grows. m_persistent, set above, is what keeps the field through removeDynamicFields.
    Field *raw = field.get();
    m_fields.push_back(std::move(field));
    reindexFields();
    return raw;
}

DataSetField *DataSet::addDataSetField(const QString &fieldName)
{
    return static_cast<DataSetField *>(addField(fieldName, ftDataSet));
}

Field *DataSet::addCalculatedField(const QString &fieldName, TFieldType type, int size)
{
    return addField(fieldName, type, size, fkCalculated);
}

Field *DataSet::addLookupField(const QString &fieldName, TFieldType type, DataSet *lookupDataSet,
    const QString &keyFields, const QString &lookupKeyFields, const QString &lookupResultField, int size)
{
    Field *f = addField(fieldName, type, size, fkLookup);
    f->setLookupDataSet(lookupDataSet);
    f->setKeyFields(keyFields);
    f->setLookupKeyFields(lookupKeyFields);
    f->setLookupResultField(lookupResultField);
    return f;
}

Field *DataSet::Fields(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_fields[size_t(index)].get();
}

// Ignores case and trims the name asked for. addField uses it as its duplicate test, so "Id" and
// "ID" cannot both be added, and defineField uses it to reuse a field that was set up beforehand.
Field *DataSet::FindField(const QString &fieldName) const
{
    const QString name = fieldName.trimmed();
    for (const auto &f : m_fields) {
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

Field *DataSet::FieldByName(const QString &fieldName) const
{
    Field *f = FindField(fieldName);
    if (!f) {
        throw EDatabaseError(Name.isEmpty()
                ? QStringLiteral("Field '%1' not found").arg(fieldName)
                : QStringLiteral("%1: Field '%2' not found").arg(Name, fieldName));
    }
    return f;
}

QStringList DataSet::GetFieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names << f->FieldName();
    return names;
}

// The shape of the result depends on how many fields are named: "A" gives the plain value, "A;B"
// gives a list in the order named.
QVariant DataSet::FieldValues(const QString &fieldName) const
{
    const QList<Field *> fields = fieldsByNames(fieldName);
    if (fields.size() == 1)
        return fields.first()->AsVariant();
    QVariantList list;
    for (Field *f : fields)
        list << f->AsVariant();
    return list;
}

// Sets one field: the text goes to FieldByName whole and is not split at semicolons as in the
// reader above.
void DataSet::setFieldValues(const QString &fieldName, const QVariant &value)
{
    FieldByName(fieldName)->setAsVariant(value);
}

// Has to be called once per loaded column and in column order, because the n-th call records which
// field takes the n-th value. With Name already added as field 0, the columns ID and Name give the
// map {1, 0}. An existing data field is reused with its own type and size, and the arguments here
// are ignored. Two columns of one name share a field, and the later value wins.
Field *DataSet::defineField(const QString &fieldName, TFieldType type, int size, bool required)
{
    Field *f = FindField(fieldName);
    if (f && f->FieldKind() != fkData)
        throw EDatabaseError(QStringLiteral("Field '%1' is already a calculated field").arg(fieldName));
    if (!f) {
        auto field = std::make_unique<Field>(this, fieldName, type, size, fkData);
        field->m_required = required;
        f = field.get();
        m_fields.push_back(std::move(field));
        reindexFields();
    }
    m_loadMap.push_back(f->Index());
    return f;
}

void DataSet::appendLoadedRow(const QVector<QVariant> &values)
{
    QVector<QVariant> copy = values;
    appendLoadedRow(std::move(copy));
}

// Spreads the values over the fields by m_loadMap: with the map {1, 0}, the values {7, "Ann"} put
// "Ann" in slot 0 and 7 in slot 1. Values beyond the map are dropped, and slots without a value
// stay null. The row enters m_view only at the next rebuildView.
void DataSet::appendLoadedRow(QVector<QVariant> &&values)
{
    auto row = std::make_unique<Row>();
    const int count = int(m_fields.size());
    const int n = std::min<int>(values.size(), m_loadMap.size());
    row->rec.values.resize(count);
    for (int i = 0; i < n; ++i) {
        const int fi = m_loadMap[i];
        const Field &field = *m_fields[size_t(fi)];
        try {
            row->rec.values[fi] = field.convert(values[i]);
        } catch (const EConvertError &e) {
            // A value that won't convert stops the load unless keepsUnreadable accepts it for this
            // field type; then it is stored as it came, so code reading the row can meet a value
            // that isn't in the field's own form.
            if (!Field::keepsUnreadable(field.DataType(), values[i]))
                throw EFieldValueError(field.FieldName(), field.DataType(), values[i].toString(), e.message());
            row->rec.values[fi] = values[i];
        }
    }
    row->id = m_nextId++;
    m_rows.push_back(std::move(row));
}

// Takes values that are already in field order and in the fields' own form: neither m_loadMap nor
// convert is applied. Short records are filled up with nulls and long ones are cut.
void DataSet::appendRowValues(QVector<QVariant> &&values)
{
    auto row = std::make_unique<Row>();
    row->rec.values = std::move(values);
    row->rec.values.resize(int(m_fields.size()));
    row->id = m_nextId++;
    m_rows.push_back(std::move(row));
}

// row is an index into m_view. During an edit the cursor row gives the buffer, so a grid shows
// what is being typed. The result is a reference to live storage and should be used before
// anything changes the rows or the edit.
const QVector<QVariant> &DataSet::rowValues(int row) const
{
    if (row < 0 || row >= int(m_view.size()))
        throw EDatabaseError(QStringLiteral("Row %1 out of range").arg(row));
    if (row == m_cur && (m_state == dsEdit || m_state == dsInsert))
        return m_editBuffer;
    return m_view[size_t(row)]->rec.values;
}

// The view goes first since it points into m_rows. m_nextId is left alone, so rows loaded later
// get new ids and an old bookmark doesn't match one of them by accident.
void DataSet::clearRows()
{
    m_view.clear();
    m_rows.clear();
    m_insertRow.reset();
    m_cur = -1;
    m_readRow = -1;
    m_bof = m_eof = true;
}

// Walks m_rows rather than the view, so rows hidden by the filter are included and the order is
// that of the ids, not of the sort. A row still being inserted is missing, and an edited row shows
// its last posted values. cursorIndex counts in the returned list and is -1 when the cursor's row
// isn't in it.
QVector<QVector<QVariant>> DataSet::postedRows(int *cursorIndex) const
{
    QVector<QVector<QVariant>> out;
    out.reserve(int(m_rows.size()));
    const Row *cursor = curRow();
    if (cursorIndex)
        *cursorIndex = -1;
    for (const auto &row : m_rows) {
        if (row->rec.status == usDeleted)
            continue;
        if (cursorIndex && row.get() == cursor)
            *cursorIndex = out.size();
        out.append(row->rec.values);
    }
    return out;
}

// Completes a load into a dataset that is already open: rows added to m_rows don't show until the
// view is rebuilt here. The cursor goes back to the first row.
void DataSet::rowsLoaded()
{
    checkActive();
    if (hasCalcFields()) {
        for (auto &row : m_rows)
            calcRow(row.get());
    }
    rebuildView(nullptr);
    m_cur = m_view.empty() ? -1 : 0;
    updateBofEof();
    notifyLinks(deDataSetChange, 0);
}

// Rebuilds what is derived from m_fields and has to follow each change to that list, because
// record values, sort keys and m_loadMap all address fields by index. Records are only made longer
// or shorter; their values are not moved to new positions.
void DataSet::reindexFields()
{
    m_fieldPtrs.clear();
    m_nestedFields.clear();
    m_calcFieldCount = 0;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->m_index = int(i);
        m_fieldPtrs.push_back(m_fields[i].get());
        if (m_fields[i]->FieldKind() != fkData)
            ++m_calcFieldCount;
        if (auto *nested = dynamic_cast<DataSetField *>(m_fields[i].get()))
            m_nestedFields.push_back(nested);
    }
    resizeRecords();
}

void DataSet::resizeRecords()
{
    const int count = int(m_fields.size());
    for (auto &row : m_rows) {
        if (row->rec.values.size() != count)
            row->rec.values.resize(count);
    }
}

// Removing a field shifts the indexes behind it: without field 1, field 2 becomes 1. Values in
// existing rows don't move along, which is why Open's failure path and Close both call clearRows
// first.
void DataSet::removeDynamicFields()
{
    m_fields.erase(std::remove_if(m_fields.begin(), m_fields.end(),
                       [](const std::unique_ptr<Field> &f) { return !f->m_persistent; }),
        m_fields.end());
    reindexFields();
}

// Throws rather than return an empty list, so callers can use first() without a test.
QList<Field *> DataSet::fieldsByNames(const QString &names) const
{
    QList<Field *> out;
    for (const QString &name : splitNames(names))
        out << FieldByName(name);
    if (out.isEmpty())
        throw EDatabaseError(QStringLiteral("No field named in '%1'").arg(names));
    return out;
}

// ---------------------------------------------------------------- state checks

void DataSet::checkActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void DataSet::checkInactive() const
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void DataSet::checkBrowse() const
{
    checkActive();
    if (m_state != dsBrowse)
        throw EDatabaseError(QStringLiteral("Dataset not in browse mode"));
}

void DataSet::setState(TDataSetState state)
{
    // Clearing m_modified makes a fresh edit count as untouched until a field is set. Post and
    // Cancel assign m_state themselves, since the event sent here would reach the links before the
    // view is settled.
    if (m_state == state)
        return;
    m_state = state;
    m_modified = false;
    notifyLinks(deUpdateState, 0);
}

// ---------------------------------------------------------------- values

QVector<QVariant> *DataSet::activeValues() const
{
    // Decides which record the fields read. Calculation and filtering come first and use
    // m_calcTarget, which need not be the cursor row. Next comes a row chosen with setReadRow,
    // then the edit buffer, then the cursor row. Null means closed or no row, and callers have to
    // expect it.
    switch (m_state) {
    case dsInactive:
        return nullptr;
    case dsCalcFields:
    case dsFilter:
        return m_calcTarget;
    default:
        break;
    }
    const bool editing = m_state == dsEdit || m_state == dsInsert;
    if (m_readRow >= 0 && m_readRow < int(m_view.size())) {
        if (m_readRow == m_cur && editing)
            return const_cast<QVector<QVariant> *>(&m_editBuffer);
        return &m_view[size_t(m_readRow)]->rec.values;
    }
    if (editing)
        return const_cast<QVector<QVariant> *>(&m_editBuffer);
    Row *row = curRow();
    return row ? &row->rec.values : nullptr;
}

void DataSet::setFieldValue(Field *field, const QVariant &canonical)
{
    checkActive();
    // Calculated values go straight into the record being worked out. Nothing is marked modified
    // and no event is sent, so a set made inside OnCalcFields doesn't start another calculation.
    if (m_state == dsCalcFields) {
        // Only calculated and lookup fields can be set while calculating.
        if (field->FieldKind() == fkData)
            throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
        (*m_calcTarget)[field->Index()] = canonical;
        return;
    }
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // With a read row set, the fields show another row while writes would still land in the edit
    // buffer, so the write is refused.
    if (m_readRow >= 0 && m_readRow != m_cur)
        throw EDatabaseError(QStringLiteral("Cannot modify a row other than the current one"));
    // Calculated and lookup values come from OnCalcFields and the lookup dataset only.
    if (field->ReadOnly() || field->FieldKind() != fkData)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
    if (field->OnValidate) {
        QVariant &slot = m_editBuffer[field->Index()];
        // The new value is already in the buffer when OnValidate runs, so the handler can read it
        // through the field. If the handler throws, the old value is put back by index, not
        // through slot, because a detach of the shared vector would leave that reference stale.
        const QVariant old = slot;
        slot = canonical;
        try {
            field->OnValidate(*field);
        } catch (...) {
            m_editBuffer[field->Index()] = old;
            throw;
        }
    } else {
        m_editBuffer[field->Index()] = canonical;
    }
    m_modified = true;
    // Calculated fields are brought up to date before OnChange and the links run, so both see
    // totals and lookups that fit the new value.
    if (field->FieldKind() == fkData && hasCalcFields())
        calcRecordValues(m_editBuffer);
    if (field->OnChange)
        field->OnChange(*field);
    notifyLinks(deFieldChange, reinterpret_cast<qintptr>(field));
}

// Empties the buffer directly: OnValidate, OnChange and the read-only test of setFieldValue are
// not involved, and the links get one deRecordChange instead of an event per field.
void DataSet::ClearFields()
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    for (auto &v : m_editBuffer)
        v = QVariant();
    m_modified = true;
    calcRecordValues(m_editBuffer);
    notifyLinks(deRecordChange, 0);
}

void DataSet::calcRecordValues(QVector<QVariant> &values)
{
    if (!hasCalcFields())
        return;
    // Blanked first so that a lookup skipped below, or a field OnCalcFields leaves alone, ends up
    // null and doesn't keep the result of earlier values.
    for (const auto &f : m_fields) {
        if (f->FieldKind() != fkData)
            values[f->Index()] = QVariant();
    }
    // Lookup fields first so OnCalcFields can use them.
    for (const auto &f : m_fields) {
        // Lookups run in field order, so one whose key is itself a lookup field sees that value
        // only if the other field comes earlier. A closed lookup dataset leaves the field null.
        if (f->FieldKind() != fkLookup || !f->LookupDataSet() || !f->LookupDataSet()->Active())
            continue;
        QVariantList keys;
        bool anyNull = false;
        for (const QString &name : splitNames(f->KeyFields())) {
            const QVariant &k = values[FieldByName(name)->Index()];
            anyNull = anyNull || isNullValue(k);
            keys << k;
        }
        // findRow lets a null key match a null value, so without this test a record with an empty
        // key would pick up data from a lookup row whose key is empty too.
        if (anyNull || keys.isEmpty())
            continue;
        const QVariant result = f->LookupDataSet()->Lookup(
            f->LookupKeyFields(), keys.size() == 1 ? keys.first() : QVariant(keys), f->LookupResultField());
        values[f->Index()] = isNullValue(result) ? QVariant() : f->convert(result);
    }
    if (!OnCalcFields)
        return;
    // From here activeValues gives the handler this record, and setFieldValue lets it write only
    // the non-data fields. The earlier state, for instance dsEdit, comes back when the guards go
    // out of scope, also after a throw.
    Restore<TDataSetState> state(m_state, dsCalcFields);
    Restore<QVector<QVariant> *> target(m_calcTarget, &values);
    OnCalcFields(*this);
}

void DataSet::calcRow(Row *row)
{
    calcRecordValues(row->rec.values);
}

void DataSet::CalcFields()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        calcRecordValues(m_editBuffer);
    else if (Row *row = curRow())
        calcRow(row);
}

// ---------------------------------------------------------------- view, filter, sort

bool DataSet::rowVisible(Row *row)
{
    if (!m_filtered)
        return true;
    // The filter text and OnFilterRecord must both accept the row, and the handler is asked only
    // about rows the text let through. It reads the row through m_calcTarget, so the cursor
    // doesn't move.
    if (m_filter && !m_filter->matches(row->rec.values))
        return false;
    if (OnFilterRecord) {
        bool accept = true;
        Restore<TDataSetState> state(m_state, dsFilter);
        Restore<QVector<QVariant> *> target(m_calcTarget, &row->rec.values);
        OnFilterRecord(*this, accept);
        return accept;
    }
    return true;
}

// Rows with equal keys are ordered by id, and that last step is not reversed for a descending key:
// of two rows "Ann" with ids 3 and 8, 3 comes first either way. As no two posted rows tie, a
// single row can be placed by binary search.
bool DataSet::lessRow(const Row *a, const Row *b) const
{
    for (const auto &key : m_sortKeys) {
        const Field *f = m_fields[size_t(key.first)].get();
        int c = f->compareValues(a->rec.values[key.first], b->rec.values[key.first]);
        if (key.second)
            c = -c;
        if (c != 0)
            return c < 0;
    }
    return a->id < b->id;
}

// Needs a view that is sorted and doesn't contain the row itself. For keys 10, 20, 20, 30, a new
// row with 20 has the highest id and goes to position 3, behind its equals.
int DataSet::positionFor(const Row *row) const
{
    auto it = std::upper_bound(
        m_view.begin(), m_view.end(), row, [this](const Row *a, const Row *b) { return lessRow(a, b); });
    return int(it - m_view.begin());
}

// Builds the view again from m_rows, so a row still being inserted, which only m_insertRow owns,
// is not in the result. The cursor follows keep if it is still visible. The flags and the link
// events are left to the caller.
void DataSet::rebuildView(Row *keep)
{
    const int oldCur = m_cur;
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (auto &row : m_rows) {
        if (row->rec.status == usDeleted)
            continue;
        if (rowVisible(row.get()))
            m_view.push_back(row.get());
    }
    if (!m_sortKeys.isEmpty())
        std::stable_sort(
            m_view.begin(), m_view.end(), [this](const Row *a, const Row *b) { return lessRow(a, b); });
    m_readRow = -1;
    m_cur = -1;
    if (keep) {
        auto it = std::find(m_view.begin(), m_view.end(), keep);
        if (it != m_view.end())
            m_cur = int(it - m_view.begin());
    }
    // keep was hidden or not given, so the cursor stays near its old place: index 4 in a view that
    // shrank to 3 rows becomes 2, and -1 becomes 0.
    if (m_cur < 0 && !m_view.empty())
        m_cur = std::clamp(oldCur, 0, int(m_view.size()) - 1);
}

void DataSet::setFilter(const QString &text)
{
    if (Active() && m_filtered) {
        CheckBrowseMode();
        // Compiled before anything is stored, so a bad text throws and leaves the old filter
        // working. While the filter is off or the dataset closed, the text is only kept, and an
        // error in it shows at setFiltered or Open.
        auto compiled = FilterExpression::compile(text, *this, m_filterOptions);
        m_filterText = text;
        m_filter = std::move(compiled);
        rebuildView(curRow());
        updateBofEof();
        notifyLinks(deDataSetChange, 0);
        return;
    }
    m_filterText = text;
}

void DataSet::setFiltered(bool value)
{
    if (m_filtered == value)
        return;
    if (!Active()) {
        m_filtered = value;
        return;
    }
    CheckBrowseMode();
    if (value)
        m_filter = FilterExpression::compile(m_filterText, *this, m_filterOptions);
    else
        m_filter.reset();
    // Set only after the compile has succeeded, so a bad text leaves the filter off, and before
    // rebuildView, because rowVisible goes by this flag.
    m_filtered = value;
    rebuildView(curRow());
    updateBofEof();
    notifyLinks(deDataSetChange, 0);
}

void DataSet::setFilterOptions(TFilterOptions value)
{
    if (m_filterOptions == value)
        return;
    if (Active() && m_filtered) {
        CheckBrowseMode();
        // As in setFilter, the new options are stored only once the text compiles with them.
        auto compiled = FilterExpression::compile(m_filterText, *this, value);
        m_filterOptions = value;
        m_filter = std::move(compiled);
        rebuildView(curRow());
        updateBofEof();
        notifyLinks(deDataSetChange, 0);
        return;
    }
    m_filterOptions = value;
}

// The text "City desc, [Name]" sorts by City descending, then Name ascending; the index form
// "City;Name" knows only ascending order. Keys are gathered in a local list, so an unknown field
// or a bad word throws with the old order intact. An empty text gives no keys, and the rows then
// appear in id order.
void DataSet::parseSortText(const QString &text, bool indexStyle)
{
    QVector<QPair<int, bool>> keys;
    const QStringList parts = indexStyle ? text.split(QLatin1Char(';'), Qt::SkipEmptyParts)
                                         : text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QString name = part.trimmed();
        bool desc = false;
        if (!indexStyle) {
            const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() == 2 && words[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0) {
                desc = true;
                name = words[0];
            } else if (words.size() == 2
                && words[1].compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0) {
                name = words[0];
            } else if (words.size() != 1) {
                throw EDatabaseError(QStringLiteral("Invalid sort text '%1'").arg(text));
            }
            if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
                name = name.mid(1, name.size() - 2);
        }
        if (name.isEmpty())
            continue;
        keys.append({ FieldByName(name)->Index(), desc });
    }
    m_sortKeys = keys;
}

void DataSet::setIndexFieldNames(const QString &value)
{
    applySortText(value, true);
}

void DataSet::setSort(const QString &value)
{
    applySortText(value, false);
}

// One order at a time: an index field list or an ADO-style sort text.
void DataSet::applySortText(const QString &value, bool indexFieldNames)
{
    // On an open dataset the text is parsed before it is stored, so a throw leaves the texts and
    // the order as they were. On a closed one it is stored unchecked, and Open parses it.
    if (Active()) {
        CheckBrowseMode();
        parseSortText(value, indexFieldNames);
    }
    (indexFieldNames ? m_indexFieldNames : m_sortText) = value;
    (indexFieldNames ? m_sortText : m_indexFieldNames).clear();
    if (Active()) {
        rebuildView(curRow());
        updateBofEof();
        notifyLinks(deDataSetChange, 0);
    }
}

// ---------------------------------------------------------------- cursor

void DataSet::updateBofEof()
{
    // Standing on the last row is not the end: m_eof needs an attempt to go past it, which MoveBy
    // notes, or a call of Last. Here only an empty view sets it.
    m_bof = m_view.empty() || m_cur <= 0;
    m_eof = m_view.empty();
}

void DataSet::doBeforeScroll()
{
    if (BeforeScroll)
        BeforeScroll(*this);
}

void DataSet::doAfterScroll()
{
    if (AfterScroll)
        AfterScroll(*this);
}

// Moves the cursor and nothing more; the callers set m_bof and m_eof. The read row is dropped even
// when the cursor stays, but links hear only of a real move.
void DataSet::moveTo(int row, bool notify)
{
    m_readRow = -1;
    if (row == m_cur)
        return;
    m_cur = row;
    if (notify)
        notifyLinks(deDataSetScroll, 0);
}

// First and Last run the scroll events even if the cursor is already there, unlike setRecNo, which
// returns early.
void DataSet::First()
{
    checkActive();
    CheckBrowseMode();
    doBeforeScroll();
    moveTo(m_view.empty() ? -1 : 0, true);
    m_bof = true;
    m_eof = m_view.empty();
    doAfterScroll();
}

void DataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    doBeforeScroll();
    moveTo(int(m_view.size()) - 1, true);
    m_eof = true;
    m_bof = m_view.empty();
    doAfterScroll();
}

void DataSet::Next()
{
    MoveBy(1);
}

void DataSet::Prior()
{
    MoveBy(-1);
}

int DataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    // The flags end a loop: Next on the last row moves nothing but sets m_eof, and a further Next
    // stops here without running the scroll events. An empty view has both flags set and stops
    // here too.
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    doBeforeScroll();
    m_bof = m_eof = false;
    const int n = int(m_view.size());
    int target = m_cur + distance;
    // With 10 rows and the cursor on index 8, a distance of 5 aims at 13, is cut to 9, sets m_eof
    // and returns 1, the rows actually moved.
    if (target >= n) {
        target = n - 1;
        m_eof = true;
    }
    if (target < 0) {
        target = n > 0 ? 0 : -1;
        m_bof = true;
    }
    const int moved = target - m_cur;
    moveTo(target, true);
    doAfterScroll();
    return moved;
}

int DataSet::RecNo() const
{
    if (!Active() || m_cur < 0)
        return -1;
    return m_cur + 1;
}

// Counts from 1, like RecNo, and pulls the value into range: with 10 rows, 99 goes to the last row
// and 0 to the first.
void DataSet::setRecNo(int value)
{
    checkActive();
    CheckBrowseMode();
    if (m_view.empty())
        return;
    const int target = std::clamp(value, 1, int(m_view.size())) - 1;
    if (target == m_cur)
        return;
    doBeforeScroll();
    moveTo(target, true);
    m_bof = m_eof = false;
    doAfterScroll();
}

int DataSet::RecordCount() const
{
    if (!Active())
        return 0;
    // A row being inserted is in m_view but not counted: 5 posted rows plus an open insert make a
    // view of 6 and a count of 5.
    return int(m_view.size()) - (m_insertRow ? 1 : 0);
}

void DataSet::setReadRow(int row)
{
    // The cursor's own row and rows out of range both become -1, which means plain reading. The
    // choice lasts until it is set again or a move, post, cancel or rebuild resets it.
    m_readRow = (row >= 0 && row < int(m_view.size()) && row != m_cur) ? row : -1;
}

// ---------------------------------------------------------------- bookmarks

TBookmarkStr DataSet::bookmarkOf(const Row *row)
{
    // Eight bytes with the high byte first, so comparing the bytes gives the same order as
    // comparing the ids: 255 comes before 256, which the low byte first would turn round. A row
    // still being inserted has no id yet and gets an empty bookmark.
    if (!row || row->pendingInsert)
        return {};
    TBookmarkStr b(8, Qt::Uninitialized);
    qToBigEndian<quint64>(quint64(row->id), b.data());
    return b;
}

TBookmarkStr DataSet::Bookmark() const
{
    return bookmarkOf(curRow());
}

TBookmarkStr DataSet::rowBookmark(int row) const
{
    return row >= 0 && row < int(m_view.size()) ? bookmarkOf(m_view[size_t(row)]) : TBookmarkStr();
}

// Rows are added at the end with rising ids and never reordered, so m_rows is sorted by id.
std::vector<std::unique_ptr<DataSet::Row>>::iterator DataSet::rowPosition(qint64 id)
{
    // For an id that isn't there this gives the next higher row or the end, so callers that erase
    // the result must pass the id of a row in m_rows.
    return std::lower_bound(m_rows.begin(), m_rows.end(), id,
        [](const std::unique_ptr<Row> &r, qint64 wanted) { return r->id < wanted; });
}

DataSet::Row *DataSet::rowById(qint64 id) const
{
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), id,
        [](const std::unique_ptr<Row> &r, qint64 wanted) { return r->id < wanted; });
    return it != m_rows.end() && (*it)->id == id ? it->get() : nullptr;
}

DataSet::Row *DataSet::rowForBookmark(const TBookmarkStr &bookmark) const
{
    if (bookmark.size() != 8)
        return nullptr;
    const qint64 id = qint64(qFromBigEndian<quint64>(bookmark.constData()));
    Row *row = rowById(id);
    // Under cached updates a deleted row stays in m_rows until the changes are committed or
    // cancelled, but to bookmarks it is gone.
    if (!row || row->rec.status == usDeleted)
        return nullptr;
    return row;
}

// The row must also be in the view: one hidden by the filter still exists for rowForBookmark, but
// the cursor can't go there.
bool DataSet::BookmarkValid(const TBookmarkStr &bookmark) const
{
    Row *row = rowForBookmark(bookmark);
    return row && std::find(m_view.begin(), m_view.end(), row) != m_view.end();
}

void DataSet::setBookmark(const TBookmarkStr &bookmark)
{
    checkActive();
    CheckBrowseMode();
    Row *row = rowForBookmark(bookmark);
    auto it = row ? std::find(m_view.begin(), m_view.end(), row) : m_view.end();
    if (it == m_view.end())
        throw EDatabaseError(QStringLiteral("Record not found"));
    doBeforeScroll();
    moveTo(int(it - m_view.begin()), true);
    m_bof = m_eof = false;
    doAfterScroll();
}

// Orders by id, which is the order in which rows were added and not their place in a sorted view.
// An empty bookmark comes before a filled one, and two empty ones are equal.
int DataSet::CompareBookmarks(const TBookmarkStr &a, const TBookmarkStr &b) const
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---------------------------------------------------------------- locate / lookup

int DataSet::findRow(
    const QList<Field *> &fields, const QVariantList &keys, TLocateOptions options, int skipRow) const
{
    // Returns an index into m_view, so rows hidden by the filter are not found. Fewer or more keys
    // than fields is an error, not a failed search.
    if (keys.size() != fields.size())
        throw EDatabaseError(
            QStringLiteral("%1 key values given for %2 key fields").arg(keys.size()).arg(fields.size()));
    struct Key
    {
        int index;
        const Field *field;
        QVariant value;
        bool text;
    };
    QVector<Key> prepared;
    const bool caseInsensitive = options.testFlag(loCaseInsensitive);
    for (int i = 0; i < fields.size(); ++i) {
        Field *f = fields[i];
        const bool text = f->DataType() == ftString || f->DataType() == ftMemo;
        // Keys are converted once, before the scan: "12" given for an integer field becomes 12,
        // while for string and memo fields the key is taken as text, so a number can be searched
        // there too.
        QVariant v
            = isNullValue(keys[i]) ? QVariant() : (text ? QVariant(keys[i].toString()) : f->convert(keys[i]));
        prepared.append({ f->Index(), f, v, text });
    }
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options.testFlag(loPartialKey);
    const int n = int(m_view.size());
    for (int r = 0; r < n; ++r) {
        const Row *row = m_view[size_t(r)];
        // A row being inserted has no posted values to compare. A row being edited is compared by
        // its posted values, not by the buffer.
        if (r == skipRow || row->pendingInsert)
            continue;
        bool match = true;
        for (const Key &k : std::as_const(prepared)) {
            const QVariant &v = row->rec.values[k.index];
            // A null key matches only null, and a null value matches no other key. loPartialKey
            // counts for text alone, where "Sm" finds "Smith"; other types must be equal.
            if (isNullValue(k.value)) {
                match = isNullValue(v);
            } else if (isNullValue(v)) {
                match = false;
            } else if (k.text) {
                const QString s = v.toString();
                const QString key = k.value.toString();
                match = partial ? s.startsWith(key, cs) : s.compare(key, cs) == 0;
            } else {
                match = k.field->compareValues(v, k.value) == 0;
            }
            if (!match)
                break;
        }
        if (match)
            return r;
    }
    return -1;
}

bool DataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    const QList<Field *> fields = fieldsByNames(keyFields);
    QVariantList keys;
    // One field may get its key plain or in a list. Several fields need a list: a plain number
    // turns into an empty one here, and findRow then throws over the count.
    if (fields.size() > 1 || keyValues.typeId() == QMetaType::QVariantList)
        keys = keyValues.toList();
    else
        keys << keyValues;
    const int found = findRow(fields, keys, options);
    doBeforeScroll();
    if (found < 0)
        return false;
    moveTo(found, true);
    m_bof = m_eof = false;
    doAfterScroll();
    return true;
}

// Leaves the cursor, the state and an open edit alone, which is why calcRecordValues can call it
// on another dataset at any time. It reads posted values. No match gives an invalid variant, one
// result field the plain value, several a list.
QVariant DataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    checkActive();
    const QList<Field *> fields = fieldsByNames(keyFields);
    const QList<Field *> results = fieldsByNames(resultFields);
    QVariantList keys;
    if (fields.size() > 1 || keyValues.typeId() == QMetaType::QVariantList)
        keys = keyValues.toList();
    else
        keys << keyValues;
    const int found = findRow(fields, keys, {});
    if (found < 0)
        return {};
    const Row *row = m_view[size_t(found)];
    if (results.size() == 1)
        return row->rec.values[results.first()->Index()];
    QVariantList out;
    for (Field *f : results)
        out << row->rec.values[f->Index()];
    return out;
}

// ---------------------------------------------------------------- editing

bool DataSet::CanModify() const
{
    return Active() && !m_readOnly && canModifyRows();
}

void DataSet::Edit()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    // There is no row to edit, so an empty dataset starts an insert, and the insert events run
    // instead of BeforeEdit and AfterEdit.
    if (m_view.empty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (BeforeEdit)
        BeforeEdit(*this);
    // Filled before the state changes, because activeValues reads the buffer as soon as the state
    // is dsEdit and links may read fields during that event. The vector is shared with the row
    // until the first write, so the row keeps its posted values.
    m_editBuffer = curRow()->rec.values;
    setState(dsEdit);
    notifyLinks(deRecordChange, 0);
    if (AfterEdit)
        AfterEdit(*this);
}

// position is an index into m_view from 0 to its size. m_insertRow owns the new row and the view
// only points to it; the row joins m_rows and gets its id when posted.
void DataSet::beginInsertAt(int position)
{
    m_insertRow = std::make_unique<Row>();
    m_insertRow->pendingInsert = true;
    // Every new row starts from one shared blank vector; the edit buffer copies it at the first change.
    if (m_blankRow.size() != int(m_fields.size()))
        m_blankRow = QVector<QVariant>(int(m_fields.size()));
    m_insertRow->rec.values = m_blankRow;
    m_view.insert(m_view.begin() + position, m_insertRow.get());
    m_cur = position;
    m_readRow = -1;
    // Buffer and state are both in place before OnNewRecord runs, so the handler can set default
    // values through the fields.
    m_editBuffer = m_insertRow->rec.values;
    m_state = dsInsert;
    try {
        calcRecordValues(m_editBuffer);
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        // A failing new-record handler leaves no half-made row behind.
        removeRowAt(m_cur);
        m_insertRow.reset();
        m_state = dsBrowse;
        if (m_cur >= int(m_view.size()))
            m_cur = int(m_view.size()) - 1;
        updateBofEof();
        notifyLinks(deDataSetChange, 0);
        throw;
    }
    // Values set by OnNewRecord don't count as changes. If the user leaves the new row without
    // typing anything, CheckBrowseMode cancels it instead of posting a row of defaults.
    m_modified = false;
    m_bof = m_eof = false;
    notifyLinks(deUpdateState, 0);
    notifyLinks(deDataSetChange, 0);
}

void DataSet::Insert()
{
    checkActive();
    CheckBrowseMode();
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (BeforeInsert)
        BeforeInsert(*this);
    doBeforeScroll();
    // The new row takes the cursor's place and pushes that row down; m_cur is -1 only without
    // rows. With no sort this place lasts until the next rebuildView, which goes by id and so
    // lists the row last.
    beginInsertAt(m_cur < 0 ? 0 : m_cur);
    if (AfterInsert)
        AfterInsert(*this);
    doAfterScroll();
}

void DataSet::Append()
{
    checkActive();
    CheckBrowseMode();
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (BeforeInsert)
        BeforeInsert(*this);
    doBeforeScroll();
    beginInsertAt(int(m_view.size()));
    if (AfterInsert)
        AfterInsert(*this);
    doAfterScroll();
}

void DataSet::removeRowAt(int viewIndex)
{
    if (viewIndex >= 0 && viewIndex < int(m_view.size()))
        m_view.erase(m_view.begin() + viewIndex);
}

void DataSet::Post()
{
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // Controls write their pending text first.
    notifyLinks(deUpdateRecord, 0);
    if (BeforePost)
        BeforePost(*this);
    // Checked after BeforePost, so that handler can still fill a required field. Auto-increment
    // fields are exempt because their value may not exist until the engine has stored the row.
    for (const auto &f : m_fields) {
        if (f->FieldKind() == fkData && f->Required() && f->DataType() != ftAutoInc
            && isNullValue(m_editBuffer[f->Index()]))
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
    }
    calcRecordValues(m_editBuffer);

    Row *row = nullptr;
    if (m_state == dsInsert) {
        Record rec { m_editBuffer, m_cachedUpdates ? usInserted : usUnmodified };
        if (!m_cachedUpdates)
            doInsertRecord(rec); // throws: still inserting, buffer intact
        // Resizing a shared vector would copy it, even to the same size.
        if (rec.values.size() != int(m_fields.size()))
            rec.values.resize(int(m_fields.size()));
        // rec goes into the row rather than m_editBuffer, so whatever doInsertRecord leaves in rec
        // is kept.
        m_insertRow->rec = std::move(rec);
        m_insertRow->pendingInsert = false;
        // The id is given only now, so it is the highest so far and adding the row at the end
        // keeps m_rows sorted by id. The move two steps below transfers ownership only, so the
        // view's pointer stays valid.
        m_insertRow->id = m_nextId++;
        if (m_cachedUpdates)
            m_insertRow->changeSeq = m_nextChangeSeq++;
        row = m_insertRow.get();
        m_rows.push_back(std::move(m_insertRow));
    } else {
        row = curRow();
        if (!m_cachedUpdates) {
            Record oldRec { row->rec.values, row->rec.status };
            Record newRec { m_editBuffer, row->rec.status };
            doUpdateRecord(oldRec, newRec); // throws: still editing, buffer intact
        } else if (row->rec.status == usUnmodified) {
            // Only the first change of an unmodified row saves the original. Posting A to B and
            // then B to C leaves one update from A to C, and an inserted row stays an insert
            // however often it is edited.
            row->original = std::make_unique<QVector<QVariant>>(row->rec.values);
            row->rec.status = usModified;
            row->changeSeq = m_nextChangeSeq++;
        }
        // A value typed over one the engine filled is the user's own from now on.
        row->engineFilled.removeIf([&](int i) { return m_editBuffer.value(i) != row->rec.values.value(i); });
        // Assigned after the comparison above, which needs the old values.
        row->rec.values = m_editBuffer;
    }
    // Released, not cleared: the row now shares it, and clearing would allocate a new one.
    m_editBuffer = QVector<QVariant>();
    m_state = dsBrowse;
    m_modified = false;

    // Keep the order and the filter: the row moves to its place or leaves the view.
    if (m_filtered && !rowVisible(row)) {
        removeRowAt(m_cur);
        if (m_cur >= int(m_view.size()))
            m_cur = int(m_view.size()) - 1;
    } else if (!m_sortKeys.isEmpty()) {
        // Taken out first because positionFor searches a sorted view, and this row's new values
        // may no longer fit its old place.
        removeRowAt(m_cur);
        m_cur = positionFor(row);
        m_view.insert(m_view.begin() + m_cur, row);
    }
    m_bof = m_eof = m_view.empty();
    m_readRow = -1;
    notifyLinks(deUpdateState, 0);
    notifyLinks(deDataSetChange, 0);
    if (AfterPost)
        AfterPost(*this);
}

void DataSet::Cancel()
{
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    if (m_state == dsInsert) {
        // The pointer must leave the view before the row is freed. An insert at index 2 then
        // leaves the cursor on the row it had pushed down, while an append at index 5 behind 5
        // rows falls back to 4.
        removeRowAt(m_cur);
        m_insertRow.reset();
        if (m_cur >= int(m_view.size()))
            m_cur = int(m_view.size()) - 1;
    }
    m_editBuffer.clear();
    m_state = dsBrowse;
    m_modified = false;
    m_readRow = -1;
    updateBofEof();
    m_bof = m_view.empty();
    notifyLinks(deUpdateState, 0);
    notifyLinks(deDataSetChange, 0);
    if (AfterCancel)
        AfterCancel(*this);
}

void DataSet::Delete()
{
    checkActive();
    // The row was never posted, so deleting it means cancelling the insert; the delete events
    // don't run.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (RecordCount() == 0)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    // Only the event is sent. Calling CheckBrowseMode would post the very edit that is about to be
    // dropped with its row.
    notifyLinks(deCheckBrowseMode, 0);
    if (BeforeDelete)
        BeforeDelete(*this);
    doBeforeScroll();
    Row *row = curRow();
    if (!m_cachedUpdates) {
        doDeleteRecord(Record { row->rec.values, row->rec.status }); // throws: the row stays
    }
    // The row is gone (or recorded as deleted); an edit in progress goes with it.
    m_editBuffer.clear();
    m_state = dsBrowse;
    m_modified = false;
    removeRowAt(m_cur);
    // Under cached updates the row stays in m_rows as usDeleted so that pendingUpdates can report
    // it, with the original from before its first change. A row inserted since the last commit is
    // erased outright: insert and delete cancel out, and the engine is told nothing.
    if (m_cachedUpdates && row->rec.status != usInserted) {
        if (row->rec.status == usUnmodified) {
            row->original = std::make_unique<QVector<QVariant>>(row->rec.values);
            row->changeSeq = m_nextChangeSeq++;
        }
        row->rec.status = usDeleted;
    } else {
        m_rows.erase(rowPosition(row->id));
    }
    if (m_cur >= int(m_view.size()))
        m_cur = int(m_view.size()) - 1;
    m_readRow = -1;
    m_bof = m_view.empty();
    m_eof = m_view.empty();
    notifyLinks(deUpdateState, 0);
    notifyLinks(deDataSetChange, 0);
    if (AfterDelete)
        AfterDelete(*this);
    doAfterScroll();
}

// Navigation and the filter and sort setters call this first. Controls write their text before
// m_modified is tested, since that write may be the only change. A changed row is posted and an
// untouched one cancelled; a failing Post throws, which keeps the caller from moving on.
void DataSet::CheckBrowseMode()
{
    checkActive();
    notifyLinks(deCheckBrowseMode, 0);
    if (m_state == dsEdit || m_state == dsInsert) {
        notifyLinks(deUpdateRecord, 0);
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

// Values go by field position. An invalid variant leaves the field as the new row has it, so {1,
// QVariant(), "x"} sets fields 0 and 2. Calculated fields take up a position but are skipped, and
// surplus values are ignored.
void DataSet::AppendRecord(const QVariantList &values)
{
    Append();
    try {
        for (int i = 0; i < values.size() && i < int(m_fields.size()); ++i) {
            if (m_fields[size_t(i)]->FieldKind() == fkData && values[i].isValid())
                m_fields[size_t(i)]->setAsVariant(values[i]);
        }
        Post();
    } catch (...) {
        // Takes the half-filled row out again. If the throw came from AfterPost, the row is
        // already stored, the state is dsBrowse and Cancel does nothing.
        Cancel();
        throw;
    }
}

void DataSet::InsertRecord(const QVariantList &values)
{
    // Same rules as AppendRecord, with the row placed at the cursor.
    Insert();
    try {
        for (int i = 0; i < values.size() && i < int(m_fields.size()); ++i) {
            if (m_fields[size_t(i)]->FieldKind() == fkData && values[i].isValid())
                m_fields[size_t(i)]->setAsVariant(values[i]);
        }
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

// ---------------------------------------------------------------- cached updates

void DataSet::setCachedUpdates(bool value)
{
    if (m_cachedUpdates == value)
        return;
    if (value && !canCacheUpdates())
        throw EDatabaseError(QStringLiteral("%1: this dataset cannot cache its updates").arg(Name));
    if (Active() && !value) {
        // An open edit is posted while caching is still on, so it counts as pending and blocks the
        // switch. Once caching is off, Post sends changes straight to the engine, and older ones
        // would be left waiting in the rows.
        CheckBrowseMode();
        if (UpdatesPending())
            throw EDatabaseError(QStringLiteral("Cannot leave cached updates with changes pending"));
    }
    m_cachedUpdates = value;
}

bool DataSet::UpdatesPending() const
{
    for (const auto &row : m_rows) {
        if (row->rec.status != usUnmodified)
            return true;
    }
    return false;
}

TUpdateStatus DataSet::UpdateStatus() const
{
    if (m_state == dsInsert)
        return usInserted;
    Row *row = curRow();
    return row ? row->rec.status : usUnmodified;
}

QList<PendingUpdate> DataSet::pendingUpdates() const
{
    std::vector<const Row *> changed;
    for (const auto &row : m_rows) {
        if (row->rec.status != usUnmodified)
            changed.push_back(row.get());
    }
    // Ordered by when a row first changed, not by id. If row 9 is edited, row 2 deleted and row 9
    // edited again, the list is 9, then 2. A row edited and later deleted keeps the place of its
    // edit.
    std::sort(changed.begin(), changed.end(),
        [](const Row *a, const Row *b) { return a->changeSeq < b->changeSeq; });
    QList<PendingUpdate> out;
    for (const Row *row : changed) {
        PendingUpdate u;
        u.bookmark = bookmarkOf(row);
        switch (row->rec.status) {
        case usInserted:
            u.kind = ukInsert;
            u.oldValues.values.resize(row->rec.values.size());
            u.newValues = row->rec;
            // What the engine filled at an uncommitted apply, it fills again.
            for (int i : row->engineFilled)
                u.newValues.values[i] = QVariant();
            break;
        case usModified:
            u.kind = ukModify;
            // original is set together with usModified or usDeleted, in Post and Delete, so it can
            // be read here without a test. Code that sets either status has to keep that pair.
            u.oldValues.values = *row->original;
            u.newValues = row->rec;
            break;
        default:
            u.kind = ukDelete;
            u.oldValues.values = *row->original;
            u.newValues = row->rec;
            break;
        }
        out << u;
    }
    return out;
}

// Makes the present values the new baseline. The rows erased here are the deleted ones, which have
// already left m_view, so the view's pointers stay valid and no link event is needed.
void DataSet::CommitUpdates()
{
    if (!Active())
        return;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        Row *row = it->get();
        if (row->rec.status == usDeleted) {
            it = m_rows.erase(it);
            continue;
        }
        row->rec.status = usUnmodified;
        row->original.reset();
        row->changeSeq = 0;
        row->engineFilled.clear();
        ++it;
    }
}

// Brings values the engine supplied, such as generated keys, into the inserted rows. A slot is
// filled if it is null or was filled this way before: a 41 from one apply is replaced by 42 from
// the next, while a typed "Ann" stays. engineFilled remembers the slots so that pendingUpdates can
// send them as null again.
void DataSet::applyFilledValues(const QList<QPair<TBookmarkStr, QVector<QVariant>>> &rows)
{
    bool changed = false;
    for (const auto &[bookmark, values] : rows) {
        Row *row = rowForBookmark(bookmark);
        if (!row || row->rec.status != usInserted)
            continue;
        bool rowChanged = false;
        for (const auto &f : m_fields) {
            const int i = f->Index();
            if (f->FieldKind() != fkData || i >= values.size() || isNullValue(values.at(i)))
                continue;
            const bool filled = row->engineFilled.contains(i);
            if (!filled && !isNullValue(row->rec.values.at(i)))
                continue; // the user's own value
            row->rec.values[i] = values.at(i);
            if (!filled)
                row->engineFilled.append(i);
            rowChanged = true;
        }
        if (rowChanged)
            calcRow(row);
        changed = changed || rowChanged;
    }
    if (!changed)
        return;
    // A filled key can move the row in the sort order or the filter.
    if (m_filtered || !m_sortKeys.isEmpty()) {
        rebuildView(curRow());
        updateBofEof();
    }
    notifyLinks(deDataSetChange, 0);
}

void DataSet::CancelUpdates()
{
    if (!Active())
        return;
    if (m_state == dsEdit || m_state == dsInsert)
        Cancel();
    Row *keep = curRow();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        Row *row = it->get();
        if (row->rec.status == usInserted) {
            // Cleared before the row is freed, so rebuildView doesn't look for a dead pointer and
            // goes by the old cursor position instead.
            if (keep == row)
                keep = nullptr;
            it = m_rows.erase(it);
            continue;
        }
        if (row->original)
            row->rec.values = *row->original;
        row->original.reset();
        row->rec.status = usUnmodified;
        row->changeSeq = 0;
        ++it;
    }
    // Between the erasing above and this call m_view may point to freed rows, so nothing may read
    // it there. Deleted rows are unmodified again by now and reappear.
    rebuildView(keep);
    updateBofEof();
    notifyLinks(deDataSetChange, 0);
}

void DataSet::RevertRecord()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert) {
        Cancel();
        return;
    }
    // Works on the cursor row alone. A deleted row isn't in the view and can't be reached this
    // way; CancelUpdates brings it back.
    Row *row = curRow();
    if (!row || row->rec.status == usUnmodified)
        return;
    if (row->rec.status == usInserted) {
        removeRowAt(m_cur);
        m_rows.erase(rowPosition(row->id));
        if (m_cur >= int(m_view.size()))
            m_cur = int(m_view.size()) - 1;
    } else {
        row->rec.values = *row->original;
        row->original.reset();
        row->rec.status = usUnmodified;
    }
    updateBofEof();
    notifyLinks(deDataSetChange, 0);
}

// ---------------------------------------------------------------- controls

void DataSet::DisableControls()
{
    // Calls nest, and only the outermost one notes the state and clears the flags, so an inner
    // pair doesn't lose what was already pending.
    if (m_disableCount++ == 0) {
        m_disabledState = m_state;
        m_pendingChange = false;
        m_pendingLayout = false;
    }
}

void DataSet::EnableControls()
{
    // A call without a matching DisableControls is ignored. After two disables the first enable
    // does nothing and the second sends the summary; the count is 0 by then, so notifyLinks lets
    // it through. A layout change stands in for a data change, so at most one of the two is sent.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    // One summary for everything that happened while disabled.
    if (m_state != m_disabledState)
        notifyLinks(deUpdateState, 0);
    if (Active() && m_pendingLayout)
        notifyLinks(deLayoutChange, 0);
    else if (Active() && m_pendingChange)
        notifyLinks(deDataSetChange, 0);
    m_pendingChange = m_pendingLayout = false;
}

void DataSet::dataEvent(TDataEvent event, qintptr info)
{
    notifyLinks(event, info);
}

void DataSet::notifyLinks(TDataEvent event, qintptr info)
{
    // Nested datasets follow every change, also while the controls are quiet.
    if (!m_nestedFields.empty()) {
        // Works on a copy because an event can lead to reindexFields, which rebuilds the list.
        const std::vector<DataSetField *> nested = m_nestedFields;
        for (DataSetField *field : nested)
            field->parentEvent(event, info);
    }
    // While disabled the code goes on even without sources, so that the pending flags are kept for
    // one that registers before EnableControls.
    if (m_sources.isEmpty() && m_disableCount == 0)
        return;
    if (m_disableCount > 0) {
        if (event == deLayoutChange)
            m_pendingLayout = true;
        else if (event != deUpdateRecord && event != deCheckBrowseMode)
            m_pendingChange = true;
        // Controls still write their pending edits before a post.
        if (event != deUpdateRecord && event != deCheckBrowseMode)
            return;
    }
    // Copied so that a source may register or unregister during the event without upsetting the
    // loop.
    const QList<DataSource *> sources = m_sources;
    for (DataSource *source : sources)
        source->dataEvent(event, info);
}

void DataSet::registerDataSource(DataSource *source)
{
    // Registering twice has no effect, so a source gets each event once. The list doesn't own the
    // sources.
    if (!m_sources.contains(source))
        m_sources.append(source);
}

void DataSet::unregisterDataSource(DataSource *source)
{
    m_sources.removeAll(source);
}

} // namespace platform
