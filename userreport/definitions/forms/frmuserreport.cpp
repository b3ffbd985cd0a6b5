/*
 * Shows the saved reports in a grid and runs the commands on them. A command on an existing report
 * takes the id under the cursor from the list dataset, then works through the data module's report
 * store or one of the replaceable callbacks; commands that may change the table end in refresh(),
 * which reads the list anew and places the cursor by id. Menu entries, shortcuts and double-clicks
 * go through guarded(), which turns a platform::Exception into a message box. Grid, data source
 * and dataset are chained, and that fixes the order of teardown.
 */
#include "userreport/definitions/forms/frmuserreport.h"

#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/gxcolumn.h"
#include "platform/db/datasource.h"
#include "platform/ui/messagebox.h"
#include "userreport/definitions/forms/frmrename.h"
#include "userreport/definitions/forms/reportlistdataset.h"
#include "userreport/definitions/kvrfile.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/wizard/forms/querywizard.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace userreport {

namespace {

const QString KvrFilter = QStringLiteral("Marivell自定义报表方案 (*.kvr);;所有文件 (*)");

} // namespace

// The data source takes the list's pointer, so m_list has to stay declared before m_source: it is
// then built first and destroyed last.
TfrmUserReport::TfrmUserReport(TdmPrintStyle &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_list(std::make_unique<ReportListDataSet>())
    , m_source(std::make_unique<platform::DataSource>(m_list.get()))
{
    setObjectName(QStringLiteral("frmUserReport"));
    setWindowTitle(QStringLiteral("自定义报表"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(523, 300);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FlatDBGrid1 = new widgets::TFlatDBGrid(this);
    FlatDBGrid1->setObjectName(QStringLiteral("FlatDBGrid1"));
    FlatDBGrid1->setReadOnly(true);
    FlatDBGrid1->SetOptions((FlatDBGrid1->Options() & ~widgets::dgEditing) | widgets::dgRowSelect
        | widgets::dgAlwaysShowSelection);
    widgets::TGXDBGridColumns &cols = FlatDBGrid1->Columns();
    for (const auto &[field, caption, width] : { std::tuple { "QUERY_NAME", "报表名称", 304 },
             std::tuple { "OWNER", "创建人", 72 }, std::tuple { "CREATE_DATE", "创建日期", 86 } }) {
        widgets::TGXColumn *c = cols.Add();
        c->setFieldName(QString::fromLatin1(field));
        c->Title()->SetCaption(QString::fromUtf8(caption));
        c->Title()->setAlignment(widgets::taCenter);
        c->SetWidth(width);
    }
    FlatDBGrid1->setDataSource(m_source.get());
    FlatDBGrid1->installEventFilter(this);
    // A double-click goes first to the innermost widget under the mouse, so the filter sits on the
    // grid's children too. Only children that exist at this moment are covered.
    for (QObject *child : FlatDBGrid1->findChildren<QWidget *>())
        child->installEventFilter(this);
    layout->addWidget(FlatDBGrid1, 1);

    auto *panel = new QWidget(this);
    panel->setFixedHeight(43);
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    btnOperate = new QPushButton(QStringLiteral("报表定义"), panel);
    btnExit = new QPushButton(QStringLiteral("退出"), panel);
    panelLayout->addWidget(btnOperate);
    panelLayout->addStretch();
    panelLayout->addWidget(btnExit);
    layout->addWidget(panel);

    PopupMenu1 = new QMenu(this);
    // Builds one command. The action is added to the dialog, so that its shortcut works while the
    // menu is closed, and to the popup menu; disabling the action turns off both ways in. The
    // handler is a member pointer, called inside guarded().
    auto action = [this](const QString &caption, const QKeySequence &key, void (TfrmUserReport::*handler)()) {
        auto *a = new QAction(caption, this);
        a->setShortcut(key);
        addAction(a);
        PopupMenu1->addAction(a);
        connect(a, &QAction::triggered, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
        return a;
    };
    actOpen = action(QStringLiteral("打开"), QKeySequence(QStringLiteral("Ctrl+O")), &TfrmUserReport::btnOpenClick);
    actAddNew = action(QStringLiteral("新建"), QKeySequence(QStringLiteral("Ctrl+N")), &TfrmUserReport::btnAddNewClick);
    actEdit = action(QStringLiteral("修改"), QKeySequence(QStringLiteral("Ctrl+E")), &TfrmUserReport::btnEditClick);
    actDelete = action(QStringLiteral("删除"), QKeySequence(QStringLiteral("Ctrl+D")), &TfrmUserReport::btnDeleteClick);
    actReName = action(QStringLiteral("重命名"), QKeySequence(QStringLiteral("Ctrl+R")), &TfrmUserReport::actReNameExecute);
    PopupMenu1->addSeparator();
    actImport = action(QStringLiteral("导入报表方案"), QKeySequence(QStringLiteral("Ctrl+I")), &TfrmUserReport::actImportExecute);
    actExport = action(QStringLiteral("导出报表方案"), QKeySequence(QStringLiteral("Ctrl+L")), &TfrmUserReport::actExportExecute);
    FlatDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FlatDBGrid1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenu1->popup(FlatDBGrid1->mapToGlobal(at)); });
    connect(btnOperate, &QPushButton::clicked, this, [this] { btnOperateClick(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);

    // Defaults for the replaceable callbacks. They capture this, so they must not outlive the
    // dialog. The wizard is a temporary that is gone once Execute() has returned.
    runReport = [this](TRepQuery &query, int queryId) { OpenQueryResult(m_dm, query, queryId, this); };
    runWizard = [this](TRepQuery &query, int queryId) { TQueryWizard(m_dm, query, queryId, this).Execute(); };
    chooseImportFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("导入报表方案"), {}, KvrFilter);
    };
    chooseExportFile = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("导出自定义报表方案"), suggested, KvrFilter);
    };
    // Runs outside guarded(), so an exception from this first read leaves the constructor instead
    // of becoming a message.
    refresh();
}

