#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace userreport {

// Asks for a report's new name; refuses only an empty one (the store checks the rest).
class TfrmReName : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReName(QWidget *parent = nullptr);

    QLineEdit *edtOldName;
    QLineEdit *edTUpgName;
    QPushButton *btnOk;
    QPushButton *btnCancel;

private:
    void btnOkClick();
};

} // namespace userreport
