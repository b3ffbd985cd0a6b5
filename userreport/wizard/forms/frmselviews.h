#pragma once

// Step 1 of the query wizard: the data views a report reads.

#include "userreport/wizard/viewchooser.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace widgets {
class TComboBoxL;
}

namespace userreport {

class TfrmSelViews : public QDialog
{
    Q_OBJECT
public:
    TfrmSelViews(platform::Database &db, int extraViewType, QWidget *parent = nullptr);

    // Shows the step for the definition; returns 0, 2 or 3.
    int Execute(TRepQuery &query);
    // Execute without the modal loop.
    void start(TRepQuery &query);

    void cmbViewTypeChange();
    void btnAddClick();
    void btnRemoveClick();
    void btnNextClick();

    int NextStep = 0;
    widgets::TComboBoxL *cmbViewType;
    QListWidget *lstViews;
    QListWidget *lstSelected;
    QPushButton *btnAdd, *btnRemove, *btnPrior, *btnNext, *btnCancel;

private:
    void showChosen(int highlight);

    platform::Database &m_db;
    int m_extraViewType;
    TRepQuery *m_query = nullptr;
    ViewChooser m_chooser;
    std::vector<TRepView> m_available;
};

} // namespace userreport
