#pragma once

#include "pos/frontend/forms/picklist.h"
#include "pos/frontend/sale/openbill.h"

class QTableWidget;

namespace posfront {

// Several members match the card text: Enter or a double click takes the
// highlighted one, Esc none.
class TSelVipListFrm : public PickListDialog
{
    Q_OBJECT
public:
    // Points and UsedPoints of the records are the rows' TotalAmount and DecAmount.
    TSelVipListFrm(const QList<TVIPCard> &members, QWidget *parent = nullptr);

    QTableWidget *FlatDBGrid1 = nullptr;
};

} // namespace posfront
