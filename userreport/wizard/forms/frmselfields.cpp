/*
 * Lets the user choose, name, aggregate and order a report's output fields. m_rows holds the
 * working list, and cdsFields is a copy for the grid that showRows rebuilds; each record carries
 * its index in m_rows as a key, so the two match even when the grid is sorted. Edits in the grid
 * reach m_rows through field handlers, which m_armed switches off while code writes the copy. Next
 * and Prior take over the shown order, check the rows and store them in the query, and NextStep
 * tells the caller where to go.
 */
#include "userreport/wizard/forms/frmselfields.h"

#include "components/widgets/comboboxl.h"
#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/gxcolumn.h"
#include "platform/db/datasource.h"
#include "platform/exception.h"
#include "platform/ui/messagebox.h"
#include "userreport/wizard/forms/frmadduserfield.h"
#include "userreport/wizard/forms/wizardform.h"
#include "userreport/wizard/viewcolumns.h"
#include "userreport/viewer/modalrun.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>


namespace userreport {

namespace {

// Holds a field node's string list in the order View_Alias, CName, EName, DataType. addNode reads
// it by position, so the places that write it must keep that order.
constexpr int FieldRole = Qt::UserRole;

void info(const QString &text)
{
    platform::MessageBox(text, QStringLiteral("系统信息"), platform::MB_ICONINFORMATION | platform::MB_OK);
}

} // namespace

TfrmSelFields::TfrmSelFields(platform::Database &db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
{
    // The form name heads its grid's section of column widths in GridIniFile.ini.
    setObjectName(QStringLiteral("frmSelFields"));
    setWindowTitle(QStringLiteral("新建报表--输出字段"));
    setFixedSize(705, 369);
    cdsFields.addField(QStringLiteral("View_Alias"), platform::ftString, 40);
    cdsFields.addField(QStringLiteral("EName"), platform::ftString, 2000);
    cdsFields.addField(QStringLiteral("CName"), platform::ftString, 2000);
    cdsFields.addField(QStringLiteral("DataType"), platform::ftString, 10);
    cdsFields.addField(QStringLiteral("Aggerate"), platform::ftString, 10);
    cdsFields.addField(QStringLiteral("OutputName"), platform::ftString, 40);
    cdsFields.addField(QStringLiteral("AliasAndField"), platform::ftString, 2040);
    // The key comes last, matching the final value of the record showRows appends. The other
    // fields follow that record's order too, so a new one must be added in both places.
    addRowKeyField(cdsFields);
    cdsFields.CreateDataSet();
    // The row's output name may change with the aggregate, so it is read back into the record.
    // m_armed is off for that write, or the handlers of OutputName would take it for an edit by
    // the user.
    cdsFields.FieldByName(QStringLiteral("Aggerate"))->OnValidate = [this](platform::Field &f) {
        if (!m_armed)
            return;
        const int row = currentRow();
        m_rows.setAggregate(row, f.AsString());
        m_armed = false;
        cdsFields.FieldByName(QStringLiteral("OutputName"))->setAsString(m_rows.row(row).OutputName);
        m_armed = true;
    };
    // Checks first and refuses by throwing; the OnChange handler below is what passes a name on to
    // m_rows.
    cdsFields.FieldByName(QStringLiteral("OutputName"))->OnValidate = [this](platform::Field &f) {
        if (!m_armed)
            return;
        const QString refusal = OutputNameRefusal(f.AsString());
        if (!refusal.isEmpty())
            throw platform::Exception(refusal);
    };
    cdsFields.FieldByName(QStringLiteral("OutputName"))->OnChange = [this](platform::Field &f) {
        if (m_armed)
            m_rows.setOutputName(currentRow(), f.AsString());
    };
    m_source = std::make_unique<platform::DataSource>(&cdsFields);

    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("可选字段:"), this));
    tvFields = new QTreeWidget(this);
    tvFields->setHeaderHidden(true);
    left->addWidget(tvFields, 1);
    body->addLayout(left, 2);

    btnAdd = new QPushButton(QStringLiteral(">>"), this);
    btnAddAll = new QPushButton(QStringLiteral(">>>"), this);
    btnRemove = new QPushButton(QStringLiteral("<<"), this);
    btnRemoveAll = new QPushButton(QStringLiteral("<<<"), this);
    addTransferButtons(body, { btnAdd, btnAddAll, btnRemove, btnRemoveAll });

