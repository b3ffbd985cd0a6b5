#pragma once

// The CASE builder: the expression compared, the list of condition/return
// pairs and the value returned otherwise.

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace userreport {

class TRepQuery;

class TfrmCaseFunc : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCaseFunc(QWidget *owner = nullptr);

    // Shows the builder; expression editors work in `mode`. Returns the modal result.
    int Execute(TRepQuery &query, int mode);
    void start(TRepQuery &query, int mode);
    // " CASE  x  When 1 then a else  c end "
    QString BuildCaseText() const;

    void sbAddClick();
    void sbEditClick();
    void sbDeleteClick();
    // Refuses an empty When text, other value or pair list; otherwise closes with OK.
    void btnOKClick();

    QLineEdit *edtWhen, *edtOther;
    QToolButton *sbWhen, *SpeedButton4;
    QListWidget *ListBox1;
    QPushButton *sbAdd, *sbEdit, *sbDelete;
    QPushButton *btnOK, *btnCancel;

private:
    QStringList pairLines() const;

    TRepQuery *m_query = nullptr;
    int m_mode = 0;
};

} // namespace userreport
