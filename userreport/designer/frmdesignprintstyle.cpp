/*
 * Runs the window in which a report's print layout is edited. A sheet holds the cells, a band
 * layout says which rows form which band, and a storage object moves both to and from the report's
 * row or a pair of files. Band commands take the selection's first row to find their band, and the
 * band bar shows and changes that band's settings. The sheet's modified flag stands for cells and
 * bands together, and the questions before closing or opening a file rely on it. The window is
 * constructed, then given a new or stored layout, then shown; its first activation clears the
 * flag.
 */
#include "userreport/designer/frmdesignprintstyle.h"

#include "platform/sheet/f1bookproxy.h"
#include "platform/sheet/sheetview.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/definitions/repquery.h"
#include "userreport/designer/frmuserreppagesetup.h"
#include "userreport/designer/frmsetexpression.h"
#include "userreport/designer/frmsetgroup.h"
#include "userreport/designer/numberformatcommands.h"
#include "userreport/viewer/sheetformatcommands.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/viewer/sheetformatrules.h"
#include "userreport/viewer/toolbarglyphs.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace userreport {

namespace {

// One name for the whole process, shared by the designer windows. It is empty until a file is
// opened or saved under a name, and the constructor empties it again.
QString &currentFileName()
{
    static QString name;
    return name;
}

// The dialogs start in a folder of the user's own, made private on first use.
QString ensureTempDir()
{
    const QString dir = TfrmDesignPrintStyle::TempDir();
    // mkpath also succeeds when the folder is already there, so the permissions are set again on
    // each call. If it fails, the path is still returned.
    if (QDir().mkpath(dir))
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

const QString OpenFilter = QStringLiteral(
    "KV2000自定义报表 (*.vts);;Excel 5 or Excel 7 (*.xlsx);;Tabbed Text (*.txt);;Tabbed Text Values Only (*.txt)");
const QString SaveFilter = QStringLiteral("KV2000自定义报表 (*.vts)");

// Blanks and control characters at both ends, as the cell's text is taken for editing.
QString trimControls(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // The text " \t{a}\r\n" has 7 characters: start stops at 2 and end at 5, which leaves "{a}".
    // In a text of nothing but blanks start runs up to end, and the result is empty.
    while (start < end && (text[start].isSpace() || text[start].unicode() < 0x20))
        ++start;
    while (end > start && (text[end - 1].isSpace() || text[end - 1].unicode() < 0x20))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString TfrmDesignPrintStyle::CurrentFileName()
{
    return currentFileName();
}

// Only works out the path; the folder itself is created by ensureTempDir.
QString TfrmDesignPrintStyle::TempDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(QStringLiteral("temp"));
}

TfrmDesignPrintStyle::TfrmDesignPrintStyle(QWidget *owner, TRepQuery &query, TdmPrintStyle &dm)
    : QDialog(owner)
    , RepQuery(query)
    , m_dm(dm)
{
    setWindowTitle(QStringLiteral("报表设计-") + query.Name);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The sheet has to exist first: book() dereferences this pointer, and the storage and both
    // command helpers below are built on it.
    F1Book = new platform::TF1BookProxy(this);
    book().setDialogParent(this);
    // The storage gets the layout and the book once, here; later calls hand it only the stored
    // data, the data module or a file name.
    m_storage = std::make_unique<PrintStyleStorage>(m_layout, book());
    SheetFormatCommands::Options options;
    options.gridLinesChecked = true;
    options.fontItemCaption = QStringLiteral("字体设置...");
    m_format = std::make_unique<SheetFormatCommands>(*F1Book, this, options);
    tlbFormat = m_format->tlbFormat;
    m_numberFormat = NumberFormatCommands::install(this, F1Book, SheetWindow::Designer);
    Toolbar972 = m_numberFormat->toolBar();

    // The order matters: buildMenus needs both command helpers, and buildToolBars connects its
    // buttons to the actions that buildMenus stores.
    buildMenus();
    buildToolBars();
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->setMenuBar(MainMenu);
    main->addWidget(tlbFormat);
    auto *row1 = new QHBoxLayout;
    row1->setSpacing(0);
    row1->addWidget(tlbStandard);
    row1->addWidget(Toolbar972);
    row1->addStretch();
    main->addLayout(row1);
    main->addWidget(Toolbar971);
    main->addWidget(F1Book, 1);
    resize(1000, 700);

    connect(&book(), &platform::TF1Book::SelChange, this, platform::guarded([this] { F1BookSelChange(); }));
    connect(&book(), &platform::TF1Book::StartEdit, this, platform::guarded([this] { F1BookStartEdit(); }));
    connect(&book(), &platform::TF1Book::EndEdit, this, platform::guarded([this] { F1BookEndEdit(); }));
    connect(&book(), &platform::TF1Book::CancelEdit, this, platform::guarded([this] { F1BookCancelEdit(); }));
    connect(&book(), &platform::TF1Book::DblClick, this,
        platform::guarded([this](int row, int col) { F1BookDblClick(row, col); }));

    // The four dialogs are reached through these stored callables, so they can be exchanged
    // without touching the commands. An empty one is treated like a cancelled dialog wherever it
    // is used.
    runSetExpression = &EditExpression;
    // The qualifier is needed because the member function of the same name hides the free one.
    runSetGroup = &::userreport::EditGroupCondition;
    // The folder passed in is not used: ensureTempDir returns the same path and also creates it.
    // With no display the result is empty, which the caller takes as cancelled.
    chooseOpenFile = [this](const QString &) {
        if (!hasDisplay())
            return QString();
        return QFileDialog::getOpenFileName(this, QStringLiteral("打开"), ensureTempDir(), OpenFilter);
    };
    chooseSaveFile = [this](const QString &proposed) {
        if (!hasDisplay())
            return QString();
        // Called only for its effect: the folder should exist before the dialog opens on a
        // proposed path inside it.
        ensureTempDir();
        QFileDialog dialog(this, QStringLiteral("另存为"), proposed, SaveFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without a suffix gets this one, so "sales" comes back as "sales.vts".
        dialog.setDefaultSuffix(QStringLiteral("vts"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                         : QString();
    };

    // The bands start at their default rows; the font box (shared bar) offers the CJK sans font by name.
    SetupSheet();
    // While this is empty, Save As proposes the report's name and the first activation may clear
    // the modified flag.
    currentFileName().clear();
}

TfrmDesignPrintStyle::~TfrmDesignPrintStyle() = default;

platform::TF1Book &TfrmDesignPrintStyle::book()
{
    return *F1Book->book();
}

// Adds a menu item that runs a member function of this window. The action is returned so that a
// toolbar button can trigger it and share the handler; an empty shortcut sets none.
QAction *TfrmDesignPrintStyle::command(
    QMenu *menu, const QString &caption, void (TfrmDesignPrintStyle::*handler)(), const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(caption);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, platform::guarded([this, handler] { (this->*handler)(); }));
    return action;
}

void TfrmDesignPrintStyle::buildMenus()
{
    MainMenu = new QMenuBar(this);
    platform::TF1Book *sheet = &book();
    // For items that need no handler method of their own. The calls capture the sheet pointer by
    // value, as they run long after this function has returned.
    auto direct = [this](QMenu *menu, const QString &caption, auto &&call, const QKeySequence &key = {}) {
        QAction *action = menu->addAction(caption);
        if (!key.isEmpty())
            action->setShortcut(key);
        connect(action, &QAction::triggered, this, platform::guarded(call));
        return action;
    };

    QMenu *file = MainMenu->addMenu(QStringLiteral("文件(&F)"));
    mnuUpg = command(file, QStringLiteral("新建(&N)"), &TfrmDesignPrintStyle::mnuUpgClick, QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFileOpen = command(file, QStringLiteral("打开(&O)"), &TfrmDesignPrintStyle::mnuFileOpenClick,
        QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileSave = command(file, QStringLiteral("保存 &S"), &TfrmDesignPrintStyle::mnuFileSaveClick,
        QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFileSaveAs = command(file, QStringLiteral("另存为..."), &TfrmDesignPrintStyle::mnuFileSaveAsClick);
    file->addSeparator();
    command(file, QStringLiteral("打印设置"), &TfrmDesignPrintStyle::mnuFilePrintSetupClick);
    command(file, QStringLiteral("页面设置"), &TfrmDesignPrintStyle::mnuFilePageSetupClick);
    mnuFileTsReportPreview = command(file, QStringLiteral("打印预览"), &TfrmDesignPrintStyle::mnuFileTsReportPreviewClick);
    mnuFilePrint = command(file, QStringLiteral("打印"), &TfrmDesignPrintStyle::mnuFilePrintClick,
        QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    direct(file, QStringLiteral("退出"), [this] { close(); });

    QMenu *edit = MainMenu->addMenu(QStringLiteral("编辑(&E)"));
    direct(edit, QStringLiteral("剪切"), [sheet] { sheet->EditCut(); }, QKeySequence(Qt::CTRL | Qt::Key_X));
    direct(edit, QStringLiteral("拷贝"), [sheet] { sheet->EditCopy(); }, QKeySequence(Qt::CTRL | Qt::Key_C));
    direct(edit, QStringLiteral("粘贴"), [sheet] { sheet->EditPaste(); }, QKeySequence(Qt::CTRL | Qt::Key_V));
    direct(edit, QStringLiteral("清除..."), [sheet] { sheet->EditClear(platform::F1ClearAll); });
    QMenu *del = edit->addMenu(QStringLiteral("删除单元格"));
    direct(del, QStringLiteral("右方单元格左移"), [sheet] { sheet->EditDelete(platform::F1ShiftHorizontal); });
    direct(del, QStringLiteral("下方单元格上移"), [sheet] { sheet->EditDelete(platform::F1ShiftVertical); });
    // Whole rows go through the band layout, because bands are ranges of rows and must follow the
    // change. Whole columns move no row, so those items call the sheet directly.
    mnuEditDeleteRows = command(del, QStringLiteral("整行"), &TfrmDesignPrintStyle::mnuEditDeleteRowsClick);
    direct(del, QStringLiteral("整列"), [sheet] { sheet->EditDelete(platform::F1ShiftCols); });
    // Shares the handler of the submenu's whole-row item, so it acts on the full range of selected
    // rows.
    command(edit, QStringLiteral("删除一行"), &TfrmDesignPrintStyle::mnuEditDeleteRowsClick);
    direct(edit, QStringLiteral("删除一列"), [sheet] { sheet->EditDelete(platform::F1ShiftCols); });

    QMenu *view = MainMenu->addMenu(QStringLiteral("视图(&V)"));
    QMenu *bars = view->addMenu(QStringLiteral("编辑栏"));
    QAction *viewFormat = bars->addAction(QStringLiteral("格式"));
    QAction *viewStandard = bars->addAction(QStringLiteral("常用"));
    QAction *viewFormula = view->addAction(QStringLiteral("输入栏"));
    for (QAction *a : { viewFormat, viewStandard, viewFormula }) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    // Connected only after the boxes were ticked: tlbStandard does not exist until buildToolBars
    // runs, so a toggle signal during the setup above would reach a bar that is not there yet.
    connect(viewFormat, &QAction::toggled, this, [this](bool on) { tlbFormat->setVisible(on); });
    connect(viewStandard, &QAction::toggled, this, [this](bool on) { tlbStandard->setVisible(on); });
    connect(viewFormula, &QAction::toggled, this, platform::guarded([sheet](bool on) { sheet->SetShowEditBar(on); }));

    QMenu *insert = MainMenu->addMenu(QStringLiteral("插入[&I]"));
    QMenu *cells = insert->addMenu(QStringLiteral("单元格..."));
    direct(cells, QStringLiteral("活动单元格右移"), [sheet] { sheet->EditInsert(platform::F1ShiftHorizontal); });
    direct(cells, QStringLiteral("活动单元格下移"), [sheet] { sheet->EditInsert(platform::F1ShiftVertical); });
    mnuInsertRows = command(cells, QStringLiteral("整行"), &TfrmDesignPrintStyle::mnuInsertRowsClick);
    direct(cells, QStringLiteral("整列"), [sheet] { sheet->EditInsert(platform::F1ShiftCols); });
    command(insert, QStringLiteral("插入一行"), &TfrmDesignPrintStyle::mnuInsertRowsClick);
    direct(insert, QStringLiteral("插入一列"), [sheet] { sheet->EditInsert(platform::F1ShiftCols); });

    QMenu *format = MainMenu->addMenu(QStringLiteral("格式(&O)"));
    format->addAction(m_numberFormat->cellFormatAction());
    m_format->addFormatMenuItems(format);

    QMenu *groups = MainMenu->addMenu(QStringLiteral("数据分组"));
    mnuGroupInsert = command(groups, QStringLiteral("插入分组"), &TfrmDesignPrintStyle::mnuGroupInsertClick);
    mnuGroupDelete = command(groups, QStringLiteral("删除分组"), &TfrmDesignPrintStyle::mnuGroupDeleteClick);

    QMenu *help = MainMenu->addMenu(QStringLiteral("帮助"));
    help->addAction(QStringLiteral("帮助"))->setShortcut(QKeySequence(Qt::Key_F1));
    help->addAction(QStringLiteral("关于…"));
}

void TfrmDesignPrintStyle::buildToolBars()
{
    auto button = [](QToolBar *bar, const QString &hint, std::optional<Glyph> glyph = std::nullopt) {
        auto *b = new QToolButton(bar);
        b->setText(hint);
        b->setToolTip(hint);
        if (glyph)
            b->setIcon(glyphIcon(*glyph));
        bar->addWidget(b);
        return b;
    };
    // The button triggers the menu's action instead of calling the handler, so both ways into a
    // command run the same code.
    auto menuButton = [&button](QToolBar *bar, const QString &hint, QAction *action,
                          std::optional<Glyph> glyph = std::nullopt) {
        QToolButton *b = button(bar, hint, glyph);
        connect(b, &QToolButton::clicked, action, &QAction::trigger);
        return b;
    };

    tlbStandard = new QToolBar(QStringLiteral("文件"), this);
    menuButton(tlbStandard, QStringLiteral("新建"), mnuUpg);
    menuButton(tlbStandard, QStringLiteral("打开"), mnuFileOpen, Glyph::Open);
    menuButton(tlbStandard, QStringLiteral("存盘"), mnuFileSave, Glyph::Save);
    menuButton(tlbStandard, QStringLiteral("打印"), mnuFilePrint, Glyph::Print);
    menuButton(tlbStandard, QStringLiteral("打印预览"), mnuFileTsReportPreview, Glyph::Preview);
    platform::TF1Book *sheet = &book();
    // Cut, copy and paste keep no action from the menu, so their buttons call the sheet through
    // member pointers. The hints are narrow UTF-8 literals and are converted when the button is
    // made.
    const struct
    {
        const char *hint;
        Glyph glyph;
        void (platform::TF1Book::*call)();
    } editButtons[] = { { "剪切", Glyph::Cut, &platform::TF1Book::EditCut }, { "拷贝", Glyph::Copy, &platform::TF1Book::EditCopy },
        { "粘贴", Glyph::Paste, &platform::TF1Book::EditPaste } };
    for (const auto &[hint, glyph, call] : editButtons) {
        QToolButton *b = button(tlbStandard, QString::fromUtf8(hint), glyph);
        // Both captures are copies, because the table above is gone by the time a click arrives.
        connect(b, &QToolButton::clicked, this, platform::guarded([sheet, call] { (sheet->*call)(); }));
    }

    Toolbar971 = new QToolBar(this);
    edArea = new QLineEdit(Toolbar971);
    edArea->setMaximumWidth(120);
    Toolbar971->addWidget(edArea);
    cbxPrint = new QCheckBox(QStringLiteral("分区可否打印"), Toolbar971);
    cbxPrint->setChecked(true);
    Toolbar971->addWidget(cbxPrint);
    Toolbar971->addWidget(new QLabel(QStringLiteral(" 分组条件 "), Toolbar971));
    edGroupCondition = new QLineEdit(Toolbar971);
    edGroupCondition->setReadOnly(true);
    edGroupCondition->setMinimumWidth(240);
    Toolbar971->addWidget(edGroupCondition);
    btnSetGroup = button(Toolbar971, QStringLiteral("..."));
    cbxInsertpb = new QCheckBox(QStringLiteral("强制分页"), Toolbar971);
    Toolbar971->addWidget(cbxInsertpb);
    connect(btnSetGroup, &QToolButton::clicked, this, platform::guarded([this] { btnSetGroupClick(); }));
    // clicked is not emitted by setChecked, while toggled would be. ShowArea and F1BookSelChange
    // can therefore set the boxes without writing the value back into a band.
    connect(cbxPrint, &QCheckBox::clicked, this, platform::guarded([this] { cbxPrintClick(); }));
    connect(cbxInsertpb, &QCheckBox::clicked, this, platform::guarded([this] { cbxInsertpbClick(); }));
}

// --- sheet and band bar -------------------------------------------------------------------

void TfrmDesignPrintStyle::SetupSheet()
{
    platform::TF1Book &b = book();
    b.SetAllowAutoFill(true);
    b.SetAllowInCellEditing(true);
    b.SetShowEditBar(true);
    b.SetAllowDesigner(false);
    b.SetShowFormulas(false);
    b.SetAllowFormulas(true);
    b.SetShowSelections(1);
    b.SetEnableProtection(false);
    b.SetAllowArrows(true);
    SyncFontBoxes();
    SyncStyleButtons();
    // Setting up the sheet is no edit by the user, so a flag raised by the calls above is dropped.
    b.SetModified(false);
}

void TfrmDesignPrintStyle::NewLayout()
{
    m_layout.NewLayout(book(), RepQuery);
}

// A stored layout that does not load leaves here as an exception, which ends DesignPrintStyle
// before the window is shown.
void TfrmDesignPrintStyle::LoadLayout(const QByteArray &workbook, const QString &bandText)
{
    m_storage->loadFromRow(workbook, bandText);
}

void TfrmDesignPrintStyle::RedrawAreaLabels()
{
    m_layout.RedrawAreaLabels(book());
}

// Only the first row of the selection counts, however many rows are selected. The result is null
// when that row lies in no band, so callers have to test it.
TKvBandFormat *TfrmDesignPrintStyle::selectedBand()
{
    return m_layout.bandOfRow(book().SelStartRow());
}

void TfrmDesignPrintStyle::F1BookSelChange()
{
    SyncFontBoxes();
    SyncStyleButtons();
    const int row = book().SelStartRow();
    // Rows after the summary belong to no band. With a summary that ends at row 12, row 12 still
    // shows its band, while row 13 empties the name and the print tick.
    if (row > m_layout.SummaryFormat.LastRow) {
        edArea->clear();
        cbxPrint->setChecked(false);
        return;
    }
    if (TKvBandFormat *band = m_layout.bandOfRow(row))
        ShowArea(band);
}

// The name shown is the text in column 1 of the band's first row, read from the sheet; the other
// three values come from the band itself.
void TfrmDesignPrintStyle::ShowArea(TKvBandFormat *band)
{
    edArea->setText(book().TextRC(band->FirstRow, 1));
    cbxPrint->setChecked(band->Printable);
    edGroupCondition->setText(band->GroupCondition);
    cbxInsertpb->setChecked(band->PageBreak);
}

void TfrmDesignPrintStyle::SyncFontBoxes()
{
    m_format->SyncFontBoxes();
}

void TfrmDesignPrintStyle::SyncStyleButtons()
{
    m_format->SyncStyleButtons();
}

// Paired with F1BookEndEdit, which allows the arrows again when the edit ends; SetupSheet starts
// with them allowed.
void TfrmDesignPrintStyle::F1BookStartEdit()
{
    book().SetAllowArrows(false);
}

void TfrmDesignPrintStyle::F1BookEndEdit()
{
    book().SetAllowArrows(true);
}

void TfrmDesignPrintStyle::F1BookCancelEdit()
{
    m_format->F1BookCancelEdit();
}

// The bands are saved with the sheet: a change to them is a change to the
// layout, which the close question must not let go unasked.
void TfrmDesignPrintStyle::cbxPrintClick()
{
    TKvBandFormat *band = selectedBand();
    // Leaving early when nothing differs keeps the modified flag down, so a click without effect
    // does not bring up the save question later.
    if (!band || band->Printable == cbxPrint->isChecked())
        return;
    band->Printable = cbxPrint->isChecked();
    book().SetModified(true);
}

void TfrmDesignPrintStyle::cbxInsertpbClick()
{
    TKvBandFormat *band = selectedBand();
    if (!band || band->PageBreak == cbxInsertpb->isChecked())
        return;
    // As with the print tick, the band is changed first and the flag raised after it, since the
    // sheet cannot notice a change made outside its cells.
    band->PageBreak = cbxInsertpb->isChecked();
    book().SetModified(true);
}

// --- band commands ------------------------------------------------------------------------

void TfrmDesignPrintStyle::mnuInsertRowsClick()
{
    // The layout is given the book and does the insertion itself, because the bands hold row
    // numbers: rows inserted in the sheet alone would leave those numbers pointing at the wrong
    // rows.
    m_layout.InsertRows(book(), book().SelStartRow(), book().SelEndRow());
}

void TfrmDesignPrintStyle::mnuEditDeleteRowsClick()
{
    const auto outcome = m_layout.DeleteRows(book(), book().SelStartRow(), book().SelEndRow());
    // The layout decides whether the rows may go and only reports the outcome. An outcome without
    // a text is passed over in silence; the last row of a group gets a warning box, other refusals
    // a plain message.
    const QString text = BandLayout::deleteRefusalText(outcome);
    if (outcome == BandLayout::DeleteOutcome::LastRowOfGroup)
        platform::MessageBox(text, QStringLiteral("提示"), platform::MB_ICONWARNING | platform::MB_OK);
    else if (!text.isEmpty())
        platform::ShowMessage(text);
}

QString TfrmDesignPrintStyle::EditGroupCondition(const QString &condition)
{
    // Nothing shown, nothing changed: the band keeps its condition.
    if (m_dm.ReportRecordCount() == 0)
        return condition;
    // The dialog works on a copy, so a cancelled edit cannot leak out. Callers get back exactly
    // the condition they passed in and can compare the two to see whether anything changed.
    QString edited = condition;
    if (!runSetGroup || runSetGroup(this, RepQuery, edited) != 1)
        return condition;
    return BandLayout::normalizeCondition(edited);
}

void TfrmDesignPrintStyle::mnuGroupInsertClick()
{
    // A cancelled dialog returns the empty condition passed in, and InsertGroup is called with
    // that too. Its result alone decides whether the band bar is refreshed.
    if (m_layout.InsertGroup(book(), EditGroupCondition(QString())))
        F1BookSelChange();
}

void TfrmDesignPrintStyle::mnuGroupDeleteClick()
{
    if (m_layout.groupCount() == 0)
        return;
    // A negative index means that the selection starts outside the groups; the command then ends
    // before it asks anything.
    const int group = m_layout.groupOfRow(book().SelStartRow());
    if (group < 0)
        return;
    // The second button, No, is the default, so pressing Enter without reading deletes nothing.
    if (platform::MessageBox(QStringLiteral("请确认是否删除当前分组?"), QStringLiteral("提示确认"),
            platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2)
        != platform::IDYES)
        return;
    m_layout.DeleteGroup(book(), group);
    // The selected row may now belong to another band, so the bar is filled again from the current
    // layout.
    F1BookSelChange();
}

void TfrmDesignPrintStyle::btnSetGroupClick()
{
    // The condition is read from and written to the group's header band, whichever band the bar
    // shows; a row without such a header ends the command.
    TKvBandFormat *header = m_layout.groupHeaderOfRow(book().SelStartRow());
    if (!header)
        return;
    const QString condition = EditGroupCondition(header->GroupCondition);
    // A cancelled dialog gives back the same text, so neither the band nor the modified flag is
    // touched then.
    if (condition != header->GroupCondition) {
        header->GroupCondition = condition;
        book().SetModified(true);
    }
    edGroupCondition->setText(header->GroupCondition);
}

void TfrmDesignPrintStyle::F1BookDblClick(int row, int col)
{
    const int first = book().SelStartRow();
    // Both ends count: the range runs from the first row of the title to the first row of the
    // summary, and a double click with the selection outside it does nothing.
    if (first >= m_layout.TitleFormat.FirstRow && first <= m_layout.SummaryFormat.FirstRow)
        EditCellExpression(row, col);
}

void TfrmDesignPrintStyle::EditCellExpression(int row, int col)
{
    const QString text = trimControls(book().TextRC(row, col));
    if (!runSetExpression)
        return;
    const QString caption = QStringLiteral("表达式");
    if (text.startsWith(QLatin1Char('{'))) {
        // The dialog sees the expression without its braces: "{a+b}" has 5 characters, so 3 are
        // taken from position 1, giving "a+b". A lone "{" gives an empty text. The braces are put
        // back after OK.
        QString inner = text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
        if (runSetExpression(this, RepQuery, 2, inner, caption) == 1)
            book().SetTextRC(row, col, QStringLiteral("{") + inner + QStringLiteral("}"));
        return;
    }
    // A cell without a leading brace holds plain text, which is not offered for editing. The
    // dialog starts empty, and only an accepted, non-empty expression replaces the cell's text.
    QString expression;
    if (runSetExpression(this, RepQuery, 2, expression, caption) == 1 && !expression.isEmpty())
        book().SetTextRC(row, col, QStringLiteral("{") + expression + QStringLiteral("}"));
}

// --- file commands ------------------------------------------------------------------------

void TfrmDesignPrintStyle::mnuUpgClick()
{
    NewLayout();
}

void TfrmDesignPrintStyle::mnuFileSaveClick()
{
    // A false result only brings up the message. FormCloseQuery learns whether the save worked
    // from the modified flag, not from this method.
    if (!m_storage->saveToRow(m_dm))
        platform::ShowMessage(WriteRefusedText);
}

void TfrmDesignPrintStyle::mnuFileOpenClick()
{
    const QString path = chooseOpenFile ? chooseOpenFile(TempDir()) : QString();
    if (path.isEmpty())
        return;
    // A relative path is taken from the dialogs' folder, so "daily.vts" becomes a file in
    // TempDir(); an absolute path stays as it is.
    currentFileName() = QFileInfo(QDir(TempDir()), path).absoluteFilePath();
    OpenFilePair();
}

void TfrmDesignPrintStyle::OpenFilePair()
{
    PrintStyleStorage::PairContent content;
    QString why;
    // The pair is read into a separate object first. A missing or unreadable file therefore ends
    // the command with the sheet unchanged, and the question about unsaved work is asked only when
    // there is something to open.
    switch (m_storage->readFilePair(currentFileName(), content, &why)) {
    case PrintStyleStorage::OpenOutcome::CompanionMissing:
        platform::MessageBox(missingCompanionText(why), QStringLiteral("系统信息"), platform::MB_ICONWARNING | platform::MB_OK);
        return;
    case PrintStyleStorage::OpenOutcome::Unreadable:
        platform::MessageBox(BadFilePairText, QStringLiteral("系统信息"), platform::MB_ICONWARNING | platform::MB_OK);
        return;
    case PrintStyleStorage::OpenOutcome::Opened:
        break;
    }
    if (book().Modified()
        && platform::MessageBox(QStringLiteral("报表格式已修改,打开文件将放弃这些修改,是否继续?"), QStringLiteral("确认"),
               platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2)
            != platform::IDYES)
        return;
    // From here the sheet and the bands are replaced. The content is moved, so it must not be used
    // afterwards, and the bar is refreshed because its values came from the old bands.
    m_storage->applyFilePair(std::move(content));
    F1BookSelChange();
}

void TfrmDesignPrintStyle::mnuFileSaveAsClick()
{
    const QString proposed = currentFileName().isEmpty() ? RepQuery.Name : currentFileName();
    // filePath leaves an absolute path alone, so a file opened earlier is proposed in its own
    // folder, while a report's bare name is proposed in TempDir().
    const QString chosen = chooseSaveFile ? chooseSaveFile(QDir(TempDir()).filePath(proposed)) : QString();
    if (chosen.isEmpty())
        return;
    // A bare name goes to the dialogs' folder, never to the process's current one.
    const QFileInfo info(QDir(TempDir()), chosen);
    const QString fileName = saveAsFileName(chosen, RepQuery.Name);
    currentFileName() = fileName;
    QString why;
    // The folder and the name are passed separately: the folder comes from the chosen path, the
    // name from saveAsFileName.
    const PrintStyleStorage::SaveAsOutcome saved = m_storage->saveFilePair(info.absolutePath(), fileName, &why);
    // A refusal carries its own reason in why; other failures get the general text.
    if (saved == PrintStyleStorage::SaveAsOutcome::Refused)
        platform::ShowMessage(why);
    else if (saved != PrintStyleStorage::SaveAsOutcome::Saved)
        platform::ShowMessage(WriteRefusedText);
}

void TfrmDesignPrintStyle::ClearHeaderFooter()
{
    // Without the qualifier this would call the member function itself again, without end.
    userreport::ClearHeaderFooter(book());
}

void TfrmDesignPrintStyle::mnuFilePrintSetupClick()
{
    book().FilePrintSetupDlg();
}

void TfrmDesignPrintStyle::mnuFilePageSetupClick()
{
    // Page setup, preview and print each clear the header and footer first, so that none of them
    // works with texts still held by the sheet.
    ClearHeaderFooter();
    TfrmUserRepPageSetup::PageSetup(F1Book, this);
}

void TfrmDesignPrintStyle::mnuFileTsReportPreviewClick()
{
    ClearHeaderFooter();
    book().FilePrintPreview();
}

void TfrmDesignPrintStyle::mnuFilePrintClick()
{
    ClearHeaderFooter();
    book().FilePrint(false);
}

// --- window -------------------------------------------------------------------------------

void TfrmDesignPrintStyle::FormActivate()
{
    // Puts the keyboard on the cells, so that typing goes to the sheet and not to a box on one of
    // the bars.
    F1Book->view()->setFocus();
    // The layout just built or loaded is what the row holds; later activations
    // (returning from a dialog) must not hide real changes from the close question.
    if (m_firstActivation && currentFileName().isEmpty())
        book().SetModified(false);
    m_firstActivation = false;
}

// The answer goes out through canClose. An unmodified layout closes without a question; No also
// closes, but leaves the flag raised and the changes unsaved.
void TfrmDesignPrintStyle::FormCloseQuery(bool &canClose)
{
    canClose = true;
    if (!book().Modified())
        return;
    switch (platform::MessageBox(QStringLiteral("报表格式已修改,请确认是否保存?"), QStringLiteral("确认"),
        platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION)) {
    case platform::IDYES:
        // An error during the save is shown here and goes no further, so the check of the modified
        // flag below still runs and decides whether the window may close.
        try {
            mnuFileSaveClick();
        } catch (...) {
            platform::showCurrentException();
        }
        // A save that did not happen keeps the window, so the work is not lost.
        canClose = !book().Modified();
        break;
    case platform::IDNO:
        break;
    // Cancel, like any answer other than Yes or No, keeps the window open.
    default:
        canClose = false;
        break;
    }
}

// Settles the event itself and does not call QDialog::closeEvent, since that would call reject(),
// which calls close() again.
void TfrmDesignPrintStyle::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    try {
        FormCloseQuery(canClose);
    } catch (...) {
        // An exception must not travel out through Qt's event handling. It is shown instead, and
        // the window stays open because the question was never settled.
        platform::showCurrentException();
        canClose = false;
    }
    if (canClose)
        event->accept();
    else
        event->ignore();
}

// close() returns false when closeEvent ignored the event; the dialog then goes on running and the
// edits stay on screen.
void TfrmDesignPrintStyle::reject()
{
    // Esc closes like the close button, through the close question.
    if (close())
        QDialog::reject();
}

void TfrmDesignPrintStyle::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // This event comes both when the window gains and when it loses activation, so the second test
    // picks out the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmDesignPrintStyle::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown without an activation event, so the first-time work is started here as
    // well. If activation came earlier, the flag is already down and this is skipped.
    if (m_firstActivation)
        FormActivate();
    // NewLayout and LoadLayout do not fill the band bar themselves, so it is filled here for the
    // selection the window opens with.
    F1BookSelChange();
}

} // namespace userreport
