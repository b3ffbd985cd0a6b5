/*
 * Builds a modal picker in which the chosen class fills a list of function names and the chosen
 * name fills the syntax and description labels. Selection changes flow one way, from class tree to
 * name list to labels, each step looking entries up in the catalogue the dialog owns. Execute
 * looks the name up once more after OK, so the list holds only text and no pointers to entries.
 */
#include "userreport/designer/frmrepfunc.h"

#include "platform/ui/formhelpers.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/designer/repfunccatalogue.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/wizarddialogparts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace userreport {

namespace {

// Reads the global dmPrintStyle at each construction, so a data module set later does not reach a
// dialog already built.
std::unique_ptr<TKvFunctionLibrary> defaultCatalogue()
{
    return dmPrintStyle ? std::make_unique<TKvFunctionLibrary>(*dmPrintStyle)
                        : std::make_unique<TKvFunctionLibrary>();
}

} // namespace

TfrmRepFunc::TfrmRepFunc(QWidget *owner)
    : TfrmRepFunc(defaultCatalogue(), owner)
{
}

TfrmRepFunc::TfrmRepFunc(std::unique_ptr<TKvFunctionLibrary> catalogue, QWidget *owner)
    : QDialog(owner)
    , m_catalogue(std::move(catalogue))
{
    setWindowTitle(QStringLiteral("报表函数"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(448, 320);
    auto *layout = new QVBoxLayout(this);

    tvClass = new QTreeWidget(this);
    tvClass->setHeaderHidden(true);
    tvClass->setRootIsDecorated(false);
    tvClass->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    addFunctionClasses(tvClass, allFunctionsClass(), functionClassNames());

    lstFuncs = new QListWidget(this);
    lstFuncs->setUniformItemSizes(true);
    lstFuncs->setIconSize(QSize(16, 16));

    auto *lists = new QHBoxLayout;
    lists->addWidget(tvClass);
    lists->addWidget(lstFuncs);
    layout->addLayout(lists, 1);
    const SyntaxLabels labels = addSyntaxLabels(this, layout);
    lblSyntax = labels.syntax;
    lblDescription = labels.description;
    const OkCancelButtons buttons = addOkCancel(this, layout);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    // Connected only once both lists and both labels exist, because these slots write to them.
    connect(tvClass, &QTreeWidget::currentItemChanged, this, &TfrmRepFunc::tvClassChange);
    connect(lstFuncs, &QListWidget::currentRowChanged, this, &TfrmRepFunc::lstFuncsClick);
    connect(lstFuncs, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    FormCreate();
}

TfrmRepFunc::~TfrmRepFunc() = default;

void TfrmRepFunc::FormCreate()
{
    tvClass->setCurrentItem(tvClass->topLevelItem(0));
    // Called directly as well, since setCurrentItem emits no signal when the current item stays
    // the same, for example null in an empty tree.
    tvClassChange();
}

void TfrmRepFunc::tvClassChange()
{
    const QTreeWidgetItem *node = tvClass->currentItem();
    showFunctionNames(lstFuncs, node ? functionNamesForClass(*m_catalogue, node->text(0)) : QStringList());
    // Refreshes the labels even if refilling the list emitted no row change, so text from the
    // previous class does not linger.
    lstFuncsClick();
}

void TfrmRepFunc::lstFuncsClick()
{
    const QListWidgetItem *row = lstFuncs->currentItem();
    const TRepFunction *entry = row ? functionByName(*m_catalogue, row->text()) : nullptr;
    lblSyntax->setText(entry ? entry->Syntax : QString());
    lblDescription->setText(entry ? entry->Description : QString());
}

std::unique_ptr<TRepFunction> TfrmRepFunc::Execute()
{
    platform::centerOnScreen(this);
    if (runModal(*this) != QDialog::Accepted)
        return nullptr;
    const QListWidgetItem *row = lstFuncs->currentItem();
    // A list row can be current without being selected, so both are checked. The entry belongs to
    // the catalogue, which dies with the dialog, hence the copy.
    const TRepFunction *entry
        = row && row->isSelected() ? functionByName(*m_catalogue, row->text()) : nullptr;
    return entry ? copyFunction(*entry) : nullptr;
}

} // namespace userreport
