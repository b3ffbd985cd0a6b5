#pragma once

// The formatting commands both sheet windows share (the report viewer and the
// print-style designer): the "常用" tool bar (font name and size, bold,
// italic, underline, alignment, fill and font colour, border presets) and the
// items of the Format menu (alignment dialog, border and pattern pages, row
// height and column width, default and fitted sizes, font dialog, grid
// lines), and the tool-bar state that follows the active cell. The window
// puts the tool bar and the items where it wants them; every command acts on
// the selection of its sheet and changes nothing else.

#include <QObject>
#include <QString>
#include <cstdint>

class QAction;
class QColorDialog;
class QComboBox;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

namespace platform {
class TF1Book;
class TF1BookProxy;
}

namespace userreport {

class BorderPresetPopup;

class SheetFormatCommands : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // The grid-line item starts checked in the designer, unchecked in the viewer.
        bool gridLinesChecked = false;
        // "字体设置" in the viewer, "字体设置..." in the designer.
        QString fontItemCaption = QStringLiteral("字体设置");
    };

    // The tool bar, the actions and the dialogs belong to `window`; `sheet` outlives them.
    SheetFormatCommands(platform::TF1BookProxy &sheet, QWidget *window, Options options);
    SheetFormatCommands(platform::TF1BookProxy &sheet, QWidget *window);
    ~SheetFormatCommands() override;

    platform::TF1Book &book();

    // Adds the Format menu's items after the number-format item, in order:
    // 单元格对齐方式, 单元格边框, 单元格图案, "行 " and "列 " submenus, 字体设置, 网格线.
    void addFormatMenuItems(QMenu *menu);

    // The "常用" tool bar and its controls.
    QToolBar *tlbFormat;
    QComboBox *cboFontName, *cboFontSize;
    QToolButton *btnBold, *btnItalic, *btnUnderline;
    QToolButton *btnLeft, *btnCenter, *btnRight, *btnCenterAcrossCells;
    QToolButton *btnFillColor, *btnFontColor;
    // The border button applies the preset in its tag (`borderTag`); the arrow beside it opens the popup.
    QToolButton *btnCellGrid, *btnCellGridList;
    BorderPresetPopup *PopupMenuEx2;
    QColorDialog *ColorDialog1;

    // The Format menu's items.
    QAction *CellAlignItem, *CellBorderItem, *CellPattenItem;
    QAction *RowHeightItem, *DefRowHeightItem;
    QAction *ColWidthItem, *N5, *DefColWidthItem;
    QAction *N4, *GridLineItem;

    // Black, fixed for the window's life.
    uint32_t BorderColor = 0;
    int borderTag() const { return m_borderTag; }

    // Commands.
    void cboFontNameChange();
    void cboFontSizeChange();
    void btnBoldClick();
    void btnItalicClick();
    void btnUnderlineClick();
    void btnLeftClick();
    void btnCenterClick();
    void btnRightClick();
    void btnCenterAcrossCellsClick();
    void btnFillColorClick();
    void btnFontColorClick();
    void btnCellGridClick();
    void btnCellGridListClick();
    void MenuItem1Click(int code);
    void CellAlignItemClick();
    void CellBorderItemClick();
    void CellPattenItemClick();
    void RowHeightItemClick();
    void ColWidthItemClick();
    void DefRowHeightItemClick();
    void DefColWidthItemClick();
    void N5Click();
    void N4Click();
    void GridLineItemClick();
    void F1BookCancelEdit();

    // Tool-bar state from the active cell.
    void SyncFontBoxes();
    void SyncStyleButtons();

private:
    void alignClick(QToolButton *button, int code);
    void focusSheet();

    platform::TF1BookProxy &m_sheet;
    QWidget *m_window;
    int m_borderTag;
};

} // namespace userreport
