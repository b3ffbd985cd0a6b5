#pragma once

#include <QDialog>
#include <cstdint>

class QComboBox;
class QPushButton;
class QTabWidget;

// The control's cell format dialog: a borders page (page flag 8) and a patterns page (flag 16).
// It opens on the active cell's format and writes to the selection on apply().

namespace platform {

class TF1Book;

class FormatCellsDialog : public QDialog
{
    Q_OBJECT

public:
    enum Page { BorderPage = 8, PatternPage = 16 };

    FormatCellsDialog(TF1Book &book, int pages, QWidget *parent = nullptr);

    void apply();

    // Index 0 of each style box leaves that side as it is.
    QComboBox *outlineStyle = nullptr;
    QComboBox *leftStyle = nullptr;
    QComboBox *rightStyle = nullptr;
    QComboBox *topStyle = nullptr;
    QComboBox *bottomStyle = nullptr;
    QComboBox *patternKind = nullptr; // 0 none, 1 solid
    uint32_t borderColor = 0;
    uint32_t patternColor = 0xFFFFFF;
    QTabWidget *tabs = nullptr;

    // Style code of a box's entry (-1 for "unchanged").
    static int styleOfIndex(int index);

private:
    QPushButton *colorButton(QWidget *page, uint32_t &color);
    void chooseColor(QPushButton *button, uint32_t &color);
    TF1Book &m_book;
    int m_pages;
};

} // namespace platform
