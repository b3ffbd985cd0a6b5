/*
 * Runs the main window of a layout editor, whose menus, toolbar and popup act on the sheet held by
 * m_view. Layout commands go through edit, which runs an operation on the sheet, refreshes the
 * view and updates the title, where the sheet's Modified flag shows as an asterisk. New, open and
 * close first ask mayDiscard, which may save; a failed or cancelled save is reported back up, so
 * the action stops and the layout stays. Preview works on a copy of the layout, with the sample
 * variables and a data set without rows.
 */
#include "components/report/rptdesign/rptdesignwindow.h"

#include "components/report/reportpreviewform.h"
#include "components/report/reportsheetcontrol.h"
#include "components/report/reportstyle.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"
#include "platform/text/gbk.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>

namespace report {

namespace {

const QString Caption = QStringLiteral("报表设计");
const QString RptFilter = QStringLiteral("Marivell报表 (*.rpt)");

// Overlays the chosen family, size, weight, italic and underline on base and leaves the rest, such
// as charSet and strikeOut, as the cell had them. setFace throws for a family GBK cannot hold, so
// the caller checks that first.
LogFont toLogFont(const QFont &font, LogFont base)
{
    // pixelSize is -1 for a font sized in points, which is then converted at 96 dpi: 12 pt gives
    // 12 * 96 / 72 + 0.5 = 16.5, cut to 16 and stored as -16. A negative height in a Windows font
    // record means character height, and qMax keeps it from reaching 0, which would ask for a
    // default size.
    base.height = -qMax(1, font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() * 96 / 72 + 0.5));
    base.weight = font.bold() ? 700 : 400;
    base.italic = font.italic() ? 1 : 0;
    base.underline = font.underline() ? 1 : 0;
    base.setFace(font.family());
    return base;
}

} // namespace

