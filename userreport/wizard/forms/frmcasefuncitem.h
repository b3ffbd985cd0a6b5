#pragma once

// One condition value and its return value of the CASE builder.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace userreport {

class TRepQuery;

class TfrmCaseFuncItem : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCaseFuncItem(QWidget *owner = nullptr);

    // A new pair; the two texts are written only on OK. Returns the modal result.
    int AddItem(TRepQuery &query, int mode, QString &value, QString &result);
    // The same, starting from the given texts.
    int EditItem(TRepQuery &query, int mode, QString &value, QString &result);

    // Refuses a blank value or result; otherwise closes with OK.
    void btnOKClick();

    QLineEdit *edtCase, *edtThen;
    QToolButton *SpeedButton4, *SpeedButton1;
    QPushButton *btnOK, *btnCancel;

private:
    int run(TRepQuery &query, int mode, QString &value, QString &result);

    TRepQuery *m_query = nullptr;
    int m_mode = 0;
};

} // namespace userreport
