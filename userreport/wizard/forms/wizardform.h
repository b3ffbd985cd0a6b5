#pragma once

// What the wizard's windows share: their grid columns, the bottom strip of
// step buttons, and posting a row still being edited before it is read.

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;

namespace platform {
class DataSet;
}
namespace widgets {
class TFlatDBGrid;
}

namespace userreport {

struct GridColumn
{
    const char *field;
    const char *title;
    int width;
    bool readOnly;
};

// Adds the columns, titles centred.
void addGridColumns(widgets::TFlatDBGrid *grid, std::initializer_list<GridColumn> columns);

struct StepButtons
{
    QPushButton *prior;
    QPushButton *next;
    QPushButton *cancel;
};

// "上一步(&P)" and "下一步(&N)" on the left, "取消(&C)" on the right.
StepButtons addStepButtons(QWidget *parent, QBoxLayout *layout);

// The column of transfer buttons (">>", "<<", ...) between the two lists, centred.
void addTransferButtons(QBoxLayout *body, std::initializer_list<QPushButton *> buttons);

struct MoveButtons
{
    QPushButton *up;
    QPushButton *down;
};

// The chosen list's header: its caption on the left, "上移" and "下移" on the right.
MoveButtons addChosenHeader(QWidget *parent, QBoxLayout *pane, const QString &caption);

void postIfEditing(platform::DataSet &rows);

// Grids the user may sort by a title click: each row carries, in a hidden
// column, the index of the item it shows, so a command finds the item behind
// the highlighted row whatever order the grid shows.
void addRowKeyField(platform::DataSet &rows);
// The highlighted row's item; -1 without rows.
int highlightedRowKey(const platform::DataSet &rows);
void highlightRowKey(platform::DataSet &rows, int key);
// The items in the order the grid shows them.
std::vector<int> shownRowKeys(const platform::DataSet &rows);
// Hands the order the grid shows to `reorder` (dropping the grid's sort when
// asked) and returns the index the highlighted row's item has in it.
int adoptShownOrder(widgets::TFlatDBGrid *grid, platform::DataSet &rows, bool dropSort,
    const std::function<bool(const std::vector<int> &)> &reorder);

// Rows of the grid are made and removed by the window's buttons only: Insert,
// Ctrl+Delete and Down on the last row are swallowed; other keys pass.
void keepRowsFromKeys(widgets::TFlatDBGrid *grid, platform::DataSet &rows);

// Leaves an expression step for `step` when its test passed; otherwise shows
// the test's message under "系统信息" and the step stays open.
void leaveIfPassed(QDialog &step, int &nextStep, int target, bool passed, const QString &message);

} // namespace userreport