RptDesignWindow::RptDesignWindow(QWidget *parent)
    : QMainWindow(parent)
{
    m_view = new TVantrelReport;
    m_scroll = new QScrollArea;
    // setWidget hands ownership of m_view to the scroll area, so the window does not delete it
    // itself.
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    setCentralWidget(m_scroll);
    m_status = new QLabel;
    statusBar()->addWidget(m_status, 1);

    QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    addAction(file, QStringLiteral("新建"), [this] { fileNew(); }, QKeySequence::New);
    addAction(file, QStringLiteral("打开"), [this] { fileOpen(); }, QKeySequence::Open);
    addAction(file, QStringLiteral("保存"), [this] { fileSave(); }, QKeySequence::Save);
    addAction(file, QStringLiteral("另存为"), [this] { fileSaveAs(); });
    file->addSeparator();
    addAction(file, QStringLiteral("样例变量"), [this] { editSampleVars(); });
    addAction(file, QStringLiteral("预览"), [this] { preview(); });
    addAction(file, QStringLiteral("打印本页"), [this] { m_view->PrintIt(); });
    file->addSeparator();
    addAction(file, QStringLiteral("退出"), [this] { close(); });

    QMenu *editMenu = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    addAction(editMenu, QStringLiteral("追加行"), [this] { edit([](ReportSheet &s) { s.AddLine(); }); });
    addAction(editMenu, QStringLiteral("插入行"), [this] { edit([](ReportSheet &s) { s.InsertLine(); }); });
    addAction(editMenu, QStringLiteral("删除行"), [this] { edit([](ReportSheet &s) { s.DeleteLine(); }); });
    editMenu->addSeparator();
    addAction(editMenu, QStringLiteral("追加单元格"), [this] { edit([](ReportSheet &s) { s.AddCell(); }); });
    addAction(editMenu, QStringLiteral("插入单元格"), [this] { edit([](ReportSheet &s) { s.InsertCell(); }); });
    addAction(editMenu, QStringLiteral("删除单元格"), [this] { edit([](ReportSheet &s) { s.DeleteCell(); }); });
    addAction(editMenu, QStringLiteral("合并单元格"), [this] { edit([](ReportSheet &s) { s.CombineCell(); }); });
    addAction(editMenu, QStringLiteral("拆分单元格"), [this] { edit([](ReportSheet &s) { s.SplitCell(); }); });
    addAction(editMenu, QStringLiteral("纵向拆分"), [this] {
        QString parts = QStringLiteral("2");
        // Cancelling leaves the sheet untouched. The lambda may capture parts by reference because
        // edit runs it before returning.
        if (platform::InputQuery(Caption, QStringLiteral("拆分为几列:"), parts))
            edit([&](ReportSheet &s) { s.VSplitCell(parts.toInt()); });
    });
    addAction(editMenu, QStringLiteral("等宽"), [this] { edit([](ReportSheet &s) { s.ShareAlikeCell(); }); });

    QMenu *format = menuBar()->addMenu(QStringLiteral("格式(&O)"));
    addAction(format, QStringLiteral("左对齐"), [this] { edit([](ReportSheet &s) { s.SetCellAlign(0, 1); }); });
    addAction(format, QStringLiteral("居中"), [this] { edit([](ReportSheet &s) { s.SetCellAlign(1, 1); }); });
    addAction(format, QStringLiteral("右对齐"), [this] { edit([](ReportSheet &s) { s.SetCellAlign(2, 1); }); });
    addAction(format, QStringLiteral("字体"), [this] {
        // The current font seeds the dialog with its face and later serves as the base for
        // toLogFont; without one there is nothing to change.
        const std::optional<LogFont> current = sheet().getcellfont();
        if (!current)
            return;
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, QFont(current->face()), this);
        if (!ok)
            return;
        // The layout file keeps the face in GBK.
        if (const QString refusal = platform::gbkRefusal(font.family(), QStringLiteral("字体名称")); !refusal.isEmpty()) {
            // Refusing here keeps setFace from throwing inside edit, which would skip the refresh
            // and the title update.
            platform::MessageBox(refusal, Caption, platform::MB_OK | platform::MB_ICONWARNING);
            return;
        }
        edit([&](ReportSheet &s) { s.SetCellFont(toLogFont(font, *current)); });
    });
    addAction(format, QStringLiteral("数据来源"), [this] {
        if (sheet().selection().isEmpty())
            return;
        QString source = QStringLiteral("D.");
        if (!platform::InputQuery(Caption, QStringLiteral("字段 D.名称 / M.名称，变量 `名称，计算 &公式:"), source))
            return;
        source = source.trimmed();
        // An empty entry or a first character outside Latin-1 gives 0, which is not one of the
        // four kinds and is refused below.
        const char kind = source.isEmpty() ? char(0) : source.at(0).toLatin1();
        if (!QByteArray("DM`&").contains(kind) || source.size() < 2) {
            platform::MessageBox(QStringLiteral("数据来源不对"), Caption, platform::MB_OK | platform::MB_ICONWARNING);
            return;
        }
        // D and M are followed by a dot, the other kinds directly by the name: D.price and `price
        // both give price, and the cell gets the text [price].
        const QString name = kind == 'D' || kind == 'M' ? source.mid(2) : source.mid(1);
        edit([&](ReportSheet &s) {
            for (TReportCell *cell : s.selection())
                cell->SetCellContain(kind, name, cell->DisplayFormat, u'[' + name + u']');
            // The loop changes cells one by one rather than through a sheet operation, so the flag
            // and the line update are handled here. Without the flag, mayDiscard would not ask
            // about this change.
            s.Modified = true;
            s.UpdateLines();
        });
    });
    addAction(format, QStringLiteral("无边框"), [this] {
        edit([](ReportSheet &s) { s.SetCellLines(false, false, false, false, 1, 1, 1, 1); });
    });
    addAction(format, QStringLiteral("细边框"), [this] {
        edit([](ReportSheet &s) { s.SetCellLines(true, true, true, true, 1, 1, 1, 1); });
    });

    QMenu *viewMenu = menuBar()->addMenu(QStringLiteral("视图(&V)"));
    addAction(viewMenu, QStringLiteral("放大"), [this] { m_view->SetScale(m_view->scale() + 10); });
    addAction(viewMenu, QStringLiteral("缩小"), [this] { m_view->SetScale(m_view->scale() - 10); });

    QToolBar *bar = addToolBar(QStringLiteral("工具"));
    bar->setMovable(false);
    // Reuses the menu actions, found by caption, so a button shares its entry's handler. The texts
    // have to equal those given to addAction, and the menus have to be built first.
    for (const char *name : { "新建", "打开", "保存", "预览", "追加行", "插入行", "删除行", "合并单元格", "拆分单元格",
             "删除单元格", "左对齐", "居中", "右对齐" })
        bar->addAction(action(QString::fromUtf8(name)));

    auto *popup = new QMenu(this);
    for (const char *name : { "插入行", "删除行", "插入单元格", "删除单元格", "合并单元格", "拆分单元格", "纵向拆分", "等宽" })
        popup->addAction(action(QString::fromUtf8(name)));
    m_view->setPopupMenu(popup);
    // Changes that the view reports itself do not pass through edit, so this signal keeps the
    // title and status text current.
    connect(m_view, &TVantrelReport::layoutChanged, this, [this] { updateTitle(); });

    resize(1000, 760);
    updateTitle();
}

