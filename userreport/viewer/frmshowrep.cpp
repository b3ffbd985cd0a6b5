/*
 * Shows a report sheet in a main window and wires menus, tool bars and file dialogs to the one
 * book behind F1Book. The constructor goes from the sheet to the format commands, actions, bars,
 * menus and dialogs, and connects the book's signals last, because later steps use what earlier
 * ones made. Menu items and the buttons of tlbStandard run the same actions. Selection changes
 * refresh the format bar unless Filling is set. ShowModal waits in an event loop of its own, and
 * m_loop points to it so that closing the window can end the wait.
 */
#include "userreport/viewer/frmshowrep.h"

#include "platform/sheet/f1bookproxy.h"
#include "platform/sheet/sheetview.h"
#include "platform/ui/application.h"
#include "platform/ui/formhelpers.h"
#include "userreport/designer/frmuserreppagesetup.h"
#include "userreport/designer/numberformatcommands.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/viewer/reportfiletypes.h"
#include "userreport/viewer/sheetformatcommands.h"
#include "userreport/viewer/toolbarglyphs.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QMenuBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

namespace userreport {

namespace {

// Builds a dialog that the window keeps and reuses for each run of its command. The order of the
// entries in `filter` matters, because the open and save commands turn the selected entry's
// position into a file type.
QFileDialog *fileDialog(QWidget *parent, const char *name, const QString &title, const QString &filter,
    QFileDialog::AcceptMode mode)
{
    auto *d = new QFileDialog(parent, title);
    d->setObjectName(QString::fromLatin1(name));
    d->setAcceptMode(mode);
    // Opening needs a file that exists; saving must also accept a name that does not exist yet.
    d->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    d->setNameFilters(nameFilters(filter));
    // The default suffix comes from the first filter entry. Qt appends it to a typed name that has
    // no suffix.
    d->setDefaultSuffix(filterSuffix(filter, 1));
    d->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return d;
}

// The file the user chose, or empty after Cancel.
QString chosenFile(QFileDialog &dialog)
{
    // value(0) gives an empty string for an empty list, so callers have a single test for both
    // Cancel and no file.
    return runModal(dialog) == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace

TfrmShowRep::TfrmShowRep(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmShowRep"));
    setWindowTitle(QStringLiteral("报表"));
    resize(900, 600);
    F1Book = new platform::TF1BookProxy(this);
    F1Book->setObjectName(QStringLiteral("F1Book"));
    setCentralWidget(F1Book);
    // Takes the proxy by reference, so F1Book has to be built first; the format bar and the format
    // menu items further down come from this object.
    formatCommands = new SheetFormatCommands(*F1Book, this);

    using platform::guarded;
    // The object name equals the member's name and lets the action be found by it. A shortcut
    // works only once the action sits in a widget, here the menus built below. Without `keys` the
    // action has no shortcut.
    auto action = [this](const char *name, const QString &caption, const QKeySequence &keys = {}) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        return a;
    };
    // Commands connected here all pass through platform::guarded, so a new one should be connected
    // with `on` too and not directly.
    auto on = [this](QAction *a, std::function<void()> command) {
        connect(a, &QAction::triggered, this, guarded([command = std::move(command)] { command(); }));
    };
    // The lambdas below hold on to the book behind this reference, not to the proxy. The proxy
    // must therefore keep the same book for as long as the window can trigger actions.
    platform::TF1Book &book = sheet();

    // 文件
    menuOpen = action("menuOpen", QStringLiteral("打开(&O)"), QKeySequence(QStringLiteral("Ctrl+O")));
    menuSaveAsExcel = action("menuSaveAsExcel", QStringLiteral("导出&Excel"), QKeySequence(QStringLiteral("Ctrl+S")));
    menuSaveAs = action("menuSaveAs", QStringLiteral("另存为..."));
    menuSetPrintArea = action("menuSetPrintArea", QStringLiteral("&1. 设置打印区域"));
    menuClearPrintArea = action("menuClearPrintArea", QStringLiteral("&2. 清除打印区域"));
    menuSetPrintTitle = action("menuSetPrintTitle", QStringLiteral("&1. 设置页面标题"));
    menuClearPrintTitle = action("menuClearPrintTitle", QStringLiteral("&2. 清除打印标题"));
    menuPageSetup = action("menuPageSetup", QStringLiteral("页面设置"));
    menuTsReportPreview = action("menuTsReportPreview", QStringLiteral("打印预览"));
    menuPrint = action("menuPrint", QStringLiteral("打印"));
    N12 = action("N12", QStringLiteral("退出 &Q"), QKeySequence(QStringLiteral("Ctrl+Q")));
    on(menuOpen, [this] { menuOpenClick(); });
    on(menuSaveAsExcel, [this] { menuSaveAsExcelClick(); });
    on(menuSaveAs, [this] { menuSaveAsClick(); });
    on(menuSetPrintArea, [&book] { book.SetPrintAreaFromSelection(); });
    on(menuClearPrintArea, [&book] { book.SetPrintArea(QString()); });
    on(menuSetPrintTitle, [&book] { book.SetPrintTitlesFromSelection(); });
    on(menuClearPrintTitle, [&book] { book.SetPrintTitles(QString()); });
    on(menuPageSetup, [this] { menuPageSetupClick(); });
    on(menuTsReportPreview, [&book] { book.FilePrintPreview(); });
    on(menuPrint, [&book] { book.FilePrint(true); });
    // Goes through closeEvent like the title bar's close button, so a modal run ends the same way.
    on(N12, [this] { close(); });

    // 编辑
    menuCute = action("menuCute", QStringLiteral("剪切"), QKeySequence(QStringLiteral("Ctrl+X")));
    menuCopy = action("menuCopy", QStringLiteral("拷贝"), QKeySequence(QStringLiteral("Ctrl+C")));
    mneuPaste = action("mneuPaste", QStringLiteral("粘贴"), QKeySequence(QStringLiteral("Ctrl+V")));
    menuClear = action("menuClear", QStringLiteral("清除..."));
    N86 = action("N86", QStringLiteral("向右"));
    N87 = action("N87", QStringLiteral("向下"));
    N88 = action("N88", QStringLiteral("整行"));
    N89 = action("N89", QStringLiteral("整列"));
    menuRemoveRow = action("menuRemoveRow", QStringLiteral("删除行"));
    menuRemoveCol = action("menuRemoveCol", QStringLiteral("删除列"));
    menuDeleteSheet = action("menuDeleteSheet", QStringLiteral("删除工作表"));
    on(menuCute, [&book] { book.EditCut(); });
    on(menuCopy, [&book] { book.EditCopy(); });
    on(mneuPaste, [&book] { book.EditPaste(); });
    on(menuClear, [&book] { book.EditClear(platform::F1ClearAll); });
    on(N86, [&book] { book.EditDelete(platform::F1ShiftHorizontal); });
    on(N87, [&book] { book.EditDelete(platform::F1ShiftVertical); });
    on(N88, [&book] { book.EditDelete(platform::F1ShiftRows); });
    on(N89, [&book] { book.EditDelete(platform::F1ShiftCols); });
    // These two do the same as N88 and N89; they only stand one menu level higher. A change to one
    // pair belongs in the other as well.
    on(menuRemoveRow, [&book] { book.EditDelete(platform::F1ShiftRows); });
    on(menuRemoveCol, [&book] { book.EditDelete(platform::F1ShiftCols); });
    on(menuDeleteSheet, [&book] { book.EditDeleteSheets(); });

    // 视图
    mnuViewStandard = action("mnuViewStandard", QStringLiteral("常用"));
    mnuViewFormat = action("mnuViewFormat", QStringLiteral("格式"));
    mnuViewFormulaBar = action("mnuViewFormulaBar", QStringLiteral("输入栏"));
    for (QAction *a : { mnuViewStandard, mnuViewFormat, mnuViewFormulaBar }) {
        // The check marks start on and are set before the commands are connected. Qt flips a
        // checkable action before it emits triggered, so the click handlers read the new state
        // from isChecked().
        a->setCheckable(true);
        a->setChecked(true);
    }
    on(mnuViewStandard, [this] { mnuViewStandardClick(); });
    on(mnuViewFormat, [this] { mnuViewFormatClick(); });
    on(mnuViewFormulaBar, [this] { mnuViewFormulaBarClick(); });

    // 插入
    N60 = action("N60", QStringLiteral("活动单元格右移"));
    N79 = action("N79", QStringLiteral("活动单元格下移"));
    N80 = action("N80", QStringLiteral("整行"));
    N84 = action("N84", QStringLiteral("整列"));
    N76 = action("N76", QStringLiteral("工作表"));
    on(N60, [&book] { book.EditInsert(platform::F1ShiftHorizontal); });
    on(N79, [&book] { book.EditInsert(platform::F1ShiftVertical); });
    on(N80, [&book] { book.EditInsert(platform::F1ShiftRows); });
    on(N84, [&book] { book.EditInsert(platform::F1ShiftCols); });
    on(N76, [&book] { book.EditInsertSheets(); });


    // 帮助
    FHelpItem = action("FHelpItem", QStringLiteral("帮助"), QKeySequence(Qt::Key_F1));
    FAboutItem = action("FAboutItem", QStringLiteral("关于…"));

    // Tool bars: "常用" on the first row, "文件" and "格式" on the second.
    tlbFormat = formatCommands->tlbFormat;
    // The order of these calls is the layout: the break sends the bars added after it to a second
    // row.
    addToolBar(Qt::TopToolBarArea, tlbFormat);
    addToolBarBreak(Qt::TopToolBarArea);
    tlbStandard = new QToolBar(QStringLiteral("文件"), this);
    tlbStandard->setObjectName(QStringLiteral("tlbStandard"));
    tlbStandard->setIconSize(QSize(16, 16));
    auto button = [this](const char *name, const QString &hint, Glyph glyph, QAction *command) {
        QToolButton *b = addToolButton(tlbStandard, name, hint, glyph);
        // A click triggers the menu's action instead of calling the command itself, so button and
        // menu item share one path, including the guard set up by `on`.
        connect(b, &QToolButton::clicked, command, &QAction::trigger);
        return b;
    };
    btnOpen = button("btnOpen", QStringLiteral("打开"), Glyph::Open, menuOpen);
    btnSave = button("btnSave", QStringLiteral("另存为..."), Glyph::Save, menuSaveAs);
    btnSaveToExcel = button("btnSaveToExcel", QStringLiteral("存盘"), Glyph::SaveExcel, menuSaveAsExcel);
    tlbStandard->addSeparator();
    btnPrint = button("btnPrint", QStringLiteral("打印"), Glyph::Print, menuPrint);
    btnTsReportPreview = button("btnTsReportPreview", QStringLiteral("打印预览"), Glyph::Preview, menuTsReportPreview);
    tlbStandard->addSeparator();
    btnCute = button("btnCute", QStringLiteral("剪切"), Glyph::Cut, menuCute);
    btnCopy = button("btnCopy", QStringLiteral("拷贝"), Glyph::Copy, menuCopy);
    btnPaste = button("btnPaste", QStringLiteral("粘贴"), Glyph::Paste, mneuPaste);
    addToolBar(Qt::TopToolBarArea, tlbStandard);
    // The number-format bar goes at the end of the top area, beside "文件".
    numberFormatCommands = NumberFormatCommands::install(this, F1Book, SheetWindow::Viewer);
    tlbNumberFormat = numberFormatCommands->toolBar();
    // Must be set before the format menu is built, which adds it as its first item.
    N3 = numberFormatCommands->cellFormatAction();

    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(menuOpen);
    file->addAction(menuSaveAsExcel);
    file->addAction(menuSaveAs);
    file->addSeparator();
    QMenu *area = file->addMenu(QStringLiteral("打印区域"));
    area->setObjectName(QStringLiteral("menuPrintArea"));
    area->addAction(menuSetPrintArea);
    area->addAction(menuClearPrintArea);
    QMenu *titles = file->addMenu(QStringLiteral("页标题"));
    titles->setObjectName(QStringLiteral("menuPrintTitle"));
    titles->addAction(menuSetPrintTitle);
    titles->addAction(menuClearPrintTitle);
    file->addAction(menuPageSetup);
    file->addAction(menuTsReportPreview);
    file->addAction(menuPrint);
    file->addSeparator();
    file->addAction(N12);

    QMenu *edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    edit->addAction(menuCute);
    edit->addAction(menuCopy);
    edit->addAction(mneuPaste);
    edit->addAction(menuClear);
    edit->addSeparator();
    QMenu *deleteCells = edit->addMenu(QStringLiteral("删除单元格"));
    deleteCells->addAction(N86);
    deleteCells->addAction(N87);
    deleteCells->addAction(N88);
    deleteCells->addAction(N89);
    edit->addAction(menuRemoveRow);
    edit->addAction(menuRemoveCol);
    edit->addAction(menuDeleteSheet);

    QMenu *view = bar->addMenu(QStringLiteral("视图(&V)"));
    QMenu *bars = view->addMenu(QStringLiteral("编辑栏"));
    bars->addAction(mnuViewStandard);
    bars->addAction(mnuViewFormat);
    view->addAction(mnuViewFormulaBar);

    QMenu *insert = bar->addMenu(QStringLiteral("插入[&I]"));
    QMenu *cells = insert->addMenu(QStringLiteral("单元格"));
    cells->addAction(N60);
    cells->addAction(N79);
    insert->addAction(N80);
    insert->addAction(N84);
    insert->addAction(N76);

    menuFormat = bar->addMenu(QStringLiteral("格式(&O)"));
    menuFormat->addAction(N3);
    // The rest of the menu is filled by the same object that owns the format bar, after the cell
    // format item.
    formatCommands->addFormatMenuItems(menuFormat);

    QMenu *help = bar->addMenu(QStringLiteral("帮助"));
    help->addAction(FHelpItem);
    help->addSeparator();
    help->addAction(FAboutItem);


    // The filter lists are not interchangeable: the open and save-as commands look the chosen
    // entry up by its number, so a new entry has to take the place that SaveAsTypeOf expects.
    SaveExcelDialog = fileDialog(this, "SaveExcelDialog", QStringLiteral("导出Excel"), SaveExcelFilter, QFileDialog::AcceptSave);
    OpenDialog1 = fileDialog(this, "OpenDialog1", QString(), OpenReportFilter, QFileDialog::AcceptOpen);
    SaveDialog1 = fileDialog(this, "SaveDialog1", QString(), SaveAsFilter, QFileDialog::AcceptSave);

    // Connected last, when the format commands these handlers use exist. The cell position that
    // the edit signals carry is dropped, as the handlers treat all cells alike.
    connect(&book, &platform::TF1Book::SelChange, this, [this] { F1BookSelChange(); });
    connect(&book, &platform::TF1Book::StartEdit, this, [this](int, int) { F1BookStartEdit(); });
    connect(&book, &platform::TF1Book::EndEdit, this, [this](int, int) { F1BookEndEdit(); });
}

TfrmShowRep::~TfrmShowRep()
{
    if (m_loop)
        m_loop->quit();
}

platform::TF1Book &TfrmShowRep::sheet()
{
    return *F1Book->book();
}

// Switching on silences the book for everyone who listens to it, not just this window. Switching
// off first clears the flag and unblocks the signals, then emits the three signals by hand so that
// listeners catch up with what changed meanwhile. In the other order the signals would be
// swallowed, or F1BookSelChange would return early. Each call with false emits them, even if
// filling was not on.
void TfrmShowRep::setFilling(bool on)
{
    Filling = on;
    sheet().blockSignals(on);
    if (!on) {
        emit sheet().SheetsChanged();
        emit sheet().Changed();
        emit sheet().SelChange();
    }
}

void TfrmShowRep::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

// Blocks until the window is closed and returns 0 however that happens, so the result says nothing
// about a choice. A QMainWindow has no exec() of its own, which is why the loop is made here and
// handed to runModal as a function.
int TfrmShowRep::ShowModal()
{
    return runModal(*this, [this] {
        // Set before the window is shown, because Qt ignores a change of modality while a window
        // is visible.
        setWindowModality(Qt::ApplicationModal);
        platform::centerOnScreen(this);
        showMaximized();
        QEventLoop loop;
        // Set only while the loop runs; closeEvent takes a null pointer to mean that there is no
        // modal run to end.
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
        return 0;
    });
}

bool TfrmShowRep::showModal()
{
    // Turns the one expected failure, having no display, into false. Other exceptions pass on to
    // the caller, and true means that the window was shown and closed again.
    try {
        ShowModal();
        return true;
    } catch (const ENoDisplay &) {
        // Logged where it was refused.
        return false;
    }
}

void TfrmShowRep::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // The base class decides first: a refused close leaves the window open, so the modal loop must
    // go on. For a window shown without ShowModal there is no loop to end.
    if (event->isAccepted() && m_loop)
        m_loop->quit();
}

void TfrmShowRep::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Done at each show, so the font boxes and style buttons are right without waiting for a
    // selection change.
    formatCommands->SyncFontBoxes();
    formatCommands->SyncStyleButtons();
}

