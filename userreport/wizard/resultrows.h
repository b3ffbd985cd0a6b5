#pragma once

// The rows of one report run held in memory, read-only: a copy of a result's
// fields (names, types, sizes) and of all its rows, so that the statement can
// close at once while the rows stay to be sorted, browsed and reported on.

#include "platform/db/memdataset.h"

namespace userreport {

class TRepQuery;

class ResultRows : public platform::MemDataSet
{
public:
    ResultRows();

    // Closes, then opens on the fields and rows of the open `source` in the
    // order it holds them. Any sort is dropped: it belongs to the rows before
    // (and may name a field the new result lacks). `source` may close afterwards.
    // A column is of the kind its output field of `declared` says, never of the
    // kind its values look like: a text column of an output field typed "日期"
    // (a computed column on SQLite, where dates are text) is a date column, and
    // a value in it that reads as no date stays the text it is, so only what
    // reads it as a date fails.
    void load(const platform::DataSet &source, const TRepQuery *declared = nullptr);

protected:
    void doOpen() override;

private:
    const platform::DataSet *m_source = nullptr;
    const TRepQuery *m_declared = nullptr;
};

} // namespace userreport
