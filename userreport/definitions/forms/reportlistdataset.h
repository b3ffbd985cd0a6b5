#pragma once

#include "platform/db/memdataset.h"
#include "userreport/definitions/reportstore.h"

namespace userreport {

// The saved reports as the list window's dataset: id, name, owner, date, by id.
class ReportListDataSet : public platform::MemDataSet
{
public:
    ReportListDataSet();
    // Replaces the records and moves to the report `current` (first when absent).
    void setRows(const QList<ReportRow> &rows, int current = 0);
    // The report under the cursor, 0 when the list is empty.
    int currentId() const;
    QString currentName() const;
};

} // namespace userreport
