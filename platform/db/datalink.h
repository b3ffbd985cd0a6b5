#pragma once

#include "platform/db/dataset.h"

#include <functional>

namespace platform {

class DataSource;

// A control's view of a data source. Besides the notifications, a link holds a
// window of BufferCount rows around the cursor (what a grid shows): FirstRecord
// is the row of the dataset at the top of the window and ActiveRecord the
// cursor's place in it. Setting ActiveRecord to another row makes the fields
// read that row without moving the cursor; set it back before anything else.
class DataLink
{
public:
    DataLink();
    virtual ~DataLink();

    DataLink(const DataLink &) = delete;
    DataLink &operator=(const DataLink &) = delete;

    DataSource *dataSource() const { return m_dataSource; }
    void setDataSource(DataSource *source);
    DataSet *dataSet() const;
    bool Active() const { return m_active; }
    bool Editing() const { return m_editing; }
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool value);

    // The buffer window.
    int BufferCount() const { return m_bufferCount; }
    void setBufferCount(int value);
    // Rows in the window (at most BufferCount).
    int RecordCount() const;
    int ActiveRecord() const;
    void setActiveRecord(int value);
    // 0-based row of the dataset shown first in the window.
    int FirstRecord() const { return m_firstRecord; }
    // Reads a field of window row `row` without moving the cursor.
    QVariant fieldValue(int row, const Field *field);
    QString displayText(int row, const Field *field);

    // Starts editing through the data source (AutoEdit); true when now editing.
    bool Edit();
    // Asks the control to write its pending value into the fields.
    void UpdateRecord();

    // --- called by the data source ---
    void dataEvent(TDataEvent event, qintptr info);

protected:
    // The old notifications. DataSetChanged and LayoutChanged fall back as they did:
    // LayoutChanged and DataSetScrolled -> DataSetChanged -> RecordChanged(nullptr).
    virtual void ActiveChanged() { }
    virtual void CheckBrowseMode() { }
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    // distance: rows the window moved (positive: toward the end).
    virtual void DataSetScrolled(int distance)
    {
        (void)distance;
        DataSetChanged();
    }
    virtual void EditingChanged() { }
    virtual void FocusControl(Field **field) { (void)field; }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(Field *field) { (void)field; }
    virtual void UpdateData() { }

private:
    friend class DataSource;
    void updateState();
    void fitWindow();
    void detachSource()
    {
        m_dataSource = nullptr;
        updateState();
    }

    DataSource *m_dataSource = nullptr;
    int m_bufferCount = 1;
    int m_firstRecord = 0;
    bool m_active = false;
    bool m_editing = false;
    bool m_readOnly = false;
    bool m_updating = false;
};

// The link of a single-field control (an edit, a check box, a combo).
class FieldDataLink : public DataLink
{
public:
    FieldDataLink() = default;

    const QString &FieldName() const { return m_fieldName; }
    void setFieldName(const QString &value);
    Field *field() const { return m_field; }
    bool CanModify() const;
    // The control calls Modified after the user changed its text; UpdateData then writes it.
    void Modified() { m_modified = true; }
    bool isModified() const { return m_modified; }
    // Drops the control's pending change by showing the field's value again.
    void Reset();

    std::function<void(FieldDataLink &)> OnDataChange;
    std::function<void(FieldDataLink &)> OnEditingChange;
    std::function<void(FieldDataLink &)> OnUpdateData;
    std::function<void(FieldDataLink &)> OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(Field *field) override;
    void UpdateData() override;
    void FocusControl(Field **field) override;

private:
    void updateField();

    QString m_fieldName;
    Field *m_field = nullptr;
    bool m_modified = false;

public:
    std::function<void(FieldDataLink &)> OnFocusControl;
};

} // namespace platform