    auto *right = new QVBoxLayout;
    const MoveButtons move = addChosenHeader(this, right, QStringLiteral("输出字段:"));
    sbMoveUp = move.up;
    sbMoveDown = move.down;
    FlatDBGrid1 = new widgets::TFlatDBGrid(this);
    FlatDBGrid1->setObjectName(QStringLiteral("FlatDBGrid1"));
    addGridColumns(FlatDBGrid1,
        { { "AliasAndField", "字段", 183, true }, { "DataType", "类型", 46, true },
            { "Aggerate", "统计", 59, false }, { "OutputName", "输出字段名", 120, false } });
    widgets::TGXDBGridColumns &cols = FlatDBGrid1->Columns();
    // Index 2 is the Aggerate column in the list above and has to change if the columns are
    // reordered.
    cols[2]->setPickList(&m_aggregates);
    FlatDBGrid1->setDataSource(m_source.get());
    keepRowsFromKeys(FlatDBGrid1, cdsFields);
    right->addWidget(FlatDBGrid1, 1);
    auto *user = new QHBoxLayout;
    sbAddUserField = new QPushButton(QStringLiteral("添加自定义字段"), this);
    sbEditUserField = new QPushButton(QStringLiteral("修改自定义字段"), this);
    user->addWidget(sbAddUserField);
    user->addWidget(sbEditUserField);
    user->addStretch();
    right->addLayout(user);
    body->addLayout(right, 4);
    layout->addLayout(body, 1);

    const StepButtons steps = addStepButtons(this, layout);
    btnPrior = steps.prior;
    btnNext = steps.next;
    btnCancel = steps.cancel;

    connect(btnAdd, &QPushButton::clicked, this, &TfrmSelFields::btnAddClick);
    connect(tvFields, &QTreeWidget::itemDoubleClicked, this, &TfrmSelFields::btnAddClick);
    connect(btnAddAll, &QPushButton::clicked, this, &TfrmSelFields::btnAddAllClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmSelFields::btnRemoveClick);
    connect(btnRemoveAll, &QPushButton::clicked, this, [this] {
        // Each pass removes the first shown record through btnRemoveClick, so catalogue fields
        // return to the tree. The loop ends because every pass takes one row out of m_rows.
        while (m_rows.count() > 0) {
            cdsFields.First();
            btnRemoveClick();
        }
    });
    connect(sbAddUserField, &QPushButton::clicked, this, [this] {
        TfrmAddUserField dialog(this);
        dialog.editExpression = editExpression;
        // The new field's index, returned by addUserField, becomes the highlighted row.
        if (dialog.Execute(*m_query) == QDialog::Accepted)
            showRows(m_rows.addUserField(
                dialog.edtEName->text(), dialog.edtOutputName->text(), dialog.cmbDataType->currentText()));
    });
    connect(sbEditUserField, &QPushButton::clicked, this, [this] {
        const int row = currentRow();
        // Catalogue columns have no expression to edit, so the button does nothing for them.
        if (row < 0 || row >= m_rows.count() || !m_rows.row(row).isUserField())
            return;
        TfrmAddUserField dialog(this);
        dialog.editExpression = editExpression;
        dialog.setWindowTitle(QStringLiteral("修改自定义字段"));
        dialog.edtEName->setText(m_rows.row(row).EName);
        dialog.edtOutputName->setText(m_rows.row(row).CName);
        const int type = dialog.cmbDataType->findText(m_rows.row(row).DataType);
        // A data type the box does not offer leaves the dialog's own selection.
        if (type >= 0)
            dialog.cmbDataType->setCurrentIndex(type);
        if (dialog.Execute(*m_query) == QDialog::Accepted) {
            m_rows.setUserField(row, dialog.edtEName->text(), dialog.edtOutputName->text(),
                dialog.cmbDataType->currentText());
            showRows(row);
        }
    });
    connect(sbMoveUp, &QPushButton::clicked, this, &TfrmSelFields::sbMoveUpClick);
    connect(sbMoveDown, &QPushButton::clicked, this, &TfrmSelFields::sbMoveDownClick);
    connect(btnPrior, &QPushButton::clicked, this, &TfrmSelFields::btnPriorClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmSelFields::btnNextClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        NextStep = 0;
        reject();
    });
}

TfrmSelFields::~TfrmSelFields()
{
    // The grid outlives the members, since the base class deletes it as a child widget, so it is
    // detached from m_source first.
    FlatDBGrid1->setDataSource(nullptr);
}

