/*
 * Builds read-only row grids and the dialog base that hosts one. A derived dialog makes a grid,
 * fills its cells and hands it to placeGrid, which must happen before an accepted result is read,
 * since chosenRow asks that grid for its row. Enter and Esc are routed from the grid to the
 * dialog.
 */
#include "pos/frontend/forms/picklist.h"

#include "components/widgets/figuredrawing.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace posfront {

QTableWidget *MakePickGrid(QWidget *parent, const QString &objectName, const PickColumns &columns, int rows)
{
    auto *grid = new QTableWidget(rows, int(columns.size()), parent);
    grid->setObjectName(objectName);
    for (int c = 0; c < columns.size(); ++c) {
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(columns.at(c).first));
        grid->setColumnWidth(c, columns.at(c).second);
    }
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    // The view does not take ownership of a delegate, so the grid is made its parent to have it
    // freed.
    grid->setItemDelegate(new widgets::FigureItemDelegate(grid));
    return grid;
}

void SetPickCell(QTableWidget *grid, int row, int column, const QString &text, bool number)
{
    auto *item = new QTableWidgetItem(text);
    if (number) {
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        item->setData(widgets::FigureRole, true);
    }
    // The grid takes ownership of the item and deletes one already in that cell.
    grid->setItem(row, column, item);
}

PickListDialog::PickListDialog(const QString &objectName, const QString &caption, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
}

void PickListDialog::placeGrid(QTableWidget *grid, int width, int height)
{
    m_grid = grid;
    // The first row is selected below, so Enter works at once without moving the highlight.
    grid->installEventFilter(this);
    if (grid->rowCount() > 0)
        grid->selectRow(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    resize(width, height);
    grid->setFocus();
}

int PickListDialog::chosenRow() const
{
    // A dialog that has not been closed yet also reads as not accepted and gives -1.
    if (result() != QDialog::Accepted)
        return -1;
    // After Enter an empty grid still gives 0, so callers must know that rows exist before using
    // the index.
    return m_grid->currentRow() < 0 ? 0 : m_grid->currentRow();
}

bool PickListDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Key preview: Enter and Esc belong to the form, not to the grid.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            keyPressEvent(static_cast<QKeyEvent *>(event));
            // Returning true keeps the grid from handling the same key again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PickListDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        accept();
    else if (event->key() == Qt::Key_Escape)
        reject();
    else
        QDialog::keyPressEvent(event);
}

} // namespace posfront
