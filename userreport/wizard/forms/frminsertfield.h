#pragma once

// The view/field picker of the expression dialogs: a data view (or the query
// result) on the left, its fields on the right. After OK the caller reads the
// highlighted entries.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace platform {
class Database;
}

namespace userreport {

class TRepQuery;

class TfrmInsertField : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInsertField(QWidget *owner = nullptr);

    // Lists the views of `mode` (1: the definition's views, 2: "查询结果")
    // with the first one's fields, shows the picker modally and returns the
    // modal result (QDialog::Accepted on OK). Raises ENoDisplay without a display.
    int Execute(const TRepQuery &query, int mode);
    // Execute without showing.
    void start(const TRepQuery &query, int mode);
    // Lists the fields of the highlighted view, the first highlighted.
    void lstViewsClick();

    // The highlighted entries, empty when there is none.
    QString chosenView() const;
    QString chosenField() const;
    // " [view.field] ", empty unless both lists have a highlighted entry.
    QString chosenPiece() const;

    // Where mode 1 reads the catalogue; the data module's database by default.
    platform::Database *database = nullptr;

    QListWidget *lstViews, *lstFields;
    QPushButton *btnOK, *btnCancel;

private:
    const TRepQuery *m_query = nullptr;
    int m_mode = 0;
};

} // namespace userreport
