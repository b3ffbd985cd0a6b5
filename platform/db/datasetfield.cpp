/*
 * Keeps a table of rows inside one field of a parent record and lets it be edited as a dataset.
 * Rows come down when the nested dataset opens or the parent reports a change: parentValue takes
 * the field's list from the cursor's record and loadRows spreads it over records. Edits go up
 * through writeToParent, which changes one row in that list and sets the whole list as the field's
 * value again. m_writing marks the way up, so that events the parent raises meanwhile do not start
 * a reload in the middle of a post.
 */
#include "platform/db/datasetfield.h"

#include "platform/db/engineerror.h"
#include "platform/exception.h"

#include <QScopedValueRollback>

namespace platform {

namespace {

// A row in the field's value has places for fkData fields only, while a record has a slot for
// every field, so the two are matched through Index(). With fields of index 0, 1 and 2 where 1 is
// not fkData, the row [a, c] fills slots 0 and 2.
std::vector<Field *> dataFields(const DataSet &dataSet)
{
    std::vector<Field *> out;
    for (Field *f : dataSet.fieldList()) {
        if (f->FieldKind() == fkData)
            out.push_back(f);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- DataSetField

DataSetField::DataSetField(DataSet *dataSet, const QString &fieldName)
    : Field(dataSet, fieldName, ftDataSet)
    , m_nested(std::make_unique<platform::NestedDataSet>(this))
{
    // A dataset named Orders with a field Lines gives Orders.Lines; without a named parent it is
    // Lines alone. The error messages below show this name.
    m_nested->Name
        = (dataSet && !dataSet->Name.isEmpty() ? dataSet->Name + QLatin1Char('.') : QString()) + fieldName;
}

DataSetField::~DataSetField() = default;

// A null value stays null. Each row comes out with exactly one value per data field, the length
// rowValue also gives, so stored and shown rows can be compared. With three data fields, [1, 2]
// becomes [1, 2, null] and a row of four values throws.
QVariant DataSetField::convert(const QVariant &v) const
{
    const QVariant rows = convertValue(ftDataSet, v, FieldName());
    if (rows.isNull())
        return rows;
    const std::vector<Field *> fields = dataFields(*m_nested);
    QVariantList out;
    for (const QVariant &row : rows.toList()) {
        const QVariantList values = row.toList();
        if (values.size() > qsizetype(fields.size()))
            throw EConvertError(QStringLiteral("Field '%1': a row of %2 values for %3 fields")
                                    .arg(FieldName())
                                    .arg(values.size())
                                    .arg(fields.size()));
        QVariantList converted;
        for (size_t i = 0; i < fields.size(); ++i)
            converted << (qsizetype(i) < values.size() ? fields[i]->convert(values.at(qsizetype(i)))
                                                       : QVariant());
        out << QVariant(converted);
    }
    return out;
}

// ---------------------------------------------------------------- NestedDataSet

NestedDataSet::NestedDataSet(DataSetField *field)
    : m_field(field)
{
}

QVariant NestedDataSet::parentValue() const
{
    const DataSet *parent = m_field->dataSet();
    // Without an open parent standing on a row the result is a null variant, which loadRows turns
    // into no rows.
    if (!parent || !parent->Active() || parent->cursorRow() < 0)
        return {};
    // The cursor's record, whatever row a control is reading.
    return parent->rowValues(parent->cursorRow()).value(m_field->Index());
}

void NestedDataSet::loadRows(const QVariant &value)
{
    const std::vector<Field *> fields = dataFields(*this);
    for (const QVariant &row : value.toList()) {
        const QVariantList values = row.toList();
        // Sized for all fields, not only the data fields: the other slots, and those a short row
        // does not reach, stay null.
        QVector<QVariant> record(FieldCount());
        for (size_t i = 0; i < fields.size() && qsizetype(i) < values.size(); ++i)
            record[fields[i]->Index()] = values.at(qsizetype(i));
        appendRowValues(std::move(record));
    }
}

QVariant NestedDataSet::rowValue(const QVector<QVariant> &record) const
{
    QVariantList values;
    for (Field *f : dataFields(*this))
        values << record.value(f->Index());
    return values;
}

QVariant NestedDataSet::valueOf(const QVector<QVector<QVariant>> &rows) const
{
    // No rows are null, not an empty list, just as writeToParent stores them after the last row is
    // deleted. Otherwise reload would take its own empty table for a changed one.
    if (rows.isEmpty())
        return {};
    QVariantList out;
    for (const QVector<QVariant> &row : rows)
        out << rowValue(row);
    return out;
}

void NestedDataSet::doOpen()
{
    const DataSet *parent = m_field->dataSet();
    if (!parent || !parent->Active())
        throw EDatabaseError(
            QStringLiteral("%1: cannot open a nested dataset while its parent is closed").arg(Name));
    loadRows(parentValue());
}

void NestedDataSet::reload()
{
    if (!Active())
        return;
    const QVariant value = parentValue();
    // The parent's echo of rows this dataset shows already keeps the cursor where it is.
    if (State() == dsBrowse && value == valueOf(postedRows()))
        return;
    // An edit in progress belongs to the rows about to go, so it ends before clearRows.
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    clearRows();
    loadRows(value);
    rowsLoaded();
}

void NestedDataSet::writeToParent(const QVector<QVariant> *oldRecord, const QVector<QVariant> *newRecord)
{
    DataSet *parent = m_field->dataSet();
    if (!parent || !parent->Active())
        throw EDatabaseError(
            QStringLiteral("%1: cannot modify a nested dataset while its parent is closed").arg(Name));
    if (m_field->ReadOnly())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(m_field->FieldName()));
    // The row's place in the parent's list. If postedRows leaves it at -1, an update or delete is
    // refused below.
    int at = -1;
    postedRows(&at);
    // Must be set before Edit and setFieldValue, whose events would otherwise reach reload and
    // cancel the edit being posted. The rollback also restores it when something throws.
    QScopedValueRollback<bool> writing(m_writing, true);
    if (parent->State() != dsEdit && parent->State() != dsInsert)
        parent->Edit();
    // The change goes into the rows the record holds now: they may have changed since
    // this dataset showed them, as a table's row may under a by-key update.
    QVariantList rows = parentValue().toList();
    if (oldRecord) {
        // Place and content must both match. For the second row of [a, b, c], at is 1 and b is
        // expected; if the parent now holds [a, c], c is found there and the post fails before the
        // field is touched.
        if (at < 0 || at >= rows.size() || rows.at(at) != rowValue(*oldRecord))
            throw EDBEngineError(DBIERR_KEYDELETED, EDBEngineError::standardText(DBIERR_KEYDELETED),
                                 QStringLiteral("The row of %1 was changed or deleted meanwhile").arg(Name));
        if (newRecord)
            rows[at] = rowValue(*newRecord);
        else
            rows.removeAt(at);
    } else if (newRecord) {
        // A new row goes to the end of the list, and no earlier state has to match.
        rows << rowValue(*newRecord);
    }
    parent->setFieldValue(m_field, rows.isEmpty() ? QVariant() : QVariant(rows));
}

void NestedDataSet::doInsertRecord(Record &newValues)
{
    writeToParent(nullptr, &newValues.values);
}

void NestedDataSet::doUpdateRecord(const Record &oldValues, const Record &newValues)
{
    writeToParent(&oldValues.values, &newValues.values);
}

void NestedDataSet::doDeleteRecord(const Record &oldValues)
{
    writeToParent(&oldValues.values, nullptr);
}

void NestedDataSet::parentEvent(TDataEvent event, qintptr info)
{
    if (m_writing)
        return;
    const DataSet *parent = m_field->dataSet();
    switch (event) {
    case deUpdateState:
        if (!parent->Active())
            Close();
        else if (!Active())
            Open();
        break;
    // This has to happen while the parent still stands on the old record, because writeToParent
    // writes into whichever record is current.
    case deCheckBrowseMode:
    case deUpdateRecord:
        // The parent moves or posts: a row being edited here goes in first.
        if (Active())
            CheckBrowseMode();
        break;
    case deFieldChange:
        // Here info carries the changed Field; changes to the parent's other fields leave these
        // rows alone.
        if (reinterpret_cast<Field *>(info) == m_field)
            reload();
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        reload();
        break;
    default:
        break;
    }
}

} // namespace platform
