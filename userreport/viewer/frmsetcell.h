#pragma once

// The row-height / column-width dialog: one size in centimetres for every
// row or column of the selection. A text that is not a size the sheet can
// keep leaves the dialog open with a message; nothing is written then.

#include "userreport/viewer/sheetformatrules.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class TF1Book;
}

namespace userreport {

class TfrmSetCell : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetCell(QWidget *parent = nullptr);

    // Shows the active row's height (the active column's width) and on OK sets
    // the selection's rows (columns). Returns the modal result.
    int Execute(platform::TF1Book &book, SizeKind kind);
    // Execute without the modal run.
    void load(const platform::TF1Book &book, SizeKind kind);
    void apply(platform::TF1Book &book) const;

    // The twips of the typed size, checked when OK was pressed.
    int twips() const { return m_twips; }

    QLabel *Label1, *Label2;
    QLineEdit *Edit1;
    QPushButton *BitBtn1, *BitBtn2;

    void accept() override;

private:
    SizeKind m_kind = SizeKind::RowHeight;
    int m_twips = 0;
};

} // namespace userreport
