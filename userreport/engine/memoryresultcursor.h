/*
 * Keeps columns and rows in vectors and serves them through the cursor interface. The columns are
 * fixed at construction, while rows are appended one by one. A row index and an end flag hold the
 * position, and a counter tracks the disable and enable calls.
 */
#pragma once

// Result rows held in memory: what a runner hands the engine when the rows
// are already fetched, and the fixture of tests and benchmarks.

#include "userreport/engine/resultcursor.h"

#include <vector>

namespace userreport {

class MemoryResultCursor : public ResultCursor
{
public:
    struct Column
    {
        QString name;
        ResultColumnType type = ResultColumnType::Other;
    };

    explicit MemoryResultCursor(std::vector<Column> columns);
    void appendRow(std::vector<FormulaValue> row);
    int rowCount() const { return int(m_rows.size()); }
    int currentRow() const { return m_row; }
    int controlsDisabled() const { return m_disabled; }

    int columnCount() const override { return int(m_columns.size()); }
    // A column index out of range, negative ones included, makes at() throw std::out_of_range.
    QString columnName(int column) const override { return m_columns.at(size_t(column)).name; }
    ResultColumnType columnType(int column) const override { return m_columns.at(size_t(column)).type; }
    FormulaValue value(int column) const override;
    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override { return m_eof; }
    // The number of rows held, wherever the cursor stands.
    int recordCount() const override { return rowCount(); }
    // Calls nest: after two disables and one enable the count is still 1, so each disable needs
    // its own enable to return to 0.
    void disableControls() override { ++m_disabled; }
    void enableControls() override { --m_disabled; }

private:
    std::vector<Column> m_columns;
    std::vector<std::vector<FormulaValue>> m_rows;
    int m_row = 0;
    // A new cursor starts at its end, since it holds no row yet.
    bool m_eof = true;
    int m_disabled = 0;
};

} // namespace userreport
