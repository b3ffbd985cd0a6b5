#pragma once

// The parameter picker of the expression editors: after OK the highlighted
// entry names the parameter; one added here is in the definition at once.

#include "userreport/wizard/forms/parameterlistview.h"

#include <QDialog>

class QPushButton;

namespace userreport {

class TfrmInsertParam : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInsertParam(QWidget *parent = nullptr);

    // Shows the picker; returns the modal result (QDialog::Accepted on OK).
    int Execute(TRepQuery &query);
    void start(TRepQuery &query);
    // The highlighted parameter's name, or empty.
    QString chosenName() const;

    bool AddParameter(const QString &name, const QString &dataType, const QString &description);
    void btnAddClick();

    QListWidget *lstParameters;
    QLabel *lblParameter, *lblDescription;
    QPushButton *BitBtn1, *BitBtn2, *btnAdd;

private:
    ParameterListView m_view;
    TRepQuery *m_query = nullptr;
};

} // namespace userreport
