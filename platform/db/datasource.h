#pragma once

#include "platform/db/dataset.h"

#include <QList>
#include <functional>

namespace platform {

class DataLink;

// Connects a dataset to data-aware controls: passes the dataset's events to its
// links while enabled, and keeps the state they saw last.
class DataSource
{
public:
    DataSource();
    explicit DataSource(DataSet *dataSet);
    virtual ~DataSource();

    DataSource(const DataSource &) = delete;
    DataSource &operator=(const DataSource &) = delete;

    DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(DataSet *dataSet);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool value);
    bool AutoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool value) { m_autoEdit = value; }
    // The dataset's state as the links see it (dsInactive while disabled).
    TDataSetState State() const { return m_state; }
    // Puts the dataset into edit mode when AutoEdit allows it.
    void Edit();
    const QList<DataLink *> &links() const { return m_links; }

    // OnDataChange(field): field is null unless one field changed.
    std::function<void(DataSource &, Field *)> OnDataChange;
    std::function<void(DataSource &)> OnStateChange;
    std::function<void(DataSource &)> OnUpdateData;

    // --- called by the dataset and the links ---
    void dataEvent(TDataEvent event, qintptr info);
    void addLink(DataLink *link);
    void removeLink(DataLink *link);
    void detachDataSet();

private:
    void updateState();

    DataSet *m_dataSet = nullptr;
    QList<DataLink *> m_links;
    TDataSetState m_state = dsInactive;
    bool m_enabled = true;
    bool m_autoEdit = true;
};

} // namespace platform
