/*
 * Lets the user pick the data views a report reads, moving them from a list on the left, narrowed
 * by view type, to a list on the right. The left list runs row for row with m_available and the
 * right one with ViewChooser's chosen(), so list rows are used directly as indexes. start() must
 * come before Next, because it sets the query that btnNextClick hands to ViewChooser::apply.
 * NextStep carries the outcome back through Execute, and stays 0 unless Next succeeds.
 */
#include "userreport/wizard/forms/frmselviews.h"

#include "components/widgets/comboboxl.h"
#include "platform/exception.h"
#include "platform/ui/messagebox.h"
#include "userreport/wizard/forms/wizardform.h"
#include "userreport/viewer/modalrun.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace userreport {

namespace {

QListWidget *viewList(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setUniformItemSizes(true);
    list->setIconSize(QSize(16, 16));
    return list;
}

} // namespace

TfrmSelViews::TfrmSelViews(platform::Database &db, int extraViewType, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_extraViewType(extraViewType)
{
    setWindowTitle(QStringLiteral("新增报表-选择数据视图"));
    setFixedSize(555, 338);
    auto *layout = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    auto *left = new QGroupBox(QStringLiteral("可选数据视图:"), this);
    auto *leftLayout = new QVBoxLayout(left);
    cmbViewType = new widgets::TComboBoxL(left);
    lstViews = viewList(left);
    leftLayout->addWidget(cmbViewType);
    leftLayout->addWidget(lstViews, 1);
    auto *middle = new QVBoxLayout;
    btnAdd = new QPushButton(QStringLiteral(">>"), this);
    btnRemove = new QPushButton(QStringLiteral("<<"), this);
    middle->addStretch();
    middle->addWidget(btnAdd);
    middle->addWidget(btnRemove);
    middle->addStretch();
    auto *right = new QGroupBox(QStringLiteral("可选数据视图:"), this);
    auto *rightLayout = new QVBoxLayout(right);
    lstSelected = viewList(right);
    rightLayout->addWidget(lstSelected);
    lists->addWidget(left, 1);
    lists->addLayout(middle);
    lists->addWidget(right, 1);
    layout->addLayout(lists, 1);
    const StepButtons steps = addStepButtons(this, layout);
    btnPrior = steps.prior;
    btnNext = steps.next;
    btnCancel = steps.cancel;
    // The wizard begins here, so there is no step to go back to; the shared button row supplies
    // the button anyway.
    btnPrior->setEnabled(false);

    for (const auto &[id, name] : ViewChooser::loadViewTypes(m_db, m_extraViewType))
        cmbViewType->addItem(name, id);
    // The index is set before the signal is connected, so the first fill comes from the explicit
    // call below and runs once.
    cmbViewType->setCurrentIndex(0);
    cmbViewTypeChange();

    // Exceptions are caught inside the slot because Qt does not support them passing through its
    // event loop. After a failed load the dialog stays usable with the built-in view alone.
    connect(cmbViewType, &QComboBox::currentIndexChanged, this, [this] {
        try {
            cmbViewTypeChange();
        } catch (const platform::Exception &e) {
            platform::MessageBox(e.message(), QStringLiteral("系统信息"), platform::MB_ICONWARNING);
        }
    });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmSelViews::btnAddClick);
    connect(lstViews, &QListWidget::itemDoubleClicked, this, &TfrmSelViews::btnAddClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmSelViews::btnRemoveClick);
    connect(lstSelected, &QListWidget::itemDoubleClicked, this, &TfrmSelViews::btnRemoveClick);
    connect(btnNext, &QPushButton::clicked, this, [this] {
        try {
            btnNextClick();
        } catch (const platform::Exception &e) {
            platform::MessageBox(e.message(), QStringLiteral("系统信息"), platform::MB_ICONWARNING);
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        NextStep = 0;
        reject();
    });
}

void TfrmSelViews::cmbViewTypeChange()
{
    // The built-in view comes first and stays when the catalogue cannot be
    // read; nothing is highlighted then.
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    lstViews->clear();
    m_available.assign(1, ViewChooser::virtualView());
    lstViews->addItem(new QListWidgetItem(icon, m_available.front().View_Name));
    lstViews->setCurrentRow(-1);
    const std::vector<TRepView> views
        = ViewChooser::loadAvailableViews(m_db, cmbViewType->currentData().toInt(), m_extraViewType);
    // Row 0 already shows the built-in view, so the loop relies on loadAvailableViews returning
    // that view first. With three views, indexes 1 and 2 are added and the rows match views[0] to
    // views[2].
    for (size_t i = 1; i < views.size(); ++i)
        lstViews->addItem(new QListWidgetItem(icon, views[i].View_Name));
    // Replaced only after the load has succeeded; if it throws, m_available keeps one entry beside
    // the one row shown.
    m_available = views;
    lstViews->setCurrentRow(0);
}

// Rebuilds the right list from the chooser after each change. A highlight outside the list, such
// as -1 or 0 on an empty list, leaves no row current.
void TfrmSelViews::showChosen(int highlight)
{
    lstSelected->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (const TRepView &v : m_chooser.chosen())
        lstSelected->addItem(new QListWidgetItem(icon, v.Alias));
    if (highlight >= 0 && highlight < lstSelected->count())
        lstSelected->setCurrentRow(highlight);
}

void TfrmSelViews::start(TRepQuery &query)
{
    // Reset on each visit, so closing the window without Next returns 0 and not the step of an
    // earlier visit.
    NextStep = 0;
    m_query = &query;
    setWindowTitle(query.Name + QStringLiteral("-选择数据视图"));
    m_chooser.load(query);
    showChosen(0);
}

int TfrmSelViews::Execute(TRepQuery &query)
{
    start(query);
    runModal(*this);
    return NextStep;
}

void TfrmSelViews::btnAddClick()
{
    const int row = lstViews->currentRow();
    // The row is -1 when nothing is highlighted, as after a failed load, and must not reach the
    // cast to size_t.
    if (row < 0 || row >= int(m_available.size()))
        return;
    showChosen(m_chooser.add(m_available[size_t(row)].View_Id, m_available[size_t(row)].View_Name));
}

void TfrmSelViews::btnRemoveClick()
{
    const int row = lstSelected->currentRow();
    if (row < 0)
        return;
    m_chooser.removeAt(row);
    // The highlight stays at the same position, or moves to the new last row. Removing row 2 of
    // three leaves two views, so min(2, 1) gives 1; removing the only view gives -1 and no
    // highlight.
    showChosen(std::min(row, int(m_chooser.chosen().size()) - 1));
}

void TfrmSelViews::btnNextClick()
{
    if (m_chooser.chosen().empty()) {
        platform::MessageBox(
            QStringLiteral("请至少选择一个视图"), QStringLiteral("系统信息"), platform::MB_ICONINFORMATION);
        return;
    }
    // If apply throws, neither NextStep nor accept() is reached: the slot shows the message and
    // the dialog stays open.
    NextStep = m_chooser.apply(*m_query, databaseStoredJoins(m_db));
    accept();
}

} // namespace userreport
