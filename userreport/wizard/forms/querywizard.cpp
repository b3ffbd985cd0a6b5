/*
 * Runs the query wizard as a loop over numbered steps, where each dialog edits the same query and
 * returns the number of the step to show next. The dialogs are created once and kept, so going
 * back shows the same window again, reloaded from the query. Callbacks connect them to the
 * expression editors, pickers, preview and designer. The result window can also be opened alone,
 * with the same wiring.
 */
#include "userreport/wizard/forms/querywizard.h"

#include "platform/ui/messagebox.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/designer/designcommand.h"
#include "userreport/sql/reportsql.h"
#include "userreport/viewer/reportpreview.h"
#include "userreport/wizard/forms/frmqueryresult.h"
#include "userreport/wizard/forms/frmselfields.h"
#include "userreport/wizard/forms/frmselviews.h"
#include "userreport/wizard/forms/frmsetfilter.h"
#include "userreport/wizard/forms/frmsetorder.h"
#include "userreport/wizard/forms/frmsetrelations.h"
#include "userreport/wizard/forms/frmsetwhere.h"
#include "userreport/wizard/forms/wizarddialoghooks.h"
#include "userreport/wizard/queryresultrun.h"
#include "userreport/wizard/savedreport.h"


namespace userreport {

namespace {

// The name dialog of a new report; the store refuses a taken one again on saving.
std::optional<QString> askReportName()
{
    QString name;
    if (!askNewReportName(name))
        return std::nullopt;
    return name;
}

} // namespace

// The callbacks keep references to dm and the window, so dm has to outlive the window. askName is
// set before the report is handed to setReport, so that the window receives it complete.
void wireQueryResult(TfrmQueryResult &window, TdmPrintStyle &dm, int queryId)
{
    SavedReport report(dm.reports(), queryId, dm.GetOperator());
    report.askName = askReportName;
    window.setReport(report);
    window.previewReport = [&dm](TRepQuery &query, QueryResultRun &result) {
        PreviewReport(dm, query, result.rows());
    };
    window.designReport = [&window, &dm](TRepQuery &query, SavedReport &) { DesignPrintStyle(&window, query, dm); };
}

// ReportSql takes the messages object, and several dialogs take ReportSql, so the class must
// declare these members in that order: C++ initializes members in order of declaration, not in the
// order of this list.
TQueryWizard::TQueryWizard(TdmPrintStyle &dm, TRepQuery &query, int queryId, QWidget *parent)
    : m_query(query)
    , m_messages(std::make_unique<MessageBoxTranslationMessages>())
    , m_sql(std::make_unique<ReportSql>(dm.database(), *m_messages, dm.reportLogin()))
    , m_selViews(std::make_unique<TfrmSelViews>(dm.database(), dm.ViewType, parent))
    , m_setRelations(std::make_unique<TfrmSetRelations>(*m_sql, parent))
    , m_selFields(std::make_unique<TfrmSelFields>(dm.database(), parent))
    , m_setWhere(std::make_unique<TfrmSetWhere>(*m_sql, parent))
    , m_setOrder(std::make_unique<TfrmSetOrder>(parent))
    , m_setFilter(std::make_unique<TfrmSetFilter>(*m_sql, parent))
    , m_queryResult(std::make_unique<TfrmQueryResult>(*m_sql, query, parent))
{
    // The dialogs do not open editors or pickers themselves but call these hooks, so they are
    // assigned here before the first step can run.
    m_setRelations->editCondition = editJoinCondition;
    m_selFields->editExpression = editUserFieldExpression;
    m_setWhere->pickField = pickViewField;
    m_setWhere->pickFunction = pickRowFunction;
    m_setWhere->askLikePattern = userreport::askLikePattern;
    m_setFilter->pickField = pickResultField;
    m_setFilter->pickFunction = pickTotalFunction;
    wireQueryResult(*m_queryResult, dm, queryId);
}

// Defaulted here, where the dialog types are complete, because unique_ptr needs the full type to
// delete its object.
TQueryWizard::~TQueryWizard() = default;

int TQueryWizard::runStep(int step)
{
    switch (step) {
    case 1:
        return m_selViews->Execute(m_query);
    case 2:
        return m_setRelations->Execute(m_query);
    case 3:
        return m_selFields->Execute(m_query);
    case 4:
        return m_setWhere->Execute(m_query);
    case 5:
        return m_setOrder->Execute(m_query);
    case 6:
        return m_setFilter->Execute(m_query);
    case 7:
        // true marks the window as part of the wizard; OpenQueryResult passes false for the same
        // window on its own.
        return m_queryResult->Execute(true);
    default:
        // An unknown step number ends the wizard, since 0 stops the loop in Execute.
        return 0;
    }
}

// Follows the numbers the steps return: from step 2, Next gives 3, Prior gives 1 and Cancel gives
// 0, which ends the loop. A platform exception is shown and also ends it. Nothing here undoes the
// changes earlier steps made to the query.
void TQueryWizard::Execute()
{
    int step = 1;
    while (step != 0) {
        try {
            step = runStep(step);
        } catch (const platform::Exception &e) {
            platform::MessageBox(e.message(), QStringLiteral("系统信息"), platform::MB_ICONWARNING | platform::MB_OK);
            step = 0;
        }
    }
}

// The order of the locals matters: the window uses sql and sql uses messages, and they are
// destroyed in reverse. Unlike the wizard loop, this lets exceptions reach the caller.
void OpenQueryResult(TdmPrintStyle &dm, TRepQuery &query, int queryId, QWidget *parent)
{
    MessageBoxTranslationMessages messages;
    ReportSql sql(dm.database(), messages, dm.reportLogin());
    TfrmQueryResult window(sql, query, parent);
    wireQueryResult(window, dm, queryId);
    window.Execute(false);
}

} // namespace userreport
