/*
 * Lays out the wizard windows' grid columns and buttons, and translates between the rows a grid
 * shows and the items behind them. A row carries its item's index in RowKey; once a sort has
 * changed the view, shownRowKeys reads the shown order and adoptShownOrder passes it to the item
 * list. That call does not rewrite the keys, so after a reorder they are stale until the caller
 * refills the rows, and only then can the returned index be highlighted.
 */
#include "userreport/wizard/forms/wizardform.h"

#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/gxcolumn.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/messagebox.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace userreport {

void addGridColumns(widgets::TFlatDBGrid *grid, std::initializer_list<GridColumn> columns)
{
    widgets::TGXDBGridColumns &cols = grid->Columns();
    for (const GridColumn &column : columns) {
        widgets::TGXColumn *c = cols.Add();
        c->setFieldName(QString::fromLatin1(column.field));
        // Titles can hold Chinese text and are decoded as UTF-8; field names are read as Latin-1.
        c->Title()->SetCaption(QString::fromUtf8(column.title));
        c->Title()->setAlignment(widgets::taCenter);
        c->SetWidth(column.width);
        c->SetReadOnly(column.readOnly);
    }
}

StepButtons addStepButtons(QWidget *parent, QBoxLayout *layout)
{
    auto *strip = new QHBoxLayout;
    StepButtons b { new QPushButton(QStringLiteral("上一步(&P)"), parent),
        new QPushButton(QStringLiteral("下一步(&N)"), parent),
        new QPushButton(QStringLiteral("取消(&C)"), parent) };
    strip->addWidget(b.prior);
    strip->addWidget(b.next);
    strip->addStretch();
    strip->addWidget(b.cancel);
    layout->addLayout(strip);
    return b;
}

void addTransferButtons(QBoxLayout *body, std::initializer_list<QPushButton *> buttons)
{
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton *b : buttons) {
        b->setFixedWidth(44);
        middle->addWidget(b);
    }
    middle->addStretch();
    body->addLayout(middle);
}

MoveButtons addChosenHeader(QWidget *parent, QBoxLayout *pane, const QString &caption)
{
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(caption, parent));
    top->addStretch();
    MoveButtons b { new QPushButton(QStringLiteral("上移"), parent), new QPushButton(QStringLiteral("下移"), parent) };
    top->addWidget(b.up);
    top->addWidget(b.down);
    pane->addLayout(top);
    return b;
}

void postIfEditing(platform::DataSet &rows)
{
    // In any other state nothing is pending and Post is skipped, so callers need not test the
    // state themselves.
    if (rows.State() == platform::dsEdit || rows.State() == platform::dsInsert)
        rows.Post();
}

namespace {

const QString RowKeyField = QStringLiteral("RowKey");

} // namespace

void addRowKeyField(platform::DataSet &rows)
{
    rows.addField(RowKeyField, platform::ftInteger);
}

int highlightedRowKey(const platform::DataSet &rows)
{
    // An empty set and a null key both give -1, which highlightRowKey ignores, so the two can be
    // used around a refill without a test between them.
    if (rows.IsEmpty())
        return -1;
    const platform::Field *key = rows.FieldByName(RowKeyField);
    return key->IsNull() ? -1 : key->AsInteger();
}

void highlightRowKey(platform::DataSet &rows, int key)
{
    if (key >= 0)
        rows.Locate(RowKeyField, key);
}

std::vector<int> shownRowKeys(const platform::DataSet &rows)
{
    const int column = rows.FieldByName(RowKeyField)->Index();
    std::vector<int> keys;
    // Reads by row number instead of stepping through the records, so the highlighted row stays
    // current.
    for (int row = 0; row < rows.RecordCount(); ++row)
        keys.push_back(rows.rowValues(row).at(column).toInt());
    return keys;
}

int adoptShownOrder(widgets::TFlatDBGrid *grid, platform::DataSet &rows, bool dropSort,
    const std::function<bool(const std::vector<int> &)> &reorder)
{
    // Posting comes first, so that the order is read from finished rows. Order and key are both
    // taken before DropSort, which may rearrange the rows, and before reorder, which changes what
    // the indices mean.
    postIfEditing(rows);
    const std::vector<int> order = shownRowKeys(rows);
    const int current = highlightedRowKey(rows);
    if (dropSort)
        grid->DropSort();
    // A refused order is taken to leave the items unchanged, so the old key is still the right
    // index.
    if (!reorder(order))
        return current;
    // Items A, B, C shown as C, A, B give the order 2, 0, 1. With A highlighted, current is 0,
    // found at position 1, which is A's index once the list has taken that order.
    const auto at = std::find(order.begin(), order.end(), current);
    return at == order.end() ? -1 : int(at - order.begin());
}

void keepRowsFromKeys(widgets::TFlatDBGrid *grid, platform::DataSet &rows)
{
    // The handler keeps a reference to `rows`, so the data set must live as long as the grid can
    // call it.
    grid->OnKeyDown = [&rows](widgets::TTsCustomDBGrid &, int &key, platform::ShiftState shift) {
        using namespace platform;
        // The shift state is compared exactly: Delete alone, or with Shift held besides Ctrl,
        // still reaches the grid. Setting the key to 0 is what swallows it.
        if (key == VK_INSERT || (key == VK_DELETE && shift == ShiftState(ssCtrl))
            || (key == VK_DOWN && rows.RecNo() >= rows.RecordCount()))
            key = 0;
    };
}

void leaveIfPassed(QDialog &step, int &nextStep, int target, bool passed, const QString &message)
{
    if (!passed) {
        platform::MessageBox(
            message, QStringLiteral("系统信息"), platform::MB_ICONINFORMATION | platform::MB_OK);
        return;
    }
    // Set before accept(), so the target is in place when the dialog's caller resumes. After a
    // failed test it keeps its earlier value.
    nextStep = target;
    step.accept();
}

} // namespace userreport
