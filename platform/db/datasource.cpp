/*
 * Stands between one dataset and its links. updateState is the one place where m_state changes
 * after construction, and it tells the links before OnStateChange. Other events go through
 * dataEvent, to the links first and then to the matching callback, and are dropped while m_state
 * is dsInactive.
 */
#include "platform/db/datasource.h"

#include "platform/db/datalink.h"

namespace platform {

DataSource::DataSource() = default;

DataSource::DataSource(DataSet *dataSet)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->unregisterDataSource(this);
    m_dataSet = nullptr;
    const QList<DataLink *> links = m_links;
    // Emptied before the links are told, so a removeLink call coming back from detachSource does
    // not disturb the loop, which runs over a copy.
    m_links.clear();
    for (DataLink *link : links)
        link->detachSource();
}

void DataSource::setDataSet(DataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->unregisterDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->registerDataSource(this);
    updateState();
    // A different dataset has different rows even when both are open.
    if (m_state != dsInactive)
        dataEvent(deLayoutChange, 0);
}

// Only forgets the pointer; unlike setDataSet(nullptr), it does not call back into the dataset to
// unregister.
void DataSource::detachDataSet()
{
    m_dataSet = nullptr;
    updateState();
}

void DataSource::setEnabled(bool value)
{
    if (m_enabled == value)
        return;
    m_enabled = value;
    updateState();
}

void DataSource::Edit()
{
    if (m_autoEdit && m_dataSet && m_dataSet->State() == dsBrowse)
        m_dataSet->Edit();
}

void DataSource::updateState()
{
    const TDataSetState state = (m_enabled && m_dataSet) ? m_dataSet->State() : dsInactive;
    if (state == m_state)
        return;
    // Stored before anyone is told, so a listener that asks State() gets the new value.
    m_state = state;
    const QList<DataLink *> links = m_links;
    for (DataLink *link : links)
        link->updateState();
    if (OnStateChange)
        OnStateChange(*this);
}

void DataSource::dataEvent(TDataEvent event, qintptr info)
{
    // Has to come before the dsInactive test, or a source could not learn that its dataset has
    // opened.
    if (event == deUpdateState) {
        updateState();
        return;
    }
    if (m_state == dsInactive)
        return;
    // A link may remove itself or another link while handling the event: the copy keeps the loop
    // valid, and the contains check skips links that are gone.
    const QList<DataLink *> links = m_links;
    for (DataLink *link : links) {
        if (m_links.contains(link))
            link->dataEvent(event, info);
    }
    switch (event) {
    case deFieldChange:
        if (OnDataChange)
            OnDataChange(*this, reinterpret_cast<Field *>(info));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange)
            OnDataChange(*this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(*this);
        break;
    default:
        break;
    }
}

void DataSource::addLink(DataLink *link)
{
    if (!m_links.contains(link))
        m_links.append(link);
}

void DataSource::removeLink(DataLink *link)
{
    m_links.removeAll(link);
}

} // namespace platform
