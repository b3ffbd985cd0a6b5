/*
 * Builds a format tool bar, a colour dialog and the format menu items for one sheet and carries
 * out their commands on it. Each control leads to a handler that acts on book(), in many cases
 * through a free function such as ToggleHAlign that holds the actual rule. SyncFontBoxes and
 * SyncStyleButtons go the other way and set the controls from the sheet. The handlers share two
 * pieces of state: the border preset last chosen, and the one colour dialog that serves both fill
 * and font.
 */
#include "userreport/viewer/sheetformatcommands.h"

#include "platform/sheet/cellpainter.h"
#include "platform/sheet/f1bookproxy.h"
#include "platform/sheet/sheetview.h"
#include "platform/text/conversion.h"
#include "platform/ui/application.h"
#include "userreport/viewer/borderpresetpopup.h"
#include "userreport/viewer/frmalign.h"
#include "userreport/viewer/frmsetcell.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/viewer/sheetformatrules.h"
#include "userreport/viewer/toolbarglyphs.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace userreport {

namespace {

// Packs a colour with red in the lowest byte: orange (255, 128, 0) gives 0x0080FF. Alpha is
// dropped. ApplyFillColor and SetFontColor are given colours in this order, and colorFromBgr is
// used for the way back.
uint32_t bgrOf(const QColor &c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

} // namespace

SheetFormatCommands::SheetFormatCommands(platform::TF1BookProxy &sheet, QWidget *window)
    : SheetFormatCommands(sheet, window, Options())
{
}

// The window is the Qt parent of this object, the tool bar, the colour dialog and the actions, so
// it deletes them. The order in which widgets are added below is their order on the bar.
SheetFormatCommands::SheetFormatCommands(platform::TF1BookProxy &sheet, QWidget *window, Options options)
    : QObject(window)
    , m_sheet(sheet)
    , m_window(window)
    , m_borderTag(InitialBorderPreset)
{
    setObjectName(QStringLiteral("SheetFormatCommands"));
    tlbFormat = new QToolBar(QStringLiteral("常用"), window);
    tlbFormat->setObjectName(QStringLiteral("tlbFormat"));
    tlbFormat->setIconSize(QSize(16, 16));

    cboFontName = new QComboBox(tlbFormat);
    cboFontName->setObjectName(QStringLiteral("cboFontName"));
    cboFontName->setMaxVisibleItems(15);
    cboFontName->setMinimumContentsLength(14);
    // The width follows the 14 characters set above instead of the longest family name, which
    // could stretch the tool bar.
    cboFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    const QStringList families = QFontDatabase::families();
    cboFontName->addItems(families);
    cboFontName->setCurrentIndex(DefaultFontIndex(families));
    tlbFormat->addWidget(cboFontName);

    cboFontSize = new QComboBox(tlbFormat);
    cboFontSize->setObjectName(QStringLiteral("cboFontSize"));
    cboFontSize->setEditable(true);
    // A size typed by hand can be used but does not become an entry of the list.
    cboFontSize->setInsertPolicy(QComboBox::NoInsert);
    for (const char *size : { "8", "9", "10", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72" })
        cboFontSize->addItem(QString::fromLatin1(size));
    cboFontSize->setMinimumContentsLength(3);
    cboFontSize->setCurrentText(QStringLiteral("9"));
    tlbFormat->addWidget(cboFontSize);

    auto button = [this](const char *name, const QString &hint, Glyph glyph, bool checkable) {
        return addToolButton(tlbFormat, name, hint, glyph, checkable);
    };
    tlbFormat->addSeparator();
    btnBold = button("btnBold", QStringLiteral("加粗"), Glyph::Bold, true);
    btnItalic = button("btnItalic", QStringLiteral("倾斜"), Glyph::Italic, true);
    btnUnderline = button("btnUnderline", QStringLiteral("下划线"), Glyph::Underline, true);
    tlbFormat->addSeparator();
    btnLeft = button("btnLeft", QStringLiteral("左对齐"), Glyph::AlignLeft, true);
    btnCenter = button("btnCenter", QStringLiteral("居中"), Glyph::AlignCenter, true);
    btnRight = button("btnRight", QStringLiteral("右对齐"), Glyph::AlignRight, true);
    btnCenterAcrossCells = button("btnCenterAcrossCells", QStringLiteral("合并及居中"), Glyph::CenterAcross, true);
    tlbFormat->addSeparator();
    btnFillColor = button("btnFillColor", QStringLiteral("底色"), Glyph::FillColor, false);
    btnFontColor = button("btnFontColor", QStringLiteral("字体颜色"), Glyph::FontColor, false);
    // The glyph given here does not last: the next lines put the picture of the current preset in
    // its place, at 20 x 20 instead of the bar's 16 x 16.
    btnCellGrid = button("btnCellGrid", QStringLiteral("边框设置"), Glyph::Bold, false);
    btnCellGrid->setIcon(QIcon(borderPresetPicture(m_borderTag)));
    btnCellGrid->setIconSize(QSize(20, 20));
    btnCellGridList = button("btnCellGridList", QStringLiteral("边框设置"), Glyph::DropDown, false);
    btnCellGridList->setFixedWidth(12);

    PopupMenuEx2 = new BorderPresetPopup(window);
    // Kept for the life of the window, so the colour picked for a fill is also where the next font
    // colour dialog opens.
    ColorDialog1 = new QColorDialog(window);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));

    auto action = [window](const char *name, const QString &caption) {
        auto *a = new QAction(caption, window);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    CellAlignItem = action("CellAlignItem", QStringLiteral("单元格对齐方式"));
    CellBorderItem = action("CellBorderItem", QStringLiteral("单元格边框"));
    CellPattenItem = action("CellPattenItem", QStringLiteral("单元格图案"));
    RowHeightItem = action("RowHeightItem", QStringLiteral("行高…"));
    DefRowHeightItem = action("DefRowHeightItem", QStringLiteral("默认行高"));
    ColWidthItem = action("ColWidthItem", QStringLiteral("列宽…"));
    N5 = action("N5", QStringLiteral("自动适应列宽"));
    DefColWidthItem = action("DefColWidthItem", QStringLiteral("默认列宽"));
    N4 = action("N4", options.fontItemCaption);
    GridLineItem = action("GridLineItem", QStringLiteral("网格线"));
    GridLineItem->setCheckable(true);
    // Taken from the options and not read from the sheet, so the caller's option has to agree with
    // the sheet's grid lines.
    GridLineItem->setChecked(options.gridLinesChecked);

    using platform::guarded;
    // textActivated is emitted when the user picks or enters a value, not by setCurrentIndex or
    // setCurrentText. SyncFontBoxes relies on this: with a signal for every change, moving through
    // the sheet would write the font back to the cells.
    connect(cboFontName, &QComboBox::textActivated, this, guarded([this](const QString &) { cboFontNameChange(); }));
    connect(cboFontSize, &QComboBox::textActivated, this, guarded([this](const QString &) { cboFontSizeChange(); }));
    // setChecked does not emit clicked, so SyncStyleButtons and the handlers can set a button
    // without starting its command again.
    auto click = [this](QToolButton *b, void (SheetFormatCommands::*handler)()) {
        connect(b, &QToolButton::clicked, this, guarded([this, handler] { (this->*handler)(); }));
    };
    click(btnBold, &SheetFormatCommands::btnBoldClick);
    click(btnItalic, &SheetFormatCommands::btnItalicClick);
    click(btnUnderline, &SheetFormatCommands::btnUnderlineClick);
    click(btnLeft, &SheetFormatCommands::btnLeftClick);
    click(btnCenter, &SheetFormatCommands::btnCenterClick);
    click(btnRight, &SheetFormatCommands::btnRightClick);
    click(btnCenterAcrossCells, &SheetFormatCommands::btnCenterAcrossCellsClick);
    click(btnFillColor, &SheetFormatCommands::btnFillColorClick);
    click(btnFontColor, &SheetFormatCommands::btnFontColorClick);
    click(btnCellGrid, &SheetFormatCommands::btnCellGridClick);
    click(btnCellGridList, &SheetFormatCommands::btnCellGridListClick);
    connect(PopupMenuEx2, &BorderPresetPopup::presetChosen, this, guarded([this](int code) { MenuItem1Click(code); }));
    auto trigger = [this](QAction *a, void (SheetFormatCommands::*handler)()) {
        connect(a, &QAction::triggered, this, guarded([this, handler] { (this->*handler)(); }));
    };
    trigger(CellAlignItem, &SheetFormatCommands::CellAlignItemClick);
    trigger(CellBorderItem, &SheetFormatCommands::CellBorderItemClick);
    trigger(CellPattenItem, &SheetFormatCommands::CellPattenItemClick);
    trigger(RowHeightItem, &SheetFormatCommands::RowHeightItemClick);
    trigger(DefRowHeightItem, &SheetFormatCommands::DefRowHeightItemClick);
    trigger(ColWidthItem, &SheetFormatCommands::ColWidthItemClick);
    trigger(N5, &SheetFormatCommands::N5Click);
    trigger(DefColWidthItem, &SheetFormatCommands::DefColWidthItemClick);
    trigger(N4, &SheetFormatCommands::N4Click);
    trigger(GridLineItem, &SheetFormatCommands::GridLineItemClick);
    connect(m_sheet.book(), &platform::TF1Book::CancelEdit, this, [this](int, int) { F1BookCancelEdit(); });
    m_sheet.book()->setDialogParent(window);
}

SheetFormatCommands::~SheetFormatCommands() = default;

// Asks the proxy on each call and does not test for null, so the proxy must hold a book whenever a
// command runs. The constructor needs one too, for the CancelEdit connection.
platform::TF1Book &SheetFormatCommands::book()
{
    return *m_sheet.book();
}

// The actions stay the window's and are only shown by the menu, while the two submenus made here
// belong to the menu.
void SheetFormatCommands::addFormatMenuItems(QMenu *menu)
{
    menu->addAction(CellAlignItem);
    menu->addAction(CellBorderItem);
    menu->addAction(CellPattenItem);
    QMenu *rows = menu->addMenu(QStringLiteral("行 "));
    rows->addAction(RowHeightItem);
    rows->addAction(DefRowHeightItem);
    QMenu *cols = menu->addMenu(QStringLiteral("列 "));
    cols->addAction(ColWidthItem);
    cols->addAction(N5);
    cols->addAction(DefColWidthItem);
    menu->addAction(N4);
    menu->addAction(GridLineItem);
}

// Called after a choice in a font box, so that the next keys go to the cells and not to the box.
// Without a view it does nothing.
void SheetFormatCommands::focusSheet()
{
    if (m_sheet.view())
        m_sheet.view()->setFocus();
}

void SheetFormatCommands::cboFontNameChange()
{
    book().SetFontName(cboFontName->currentText());
    focusSheet();
}

void SheetFormatCommands::cboFontSizeChange()
{
    // The box is editable, so any typed text gets here; when StrToInt raises on it, neither the
    // sheet nor the focus changes.
    book().SetFontSize(platform::StrToInt(cboFontSize->currentText()));
    focusSheet();
}

void SheetFormatCommands::btnBoldClick()
{
    // ToggleFontStyle returns the style's new state and the button takes it over, whatever the
    // click did to its check mark. Italic and underline work the same way.
    btnBold->setChecked(ToggleFontStyle(book(), FontStyle::Bold));
}

void SheetFormatCommands::btnItalicClick()
{
    btnItalic->setChecked(ToggleFontStyle(book(), FontStyle::Italic));
}

void SheetFormatCommands::btnUnderlineClick()
{
    btnUnderline->setChecked(ToggleFontStyle(book(), FontStyle::Underline));
}

// Sets only the clicked button; SyncStyleButtons is what brings all four alignment buttons in
// line.
void SheetFormatCommands::alignClick(QToolButton *button, int code)
{
    // Checkable buttons turn over on the click; the sheet decides the state.
    button->setChecked(ToggleHAlign(book(), code));
}

void SheetFormatCommands::btnLeftClick()
{
    alignClick(btnLeft, HAlignLeft);
}

void SheetFormatCommands::btnCenterClick()
{
    alignClick(btnCenter, HAlignCenter);
}

void SheetFormatCommands::btnRightClick()
{
    alignClick(btnRight, HAlignRight);
}

void SheetFormatCommands::btnCenterAcrossCellsClick()
{
    alignClick(btnCenterAcrossCells, HAlignCenterAcross);
}

void SheetFormatCommands::btnFillColorClick()
{
    int pattern = 0;
    uint32_t fg = 0, bg = 0;
    // Read so that the dialog opens with the present background colour; the pattern and the
    // foreground come with the call and are not used.
    book().GetPattern(pattern, fg, bg);
    ColorDialog1->setCurrentColor(platform::colorFromBgr(bg));
    // Cancel leaves before the sheet is touched, and so does the ENoDisplay that runModal raises
    // without a display.
    if (runModal(*ColorDialog1) != QDialog::Accepted)
        return;
    ApplyFillColor(book(), bgrOf(ColorDialog1->currentColor()));
}

void SheetFormatCommands::btnFontColorClick()
{
    // The dialog opens with the colour it last had.
    if (runModal(*ColorDialog1) != QDialog::Accepted)
        return;
    book().SetFontColor(bgrOf(ColorDialog1->currentColor()));
}

void SheetFormatCommands::btnCellGridClick()
{
    // Repeats the preset last chosen from the list, or InitialBorderPreset until there is one; the
    // button's picture shows which.
    ApplyBorderPreset(book(), m_borderTag, BorderColor);
}

void SheetFormatCommands::btnCellGridListClick()
{
    // Right-aligned under the arrow, so the popup opens towards the sheet.
    const QPoint below = btnCellGridList->mapToGlobal(QPoint(btnCellGridList->width(), btnCellGridList->height()));
    // With the button's right edge at x = 500 and a popup 120 wide, the popup opens at x = 380 and
    // the right edges meet. sizeHint is used because a popup has no settled width before it is
    // first shown.
    PopupMenuEx2->popup(below - QPoint(PopupMenuEx2->sizeHint().width(), 0));
}

void SheetFormatCommands::MenuItem1Click(int code)
{
    // Presets run from 0 to BorderPresetCount - 1; with any other code the picture, the stored
    // preset and the sheet stay as they are.
    if (code < 0 || code >= BorderPresetCount)
        return;
    // Picture and stored preset change together, so the button shows what its next click will
    // apply. Both are set before the sheet is changed and stay set if that raises.
    btnCellGrid->setIcon(QIcon(borderPresetPicture(code)));
    m_borderTag = code;
    ApplyBorderPreset(book(), code, BorderColor);
}

void SheetFormatCommands::CellAlignItemClick()
{
    // The form lives only for this call; it gets the window as parent and works on the book it is
    // handed.
    TfrmAlign frmAlign(m_window);
    frmAlign.Execute(book());
}

void SheetFormatCommands::CellBorderItemClick()
{
    book().FormatCellsDlg(8);
}

void SheetFormatCommands::CellPattenItemClick()
{
    book().FormatCellsDlg(16);
}

void SheetFormatCommands::RowHeightItemClick()
{
    // Row height and column width share one form, and the SizeKind passed to Execute says which of
    // them is meant.
    TfrmSetCell frmSetCell(m_window);
    frmSetCell.Execute(book(), SizeKind::RowHeight);
}

void SheetFormatCommands::ColWidthItemClick()
{
    TfrmSetCell frmSetCell(m_window);
    frmSetCell.Execute(book(), SizeKind::ColWidth);
}

void SheetFormatCommands::DefRowHeightItemClick()
{
    DefaultRowHeights(book());
}

void SheetFormatCommands::DefColWidthItemClick()
{
    DefaultColWidths(book());
}

void SheetFormatCommands::N5Click()
{
    FitColWidths(book());
}

void SheetFormatCommands::N4Click()
{
    book().FormatDefaultFontDlg();
    // The selection keeps the font the boxes show, whatever the dialog did.
    cboFontNameChange();
    // Comes after the name, which is therefore already set should StrToInt raise on a typed size.
    cboFontSizeChange();
}

void SheetFormatCommands::GridLineItemClick()
{
    // A checkable action turns over before it emits triggered, so isChecked already gives the new
    // state.
    book().SetShowGridLines(GridLineItem->isChecked());
}

void SheetFormatCommands::F1BookCancelEdit()
{
    // An abandoned edit ends here, through the book's CancelEdit signal, and arrow movement is
    // allowed again.
    book().SetAllowArrows(true);
}

void SheetFormatCommands::SyncFontBoxes()
{
    // The names come from the box itself, so the index found below is an index into the box.
    QStringList entries;
    for (int i = 0; i < cboFontName->count(); ++i)
        entries << cboFontName->itemText(i);
    const int i = MatchingFontIndex(entries, book().FontName());
    // A font with no match in the list leaves both boxes, the size included, as they were.
    if (i < 0)
        return;
    cboFontName->setCurrentIndex(i);
    // The sheet's font size is divided by 20 for the box: 180 is shown as 9.
    cboFontSize->setCurrentText(QString::number(book().FontSize() / 20));
}

void SheetFormatCommands::SyncStyleButtons()
{
    // One reading of the sheet sets all seven buttons. pressedAlign holds a single code, so at
    // most one alignment button is down, and none when the code is not one of these four.
    const StyleButtonState s = StyleButtonsFor(book());
    btnLeft->setChecked(s.pressedAlign == HAlignLeft);
    btnCenter->setChecked(s.pressedAlign == HAlignCenter);
    btnRight->setChecked(s.pressedAlign == HAlignRight);
    btnCenterAcrossCells->setChecked(s.pressedAlign == HAlignCenterAcross);
    btnBold->setChecked(s.bold);
    btnItalic->setChecked(s.italic);
    btnUnderline->setChecked(s.underline);
}

} // namespace userreport
