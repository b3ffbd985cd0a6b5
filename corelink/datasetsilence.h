#pragma once

#include "corelink/corelink_export.h"

#include <bitset>
#include <optional>

namespace platform {
class DataSet;
}

namespace corelink {

// The 20 events of a dataset, in this order.
enum TSilenceEvent {
    seBeforeOpen,
    seAfterOpen,
    seBeforeClose,
    seAfterClose,
    seBeforeInsert,
    seAfterInsert,
    seBeforeEdit,
    seAfterEdit,
    seBeforePost,
    seAfterPost,
    seBeforeCancel,
    seAfterCancel,
    seBeforeDelete,
    seAfterDelete,
    seBeforeScroll,
    seAfterScroll,
    seBeforeRefresh,
    seAfterRefresh,
    seOnCalcFields,
    seOnNewRecord,
};
constexpr int kSilenceEventCount = 20;
using TSilenceEvents = std::bitset<kSilenceEventCount>;

struct SilenceRecord;

// Removes the dataset's handlers of the given events (all 20 when none are
// given), saving them, and disables its controls. Silences nest.
CORELINK_EXPORT const SilenceRecord *SilenceDataSet(
    platform::DataSet &dataSet, const std::optional<TSilenceEvents> &events = std::nullopt);
// Undoes the newest silence of the dataset; does nothing when it is not silenced.
CORELINK_EXPORT void WakeUpDataSet(platform::DataSet &dataSet);
// How many silences of the dataset are open.
CORELINK_EXPORT int SilenceDepth(const platform::DataSet &dataSet);

} // namespace corelink
