/*
 * Lets the user choose the fields a report is sorted by, their order and their direction. m_keys
 * holds the real state, while the list and the grid's dataset are views that showKeys rebuilds
 * after each change. Every dataset row carries the index of its key, because the grid can be
 * sorted on screen and row positions then differ from key positions. Moving a key or leaving by
 * Next or Prior first takes over the order shown on screen; the latter two then write the keys to
 * the query.
 */
#include "userreport/wizard/forms/frmsetorder.h"

#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/gxcolumn.h"
#include "platform/db/datasource.h"
#include "userreport/sql/sqlgenerator.h"
#include "userreport/wizard/forms/wizardform.h"
#include "userreport/viewer/modalrun.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>


namespace userreport {

TfrmSetOrder::TfrmSetOrder(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetOrder"));
    setWindowTitle(QStringLiteral("新建报表--排序"));
    setFixedSize(619, 374);
    cdsFields.addField(QStringLiteral("View_Alias"), platform::ftString, 40);
    cdsFields.addField(QStringLiteral("EName"), platform::ftString, 40);
    cdsFields.addField(QStringLiteral("CName"), platform::ftString, 40);
    cdsFields.addField(QStringLiteral("Order"), platform::ftString, 4);
    addRowKeyField(cdsFields);
    cdsFields.CreateDataSet();
    // An edit in the direction column goes straight into the key of the current row. m_armed is
    // off while showKeys fills the dataset, so that loading values is not taken for an edit.
    cdsFields.FieldByName(QStringLiteral("Order"))->OnValidate = [this](platform::Field &f) {
        if (m_armed)
            m_keys.setOrder(currentKey(), f.AsString());
    };
    m_source = std::make_unique<platform::DataSource>(&cdsFields);

    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("可选字段:"), this));
    tvFields = new QListWidget(this);
    left->addWidget(tvFields, 1);
    body->addLayout(left, 2);
    btnAdd = new QPushButton(QStringLiteral(">>"), this);
    btnRemove = new QPushButton(QStringLiteral("<<"), this);
    addTransferButtons(body, { btnAdd, btnRemove });
    auto *right = new QVBoxLayout;
    const MoveButtons move = addChosenHeader(this, right, QStringLiteral("排序关键字"));
    sbMoveUp = move.up;
    sbMoveDown = move.down;
    FlatDBGrid1 = new widgets::TFlatDBGrid(this);
    FlatDBGrid1->setObjectName(QStringLiteral("FlatDBGrid1"));
    addGridColumns(FlatDBGrid1, { { "CName", "字段", 210, true }, { "Order", "升降", 50, false } });
    widgets::TGXDBGridColumns &cols = FlatDBGrid1->Columns();
    // Index 1 is the Order column, the second of the two just added.
    cols[1]->setPickList(&m_orders);
    FlatDBGrid1->setDataSource(m_source.get());
    keepRowsFromKeys(FlatDBGrid1, cdsFields);
    right->addWidget(FlatDBGrid1, 1);
    body->addLayout(right, 3);
    layout->addLayout(body, 1);
    const StepButtons steps = addStepButtons(this, layout);
    btnPrior = steps.prior;
    btnNext = steps.next;
    btnCancel = steps.cancel;

    connect(btnAdd, &QPushButton::clicked, this, &TfrmSetOrder::btnAddClick);
    connect(tvFields, &QListWidget::itemDoubleClicked, this, &TfrmSetOrder::btnAddClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmSetOrder::btnRemoveClick);
    connect(sbMoveUp, &QPushButton::clicked, this, &TfrmSetOrder::sbMoveUpClick);
    connect(sbMoveDown, &QPushButton::clicked, this, &TfrmSetOrder::sbMoveDownClick);
    connect(btnPrior, &QPushButton::clicked, this, &TfrmSetOrder::btnPriorClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmSetOrder::btnNextClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        NextStep = 0;
        reject();
    });
}

TfrmSetOrder::~TfrmSetOrder()
{
    // The grid is a child widget, deleted by the base class after this class's members are gone.
    // Detaching it here keeps it from holding a pointer to the destroyed m_source.
    FlatDBGrid1->setDataSource(nullptr);
}

