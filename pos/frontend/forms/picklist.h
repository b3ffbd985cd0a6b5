#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <utility>

class QTableWidget;

// The register's pick lists: a read-only grid of whole rows where Enter takes
// the highlighted row and Esc none, whichever control has the focus.

namespace posfront {

// Titles and widths of a pick list's columns.
using PickColumns = QList<std::pair<QString, int>>;

// A grid for picking whole rows, with its columns and empty rows.
QTableWidget *MakePickGrid(QWidget *parent, const QString &objectName, const PickColumns &columns, int rows);
// A cell's text; numbers are right-aligned and drawn by the figure rule, texts (codes made of
// digits too) as texts.
void SetPickCell(QTableWidget *grid, int row, int column, const QString &text, bool number = false);

class PickListDialog : public QDialog
{
    Q_OBJECT
public:
    // The highlighted row (the first when none is), -1 when the list was left with Esc.
    int chosenRow() const;

protected:
    PickListDialog(const QString &objectName, const QString &caption, QWidget *parent);
    // Fills the dialog with the grid and gives it the focus.
    void placeGrid(QTableWidget *grid, int width, int height);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTableWidget *m_grid = nullptr;
};

} // namespace posfront
