/*
 * Edits a query's joins as rows of an in-memory dataset shown in a grid, and writes them back when
 * the step is left. start copies the relations and view aliases in; CheckRelationRows collects the
 * rows, checks them as a set and only then hands them to the query. Both step buttons go through
 * leave, which closes the dialog only when the checks pass. start has to run first, because the
 * checks dereference the query pointer it sets. Keys and clicks on the grid arrive through
 * eventFilter, which calls the same handlers as the popup menu.
 */
#include "userreport/wizard/forms/frmsetrelations.h"

#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/gxcolumn.h"
#include "platform/db/datasource.h"
#include "platform/ui/messagebox.h"
#include "userreport/definitions/repquery.h"
#include "userreport/sql/reportsql.h"
#include "userreport/wizard/forms/wizardform.h"
#include "userreport/wizard/relationrows.h"
#include "userreport/viewer/modalrun.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace userreport {

namespace {

// The position of a name here is also the column number given to RelationRows::setCell, so
// reordering the array would put values into the wrong cells. The loop in CheckRelationRows counts
// to 4 and has to follow a change in length.
const char *const Columns[] = { "View1", "View2", "JoinType", "JoinOn" };

} // namespace

TfrmSetRelations::TfrmSetRelations(ReportSql &sql, QWidget *parent)
    : QDialog(parent)
    , m_sql(sql)
{
    setObjectName(QStringLiteral("frmSetRelations"));
    setWindowTitle(QStringLiteral("新增报表-设置视图关系"));
    setFixedSize(577, 351);
    cdsRelations.addField(QStringLiteral("View1"), platform::ftString, RelationAliasBytes);
    cdsRelations.addField(QStringLiteral("View2"), platform::ftString, RelationAliasBytes);
    cdsRelations.addField(QStringLiteral("JoinType"), platform::ftString, 4);
    cdsRelations.addField(QStringLiteral("JoinOn"), platform::ftString, JoinOnBytes);
    cdsRelations.CreateDataSet();
    m_source = std::make_unique<platform::DataSource>(&cdsRelations);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TSDBMoneyGrid1 = new widgets::TFlatDBGrid(this);
    TSDBMoneyGrid1->setObjectName(QStringLiteral("TSDBMoneyGrid1"));
    addGridColumns(TSDBMoneyGrid1,
        { { "View1", "数据视图1", 123, false }, { "View2", "数据视图2", 132, false },
            { "JoinType", "联接类型", 58, false }, { "JoinOn", "联接条件", 225, false } });
    widgets::TGXDBGridColumns &cols = TSDBMoneyGrid1->Columns();
    // setPickList takes a pointer, so the list is a member of the dialog; a local would be gone
    // once the constructor returns. The indexes 2 and 3 follow the order of the columns added just
    // above: JoinType, then JoinOn.
    cols[2]->setPickList(&m_joinTypes);
    cols[3]->setButtonStyle(widgets::cbsEllipsis);
    TSDBMoneyGrid1->setDataSource(m_source.get());
    TSDBMoneyGrid1->OnEditButtonClick = [this](widgets::TTsCustomDBGrid &, int, widgets::TGXColumn *) {
        editJoinCondition();
    };
    // Clicks and keys may go to the grid or to one of its inner widgets, so the filter goes on
    // both. The loop reaches only the children that exist now; a widget created later would need
    // its own installEventFilter call.
    TSDBMoneyGrid1->installEventFilter(this);
    for (QObject *child : TSDBMoneyGrid1->findChildren<QWidget *>())
        child->installEventFilter(this);
    layout->addWidget(TSDBMoneyGrid1, 1);

    // Opened by the mouse handler only; its keys work through the key handler.
    pmnOperate = new QMenu(this);
    menuAppend = pmnOperate->addAction(QStringLiteral("增加关系"), this, &TfrmSetRelations::menuAppendClick);
    menuAppend->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    // Shows the key beside the menu entry but limits the shortcut to the menu itself. The grid's
    // Ctrl+Insert is already handled in eventFilter, and a wider context would compete with it for
    // the same key press.
    menuAppend->setShortcutContext(Qt::WidgetShortcut);
    menuDelete = pmnOperate->addAction(QStringLiteral("删除关系"), this, &TfrmSetRelations::menuDeleteClick);
    menuDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    menuDelete->setShortcutContext(Qt::WidgetShortcut);

    auto *panel = new QWidget(this);
    panel->setFixedHeight(48);
    auto *strip = new QVBoxLayout(panel);
    const StepButtons steps = addStepButtons(panel, strip);
    btnPrior = steps.prior;
    btnNext = steps.next;
    btnCancel = steps.cancel;
    layout->addWidget(panel);
    connect(btnPrior, &QPushButton::clicked, this, &TfrmSetRelations::btnPriorClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmSetRelations::btnNextClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        NextStep = 0;
        reject();
    });
}

TfrmSetRelations::~TfrmSetRelations()
{
    // The grid is a child widget and is deleted by the QObject base, after the members m_source
    // and cdsRelations are gone. Detaching it here keeps it from holding a pointer to a destroyed
    // data source.
    TSDBMoneyGrid1->setDataSource(nullptr);
}