// Gives the index in m_rows, not the position on screen. With rows A, B, C sorted to show C, B, A,
// the first record gives 2.
int TfrmSelFields::currentRow() const
{
    return highlightedRowKey(cdsFields);
}

void TfrmSelFields::showRows(int current)
{
    // Filling the records writes the same fields a user edits, so the handlers must stay off until
    // the copy is complete.
    m_armed = false;
    cdsFields.EmptyDataSet();
    for (int i = 0; i < m_rows.count(); ++i) {
        const OutputRow &r = m_rows.row(i);
        cdsFields.AppendRecord(
            { r.View_Alias, r.EName, r.CName, r.DataType, r.Aggerate, r.OutputName, r.AliasAndField(), i });
    }
    // An index outside the list, such as -1, sets no highlight and leaves that to the caller.
    if (current >= 0 && current < m_rows.count())
        highlightRowKey(cdsFields, current);
    m_armed = true;
}

// Makes the order seen in the grid the order of m_rows and returns the highlighted row's new
// index. The rebuild afterwards is needed because the records still carry their old keys: shown as
// 2, 0, 1 after a sort, they become 0, 1, 2.
int TfrmSelFields::takeShownOrder(bool dropSort)
{
    const int moved = adoptShownOrder(FlatDBGrid1, cdsFields, dropSort,
        [this](const std::vector<int> &order) { return m_rows.reorder(order); });
    showRows(moved);
    return moved;
}

void TfrmSelFields::start(TRepQuery &query)
{
    NextStep = 0;
    // Kept as a pointer until Next or Prior stores the rows, so the query must outlive the
    // dialog's run.
    m_query = &query;
    setWindowTitle(query.Name + QStringLiteral("-输出字段"));
    tvFields->clear();
    // Loaded before the tree is built, because the tree leaves out the columns already chosen.
    m_rows.load(query);
    const QIcon viewIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fieldIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (int i = 0; i < query.Views.count(); ++i) {
        auto *view = new QTreeWidgetItem(tvFields, { query.Views[i]->Alias });
        view->setIcon(0, viewIcon);
        for (const TRepField &c : catalogueColumns(m_db, *query.Views[i])) {
            // A column counts as used when both view alias and CName match, so a field of the same
            // name in another view is still offered.
            bool used = false;
            for (const OutputRow &r : m_rows.rows())
                used = used || (r.View_Alias == c.View_Alias && r.CName == c.CName);
            if (used)
                continue;
            auto *node = new QTreeWidgetItem(view, { c.CName });
            node->setIcon(0, fieldIcon);
            node->setData(0, FieldRole, QStringList { c.View_Alias, c.CName, c.EName, c.DataType });
        }
    }
    tvFields->expandAll();
    if (tvFields->topLevelItemCount() > 0)
        tvFields->setCurrentItem(tvFields->topLevelItem(0));
    showRows(0);
    // A visit shows the definition's own order; a sort of an earlier visit goes.
    FlatDBGrid1->DropSort();
}

int TfrmSelFields::Execute(TRepQuery &query)
{
    start(query);
    runModal(*this);
    // start set this to 0, so closing the dialog without Next or Prior returns 0.
    return NextStep;
}

// Moves one field from the tree to the output rows. The node is deleted, so a caller must not use
// its pointer afterwards.
void TfrmSelFields::addNode(QTreeWidgetItem *node)
{
    const QStringList f = node->data(0, FieldRole).toStringList();
    TRepField column;
    column.View_Alias = f.value(0);
    column.CName = f.value(1);
    column.EName = f.value(2);
    column.DataType = f.value(3);
    showRows(m_rows.addColumn(column));
    delete node;
}

void TfrmSelFields::btnAddClick()
{
    QTreeWidgetItem *node = tvFields->currentItem();
    // A node without a parent, such as a view heading, is not added.
    if (!node || !node->parent())
        return;
    // The neighbour is looked up before addNode deletes the node. With fields a, b, c and a
    // highlighted, adding a leaves b highlighted, so repeated presses walk down the view.
    QTreeWidgetItem *next = tvFields->itemBelow(node);
    if (!next)
        next = tvFields->itemAbove(node);
    addNode(node);
    if (next)
        tvFields->setCurrentItem(next);
}