void TfrmShowRep::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Qt sends this event for losing activation too, hence the second test. On becoming active the
    // sheet takes the keyboard focus, whichever control had it before.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        F1Book->setFocus();
}

void TfrmShowRep::F1BookSelChange()
{
    if (Filling)
        return;
    formatCommands->SyncFontBoxes();
    formatCommands->SyncStyleButtons();
}

void TfrmShowRep::F1BookStartEdit()
{
    // The arrows are disallowed from the start of a cell edit until F1BookEndEdit allows them
    // again. The two handlers are a pair with the same Filling test, and a change to one needs its
    // match in the other.
    if (!Filling)
        sheet().SetAllowArrows(false);
}

void TfrmShowRep::F1BookEndEdit()
{
    if (!Filling)
        sheet().SetAllowArrows(true);
}

void TfrmShowRep::menuOpenClick()
{
    const QString path = chosenFile(*OpenDialog1);
    if (path.isEmpty())
        return;
    // The text entries ask for text: a short text file is no damaged workbook.
    const int entry = int(OpenDialog1->nameFilters().indexOf(OpenDialog1->selectedNameFilter())) + 1;
    // Entries count from 1: the third filter has index 2 and becomes 3, and a text that is not in
    // the list gives -1 + 1 = 0. Opening uses the same table as saving, so both filter lists have
    // to number their types alike.
    sheet().ReadEx(path, SaveAsTypeOf(entry).fileType);
}

