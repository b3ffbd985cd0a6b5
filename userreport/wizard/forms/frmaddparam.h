#pragma once

// Adds or edits one report parameter: name, data type and description. The
// opener reads the fields; "继续新增" adds through the opener's callback.

#include <QDialog>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace widgets {
class TComboBoxL;
}

namespace userreport {

class TfrmAddParam : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddParam(QWidget *parent = nullptr);

    // Fills the fields; a data type not in the list leaves "字符" chosen.
    void setParameter(const QString &name, const QString &dataType, const QString &description);
    QString name() const;
    QString dataType() const;
    QString description() const;

    void btnSaveThenAddClick();

    // Called by "继续新增"; true empties the name and description for the next one.
    std::function<bool(const QString &, const QString &, const QString &)> saveThenAdd;

    QLineEdit *edtParameter;
    widgets::TComboBoxL *cbDataType;
    QPlainTextEdit *memDescription;
    QPushButton *btnOK, *btnCancel, *btnSaveThenAdd;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace userreport
