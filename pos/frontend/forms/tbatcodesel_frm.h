#pragma once

#include "pos/frontend/sale/batchchoice.h"

#include <QDialog>

class QTableWidget;

namespace widgets {
class TTSCharEdit;
}

namespace posfront {

// The batches of a commodity for the line being sold (or returned): the edit
// follows the list, and the cashier may type a number the list lacks.
class TBatCodeSel_Frm : public QDialog
{
    Q_OBJECT
public:
    // The batches are read from the mode's database (server on line).
    TBatCodeSel_Frm(int commodityId, bool returnMode, int storeId, QWidget *parent = nullptr);
    // With the rows already read.
    TBatCodeSel_Frm(QList<BatchRow> rows, QWidget *parent = nullptr);

    QTableWidget *FlatDBGrid = nullptr;
    widgets::TTSCharEdit *BatchCodeEdit = nullptr;
    const BatchChoice &choice() const { return m_choice; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();

    BatchChoice m_choice;
};

// The batch number chosen, empty when the cashier pressed Esc.
QString ChooseBatchCode(int commodityId, int storeId, bool returnMode, QWidget *parent);

} // namespace posfront
