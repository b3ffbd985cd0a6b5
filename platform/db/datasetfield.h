#pragma once

#include "platform/db/dataset.h"

#include <memory>

namespace platform {

class DataSetField;

// The rows held in one record's nested-dataset field, as a dataset of their own. Its fields
// are added while it is closed; it opens and closes with its parent and shows the rows of
// the parent's current record, following every move and change of the parent (also while
// the parent's controls are disabled). A posted or deleted row is written into that record
// at once, the parent going into edit mode first; when the parent cannot take it (read-only,
// closed) or no longer holds the row as it was shown (changed meanwhile: DBIERR_KEYDELETED),
// the post fails and the rows stay as they were. The parent's Post keeps the rows,
// its Cancel takes them back. Cached updates are the parent's business: a nested dataset
// refuses them.
class NestedDataSet : public DataSet
{
public:
    explicit NestedDataSet(DataSetField *field);

    DataSetField *dataSetField() const { return m_field; }

protected:
    void doOpen() override;
    void doInsertRecord(Record &newValues) override;
    void doUpdateRecord(const Record &oldValues, const Record &newValues) override;
    void doDeleteRecord(const Record &oldValues) override;
    // Rows kept back would never reach the parent's record.
    bool canCacheUpdates() const override { return false; }

private:
    friend class DataSetField;
    // What the parent tells its controls, heard first.
    void parentEvent(TDataEvent event, qintptr info);
    // Shows the rows of the parent's current record again (an edit in progress is dropped).
    void reload();
    void loadRows(const QVariant &value);
    // One row as the field's value holds it (data fields only, in field order).
    QVariant rowValue(const QVector<QVariant> &record) const;
    // The field's value for rows in field order.
    QVariant valueOf(const QVector<QVector<QVariant>> &rows) const;
    // Puts a change into the parent's record: an insert (no old record), an update or a
    // delete (no new record). The old record must still be the record's row at its place,
    // else EDBEngineError DBIERR_KEYDELETED and the record keeps its rows.
    void writeToParent(const QVector<QVariant> *oldRecord, const QVector<QVariant> *newRecord);
    QVariant parentValue() const;

    DataSetField *m_field;
    // Set while this dataset writes into its parent: the parent's echo is not a change.
    bool m_writing = false;
};

// A field whose value is a table of rows (ftDataSet), reached through its nested dataset.
// The value is a list of rows, each a list of the nested dataset's data-field values in field
// order; setting one checks it against those fields. Its text is "(DataSet)".
class DataSetField : public Field
{
public:
    DataSetField(DataSet *dataSet, const QString &fieldName);
    ~DataSetField() override;

    platform::NestedDataSet *NestedDataSet() const { return m_nested.get(); }

    QVariant convert(const QVariant &v) const override;

private:
    friend class DataSet;
    void parentEvent(TDataEvent event, qintptr info) { m_nested->parentEvent(event, info); }

    std::unique_ptr<platform::NestedDataSet> m_nested;
};

} // namespace platform
