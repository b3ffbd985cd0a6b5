#pragma once

// The arguments of a server function call: up to five expressions, as many
// rows open as the syntax line asks for.

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace userreport {

class TRepQuery;

class TfrmFuncArgument : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxArguments = 5;

    explicit TfrmFuncArgument(QWidget *owner = nullptr);

    // Opens the rows `lblSyntax` asks for and shows the dialog; a syntax
    // without arguments ("PI()") is OK at once, unshown. Argument editors
    // work in `mode`. Returns the modal result.
    int Execute(int mode);
    // Execute up to showing: true when the dialog has rows to show.
    bool start(int mode);
    // The open rows' texts joined by ",", as typed.
    QString BuildArguments() const;
    QStringList arguments() const;

    void sbArgumentClick(int row);

    // The definition the argument editors offer fields of; set before Execute.
    TRepQuery *Query = nullptr;

    QLabel *lblSyntax, *lblDescription;
    QLineEdit *edtArgument[MaxArguments];
    QToolButton *sbArgument[MaxArguments];
    QPushButton *btnOK, *btnCancel;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_mode = 0;
    int m_open = 0;
};

} // namespace userreport
