#pragma once

#include "platform/db/datasource.h"

#include <QDialog>

class QPushButton;
class QTableView;
class QWidget;

namespace platform {
class DataSet;
}

namespace posdata {

class DataSetModel;

// Lists the account books so the user can pick the one the register works in.
// The row current when "选择" is pressed is the choice; the dataset's cursor
// follows the grid.
class TfrmSelectAccountBooks : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectAccountBooks(QWidget *parent = nullptr);
    ~TfrmSelectAccountBooks() override;

    // Binds dsAccountBooks to an open dataset with AccountBooksNAME and CORPNAME.
    void setAccountBooks(platform::DataSet *dataSet);
    // Makes a row (0-based) current, in the grid and in the dataset.
    void selectRow(int row);

    platform::DataSource dsAccountBooks;
    QTableView *TSFlatDBGrids1;
    QWidget *Panel1;
    QPushButton *btnOK1;

private:
    DataSetModel *m_model;
};

} // namespace posdata
