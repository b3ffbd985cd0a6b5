/*
 * Gives the report engine two ways to walk result rows through one interface: over a live dataset,
 * or over rows held in memory. The dataset cursor keeps no position of its own, so moving it moves
 * the dataset's current row for everything else reading that dataset. The memory cursor keeps a
 * row index and an end flag, and its rows are appended before the walk.
 */
#include "userreport/engine/resultcursor.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "userreport/engine/memoryresultcursor.h"


namespace userreport {

namespace {

class DataSetCursor : public ResultCursor
{
public:
    explicit DataSetCursor(platform::DataSet &ds)
        : m_ds(ds)
    {
    }
    int columnCount() const override { return m_ds.FieldCount(); }
    QString columnName(int column) const override { return m_ds.Fields(column)->FieldName(); }
    ResultColumnType columnType(int column) const override
    {
        switch (m_ds.Fields(column)->DataType()) {
        case platform::ftString:
        case platform::ftMemo:
            return ResultColumnType::Text;
        case platform::ftBoolean:
            return ResultColumnType::Boolean;
        default:
            return ResultColumnType::Other;
        }
    }
    FormulaValue value(int column) const override
    {
        const platform::Field *f = m_ds.Fields(column);
        // A column with its own text handler yields that text, so formulas and group keys compare
        // what is displayed, not the stored value.
        if (f->OnGetText)
            return FormulaValue(f->DisplayText());
        return formulaValueFromVariant(f->Value());
    }
    void first() override { m_ds.First(); }
    void next() override { m_ds.Next(); }
    void prior() override { m_ds.Prior(); }
    bool eof() const override { return m_ds.Eof(); }
    int recordCount() const override { return m_ds.RecordCount(); }
    void disableControls() override { m_ds.DisableControls(); }
    void enableControls() override { m_ds.EnableControls(); }

private:
    platform::DataSet &m_ds;
};

} // namespace

std::unique_ptr<ResultCursor> dataSetCursor(platform::DataSet &dataSet)
{
    // An already active dataset keeps its current row, so callers wanting the start call first().
    // The cursor holds only a reference: the dataset must outlive it.
    if (!dataSet.Active())
        dataSet.Open();
    return std::make_unique<DataSetCursor>(dataSet);
}

MemoryResultCursor::MemoryResultCursor(std::vector<Column> columns)
    : m_columns(std::move(columns))
{
}

void MemoryResultCursor::appendRow(std::vector<FormulaValue> row)
{
    // With three columns, a row of two values gains a null and a row of four loses its last.
    row.resize(m_columns.size(), FormulaValue::null());
    m_rows.push_back(std::move(row));
    // Only the first row resets the cursor, clearing the end flag; later appends leave the
    // position alone.
    if (m_rows.size() == 1)
        first();
}

FormulaValue MemoryResultCursor::value(int column) const
{
    if (m_rows.empty())
        return FormulaValue::null();
    return m_rows[size_t(m_row)].at(size_t(column));
}

void MemoryResultCursor::first()
{
    m_row = 0;
    m_eof = m_rows.empty();
}

// Past the last row the cursor stays on it, as a dataset does.
void MemoryResultCursor::next()
{
    if (m_row + 1 < int(m_rows.size()))
        ++m_row;
    else
        m_eof = true;
}

void MemoryResultCursor::prior()
{
    // After running off three rows the index is still 2, so this lands on index 1, not on the last
    // row.
    m_eof = m_rows.empty();
    if (m_row > 0)
        --m_row;
}

} // namespace userreport
