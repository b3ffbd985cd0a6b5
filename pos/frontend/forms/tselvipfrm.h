#pragma once

#include "pos/frontend/sale/membercardentry.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace widgets {
class TTSCharEdit;
}

namespace posfront {

// The member card: a card number, or with the arrow button a name as well.
class TSelVipFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TSelVipFrm(QWidget *parent = nullptr);

    QLabel *lblCarNO = nullptr;
    widgets::TTSCharEdit *edtCardNO = nullptr;
    QLabel *lblName = nullptr;
    widgets::TTSCharEdit *edtName = nullptr;
    QPushButton *btnName = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *btnManager = nullptr;

    void btnNameClick();
    void BitBtn2Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    MemberCardEntry m_entry;
};

} // namespace posfront