void TfrmSelFields::btnAddAllClick()
{
    QTreeWidgetItem *node = tvFields->currentItem();
    if (!node)
        return;
    // A highlighted field stands for its whole view, so either kind of node adds the same set.
    QTreeWidgetItem *view = node->parent() ? node->parent() : node;
    // The highlight moves to the heading first, off the nodes about to be deleted.
    tvFields->setCurrentItem(view);
    // addNode deletes the child it is given, so the first child is a new one each time and the
    // count falls to 0.
    while (view->childCount() > 0)
        addNode(view->child(0));
}

void TfrmSelFields::btnRemoveClick()
{
    const int row = currentRow();
    if (m_rows.count() == 0 || row < 0)
        return;
    const OutputRow r = m_rows.row(row);
    // A user field has no node in the catalogue tree, so it is simply dropped.
    if (!r.isUserField()) {
        QTreeWidgetItem *parent = nullptr;
        for (int i = 0; i < tvFields->topLevelItemCount() && !parent; ++i)
            if (tvFields->topLevelItem(i)->text(0) == r.View_Alias)
                parent = tvFields->topLevelItem(i);
        // The field goes to the end of its view, not back to its former place. If no heading
        // carries the alias, it becomes a top-level node.
        auto *node
            = parent ? new QTreeWidgetItem(parent, { r.CName }) : new QTreeWidgetItem(tvFields, { r.CName });
        node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        node->setData(0, FieldRole, QStringList { r.View_Alias, r.CName, r.EName, r.DataType });
        tvFields->setCurrentItem(node);
    }
    // The row that takes the removed one's place on the screen becomes current.
    const int shown = cdsFields.RecNo();
    // The screen position had to be read before this, because showRows empties and refills the
    // data set.
    m_rows.removeAt(row);
    showRows(-1);
    // Removing the third of five records highlights the new third, formerly the fourth. Removing
    // the fifth gives min(5, 4), the new last one.
    if (!cdsFields.IsEmpty())
        cdsFields.setRecNo(std::min(shown, cdsFields.RecordCount()));
}

// A move is an order of the user's own: the grid's sort gives way to it.
void TfrmSelFields::sbMoveUpClick()
{
    // The shown order is taken over first, and the move then starts from the index that returns,
    // so the row moves from where the user sees it.
    showRows(m_rows.moveUp(takeShownOrder(true)));
}

void TfrmSelFields::sbMoveDownClick()
{
    showRows(m_rows.moveDown(takeShownOrder(true)));
}

// A name no reference can read (one a stored report brings along) is changed
// before the step is left.
bool TfrmSelFields::namesUsable()
{
    const int unusable = m_rows.FindUnusableName();
    if (unusable < 0)
        return true;
    // The bad row is highlighted before the message, so the user sees which one is meant.
    highlightRowKey(cdsFields, unusable);
    info(OutputNameRefusal(m_rows.row(unusable).OutputName));
    return false;
}

void TfrmSelFields::btnNextClick()
{
    // The order on screen, including one made by sorting, becomes the output order; false leaves
    // the grid's sort in place.
    takeShownOrder(false);
    if (m_rows.count() == 0) {
        info(QStringLiteral("请至少选择一个输出字段"));
        return;
    }
    const QString duplicates = m_rows.FindDuplicateNames();
    if (!duplicates.isEmpty()) {
        info(QStringLiteral("以下输出字段名重复:   \r\n") + duplicates
            + QStringLiteral("\r\n  请修改输出字段名！"));
        return;
    }
    if (!namesUsable())
        return;
    int offending = -1;
    // When the check fails, offending holds the row to highlight.
    if (!m_rows.UserFieldsAggregated(&offending)) {
        highlightRowKey(cdsFields, offending);
        info(QStringLiteral("当输出内容有统计运算时,自定义字段必须是统计输出!"));
        return;
    }
    // Reached only when every check has passed, so a refused Next stores nothing in the query.
    m_rows.StoreOutputFields(*m_query);
    NextStep = 4;
    accept();
}

// Stepping back is less strict than Next: an empty list and user fields without an aggregate pass,
// but duplicate or unusable names still hold the user here.
void TfrmSelFields::btnPriorClick()
{
    takeShownOrder(false);
    const QString duplicates = m_rows.FindDuplicateNames();
    if (!duplicates.isEmpty()) {
        info(QStringLiteral("以下输出字段名重复:    \r\n") + duplicates);
        return;
    }
    if (!namesUsable())
        return;
    // Exactly one view leads back to step 1; any other number, zero included, leads to step 2.
    NextStep = m_query->Views.count() == 1 ? 1 : 2;
    m_rows.StoreOutputFields(*m_query);
    accept();
}

} // namespace userreport
