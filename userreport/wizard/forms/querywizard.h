#pragma once

// The query wizard: its seven windows, made once per run and shown in the
// order the steps ask for (data views, joins, output fields, conditions, sort
// order, filter on totals, result) until one ends it. Also the result window
// alone, for a saved report opened from the list.

#include <QString>
#include <memory>

class QWidget;

namespace userreport {

class MessageBoxTranslationMessages;
class ReportSql;
class TRepQuery;
class TdmPrintStyle;
class TfrmQueryResult;
class TfrmSelFields;
class TfrmSelViews;
class TfrmSetFilter;
class TfrmSetOrder;
class TfrmSetRelations;
class TfrmSetWhere;

class TQueryWizard
{
public:
    // `queryId` is the stored row of a loaded scheme, 0 for a new one.
    TQueryWizard(TdmPrintStyle &dm, TRepQuery &query, int queryId, QWidget *parent = nullptr);
    ~TQueryWizard();

    // Runs the steps from the first until one returns 0. A step that cannot be
    // shown (its catalogue query failed) says why and ends the run.
    void Execute();
    // Shows one step (1 to 7) and returns the next; 0 ends the run.
    int runStep(int step);

    TfrmSelViews &selViews() { return *m_selViews; }
    TfrmSetRelations &setRelations() { return *m_setRelations; }
    TfrmSelFields &selFields() { return *m_selFields; }
    TfrmSetWhere &setWhere() { return *m_setWhere; }
    TfrmSetOrder &setOrder() { return *m_setOrder; }
    TfrmSetFilter &setFilter() { return *m_setFilter; }
    TfrmQueryResult &queryResult() { return *m_queryResult; }

private:
    TRepQuery &m_query;
    std::unique_ptr<MessageBoxTranslationMessages> m_messages;
    std::unique_ptr<ReportSql> m_sql;
    std::unique_ptr<TfrmSelViews> m_selViews;
    std::unique_ptr<TfrmSetRelations> m_setRelations;
    std::unique_ptr<TfrmSelFields> m_selFields;
    std::unique_ptr<TfrmSetWhere> m_setWhere;
    std::unique_ptr<TfrmSetOrder> m_setOrder;
    std::unique_ptr<TfrmSetFilter> m_setFilter;
    std::unique_ptr<TfrmQueryResult> m_queryResult;
};

// Gives a result window its stored row and the commands behind its buttons.
void wireQueryResult(TfrmQueryResult &window, TdmPrintStyle &dm, int queryId);

// Opens a saved report in the result window, browse mode.
void OpenQueryResult(TdmPrintStyle &dm, TRepQuery &query, int queryId, QWidget *parent = nullptr);

} // namespace userreport
