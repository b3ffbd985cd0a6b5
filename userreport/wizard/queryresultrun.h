#pragma once

// The query result window without its window: runs a definition through the
// book's report SQL into rows held in memory, names and sizes the columns,
// and keeps the parameter inputs of the dialog that comes before each run.

#include "platform/db/memdataset.h"
#include "platform/db/query.h"
#include "userreport/definitions/repquery.h"
#include "userreport/wizard/resultrows.h"

#include <QString>
#include <vector>

namespace userreport {

class ReportSql;

// The parameter rows the user types values into: Name, DataType, InputValue.
class ParameterInputs
{
public:
    ParameterInputs();
    // One row per parameter, in order, with its current value.
    void load(const TRepQuery &query);
    platform::MemDataSet &cdsParameters() { return m_rows; }
    // Stores the typed values into the definition's parameters by position.
    void apply(TRepQuery &query);

private:
    platform::MemDataSet m_rows;
};

struct ResultColumn
{
    QString title;
    int width; // 0: the grid's default
};

class QueryResultRun
{
public:
    QueryResultRun(ReportSql &sql, TRepQuery &query);

    // Builds and runs the statement and copies its rows into rows(); the
    // statement closes either way. On failure the rows are closed and
    // `message` holds the window's text followed by the database's own, or,
    // when a value of the book does not fit its column, names both.
    bool run(QString &message);
    // The rows of the last good run (cdsResult), read-only and sortable.
    ResultRows &rows() { return m_cdsResult; }
    // The statement the rows came from; closed once they are loaded.
    const platform::Query &ResultQry() const { return m_resultQry; }
    // Titles (output names) and widths of the result columns.
    std::vector<ResultColumn> columns() const;
    // The wizard step "上一步" leads back to.
    int priorStep() const;
    // The statement as the user may read it.
    QString statementText() const;

private:
    ReportSql &m_sql;
    TRepQuery &m_query;
    platform::Query m_resultQry;
    ResultRows m_cdsResult;
};

} // namespace userreport
