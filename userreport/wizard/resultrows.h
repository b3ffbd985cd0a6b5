#pragma once

// The rows of one report run held in memory, read-only: a copy of a result's
// fields (names, types, sizes) and of all its rows, so that the statement can
// close at once while the rows stay to be sorted, browsed and reported on.

#include "platform/db/memdataset.h"

#include <QDateTime>
#include <optional>

namespace userreport {

// A date in SQLite's stored form, or none.
std::optional<QDateTime> storedDateTime(const QString &text);

class ResultRows : public platform::MemDataSet
{
public:
    ResultRows();

    // Closes, then opens on the fields and rows of the open `source` in the
    // order it holds them. Any sort is dropped: it belongs to the rows before
    // (and may name a field the new result lacks). `source` may close afterwards.
    // With `storedDates` (SQLite, which keeps dates as text), a text column all
    // of whose values are dates in the stored form ('yyyy-MM-dd', optionally
    // followed by ' HH:mm:ss' and '.zzz') is held as a date column.
    void load(const platform::DataSet &source, bool storedDates = false);

protected:
    void doOpen() override;

private:
    const platform::DataSet *m_source = nullptr;
    bool m_storedDates = false;
};

} // namespace userreport