TfrmUserReport::~TfrmUserReport()
{
    // The grid is a child widget, deleted by the base class after the members m_source and m_list
    // are already gone. Detaching it here keeps it from reaching a dead data source.
    FlatDBGrid1->setDataSource(nullptr);
}

template<typename F>
void TfrmUserReport::guarded(F &&command)
{
    // Only platform::Exception and its subclasses are caught. The command ends where it threw, so
    // a refresh() further down in it does not run.
    try {
        command();
    } catch (const platform::Exception &e) {
        platform::MessageBox(e.message(), QStringLiteral("系统信息"), platform::MB_ICONWARNING);
    }
}

// Import adds a report and so follows the right to add; export needs either right. With canAddNew
// false and canEdit true, edit and export are on while new and import are off. Rename is not set
// here but in showEvent().
void TfrmUserReport::setRights(bool canAddNew, bool canEdit, bool canDelete)
{
    actOpen->setEnabled(true);
    actAddNew->setEnabled(canAddNew);
    actEdit->setEnabled(canEdit);
    actDelete->setEnabled(canDelete);
    actImport->setEnabled(canAddNew);
    actExport->setEnabled(canAddNew || canEdit);
}

void TfrmUserReport::showEvent(QShowEvent *event)
{
    // Rename has no right of its own and is worked out from the other two each time the dialog is
    // shown. Rights set while it is already visible reach this action only at the next show.
    actReName->setEnabled(actAddNew->isEnabled() || actEdit->isEnabled());
    QDialog::showEvent(event);
}

