#pragma once

#include <QDialog>

class QLineEdit;

namespace posdata {
class TDtMdStartUp;
}

namespace posfront {

class CodeCombo;

// Change of cashier and shift: the leaving cashier proves who he is, the
// coming one logs in with his shift.
class TChange_Frm : public QDialog
{
    Q_OBJECT
public:
    TChange_Frm(posdata::TDtMdStartUp *module, QWidget *parent = nullptr);

    CodeCombo *CECode = nullptr;
    QLineEdit *CEPass = nullptr;
    CodeCombo *DBLCClass = nullptr;
    CodeCombo *DBCBUpgOperate = nullptr;
    QLineEdit *EdUpgOperatePassWord = nullptr;
    CodeCombo *DBLCUpgClass = nullptr;

    // The leaving cashier's code, password and shift; when they do not match
    // he is told so and sent back to his code.
    bool leavingConfirmed();
    // Enter in the new shift box.
    void newCashierConfirmed();
    // The third failed check: the program must end.
    bool endProgram() const { return m_endProgram; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool askClose();

    posdata::TDtMdStartUp *m_module;
    bool m_endProgram = false;
};

} // namespace posfront
