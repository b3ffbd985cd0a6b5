#pragma once

// The pattern dialog of "类似": a LIKE pattern and whether it uses the escape
// character "!".

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace userreport {

class TfrmInsertLike : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInsertLike(QWidget *owner = nullptr);

    // " 类似 'pattern' " (and " ESCAPE '!' " when ticked); empty for a blank pattern.
    QString piece() const;

    QLineEdit *edtLike;
    QCheckBox *CheckBox1;
    QPushButton *btnOK, *btnCancel;
};

} // namespace userreport
