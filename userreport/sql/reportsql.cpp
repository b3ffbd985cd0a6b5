/*
 * Builds a report query's statement with bound values and fetches its rows over the runner's own
 * read-only connection.
 */
#include "userreport/sql/reportsql.h"

#include "userreport/sql/reportdataerror.h"

namespace userreport {

// Members initialise in declaration order: m_runner must stay declared before m_generator, which
// takes its dialect.
ReportSql::ReportSql(platform::Database &db, TranslationMessages &messages, const ReportLogin &login)
    : m_catalogue(db)
    , m_runner(db, login)
    , m_generator(m_catalogue, messages, m_runner.dialect())
{
}

void ReportSql::open(platform::Query &target, TRepQuery *query)
{
    ReportStatement statement = m_generator.BuildQuerySQL(query);
    try {
        m_runner.open(target, statement);
    } catch (const platform::EFieldValueError &e) {
        // Other exceptions, the runner's refusals and time limit among them, reach the caller
        // unchanged.
        throw EReportDataError(reportDataErrorText(e, *query));
    }
}

} // namespace userreport
