#pragma once

// The query result window: runs one definition and shows its rows, read-only.
// In the wizard it also steps back and saves; preview and design are handed
// to the report engine through hooks.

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
    void btnSQLClick();

    int resultCode() const { return m_resultCode; }
    QueryResultRun &run() { return *m_run; }

    // Asks for the parameter values (the dialog by default); false is a cancel.
    std::function<bool(ParameterInputs &, const TRepQuery &)> askParameters;
    // Saves the definition (asking for a name when it has none); true on success.
    std::function<bool(TRepQuery &)> saveScheme;
    // Report preview and layout design; the buttons stay disabled without them.
    std::function<void(TRepQuery &, QueryResultRun &)> previewReport;
    std::function<void(TRepQuery &)> designReport;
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
    int m_resultCode = 0;
    bool m_runOnActivate = false;
    bool m_wizardMode = false;
    bool m_saved = false;
};

} // namespace userreport
