#include "userreport/engine/reportsqlrunner.h"

#include "userreport/sql/reportsql.h"

namespace userreport {

ReportSqlQueryRunner::ReportSqlQueryRunner(ReportSql &sql)
    : m_sql(sql)
{
}

ReportSqlQueryRunner::~ReportSqlQueryRunner() = default;

std::unique_ptr<ResultCursor> ReportSqlQueryRunner::open(TRepQuery &definition)
{
    m_sql.open(m_rows, &definition);
    return dataSetCursor(m_rows);
}

} // namespace userreport
