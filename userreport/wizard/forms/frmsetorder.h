#pragma once

// Step 5 of the query wizard: sort keys among the output fields.

#include "platform/db/memdataset.h"
#include "userreport/wizard/sortkeylist.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QListWidget;
class QPushButton;

namespace platform {
class DataSource;
}
namespace widgets {
class TFlatDBGrid;
}

namespace userreport {

class TfrmSetOrder : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetOrder(QWidget *parent = nullptr);
    ~TfrmSetOrder() override;

    // Shows the step; returns 0, 4, 6 or 7.
    int Execute(TRepQuery &query);
    void start(TRepQuery &query);

    void btnAddClick();
    void btnRemoveClick();
    void sbMoveUpClick();
    void sbMoveDownClick();
    void btnNextClick();
    void btnPriorClick();

    SortKeyList &keys() { return m_keys; }

    int NextStep = 0;
    QListWidget *tvFields;
    platform::MemDataSet cdsFields;
    widgets::TFlatDBGrid *FlatDBGrid1;
    QPushButton *btnAdd, *btnRemove, *sbMoveUp, *sbMoveDown, *btnPrior, *btnNext, *btnCancel;

private:
    void showKeys(int availableHighlight, int currentKey);
    int currentKey() const;
    // Puts the keys into the order the grid shows (dropping its sort when
    // asked); returns the highlighted key's new index.
    int takeShownOrder(bool dropSort);

    TRepQuery *m_query = nullptr;
    SortKeyList m_keys;
    bool m_armed = true;
    const QStringList m_orders { Ascending, Descending };
    std::unique_ptr<platform::DataSource> m_source;
};

} // namespace userreport
