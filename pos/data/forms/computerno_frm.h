#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace posdata {

// Asks the cashier for the till number the administrator gave this register.
// Enter closes it with the trimmed number, Escape cancels; it has no close box.
class TComputerNo_Frm : public QDialog
{
    Q_OBJECT
public:
    explicit TComputerNo_Frm(QWidget *parent = nullptr);

    // The number as typed, trimmed.
    QString number() const;

    QLabel *Label1;
    QLabel *Label2;
    QLineEdit *Edit3;

public slots:
    void Edit3Enter();
};

} // namespace posdata
