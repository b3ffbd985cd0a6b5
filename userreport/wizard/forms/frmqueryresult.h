#pragma once

// The query result window: runs one definition and shows its rows, read-only.
// In the wizard it also steps back and saves; preview and design refuse an
// unsaved scheme (and preview one without a layout), then go to the report
// engine and the designer through hooks.

#include <QDialog>
#include <functional>
#include <memory>

class QPushButton;

namespace platform {
class DataSource;
}
namespace widgets {
class TFlatDBGrid;
}

namespace userreport {

class ParameterInputs;
class QueryResultRun;
class ReportSql;
class SavedReport;
class TRepQuery;

class TfrmQueryResult : public QDialog
{
    Q_OBJECT
public:
    TfrmQueryResult(ReportSql &sql, TRepQuery &query, QWidget *parent = nullptr);
    ~TfrmQueryResult() override;

    // Shows the window modally; returns 0 (close), 5 or 6 (back to that step).
    int Execute(bool wizardMode);
    // Everything Execute does before the window is shown.
    void start(bool wizardMode);

    void btnRefreshClick();
    void RunQuery();
    void btnPriorClick();
    void btnSaveClick();
    void btnTsReportPreviewClick();
    void btnDesignClick();
    void btnSQLClick();

    int resultCode() const { return m_resultCode; }
    QueryResultRun &run() { return *m_run; }
    // The stored row the window saves into and reads the layout of; none by default.
    SavedReport &report() { return *m_report; }
    void setReport(const SavedReport &report);

    // Asks for the parameter values (the dialog by default); false is a cancel.
    std::function<bool(ParameterInputs &, const TRepQuery &)> askParameters;
    // Saves the definition (asking for a name when it has none); true on
    // success. By default through report(), showing why a save was refused.
    std::function<bool(TRepQuery &)> saveScheme;
    // Report preview of the rows shown, and layout design (a new layout unless
    // the row has one); called once the refusals have passed.
    std::function<void(TRepQuery &, QueryResultRun &)> previewReport;
    std::function<void(TRepQuery &, SavedReport &)> designReport;
    // Shows the statement text (the read-only dialog by default).
    std::function<void(const QString &)> showSql;

    widgets::TFlatDBGrid *TSDBMoneyGrid1;
    QPushButton *btnPrior, *btnRefresh, *btnSave, *btnTsReportPreview, *btnDesign, *btnSQL, *btnClose;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool mayClose();
    void setRunButtons(bool ok);

    TRepQuery &m_query;
    std::unique_ptr<QueryResultRun> m_run;
    std::unique_ptr<ParameterInputs> m_inputs;
    std::unique_ptr<platform::DataSource> m_source;
    std::unique_ptr<SavedReport> m_report;
    int m_resultCode = 0;
    bool m_runOnActivate = false;
    bool m_wizardMode = false;
    bool m_saved = false;
};

} // namespace userreport
