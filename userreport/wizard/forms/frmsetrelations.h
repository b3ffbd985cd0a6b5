#pragma once

// Step 2 of the query wizard: the joins between the chosen views, one per row.

#include "platform/db/memdataset.h"

#include <QDialog>
#include <QStringList>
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

class ReportSql;
class TRepQuery;

class TfrmSetRelations : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetRelations(ReportSql &sql, QWidget *parent = nullptr);
    ~TfrmSetRelations() override;

    // Shows the step; returns 0, 1 or 3.
    int Execute(TRepQuery &query);
    void start(TRepQuery &query);

    bool CheckRelationRows();
    void btnPriorClick();
    void btnNextClick();
    void menuAppendClick();
    void menuDeleteClick();
    // The ellipsis button (and a double click) on a join condition.
    void editJoinCondition();

    // Edits a join condition (the expression editor); false is a cancel.
    std::function<bool(TRepQuery &, QString &)> editCondition;

    int NextStep = 0;
    platform::MemDataSet cdsRelations;
    widgets::TFlatDBGrid *TSDBMoneyGrid1;
    QMenu *pmnOperate;
    QAction *menuAppend, *menuDelete;
    QPushButton *btnPrior, *btnNext, *btnCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void leave(int step, bool testJoins);

    ReportSql &m_sql;
    TRepQuery *m_query = nullptr;
    QStringList m_aliases;
    const QStringList m_joinTypes { QStringLiteral("内联"), QStringLiteral("左联"), QStringLiteral("右联") };
    std::unique_ptr<platform::DataSource> m_source;
};

} // namespace userreport
