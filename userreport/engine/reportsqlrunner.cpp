#include "userreport/engine/reportsqlrunner.h"

#include "platform/db/database.h"
#include "userreport/sql/reportsql.h"

namespace userreport {

ReportSqlQueryRunner::ReportSqlQueryRunner(ReportSql &sql)
    : m_sql(sql)
{
}

ReportSqlQueryRunner::~ReportSqlQueryRunner() = default;

std::unique_ptr<ResultCursor> ReportSqlQueryRunner::open(TRepQuery &definition)
{
    m_sql.open(m_query, &definition);
    // Held as the result window holds them, each column of its declared kind.
    m_rows.load(m_query, &definition);
    m_query.Close();
    return dataSetCursor(m_rows);
}

} // namespace userreport
