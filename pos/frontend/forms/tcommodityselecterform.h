#pragma once

#include "pos/frontend/forms/picklist.h"

#include <QSqlRecord>

class QTableWidget;

namespace posfront {

// Several catalogue rows for one code (units, prices or commodities): Enter
// takes the highlighted row, Esc none.
class TCommoditySelecterForm : public PickListDialog
{
    Q_OBJECT
public:
    TCommoditySelecterForm(const QList<QSqlRecord> &rows, QWidget *parent = nullptr);

    QTableWidget *FlatDBGrid1 = nullptr;
};

} // namespace posfront
