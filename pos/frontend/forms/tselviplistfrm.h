#pragma once

#include "pos/frontend/sale/openbill.h"

#include <QDialog>
#include <QList>

class QTableWidget;

namespace posfront {

// Several members match the card text: Enter or a double click takes the
// highlighted one, Esc none.
class TSelVipListFrm : public QDialog
{
    Q_OBJECT
public:
    // Points and UsedPoints of the records are the rows' TotalAmount and DecAmount.
    TSelVipListFrm(const QList<TVIPCard> &members, QWidget *parent = nullptr);

    QTableWidget *FlatDBGrid1 = nullptr;
    // The row taken, -1 after Esc.
    int chosenRow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace posfront
