#pragma once

// The report-function picker: the catalogue by class, the chosen function's
// syntax and description; OK hands back a copy of the chosen entry.

#include "userreport/formula/functionlibrary.h"

#include <QDialog>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace userreport {

class TfrmRepFunc : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // The catalogue comes from the plug-in's data module when there is one
    // (the built-ins and MAKEREPORTDEFINDFUNTION), otherwise the built-ins.
    explicit TfrmRepFunc(QWidget *owner = nullptr);
    TfrmRepFunc(std::unique_ptr<TKvFunctionLibrary> catalogue, QWidget *owner);
    ~TfrmRepFunc() override;

    // Shows the picker. On OK with a row selected, a copy of the first entry of
    // that name (letter case ignored) that belongs to the caller; otherwise null.
    std::unique_ptr<TRepFunction> Execute();

    const TKvFunctionLibrary &catalogue() const { return *m_catalogue; }

    void tvClassChange();
    void lstFuncsClick();

    QTreeWidget *tvClass;
    QListWidget *lstFuncs;
    QLabel *lblSyntax, *lblDescription;
    QPushButton *btnOK, *btnCancel;

private:
    void FormCreate();

    std::unique_ptr<TKvFunctionLibrary> m_catalogue;
};

} // namespace userreport
