#pragma once

// The engine's rows from the report's own statement: the definition is turned
// into SQL with bound parameter values and run read-only by the book's
// ReportSql; the rows stay in this runner while the engine reads them.

#include "platform/db/query.h"
#include "userreport/engine/resultcursor.h"
#include "userreport/wizard/resultrows.h"

namespace userreport {

class ReportSql;

class ReportSqlQueryRunner : public ReportQueryRunner
{
public:
    explicit ReportSqlQueryRunner(ReportSql &sql);
    ~ReportSqlQueryRunner() override;

    std::unique_ptr<ResultCursor> open(TRepQuery &definition) override;
    platform::DataSet &rows() { return m_rows; }

private:
    ReportSql &m_sql;
    platform::Query m_query;
    ResultRows m_rows;
};

} // namespace userreport
