#pragma once

// The report list: the saved reports of the account book and every command on
// them. Commands work through the data module's report store; a failed command
// shows why and leaves the table as it was.

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;

namespace platform {
class DataSource;
}
namespace widgets {
class TFlatDBGrid;
}

namespace userreport {

class ReportListDataSet;
class TRepQuery;
class TdmPrintStyle;

class TfrmUserReport : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmUserReport(TdmPrintStyle &dm, QWidget *parent = nullptr);
    ~TfrmUserReport() override;

    // Rights as the host gave them; Open is always enabled.
    void setRights(bool canAddNew, bool canEdit, bool canDelete);

    widgets::TFlatDBGrid *FlatDBGrid1;
    QPushButton *btnOperate;
    QPushButton *btnExit;
    QMenu *PopupMenu1;
    QAction *actOpen, *actAddNew, *actEdit, *actDelete, *actReName, *actImport, *actExport;

    ReportListDataSet &reports() { return *m_list; }
    void refresh(int current = 0);

    // Runs a loaded scheme (open: the result window), or the query wizard on a
    // new (id 0) or loaded one. Replaced by tests.
    std::function<void(TRepQuery &, int queryId)> runReport;
    std::function<void(TRepQuery &, int queryId)> runWizard;
    // File choosers; empty text is a cancel. Replaced by tests.
    std::function<QString()> chooseImportFile;
    std::function<QString(const QString &suggested)> chooseExportFile;

    void btnOpenClick();
    void btnAddNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void actReNameExecute();
    void actImportExecute();
    void actExportExecute();
    void btnOperateClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Loads the current report; a damaged scheme is refused and not opened.
    bool loadCurrent(TRepQuery &query);
    template<typename F>
    void guarded(F &&command);

    TdmPrintStyle &m_dm;
    std::unique_ptr<ReportListDataSet> m_list;
    std::unique_ptr<platform::DataSource> m_source;
};

} // namespace userreport
