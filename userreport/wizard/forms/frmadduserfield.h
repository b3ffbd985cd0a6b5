#pragma once

// One user-defined output field: its expression, result type and output name.

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace widgets {
class TComboBoxL;
}

namespace userreport {

class TRepQuery;

class TfrmAddUserField : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddUserField(QWidget *parent = nullptr);

    int Execute(TRepQuery &query);
    void sbExprClick();

    // The expression editor ("自定字段表达式", fields of the chosen views); false is a cancel.
    std::function<bool(TRepQuery &, QString &)> editExpression;

    QLineEdit *edtEName;
    QToolButton *sbExpr;
    widgets::TComboBoxL *cmbDataType;
    QLineEdit *edtOutputName;
    QPushButton *btnOK, *btnCancel;

private:
    TRepQuery *m_query = nullptr;
};

} // namespace userreport
