#pragma once

// Step 3 of the query wizard: the output fields, their totals and names, and
// the user-defined fields.

#include "platform/db/memdataset.h"
#include "userreport/wizard/outputfieldrows.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class DataSource;
class Database;
} // namespace platform
namespace widgets {
class TFlatDBGrid;
}

namespace userreport {

class TfrmSelFields : public QDialog
{
    Q_OBJECT
public:
    TfrmSelFields(platform::Database &db, QWidget *parent = nullptr);
    ~TfrmSelFields() override;

    // Shows the step; returns 0, 1, 2 or 4.
    int Execute(TRepQuery &query);
    void start(TRepQuery &query);

    void btnAddClick();
    void btnAddAllClick();
    void btnRemoveClick();
    void btnNextClick();
    void btnPriorClick();
    void sbMoveUpClick();
    void sbMoveDownClick();

    OutputFieldRows &rows() { return m_rows; }

    // The expression editor the user-field dialog opens; false is a cancel.
    std::function<bool(TRepQuery &, QString &)> editExpression;

    int NextStep = 0;
    QTreeWidget *tvFields;
    platform::MemDataSet cdsFields;
    widgets::TFlatDBGrid *FlatDBGrid1;
    QPushButton *btnAdd, *btnAddAll, *btnRemove, *btnRemoveAll, *sbMoveUp, *sbMoveDown;
    QPushButton *sbAddUserField, *sbEditUserField, *btnPrior, *btnNext, *btnCancel;

private:
    void showRows(int current);
    bool namesUsable();
    void addNode(QTreeWidgetItem *node);
    int currentRow() const;
    // Puts the rows into the order the grid shows (dropping its sort when
    // asked); returns the highlighted row's new index.
    int takeShownOrder(bool dropSort);

    platform::Database &m_db;
    TRepQuery *m_query = nullptr;
    OutputFieldRows m_rows;
    bool m_armed = true;
    const QStringList m_aggregates { QString(), QStringLiteral("合计"), QStringLiteral("平均"),
        QStringLiteral("计数"), QStringLiteral("最大"), QStringLiteral("最小") };
    std::unique_ptr<platform::DataSource> m_source;
};

} // namespace userreport