// Rebuilds both sides from m_keys. availableHighlight is a row of the left list, while current is
// an index into keys(); a current outside the keys, such as -1, highlights none.
void TfrmSetOrder::showKeys(int availableHighlight, int current)
{
    tvFields->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const TRePurchaseOrderField &k : m_keys.available())
        tvFields->addItem(new QListWidgetItem(icon, k.CName));
    // The highlight is pulled into range: row 5 with three fields left becomes row 2. An empty
    // list is skipped, since clamp needs an upper bound not below the lower one.
    if (tvFields->count() > 0)
        tvFields->setCurrentRow(std::clamp(availableHighlight, 0, tvFields->count() - 1));
    m_armed = false;
    cdsFields.EmptyDataSet();
    for (int i = 0; i < int(m_keys.keys().size()); ++i) {
        const TRePurchaseOrderField &k = m_keys.keys()[size_t(i)];
        // The last value, i, is the row key: the key's index at the time of filling. It goes stale
        // once m_keys is reordered, so a refill must follow.
        cdsFields.AppendRecord({ k.View_Alias, k.EName, k.CName, k.Order, i });
    }
    if (current >= 0 && current < int(m_keys.keys().size()))
        highlightRowKey(cdsFields, current);
    m_armed = true;
}

int TfrmSetOrder::currentKey() const
{
    return highlightedRowKey(cdsFields);
}

// Makes the key order match the rows on screen, then refills the dataset so its row keys are right
// again. Returns the index that adoptShownOrder gives for the highlighted row.
int TfrmSetOrder::takeShownOrder(bool dropSort)
{
    const int moved = adoptShownOrder(FlatDBGrid1, cdsFields, dropSort,
        [this](const std::vector<int> &order) { return m_keys.reorderKeys(order); });
    showKeys(tvFields->currentRow(), moved);
    return moved;
}

void TfrmSetOrder::start(TRepQuery &query)
{
    NextStep = 0;
    m_query = &query;
    setWindowTitle(query.Name + QStringLiteral("-排序"));
    m_keys.load(query);
    showKeys(0, 0);
    // A visit shows the definition's own order; a sort of an earlier visit goes.
    FlatDBGrid1->DropSort();
}

int TfrmSetOrder::Execute(TRepQuery &query)
{
    start(query);
    runModal(*this);
    return NextStep;
}

void TfrmSetOrder::btnAddClick()
{
    const int row = tvFields->currentRow();
    if (row < 0)
        return;
    const int key = m_keys.add(row);
    // The same left row stays highlighted, so fields can be added one after another; showKeys
    // corrects it if the list has become too short.
    showKeys(row, key);
}

void TfrmSetOrder::btnRemoveClick()
{
    const int key = currentKey();
    if (m_keys.keys().empty() || key < 0)
        return;
    // The row that takes the removed one's place on the screen becomes current.
    const int shown = cdsFields.RecNo();
    // Removal goes by key index, not by screen position, as the two differ while the grid is
    // sorted.
    m_keys.remove(key);
    showKeys(int(m_keys.available().size()) - 1, -1);
    // showKeys was given -1, so the current row is set here. Removing record 3 of 3 leaves two,
    // and min(3, 2) selects record 2.
    if (!cdsFields.IsEmpty())
        cdsFields.setRecNo(std::min(shown, cdsFields.RecordCount()));
}

// A move is an order of the user's own: the grid's sort gives way to it.
void TfrmSetOrder::sbMoveUpClick()
{
    // The screen order is adopted first, so that up means above the row the user sees. The
    // returned index goes to moveUp, and the index that gives back is highlighted.
    const int key = takeShownOrder(true);
    showKeys(tvFields->currentRow(), m_keys.moveUp(key));
}

void TfrmSetOrder::sbMoveDownClick()
{
    const int key = takeShownOrder(true);
    showKeys(tvFields->currentRow(), m_keys.moveDown(key));
}

void TfrmSetOrder::btnNextClick()
{
    // The sort need not be dropped on leaving; start() does that at the next visit.
    takeShownOrder(false);
    m_keys.WriteBackOrderKeys(*m_query);
    // The filter on totals, step 6, is of use only to a query with an aggregate; any other goes
    // straight to 7.
    NextStep = SqlGenerator::HasAggregate(m_query) ? 6 : 7;
    accept();
}

void TfrmSetOrder::btnPriorClick()
{
    // Going back saves the keys too, so the choices made here are kept when the user returns.
    takeShownOrder(false);
    m_keys.WriteBackOrderKeys(*m_query);
    NextStep = 4;
    accept();
}

} // namespace userreport
