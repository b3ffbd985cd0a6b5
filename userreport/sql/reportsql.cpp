#include "userreport/sql/reportsql.h"

namespace userreport {

ReportSql::ReportSql(platform::Database &db, TranslationMessages &messages, const ReportLogin &login)
    : m_catalogue(db)
    , m_runner(db, login)
    , m_generator(m_catalogue, messages, m_runner.dialect())
{
}

} // namespace userreport
