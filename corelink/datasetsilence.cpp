/*
 * Takes chosen event handlers off a dataset and disables its controls, then puts both back.
 * SilenceDataSet moves the handlers into a record on one shared list; WakeUpDataSet takes off the
 * dataset's newest record and moves them back, so each silence needs its own wake-up. The mutex
 * guards the list alone, and the dataset is changed outside it.
 */
#include "corelink/datasetsilence.h"

#include "platform/db/dataset.h"

#include <QMutex>
#include <QMutexLocker>
#include <array>
#include <list>

namespace corelink {

using platform::DataSet;

struct SilenceRecord
{
    DataSet *dataSet = nullptr;
    TSilenceEvents events;
    std::array<DataSet::DataSetNotifyEvent, kSilenceEventCount> saved;
};

namespace {

using Handler = DataSet::DataSetNotifyEvent DataSet::*;

// In the order of TSilenceEvent.
const std::array<Handler, kSilenceEventCount> kHandlers = {
    &DataSet::BeforeOpen,
    &DataSet::AfterOpen,
    &DataSet::BeforeClose,
    &DataSet::AfterClose,
    &DataSet::BeforeInsert,
    &DataSet::AfterInsert,
    &DataSet::BeforeEdit,
    &DataSet::AfterEdit,
    &DataSet::BeforePost,
    &DataSet::AfterPost,
    &DataSet::BeforeCancel,
    &DataSet::AfterCancel,
    &DataSet::BeforeDelete,
    &DataSet::AfterDelete,
    &DataSet::BeforeScroll,
    &DataSet::AfterScroll,
    &DataSet::BeforeRefresh,
    &DataSet::AfterRefresh,
    &DataSet::OnCalcFields,
    &DataSet::OnNewRecord,
};

// Newest first, so nested silences unwind in reverse.
std::list<SilenceRecord> &silenced()
{
    static std::list<SilenceRecord> list;
    return list;
}

QMutex &silenceMutex()
{
    static QMutex m;
    return m;
}

} // namespace

const SilenceRecord *SilenceDataSet(DataSet &dataSet, const std::optional<TSilenceEvents> &events)
{
    SilenceRecord record;
    record.dataSet = &dataSet;
    // A given but empty set removes no handler, yet the controls are still disabled.
    record.events = events ? *events : TSilenceEvents().set();
    for (int i = 0; i < kSilenceEventCount; ++i) {
        if (record.events.test(size_t(i))) {
            record.saved[size_t(i)] = std::move(dataSet.*kHandlers[size_t(i)]);
            // A move need not leave its source empty, so the handler is cleared explicitly.
            dataSet.*kHandlers[size_t(i)] = nullptr;
        }
    }
    dataSet.DisableControls();
    QMutexLocker lock(&silenceMutex());
    silenced().push_front(std::move(record));
    // List nodes keep their address, so the pointer holds until the wake-up that erases this
    // record.
    return &silenced().front();
}

void WakeUpDataSet(DataSet &dataSet)
{
    SilenceRecord record;
    {
        QMutexLocker lock(&silenceMutex());
        auto &list = silenced();
        // The first match is the newest: an inner silence that saved AfterScroll empty restores it
        // empty, then the outer one brings the handler back.
        auto it = std::find_if(
            list.begin(), list.end(), [&](const SilenceRecord &r) { return r.dataSet == &dataSet; });
        if (it == list.end())
            return;
        record = std::move(*it);
        list.erase(it);
    }
    for (int i = 0; i < kSilenceEventCount; ++i) {
        // A handler assigned to a silenced event in the meantime is overwritten here.
        if (record.events.test(size_t(i)))
            dataSet.*kHandlers[size_t(i)] = std::move(record.saved[size_t(i)]);
    }
    dataSet.EnableControls();
}

int SilenceDepth(const DataSet &dataSet)
{
    QMutexLocker lock(&silenceMutex());
    const auto &list = silenced();
    return int(std::count_if(
        list.begin(), list.end(), [&](const SilenceRecord &r) { return r.dataSet == &dataSet; }));
}

} // namespace corelink
