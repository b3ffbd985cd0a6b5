#pragma once

// Asks for the name a new report is saved under; closes with OK only for a
// name no stored report has.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace userreport {

class ReportStore;

class TfrmInputRepName : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInputRepName(QWidget *owner = nullptr);

    // An empty name or "未命名" keeps the dialog open without a word; a name
    // too long for the table or already stored is refused with a message.
    void btnOKClick();

    // Where names are looked up; the data module's store by default.
    ReportStore *store = nullptr;

    QLineEdit *edtPrintStyleName;
    QPushButton *btnOK, *btnCancel;
};

} // namespace userreport
