#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace posfront {

// The stored-value card password form of the start-up set: created hidden
// and never shown (the password is asked where the card pays).
class TIcCardFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TIcCardFrm(QWidget *parent = nullptr);

    QLineEdit *Password = nullptr;
    QPushButton *Button1 = nullptr;
};

} // namespace posfront
