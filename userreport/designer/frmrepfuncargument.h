#pragma once

// The argument dialog of a report-function call: the function's syntax and
// description, and one row per argument the syntax names (at most five), each
// typed in or composed in a nested expression dialog. Enter moves to the next
// control instead of closing the dialog.

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace userreport {

class TRepQuery;

class TfrmRepFuncArgument : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TfrmRepFuncArgument(QWidget *owner = nullptr);

    // Borrowed; handed to the nested expression dialogs.
    void SetQuery(TRepQuery *query) { m_query = query; }

    // Reads the argument rows from lblSyntax. No arguments: mrOk at once, not
    // shown. Otherwise enables the rows (none when the syntax names more than
    // five) and returns the modal result (mrOk or mrCancel).
    int Execute();
    // The enabled rows' texts joined by ",", as typed.
    QString GetArguments() const;

    void sbArgumentClick(int row);

    QLabel *lblSyntax, *lblDescription;
    std::array<QLabel *, 5> lblArgument;
    std::array<QLineEdit *, 5> edtArgument;
    std::array<QToolButton *, 5> sbArgument;
    QPushButton *btnOK, *btnCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TRepQuery *m_query = nullptr;
};

} // namespace userreport
