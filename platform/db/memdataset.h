#pragma once

#include "platform/db/dataset.h"

#include <functional>

namespace platform {

// A dataset that lives only in memory, with its fields defined in code
// (the register's working sale table, pick lists). Rows go when it closes.
class MemDataSet : public DataSet
{
public:
    MemDataSet() = default;

    // Opens the empty dataset with the fields added so far.
    void CreateDataSet() { Open(); }
    // Drops every row; the dataset stays open and no changes are recorded.
    void EmptyDataSet();
    // Replaces the rows with those of another open dataset, matching fields by name.
    void CopyRowsFrom(const DataSet &source);
    // Runs change with the rows writable and the controls quiet: how a
    // read-only list that the program fills takes new rows. Read-only and the
    // controls come back afterwards, also when change throws.
    void changeReadOnlyRows(const std::function<void()> &change);

protected:
    // Refresh keeps the rows and only works out calculated and lookup values again.
    bool reloadsOnRefresh() const override { return false; }
};

} // namespace platform
