#pragma once

#include "platform/db/field.h"

#include <QByteArray>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class DataSetField;
class DataSource;
class FilterExpression;

// The order matters: states before dsInsert are "browse-like" for the grids.
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter };

enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    deFocusControl,
};

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)

enum TFilterOption { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TUpdateKind { ukModify, ukInsert, ukDelete };

// One row: a value per field (indexed by Field::Index(), calculated and lookup
// fields included) plus its cached-updates bookkeeping.
struct Record
{
    QVector<QVariant> values;
    TUpdateStatus status = usUnmodified;

    const QVariant &value(int fieldIndex) const { return values.at(fieldIndex); }
};

// A bookmark identifies a row for the life of the open dataset. Bookmarks of one
// dataset compare as byte strings in the rows' load order, so they can be kept in
// sorted lists.
using TBookmarkStr = QByteArray;

// A change waiting in cached-updates mode. oldValues is the row as loaded (empty
// values for an insert), newValues the row as it is now (the old row for a delete).
struct PendingUpdate
{
    TUpdateKind kind;
    Record oldValues;
    Record newValues;
    TBookmarkStr bookmark; // the row it came from
};

// The abstract buffered dataset: every row is held in memory; a cursor, states,
// fields, bookmarks, locate/lookup, filter and sort work on that buffer.
// Subclasses load rows in doOpen() and write changes back through the do*Record
// hooks.
class DataSet
{
public:
    DataSet();
    virtual ~DataSet();

    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    QString Name; // for messages

    // Opening and closing.
    void Open();
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void setActive(bool value);
    TDataSetState State() const { return m_state; }
    // Re-reads the rows (doClose + doOpen) and goes back to the same bookmark when it is still there.
    void Refresh();

    // Fields. Fields added while closed are persistent: they survive Close and
    // doOpen reuses a persistent data field of the same name. An ftDataSet field is a
    // DataSetField (rows of its own per record, see datasetfield.h).
    Field *addField(const QString &fieldName, TFieldType type, int size = 0, TFieldKind kind = fkData);
    DataSetField *addDataSetField(const QString &fieldName);
    Field *addCalculatedField(const QString &fieldName, TFieldType type, int size = 0);
    Field *addLookupField(const QString &fieldName, TFieldType type, DataSet *lookupDataSet,
        const QString &keyFields, const QString &lookupKeyFields, const QString &lookupResultField,
        int size = 0);
    int FieldCount() const { return int(m_fields.size()); }
    Field *Fields(int index) const;
    const std::vector<Field *> &fieldList() const { return m_fieldPtrs; }
    Field *FindField(const QString &fieldName) const;
    Field *FieldByName(const QString &fieldName) const;
    QStringList GetFieldNames() const;
    QVariant FieldValues(const QString &fieldName) const;
    void setFieldValues(const QString &fieldName, const QVariant &value);

    // Cursor. RecNo is 1-based; RecordCount is exact (filtered rows excluded).
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    int RecNo() const;
    void setRecNo(int value);
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }

    // Bookmarks.
    TBookmarkStr Bookmark() const;
    void setBookmark(const TBookmarkStr &bookmark);
    TBookmarkStr GetBookmark() const { return Bookmark(); }
    void GotoBookmark(const TBookmarkStr &bookmark) { setBookmark(bookmark); }
    bool BookmarkValid(const TBookmarkStr &bookmark) const;
    int CompareBookmarks(const TBookmarkStr &a, const TBookmarkStr &b) const;

