/*
 * Builds an edit bar and a sheet view over one workbook and keeps the bar in step with it. The
 * workbook's SelChange and Changed signals both lead to syncEditBar, which shows the active cell's
 * name and entry; Return in the entry field goes the other way through commitEntry, which writes
 * the text to the active cell.
 */
#include "platform/sheet/f1bookproxy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/sheet/sheetview.h"

namespace platform {

TF1BookProxy::TF1BookProxy(QWidget *parent)
    : QWidget(parent)
{
    m_book.setDialogParent(this);
    m_editBar = new QWidget(this);
    m_cellName = new QLabel(m_editBar);
    m_cellName->setMinimumWidth(70);
    m_cellName->setFrameShape(QFrame::StyledPanel);
    m_entry = new QLineEdit(m_editBar);
    auto *bar = new QHBoxLayout(m_editBar);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->addWidget(m_cellName);
    bar->addWidget(m_entry, 1);
    m_view = new TF1BookView(&m_book, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_editBar);
    layout->addWidget(m_view, 1);
    setFocusProxy(m_view);

    connect(&m_book, &TF1Book::SelChange, this, &TF1BookProxy::syncEditBar);
    connect(&m_book, &TF1Book::Changed, this, &TF1BookProxy::syncEditBar);
    connect(m_entry, &QLineEdit::returnPressed, this, &TF1BookProxy::commitEntry);
    syncEditBar();
}

void TF1BookProxy::syncEditBar()
{
    m_editBar->setVisible(m_book.ShowEditBar());
    m_cellName->setText(cellName(m_book.Row(), m_book.Col()));
    // While the field has focus the user may be typing, and a sync would overwrite the unfinished
    // text.
    if (!m_entry->hasFocus())
        m_entry->setText(m_book.EntryRC(m_book.Row(), m_book.Col()));
    m_entry->setReadOnly(m_book.EnableProtection());
}

void TF1BookProxy::commitEntry()
{
    // Read once, so both notifications and the write name the same cell even if a slot moves the
    // selection.
    const int row = m_book.Row(), col = m_book.Col();
    m_book.notifyStartEdit(row, col);
    m_book.SetEntryRC(row, col, m_entry->text());
    m_book.notifyEndEdit(row, col);
    m_view->setFocus();
}

} // namespace platform
