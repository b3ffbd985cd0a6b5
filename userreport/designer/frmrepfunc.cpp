#include "userreport/designer/frmrepfunc.h"

#include "platform/ui/formhelpers.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/designer/exprdialogparts.h"
#include "userreport/designer/repfunccatalogue.h"
#include "userreport/viewer/modalrun.h"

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
    const QIcon rootIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon classIcon = style()->standardIcon(QStyle::SP_DirIcon);
    auto *root = new QTreeWidgetItem(tvClass, { allFunctionsClass() });
    root->setIcon(0, rootIcon);
    for (const QString &name : functionClassNames())
        (new QTreeWidgetItem(root, { name }))->setIcon(0, classIcon);

    lstFuncs = new QListWidget(this);
    lstFuncs->setUniformItemSizes(true);
    lstFuncs->setIconSize(QSize(16, 16));

    lblSyntax = newSyntaxLabel(this);
    lblDescription = newDescriptionLabel(this);

    auto *lists = new QHBoxLayout;
    lists->addWidget(tvClass);
    lists->addWidget(lstFuncs);
    layout->addLayout(lists, 1);
    layout->addWidget(lblSyntax);
    layout->addWidget(lblDescription);
    const ExprDialogButtons buttons
        = addExprDialogButtons(*this, *layout, QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    btnOK = buttons.ok;
    btnOK->setDefault(true);
    btnCancel = buttons.cancel;
    connect(tvClass, &QTreeWidget::currentItemChanged, this, &TfrmRepFunc::tvClassChange);
    connect(lstFuncs, &QListWidget::currentRowChanged, this, &TfrmRepFunc::lstFuncsClick);
    connect(lstFuncs, &QListWidget::itemDoubleClicked, this, [this] { done(mrOk); });
    FormCreate();
}

TfrmRepFunc::~TfrmRepFunc() = default;

void TfrmRepFunc::FormCreate()
{
    tvClass->expandAll();
    tvClass->setCurrentItem(tvClass->topLevelItem(0));
    tvClassChange();
}

void TfrmRepFunc::tvClassChange()
{
    const QTreeWidgetItem *node = tvClass->currentItem();
    const QSignalBlocker quiet(lstFuncs);
    lstFuncs->clear();
    if (node) {
        const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
        for (const QString &name : functionNamesForClass(*m_catalogue, node->text(0)))
            new QListWidgetItem(icon, name, lstFuncs);
    }
    if (lstFuncs->count() > 0)
        lstFuncs->setCurrentRow(0);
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
    if (runModal(*this) != mrOk)
        return nullptr;
    const QListWidgetItem *row = lstFuncs->currentItem();
    const TRepFunction *entry
        = row && row->isSelected() ? functionByName(*m_catalogue, row->text()) : nullptr;
    return entry ? copyFunction(*entry) : nullptr;
}

} // namespace userreport
