#pragma once

#include "pos/frontend/sale/hungbills.h"

#include <QDialog>

class QTableWidget;

namespace posfront {

// The bill search list: bill codes with their commodity names; Enter takes
// the current row, Esc takes none.
class TSearchBill_Frm : public QDialog
{
    Q_OBJECT
public:
    // kind: 0 all bills, 1 saved bills, 2 hung bills.
    TSearchBill_Frm(const QList<BillListRow> &rows, int kind, QWidget *parent = nullptr);

    int SearchKind = 0;
    QString SelectedCode;
    QTableWidget *FlatDBGrid1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FlatDBGrid1KeyDown(int key);
};

} // namespace posfront