    // Search. keyFields is "A;B"; keyValues a single value or a QVariantList.
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = {});
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // Filter: an expression over field names ("Code = 'A*' and Qty > 2"), and/or OnFilterRecord.
    const QString &Filter() const { return m_filterText; }
    void setFilter(const QString &text);
    bool Filtered() const { return m_filtered; }
    void setFiltered(bool value);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    void setFilterOptions(TFilterOptions value);
    std::function<void(DataSet &, bool &accept)> OnFilterRecord;

    // Sort: "A;B" ascending (IndexFieldNames) or "A DESC, B ASC" (Sort). One order at a time.
    const QString &IndexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString &value);
    const QString &Sort() const { return m_sortText; }
    void setSort(const QString &value);

    // Editing.
    bool CanModify() const;
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool value) { m_readOnly = value; }
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    void AppendRecord(const QVariantList &values);
    void InsertRecord(const QVariantList &values);
    void ClearFields();
    // True once a field of the edit buffer was changed.
    bool Modified() const { return m_modified; }
    // Recomputes calculated and lookup fields of the active record.
    void CalcFields();

    // Controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Cached updates: changes are recorded instead of written through the hooks.
    bool CachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool value);
    bool UpdatesPending() const;
    TUpdateStatus UpdateStatus() const;
    QList<PendingUpdate> pendingUpdates() const;
    // Forgets the recorded changes once they are written (rows stay as they are).
    void CommitUpdates();
    // Puts every changed row back as it was loaded.
    void CancelUpdates();
    void RevertRecord();

    // Events and hooks.
    using DataSetNotifyEvent = std::function<void(DataSet &)>;
    DataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    DataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    DataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    DataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    DataSetNotifyEvent BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;

    // --- used by fields, data sources and data links ---
    // The values fields read and write (depends on state and on a link's window row).
    QVector<QVariant> *activeValues() const;
    void setFieldValue(Field *field, const QVariant &canonical);
    void dataEvent(TDataEvent event, qintptr info = 0);
    void registerDataSource(DataSource *source);
    void unregisterDataSource(DataSource *source);
    // Row index (0-based, in the current order) of the cursor, -1 when empty.
    int cursorRow() const { return m_cur; }
    // The number of rows a data link can show (the unposted insert included).
    int viewRowCount() const { return int(m_view.size()); }
    // Makes fields read row `row` (0-based) without moving the cursor; -1 restores.
    void setReadRow(int row);
    int readRow() const { return m_readRow; }
    // The stored values of row `row` (0-based, in the current order) without moving the cursor.
    const QVector<QVariant> &rowValues(int row) const;
    // The bookmark of row `row` (0-based, in the current order) without moving the cursor.
    TBookmarkStr rowBookmark(int row) const;
    bool isSequenced() const { return true; }

protected:
    // Subclass hooks. doOpen defines fields (defineField) and loads rows
    // (appendLoadedRow); it may throw, leaving the dataset closed.
    virtual void doOpen() { }
    virtual void doClose() { }
    // Write-back hooks, called from Post/Delete outside cached-updates mode; a
    // throwing hook leaves the dataset as it was before Post/Delete. An insert
    // hook may fill generated values (auto-increment keys) into the record.
    virtual void doInsertRecord(Record &newValues) { (void)newValues; }
    virtual void doUpdateRecord(const Record &oldValues, const Record &newValues)
    {
        (void)oldValues;
        (void)newValues;
    }
    virtual void doDeleteRecord(const Record &oldValues) { (void)oldValues; }
    // Whether this dataset accepts edits at all (e.g. a query without a key).
    virtual bool canModifyRows() const { return true; }
    // Whether Refresh reloads the rows through doClose/doOpen (a memory dataset has nowhere to reload from).
    virtual bool reloadsOnRefresh() const { return true; }
    // Whether changes may be recorded for later instead of going through the hooks.
    virtual bool canCacheUpdates() const { return true; }

    // Helpers for doOpen: a column in load order, then rows in that column order.
    // A loaded value that does not convert to its field's type raises EFieldValueError.
    Field *defineField(const QString &fieldName, TFieldType type, int size = 0, bool required = false);
    void appendLoadedRow(const QVector<QVariant> &values);
    void appendLoadedRow(QVector<QVariant> &&values);
    // Appends a row whose values are already in field order and of the fields' types.
    void appendRowValues(QVector<QVariant> &&values);
    // Drops every row (no hooks, no bookkeeping).
    void clearRows();
    // The posted rows in load order (deleted ones left out); cursorIndex, when asked for,
    // gets the place of the cursor's row among them (-1 for none or an unposted insert).
    QVector<QVector<QVariant>> postedRows(int *cursorIndex = nullptr) const;
    // After cached inserts were written: the values the engine filled in (generated
    // keys, defaults) go into the rows they came from (by PendingUpdate::bookmark).
    // Those fields count as empty again for a later apply, until CommitUpdates.
    void applyFilledValues(const QList<QPair<TBookmarkStr, QVector<QVariant>>> &rows);
    // After rows were added with appendLoadedRow outside doOpen on an open dataset:
    // calculates them, rebuilds the order and tells the controls; the cursor goes to the first row.
    void rowsLoaded();
    void checkActive() const;
    void checkInactive() const;
    void checkBrowse() const;

