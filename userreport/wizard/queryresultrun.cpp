#include "userreport/wizard/queryresultrun.h"

#include "userreport/wizard/definitioncheck.h"

#include "platform/db/database.h"
#include "platform/exception.h"
#include "userreport/sql/reportdataerror.h"
#include "userreport/sql/reportparameters.h"
#include "userreport/sql/reportsql.h"
#include "userreport/sql/sqlgenerator.h"

namespace userreport {

ParameterInputs::ParameterInputs()
{
    m_rows.addField(QStringLiteral("Name"), platform::ftString, 40);
    m_rows.addField(QStringLiteral("DataType"), platform::ftString, 4);
    m_rows.addField(QStringLiteral("InputValue"), platform::ftString, 200);
    m_rows.CreateDataSet();
}

void ParameterInputs::load(const TRepQuery &query)
{
    m_rows.EmptyDataSet();
    for (int i = 0; i < query.Parameters.count(); ++i) {
        const TRepParameter &p = *query.Parameters[i];
        m_rows.AppendRecord({ p.Name, p.DataType, p.Value });
    }
    m_rows.First();
}

void ParameterInputs::apply(TRepQuery &query)
{
    SqlGenerator::ApplyParameterInputs(&query, &m_rows);
}

QueryResultRun::QueryResultRun(ReportSql &sql, TRepQuery &query)
    : m_sql(sql)
    , m_query(query)
{
}

bool QueryResultRun::run(QString &message)
{
    m_cdsResult.Close();
    // A stored or imported definition the wizard would refuse: named, not the engine's message.
    message = storedDefinitionRefusal(m_query);
    // Dates the wrong way round would give an empty report that looks like a quiet day.
    if (message.isEmpty())
        message = ReversedDateRange(m_query);
    if (!message.isEmpty())
        return false;
    bool ok = true;
    try {
        m_sql.open(m_resultQry, &m_query);
        m_cdsResult.load(m_resultQry, &m_query);
    } catch (const EReportDataError &e) {
        // The book's data is at fault: the message names the column and the value.
        m_cdsResult.Close();
        message = e.message();
        ok = false;
    } catch (const platform::Exception &e) {
        m_cdsResult.Close();
        message = QStringLiteral("参数输入或查询方案设置错误!\n") + e.message();
        ok = false;
    }
    // The rows stay in memory; the statement's rows and cursor go.
    if (m_resultQry.Active())
        m_resultQry.Close();
    return ok;
}

std::vector<ResultColumn> QueryResultRun::columns() const
{
    std::vector<ResultColumn> out;
    for (int i = 0; i < m_query.Fields.count(); ++i) {
        const TRepField &f = *m_query.Fields[i];
        const bool wide = f.DataType == QStringLiteral("整数") || f.DataType == QStringLiteral("实数")
            || f.DataType == QStringLiteral("日期");
        out.push_back({ f.OutputName, wide ? 85 : 0 });
    }
    return out;
}

int QueryResultRun::priorStep() const
{
    return SqlGenerator::HasAggregate(&m_query) ? 6 : 5;
}

QString QueryResultRun::statementText() const
{
    return m_sql.statementText(&m_query);
}

} // namespace userreport
