#pragma once

// The report SQL of one account book in one place: the column catalogue, the
// engine's dialect, the generator and the read-only runner, wired together.
// Windows hold one of these and call the operations they need.

#include "userreport/sql/columncatalogue.h"
#include "userreport/sql/reportchecks.h"
#include "userreport/sql/reportrunner.h"
#include "userreport/sql/sqlgenerator.h"

#include <memory>

namespace platform {
class Database;
class Query;
} // namespace platform

namespace userreport {

class ReportSql
{
public:
    // `messages` tells the user about references to unknown views; it must outlive this.
    // Statements run under `login` when it is set (the plug-in's report login).
    ReportSql(platform::Database &db, TranslationMessages &messages, const ReportLogin &login = {});

    SqlGenerator &generator() { return m_generator; }
    ReportStatementRunner &runner() { return m_runner; }

    // The statement as the user may read it (values as literals; never run).
    QString statementText(TRepQuery *query) { return m_generator.BuildQueryText(query); }
    // Builds the statement with bound values and fetches its rows into `target`.
    // A value that does not fit its column raises EReportDataError naming both.
    void open(platform::Query &target, TRepQuery *query);

    bool ValidateJoins(TRepQuery *query, QString &Message)
    {
        return userreport::ValidateJoins(m_generator, m_runner, query, Message);
    }
    bool ValidateWhere(TRepQuery *query, QString &Message)
    {
        return userreport::ValidateWhere(m_generator, m_runner, query, Message);
    }
    bool ValidateHaving(TRepQuery *query, QString &Message)
    {
        return userreport::ValidateHaving(m_generator, m_runner, query, Message);
    }

private:
    DatabaseColumnCatalogue m_catalogue;
    ReportStatementRunner m_runner;
    SqlGenerator m_generator;
};

} // namespace userreport
