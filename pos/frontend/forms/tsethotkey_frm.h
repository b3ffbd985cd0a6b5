#pragma once

#include "pos/frontend/sale/hotkeytable.h"

#include <QDialog>

class QTableWidget;
class QPushButton;

namespace posfront {

// Binds keys to functions by pressing them on a function's row; leaves only
// when every function has a key.
class TSetHotKey_Frm : public QDialog
{
    Q_OBJECT
public:
    explicit TSetHotKey_Frm(QWidget *parent = nullptr);

    QTableWidget *Sdbsetkey = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;

    // A key on the current row (virtual-key code, Alt held).
    void keyOnRow(int virtualKey, bool alt);
    void reload();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override { keyOnRow(0x1B, true); }

private:
    HotKeyTable m_table;
    HotKeyEditor m_editor;
    QList<int> m_ids;
};

} // namespace posfront
