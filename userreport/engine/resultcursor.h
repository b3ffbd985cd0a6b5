#pragma once

// How the report engine reads a report's result: a cursor over the result
// rows, columns named Field0, Field1, ... by output position, and the runner
// that opens it for a definition. The query result window hands the engine a
// runner over the rows it already holds; tests hand it a fixture.

#include "userreport/formula/formulavalue.h"

#include <QString>
#include <memory>

namespace platform {
class DataSet;
}

namespace userreport {

class TRepQuery;

enum class ResultColumnType { Text, Boolean, Other };

class ResultCursor
{
public:
    virtual ~ResultCursor() = default;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual ResultColumnType columnType(int column) const = 0;
    // The current row's value as formulas see it (a column's display text
    // where it has its own); null stays null.
    virtual FormulaValue value(int column) const = 0;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual bool eof() const = 0;
    // The number of rows, or -1 when the cursor cannot tell without walking them.
    virtual int recordCount() const { return -1; }

    // Controls showing the rows stay still while the engine walks them.
    virtual void disableControls() { }
    virtual void enableControls() { }
};

class ReportQueryRunner
{
public:
    virtual ~ReportQueryRunner() = default;
    // Raises the database's message when the query fails.
    virtual std::unique_ptr<ResultCursor> open(TRepQuery &definition) = 0;
};

// A cursor over an open dataset that stays its owner's.
std::unique_ptr<ResultCursor> dataSetCursor(platform::DataSet &dataSet);

} // namespace userreport