// Reloads everything from the query, so the same dialog can be shown again after the user has gone
// back and changed the views. The query is held by pointer and must outlive the use of the dialog.
void TfrmSetRelations::start(TRepQuery &query)
{
    NextStep = 0;
    m_query = &query;
    setWindowTitle(query.Name + QStringLiteral("-设置视图关系"));
    m_aliases.clear();
    for (int i = 0; i < query.Views.count(); ++i)
        m_aliases << query.Views[i]->Alias;
    widgets::TGXDBGridColumns &cols = TSDBMoneyGrid1->Columns();
    cols[0]->setPickList(&m_aliases);
    cols[1]->setPickList(&m_aliases);
    cdsRelations.EmptyDataSet();
    for (int i = 0; i < query.Relations.count(); ++i) {
        const TRepRelation &r = *query.Relations[i];
        cdsRelations.AppendRecord({ r.View1, r.View2, r.JoinType, r.JoinOn });
    }
    // The grid opens on a blank row being inserted.
    cdsRelations.Append();
}

// The result stays 0 unless leave sets a step, so closing the window by other means counts as a
// cancel.
int TfrmSetRelations::Execute(TRepQuery &query)
{
    start(query);
    runModal(*this);
    return NextStep;
}

void TfrmSetRelations::menuAppendClick()
{
    cdsRelations.Append();
    // Moves to the first column, so that entry in the new row begins with View1.
    TSDBMoneyGrid1->SetSelectedIndex(0);
}

void TfrmSetRelations::menuDeleteClick()
{
    if (cdsRelations.IsEmpty())
        return;
    // MB_DEFBUTTON2 makes No the default, so pressing Enter without reading does not delete the
    // row.
    if (platform::MessageBox(QStringLiteral("请确认是否删除当前关系?"), QStringLiteral("确认"),
            platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2)
        == platform::IDYES)
        cdsRelations.Delete();
}

void TfrmSetRelations::editJoinCondition()
{
    platform::Field *field = TSDBMoneyGrid1->SelectedField();
    // A double click anywhere on the grid also ends up here, so other columns are ignored, as is a
    // dialog without a query or an editor callback.
    if (!field || field->FieldName() != QStringLiteral("JoinOn") || !m_query || !editCondition)
        return;
    QString text = field->AsString();
    if (!editCondition(*m_query, text))
        return;
    // Reached only after the editor was confirmed, so a cancel leaves the row's state as it was. A
    // row already being edited or inserted is not put into edit mode again.
    if (cdsRelations.State() != platform::dsEdit && cdsRelations.State() != platform::dsInsert)
        cdsRelations.Edit();
    field->setAsString(text);
    cdsRelations.Post();
}

bool TfrmSetRelations::CheckRelationRows()
{
    // A blank row the user never touched goes; one being edited is posted.
    if (cdsRelations.State() == platform::dsInsert && !cdsRelations.Modified())
        cdsRelations.Cancel();
    // A pending row has to be posted before the loop below, which moves the cursor through the
    // whole dataset.
    postIfEditing(cdsRelations);
    RelationRows rows;
    for (cdsRelations.First(); !cdsRelations.Eof(); cdsRelations.Next()) {
        rows.rows().emplace_back();
        const int r = int(rows.rows().size()) - 1;
        for (int c = 0; c < 4; ++c)
            rows.setCell(r, c, cdsRelations.FieldByName(QString::fromLatin1(Columns[c]))->AsString());
    }
    QString message;
    int faulty = -1;
    if (!rows.CheckRelationRows(*m_query, message, faulty)) {
        // faulty is a zero-based index into the collected rows, while record numbers start at 1:
        // faulty 0 selects record 1. This works because the rows were collected in dataset order.
        cdsRelations.setRecNo(faulty + 1);
        platform::MessageBox(message, QStringLiteral("系统信息"), platform::MB_ICONINFORMATION);
        return false;
    }
    // Runs only after the check, so faulty rows leave the query's relations untouched.
    rows.SyncQueryRelations(*m_query);
    cdsRelations.First();
    return true;
}

// The row check comes first because it also brings the query up to date, and ValidateJoins works
// on the query. If the join test fails the dialog stays open, but the query already holds the new
// relations.
void TfrmSetRelations::leave(int step, bool testJoins)
{
    if (!CheckRelationRows())
        return;
    if (testJoins) {
        QString message;
        if (!m_sql.ValidateJoins(m_query, message)) {
            platform::MessageBox(message, QStringLiteral("系统信息"), platform::MB_ICONINFORMATION);
            return;
        }
    }
    NextStep = step;
    accept();
}

void TfrmSetRelations::btnPriorClick()
{
    // Going back skips the join test but not the row check, so incomplete rows still have to be
    // corrected or deleted first.
    leave(1, false);
}

void TfrmSetRelations::btnNextClick()
{
    leave(3, true);
}

bool TfrmSetRelations::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Insert) {
            // The grid's own insertion by Insert is suppressed.
            if (key->modifiers() == Qt::ControlModifier)
                menuAppendClick();
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            menuDeleteClick();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            auto *widget = static_cast<QWidget *>(watched);
            // The position is relative to the widget that received the click, which may be a child
            // of the grid, so that widget does the mapping to screen coordinates.
            pmnOperate->popup(widget->mapToGlobal(mouse->position().toPoint()));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        editJoinCondition();
        // Breaks instead of returning true, so the grid still receives the double click.
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace userreport
