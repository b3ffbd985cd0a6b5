#pragma once

#include <QWidget>

#include "platform/sheet/f1book.h"

class QLabel;
class QLineEdit;

// The spreadsheet control as a window puts it on a form: the edit bar (cell name and entry)
// above the sheet view, over one workbook that it owns.

namespace platform {

class TF1BookView;

class TF1BookProxy : public QWidget
{
    Q_OBJECT

public:
    explicit TF1BookProxy(QWidget *parent = nullptr);

    TF1Book *book() { return &m_book; }
    const TF1Book *book() const { return &m_book; }
    TF1Book *operator->() { return &m_book; }
    TF1BookView *view() const { return m_view; }
    QWidget *editBar() const { return m_editBar; }
    QLineEdit *entryEdit() const { return m_entry; }

private:
    void syncEditBar();
    void commitEntry();

    TF1Book m_book;
    QWidget *m_editBar = nullptr;
    QLabel *m_cellName = nullptr;
    QLineEdit *m_entry = nullptr;
    TF1BookView *m_view = nullptr;
};

} // namespace platform