bool TfrmUserReport::eventFilter(QObject *watched, QEvent *event)
{
    // Opens the dataset's current record, wherever in the grid the double-click falls. Returning
    // true keeps the event from the widget; on an empty list the id is 0 and the event passes on
    // as usual.
    if (event->type() == QEvent::MouseButtonDblClick && m_list->currentId() != 0) {
        guarded([this] { btnOpenClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmUserReport::refresh(int current)
{
    // With current 0, or an id that is no longer in the table, the cursor goes to the first
    // report.
    m_list->setRows(m_dm.reports().list(), current);
}

// True only when query holds the whole scheme. On false the caller must not use it: the list was
// empty, the row was gone or the scheme was damaged.
bool TfrmUserReport::loadCurrent(TRepQuery &query)
{
    const int id = m_list->currentId();
    if (id == 0)
        return false;
    switch (m_dm.reports().load(id, query)) {
    case ReportStore::Load::Loaded:
        return true;
    case ReportStore::Load::NoRow:
        // The row has vanished since the list was read, so the list is brought up to date and no
        // message is shown.
        refresh();
        return false;
    case ReportStore::Load::Damaged:
        platform::MessageBox(QStringLiteral("报表方案已损坏，不能打开!"), QStringLiteral("系统信息"), platform::MB_ICONWARNING);
        return false;
    }
    return false;
}

void TfrmUserReport::btnOpenClick()
{
    TRepQuery query;
    // Taken before loadCurrent(), which may refresh the list and so move the cursor to another
    // report.
    const int id = m_list->currentId();
    if (loadCurrent(query) && runReport)
        runReport(query, id);
}

void TfrmUserReport::btnAddNewClick()
{
    TRepQuery query;
    // This reserved name marks the query as not yet saved; ReportStore::save() inserts a row for
    // it and updates one for any other name.
    query.Name = UnnamedReport;
    if (runWizard)
        runWizard(query, 0);
    // The callback returns no id, so the cursor goes to the first report and not to the new one.
    refresh();
}

void TfrmUserReport::btnEditClick()
{
    TRepQuery query;
    const int id = m_list->currentId();
    if (loadCurrent(query) && runWizard)
        runWizard(query, id);
    // Runs after a failed load as well. The id was read beforehand, so the cursor returns to the
    // same report if it still exists.
    refresh(id);
}

void TfrmUserReport::btnDeleteClick()
{
    const int id = m_list->currentId();
    if (id == 0)
        return;
    // The second button is the default, so pressing Enter without reading does not delete.
    if (platform::MessageBox(QStringLiteral("请确认是否删除当前记录?"), QStringLiteral("系统信息"),
            platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2)
        != platform::IDYES)
        return;
    m_dm.reports().remove(id);
    refresh();
}

void TfrmUserReport::actReNameExecute()
{
    const int id = m_list->currentId();
    if (id == 0)
        return;
    TfrmReName dialog(this);
    dialog.edtOldName->setText(m_list->currentName());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only a refusal by the store is handled here, under its own title; other errors go on to
    // guarded(). The prompt is closed by now, so the user starts the command again.
    try {
        m_dm.reports().rename(id, dialog.edTUpgName->text());
    } catch (const EReportRefused &e) {
        platform::MessageBox(e.message(), QStringLiteral("提示"), platform::MB_ICONWARNING);
        return;
    }
    refresh(id);
}

void TfrmUserReport::actExportExecute()
{
    const int id = m_list->currentId();
    if (id == 0)
        return;
    const QString path = chooseExportFile(KvrFileName(m_list->currentName()));
    if (path.isEmpty())
        return;
    // The report is read and encoded before SaveKvrFile() is entered, so a report that fails
    // either step leaves an existing file as it was.
    SaveKvrFile(path, WriteKvr(m_dm.reports().exportReport(id)));
}

void TfrmUserReport::actImportExecute()
{
    const QString path = chooseImportFile();
    if (path.isEmpty())
        return;
    int id = 0;
    // The missing-file handler has to come first: EKvrFileMissing derives from
    // platform::Exception, and the general handler would otherwise take it. The row is inserted as
    // the last step, so a file refused on the way adds nothing.
    try {
        id = m_dm.reports().importReport(ReadKvr(LoadKvrFile(path)), m_dm.GetOperator(), QDate::currentDate());
    } catch (const EKvrFileMissing &e) {
        platform::MessageBox(e.message(), QStringLiteral("提示"), platform::MB_ICONWARNING);
        return;
    } catch (const platform::Exception &e) {
        // What is wrong: the file, its format, or what this book lacks.
        platform::MessageBox(e.message(), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    refresh(id);
}

void TfrmUserReport::btnOperateClick()
{
    // For a window, geometry() is in screen coordinates, as popup() needs. With the client area at
    // (100, 200) and a height of 300, the menu opens at (180, 500), just under the dialog.
    const QPoint at = geometry().topLeft() + QPoint(80, height());
    PopupMenu1->popup(at);
}

} // namespace userreport
