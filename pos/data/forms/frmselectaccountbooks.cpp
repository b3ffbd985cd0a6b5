/*
 * Shows a dataset in a two-column grid and keeps the dataset's cursor on the grid's current row.
 * setAccountBooks binds the data source and the model, then selects the row of the dataset's
 * present record; later row changes move the dataset. The button merely accepts the dialog, so the
 * caller finds the choice at the dataset's cursor.
 */
#include "pos/data/forms/frmselectaccountbooks.h"

#include "pos/data/datasetmodel.h"
#include "pos/data/forms/formstyle.h"

#include "platform/db/dataset.h"
#include "platform/ui/formhelpers.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

namespace posdata {

TfrmSelectAccountBooks::TfrmSelectAccountBooks(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择帐套"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    paintFormBackground(this);
    setFixedSize(437, 307);

    constexpr int panelHeight = 41;
    m_model = new DataSetModel(this);
    m_model->setColumns({{QStringLiteral("AccountBooksNAME"), QStringLiteral("帐套编码")},
                         {QStringLiteral("CORPNAME"), QStringLiteral("企业名称")}});

    TSFlatDBGrids1 = new QTableView(this);
    TSFlatDBGrids1->setGeometry(0, 0, 437, 307 - panelHeight);
    TSFlatDBGrids1->setModel(m_model);
    TSFlatDBGrids1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TSFlatDBGrids1->setSelectionMode(QAbstractItemView::SingleSelection);
    TSFlatDBGrids1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TSFlatDBGrids1->setShowGrid(true);
    TSFlatDBGrids1->verticalHeader()->setDefaultSectionSize(20);
    TSFlatDBGrids1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    TSFlatDBGrids1->setColumnWidth(0, 136);
    TSFlatDBGrids1->setColumnWidth(1, 265);

    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 307 - panelHeight, 437, panelHeight);
    btnOK1 = new QPushButton(QStringLiteral("选择"), Panel1);
    btnOK1->setGeometry(181, 8, 75, 25);
    btnOK1->setDefault(true);
    connect(btnOK1, &QPushButton::clicked, this, &QDialog::accept);

    // Connected after setModel, which creates the selection model. Another setModel call would
    // make a new one, and this handler would no longer be called.
    connect(TSFlatDBGrids1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                platform::DataSet *ds = dsAccountBooks.dataSet();
                // Rows count from 0 and records from 1, so row 2 is record 3. A record that is
                // already current is not set again.
                if (ds && ds->Active() && current.isValid() && ds->RecNo() != current.row() + 1)
                    ds->setRecNo(current.row() + 1);
            });
    platform::centerOnScreen(this);
}

// This body runs before QDialog deletes its children, so the grid still exists and can be
// detached.
TfrmSelectAccountBooks::~TfrmSelectAccountBooks()
{
    // The model must not outlive its reads of the dataset.
    TSFlatDBGrids1->setModel(nullptr);
    dsAccountBooks.setDataSet(nullptr);
}

void TfrmSelectAccountBooks::setAccountBooks(platform::DataSet *dataSet)
{
    dsAccountBooks.setDataSet(dataSet);
    m_model->setDataSet(dataSet);
    TSFlatDBGrids1->setColumnWidth(0, 136);
    TSFlatDBGrids1->setColumnWidth(1, 265);
    // A record number below 1 selects row 0; record 3 selects row 2. A closed or empty dataset
    // selects nothing.
    if (dataSet && dataSet->Active() && !dataSet->IsEmpty())
        selectRow(qMax(dataSet->RecNo(), 1) - 1);
}

void TfrmSelectAccountBooks::selectRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    // With no such row, the grid and the dataset stay where they are.
    if (!index.isValid())
        return;
    // Making the row current also fires currentRowChanged, and that handler moves the dataset.
    TSFlatDBGrids1->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace posdata