void TfrmShowRep::menuSaveAsExcelClick()
{
    const QString path = chosenFile(*SaveExcelDialog);
    if (path.isEmpty())
        return;
    // An export is not a save: the flag is read before writing and put back after it, so a book
    // with unsaved changes still counts as modified.
    const bool modified = sheet().Modified();
    sheet().WriteEx(path, platform::F1FileExcel);
    sheet().SetModified(modified);
}

void TfrmShowRep::menuSaveAsClick()
{
    const QString chosen = chosenFile(*SaveDialog1);
    if (chosen.isEmpty())
        return;
    // The dialog's own list: it may have tidied the texts.
    const int entry = int(SaveDialog1->nameFilters().indexOf(SaveDialog1->selectedNameFilter())) + 1;
    // The entry decides both the final path and the file type, which keeps the two in agreement.
    sheet().WriteEx(SaveAsPath(chosen, entry), SaveAsTypeOf(entry).fileType);
    // Unlike the Excel export, this counts as saving. The line is reached only when WriteEx
    // returns, so an exception from it leaves the flag as it was.
    sheet().SetModified(false);
}

void TfrmShowRep::menuPageSetupClick()
{
    // Clears the header and footer first; the application owns the dialog.
    TfrmUserRepPageSetup::PageSetup(F1Book, nullptr);
}

void TfrmShowRep::mnuViewStandardClick()
{
    tlbStandard->setVisible(mnuViewStandard->isChecked());
}

void TfrmShowRep::mnuViewFormatClick()
{
    tlbFormat->setVisible(mnuViewFormat->isChecked());
}

void TfrmShowRep::mnuViewFormulaBarClick()
{
    // The input bar belongs to the sheet and is not a tool bar of this window, so the book is
    // asked to show or hide it.
    sheet().SetShowEditBar(mnuViewFormulaBar->isChecked());
}

} // namespace userreport
