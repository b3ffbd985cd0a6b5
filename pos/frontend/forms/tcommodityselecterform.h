#pragma once

#include <QDialog>
#include <QList>
#include <QSqlRecord>

class QTableWidget;

namespace posfront {

// Several catalogue rows for one code (units, prices or commodities): Enter
// takes the highlighted row, Esc none.
class TCommoditySelecterForm : public QDialog
{
    Q_OBJECT
public:
    TCommoditySelecterForm(const QList<QSqlRecord> &rows, QWidget *parent = nullptr);

    QTableWidget *FlatDBGrid1 = nullptr;
    // The row under the cursor.
    int chosenRow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace posfront
