#pragma once

// The catalogue of server functions an expression can call: a class tree, the
// functions of the chosen class, and the syntax and description of the
// highlighted one. A choice becomes call text through the argument dialog or,
// for "CASE", the CASE builder.

#include "userreport/formula/functionlibrary.h"

#include <QDialog>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace userreport {

class TRepQuery;

class TfrmInsertSQLFunc : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInsertSQLFunc(QWidget *owner = nullptr);

    // The text to insert ("ROUND(a,2) ", " CASE ... end "), empty when nothing
    // was chosen or a dialog was cancelled. Argument editors work in `mode`.
    QString Execute(TRepQuery &query, int mode);
    // Shows the catalogue; a copy of the chosen entry, null on Cancel.
    std::unique_ptr<TRepFunction> ChooseFunction();
    // The entry of the highlighted function, null when none is.
    std::unique_ptr<TRepFunction> chosenFunction() const;
    // The call text for a chosen entry: its argument dialog or the CASE builder.
    QString callText(const TRepFunction &function);

    void tvClassChange();
    void lstFuncsClick();

    QTreeWidget *tvClass;
    QListWidget *lstFuncs;
    QLabel *lblSyntax, *lblDescription;
    QPushButton *btnOK, *btnCancel;

private:
    TRepQuery *m_query = nullptr;
    int m_mode = 0;
};

} // namespace userreport