private:
    struct Row
    {
        Record rec;
        qint64 id = 0;
        bool pendingInsert = false; // shown but not posted yet
        std::unique_ptr<QVector<QVariant>> original; // as loaded, once changed in cached mode
        qint64 changeSeq = 0;
        // Fields of a cached insert the engine filled at an apply that is not committed yet.
        QVector<int> engineFilled;
    };

    Row *curRow() const { return m_cur >= 0 && m_cur < int(m_view.size()) ? m_view[m_cur] : nullptr; }
    void setState(TDataSetState state);
    void rebuildView(Row *keep);
    bool rowVisible(Row *row);
    bool lessRow(const Row *a, const Row *b) const;
    int positionFor(const Row *row) const;
    void moveTo(int row, bool notify);
    void doBeforeScroll();
    void doAfterScroll();
    void calcRow(Row *row);
    void calcRecordValues(QVector<QVariant> &values);
    bool hasCalcFields() const { return m_calcFieldCount > 0; }
    void beginInsertAt(int position);
    void resizeRecords();
    void removeDynamicFields();
    void reindexFields();
    QList<Field *> fieldsByNames(const QString &names) const;
    int findRow(const QList<Field *> &fields, const QVariantList &keys, TLocateOptions options,
        int skipRow = -1) const;
    void parseSortText(const QString &text, bool indexStyle);
    void applySortText(const QString &value, bool indexFieldNames);
    void notifyLinks(TDataEvent event, qintptr info);
    void removeRowAt(int viewIndex);
    Row *rowForBookmark(const TBookmarkStr &bookmark) const;
    static TBookmarkStr bookmarkOf(const Row *row);
    Row *rowById(qint64 id) const;
    std::vector<std::unique_ptr<Row>>::iterator rowPosition(qint64 id);
    void updateBofEof();

    TDataSetState m_state = dsInactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<Field *> m_fieldPtrs;
    QVector<int> m_loadMap; // load column -> field index
    int m_calcFieldCount = 0;
    // Fields whose nested datasets hear every event of this one.
    std::vector<DataSetField *> m_nestedFields;

    std::vector<std::unique_ptr<Row>> m_rows; // load order; deleted rows kept in cached mode
    std::vector<Row *> m_view; // visible rows in the current order
    std::unique_ptr<Row> m_insertRow; // the unposted row while inserting
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    qint64 m_nextId = 1;
    qint64 m_nextChangeSeq = 1;

    QVector<QVariant> m_editBuffer;
    QVector<QVariant> m_blankRow;
    QVector<QVariant> *m_calcTarget = nullptr;
    int m_readRow = -1;
    bool m_modified = false;
    bool m_readOnly = false;
    bool m_cachedUpdates = false;

    QString m_filterText;
    bool m_filtered = false;
    TFilterOptions m_filterOptions;
    std::unique_ptr<FilterExpression> m_filter;
    QString m_indexFieldNames;
    QString m_sortText;
    QVector<QPair<int, bool>> m_sortKeys; // field index, descending

    QList<DataSource *> m_sources;
    int m_disableCount = 0;
    bool m_pendingChange = false;
    bool m_pendingLayout = false;
    TDataSetState m_disabledState = dsInactive;
};

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::TLocateOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(platform::TFilterOptions)