RptDesignWindow::~RptDesignWindow() = default;

ReportSheet &RptDesignWindow::sheet()
{
    return m_view->sheet();
}

// Creates a menu entry, connects it through platform::guarded and records it in m_actions, where
// action finds it by text. An empty key means no shortcut.
QAction *RptDesignWindow::addAction(QMenu *menu, const QString &text, std::function<void()> run, const QKeySequence &key)
{
    QAction *a = menu->addAction(text);
    if (!key.isEmpty())
        a->setShortcut(key);
    connect(a, &QAction::triggered, this, platform::guarded([run] { run(); }));
    m_actions.append(a);
    return a;
}

// The comparison is exact and the first match wins, so captions shared between menus would hide
// the later entry; nullptr means no match.
QAction *RptDesignWindow::action(const QString &text) const
{
    for (QAction *a : m_actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

// The refresh and title update have to follow the operation, since both depend on the sheet as it
// stands afterwards. An exception from the operation skips them.
void RptDesignWindow::edit(const std::function<void(ReportSheet &)> &operation)
{
    operation(sheet());
    m_view->refresh();
    updateTitle();
}

void RptDesignWindow::updateTitle()
{
    const QString name = m_fileName.isEmpty() ? QStringLiteral("未命名") : QFileInfo(m_fileName).fileName();
    setWindowTitle(Caption + QStringLiteral(" - ") + name + (sheet().Modified ? QStringLiteral(" *") : QString()));
    // Indexes count from 0 but are shown from 1: LineIndex 2 and CellIndex 0 read as row 3, column
    // 1. Without a cell, or for a cell without a line, the status text is cleared.
    const TReportCell *cell = sheet().celldisp();
    m_status->setText(cell && cell->OwnerLine
            ? QStringLiteral("行 %1  列 %2  宽 %3").arg(cell->OwnerLine->LineIndex + 1).arg(cell->CellIndex + 1).arg(cell->CellWidth)
            : QString());
}

void RptDesignWindow::openFile(const QString &fileName)
{
    // A file that is no layout keeps the one shown, and its name.
    if (!m_view->LoadFromFile(fileName))
        return;
    m_fileName = fileName;
    updateTitle();
}

// Returns whether the file was written. The name is taken over only after success, so a failed
// save as leaves the old name in place. ELayoutFileError is shown to the user here; other
// exceptions pass on to the caller.
bool RptDesignWindow::saveTo(const QString &fileName)
{
    try {
        m_view->SaveToFile(fileName);
    } catch (const ELayoutFileError &e) {
        platform::MessageBox(e.message(), Caption, platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    m_fileName = fileName;
    updateTitle();
    return true;
}

bool RptDesignWindow::mayDiscard()
{
    // Commits text still being typed in a cell first, so that it counts in the Modified test and
    // is part of what gets saved.
    m_view->commitEditor();
    if (!sheet().Modified)
        return true;
    const int answer = platform::MessageBox(QStringLiteral("报表已修改，是否保存？"), Caption,
        platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
    // Yes lets the caller go on only if the save succeeds, No goes on without saving, and Cancel
    // gives false, which stops the caller.
    if (answer == platform::IDYES)
        return fileSave();
    return answer == platform::IDNO;
}

void RptDesignWindow::newTable(int columns, int rows)
{
    sheet().ResetContent();
    sheet().NewTable(columns, rows);
    // With no name, the next save goes through fileSaveAs and cannot overwrite the file that was
    // open before.
    m_fileName.clear();
    m_view->refresh();
    updateTitle();
}

void RptDesignWindow::fileNew()
{
    if (!mayDiscard())
        return;
    QString size = QStringLiteral("4,8");
    if (!platform::InputQuery(Caption, QStringLiteral("列数,行数:"), size))
        return;
    const QStringList parts = size.split(u',');
    // Missing or non-numeric parts become 0 and are refused below: "4,8" gives 4 columns and 8
    // rows, while "4" gives 0 rows. Accepted are 1 to 100 columns and 1 to 500 rows.
    const int columns = parts.value(0).trimmed().toInt(), rows = parts.value(1).trimmed().toInt();
    if (columns <= 0 || rows <= 0 || columns > 100 || rows > 500) {
        platform::MessageBox(QStringLiteral("列数或行数不对"), Caption, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    newTable(columns, rows);
}

void RptDesignWindow::fileOpen()
{
    if (!mayDiscard())
        return;
    const QString name = QFileDialog::getOpenFileName(this, QString(), QFileInfo(m_fileName).path(), RptFilter);
    if (!name.isEmpty())
        openFile(name);
}

bool RptDesignWindow::fileSave()
{
    // A layout that has no name yet is sent to the dialog, and a cancel there comes back as false,
    // which mayDiscard passes on.
    if (m_fileName.isEmpty())
        return fileSaveAs();
    return saveTo(m_fileName);
}

bool RptDesignWindow::fileSaveAs()
{
    QString name = QFileDialog::getSaveFileName(this, QString(), m_fileName, RptFilter);
    if (name.isEmpty())
        return false;
    // The test ignores case, so A.RPT stays as it is while A becomes A.rpt.
    if (!name.endsWith(QStringLiteral(".rpt"), Qt::CaseInsensitive))
        name += QStringLiteral(".rpt");
    return saveTo(name);
}

void RptDesignWindow::editSampleVars()
{
    // Writes the pairs in the form parseSampleVars reads, so the user edits the current list as
    // one line. The confirmed text replaces the whole list, and empty text clears it.
    QStringList pairs;
    for (const auto &[name, value] : std::as_const(m_sampleVars))
        pairs << name + u'=' + value;
    QString text = pairs.join(u';');
    if (!platform::InputQuery(Caption, QStringLiteral("样例变量 (名=值;名=值):"), text))
        return;
    m_sampleVars = parseSampleVars(text);
}

QList<QPair<QString, QString>> RptDesignWindow::parseSampleVars(const QString &text)
{
    QList<QPair<QString, QString>> vars;
    for (const QString &pair : text.split(u';', Qt::SkipEmptyParts)) {
        // Only the first equals sign separates, and a pair without a name is dropped:
        // "A=1;=2;B=x=y" gives A with 1 and B with x=y. The name is trimmed, the value keeps its
        // spaces.
        const qsizetype at = pair.indexOf(u'=');
        if (at > 0)
            vars.append({ pair.left(at).trimmed(), pair.mid(at + 1) });
    }
    return vars;
}

void RptDesignWindow::preview()
{
    m_view->commitEditor();
    TVantrelReportStyle engine;
    // The engine gets a copy, so nothing it does while printing reaches the sheet being edited.
    engine.setLayout(sheet().copyLayout());
    for (const auto &[name, value] : std::as_const(m_sampleVars))
        engine.SetVarValue(name, value);
    // The detail rows are the shop's; the preview shows the layout with no rows.
    platform::MemDataSet rows;
    // Collects each D field name once, in the order the cells use them, so the empty data set has
    // the columns the layout refers to.
    QStringList fields;
    for (const auto &line : sheet().lines())
        for (const TReportCell *cell : std::as_const(line->Cells))
            if (cell->SourceKind == 'D' && !cell->SourceName.isEmpty() && !fields.contains(cell->SourceName))
                fields << cell->SourceName;
    for (const QString &f : std::as_const(fields))
        rows.addField(f, platform::ftString, 80);
    // The fields have to be declared before this call, which creates the data set from them.
    rows.CreateDataSet();
    platform::DataSource source(&rows);
    engine.SetDataSource(&source);
    engine.PrintTsReportPreview(false);
}

void RptDesignWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open after a cancel or a failed save. The exit menu
    // entry calls close and so passes through here too.
    if (mayDiscard())
        event->accept();
    else
        event->ignore();
}

} // namespace report
