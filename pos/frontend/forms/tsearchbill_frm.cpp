/*
 * Lists bills for the cashier to pick one. The constructor fills the grid from rows the caller has
 * already read, so no database is touched here. Enter, Esc and cell activation all end in
 * FlatDBGrid1KeyDown, which sets SelectedCode before it closes the dialog; the caller reads the
 * choice from there.
 */
#include "pos/frontend/forms/tsearchbill_frm.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace posfront {

TSearchBill_Frm::TSearchBill_Frm(const QList<BillListRow> &rows, int kind, QWidget *parent)
    : QDialog(parent)
    , SearchKind(kind)
{
    setObjectName(QStringLiteral("SearchBill_Frm"));
    // Kinds 0 and 1 have their own suffix; any other value is titled as hung bills.
    const QString suffix = kind == 0 ? QStringLiteral("---所有单据") : kind == 1 ? QStringLiteral("---未挂起单据") : QStringLiteral("---挂起单据");
    setWindowTitle(QStringLiteral("查找单据") + suffix);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    FlatDBGrid1 = new QTableWidget(int(rows.size()), 2, this);
    FlatDBGrid1->setObjectName(QStringLiteral("FlatDBGrid1"));
    FlatDBGrid1->setHorizontalHeaderLabels({ QStringLiteral("单号"), QStringLiteral("货品清单") });
    FlatDBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    FlatDBGrid1->horizontalHeader()->setStretchLastSection(true);
    FlatDBGrid1->setColumnWidth(0, 180);
    FlatDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    FlatDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    FlatDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlatDBGrid1->verticalHeader()->setDefaultSectionSize(22);
    for (int r = 0; r < rows.size(); ++r) {
        FlatDBGrid1->setItem(r, 0, new QTableWidgetItem(rows.at(r).code));
        FlatDBGrid1->setItem(r, 1, new QTableWidgetItem(rows.at(r).names));
    }
    // A bill number is read whole: its column takes the widest one.
    FlatDBGrid1->resizeColumnToContents(0);
    // 180 is the least width: contents needing 150 leave the column at 180, and contents needing
    // 230 widen it to 230.
    FlatDBGrid1->setColumnWidth(0, std::max(180, FlatDBGrid1->columnWidth(0)));
    // The first row becomes current, so Enter works at once. An empty list has no current row.
    if (!rows.isEmpty())
        FlatDBGrid1->selectRow(0);
    FlatDBGrid1->installEventFilter(this);
    connect(FlatDBGrid1, &QTableWidget::cellActivated, this, [this] { FlatDBGrid1KeyDown(Qt::Key_Return); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FlatDBGrid1);
    resize(560, 360);
}

void TSearchBill_Frm::FlatDBGrid1KeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int row = FlatDBGrid1->currentRow();
        // Without a current row the code is empty, so Enter on an empty list gives the caller the
        // same answer as Esc, although the dialog is accepted.
        SelectedCode = row >= 0 && FlatDBGrid1->item(row, 0) ? FlatDBGrid1->item(row, 0)->text() : QString();
        accept();
    } else if (key == Qt::Key_Escape) {
        SelectedCode.clear();
        reject();
    }
}

void TSearchBill_Frm::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Taken before QDialog's own handling, which would close on Esc without passing through the
    // code that sets SelectedCode.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        FlatDBGrid1KeyDown(key);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace posfront
