/*
 * Leads from a class of server functions to one function and on to the text of a call. The
 * highlighted class decides the names listed, and the highlighted name decides the syntax and
 * description shown. Execute stores the query and mode, runs the catalogue and passes a copy of
 * the choice to callText, which opens a second dialog for the arguments. callText relies on that
 * stored query, so Execute has to come first; ChooseFunction alone does not need it.
 */
#include "userreport/wizard/forms/frminsertsqlfunc.h"

#include "platform/ui/application.h"
#include "userreport/formula/functionlibrary.h"
#include "userreport/sql/sqlfunctioncatalogue.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/frmcasefunc.h"
#include "userreport/wizard/forms/frmfuncargument.h"
#include "userreport/wizard/forms/wizarddialogparts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace userreport {

TfrmInsertSQLFunc::TfrmInsertSQLFunc(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("函数"));
    setFixedSize(460, 360);
    auto *layout = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    tvClass = new QTreeWidget(this);
    tvClass->setHeaderHidden(true);
    tvClass->setRootIsDecorated(false);
    tvClass->setFixedWidth(150);
    QTreeWidgetItem *root = addFunctionClasses(tvClass, AllFunctionsClass,
        { QStringLiteral("字符函数"), QStringLiteral("日期函数"), QStringLiteral("数学函数"),
            QStringLiteral("其他函数") });
    lstFuncs = new QListWidget(this);
    lstFuncs->setIconSize(QSize(16, 16));
    lists->addWidget(tvClass);
    lists->addWidget(lstFuncs, 1);
    layout->addLayout(lists, 1);
    const SyntaxLabels labels = addSyntaxLabels(this, layout);
    lblSyntax = labels.syntax;
    lblDescription = labels.description;
    const OkCancelButtons buttons = addOkCancel(this, layout);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(tvClass, &QTreeWidget::currentItemChanged, this, [this] { tvClassChange(); });
    connect(lstFuncs, &QListWidget::currentRowChanged, this, [this] { lstFuncsClick(); });
    connect(lstFuncs, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // Done last, because the change signal fills the function list and writes to both labels, so
    // these and the connections must exist by now.
    tvClass->setCurrentItem(root);
}

void TfrmInsertSQLFunc::tvClassChange()
{
    const QTreeWidgetItem *node = tvClass->currentItem();
    // No highlighted class gives an empty list.
    showFunctionNames(lstFuncs, node ? SqlFunctionCatalogue::namesOf(node->text(0)) : QStringList());
    // Called directly as well, so the labels match the new list even if the refill caused no row
    // change.
    lstFuncsClick();
}

void TfrmInsertSQLFunc::lstFuncsClick()
{
    const QListWidgetItem *item = lstFuncs->currentItem();
    // The displayed text is the lookup key, so the list must show the names exactly as the
    // catalogue finds them.
    const SqlFunctionEntry *entry = item ? SqlFunctionCatalogue::find(item->text()) : nullptr;
    lblSyntax->setText(entry ? entry->Syntax : QString());
    lblDescription->setText(entry ? entry->Description : QString());
}

std::unique_ptr<TRepFunction> TfrmInsertSQLFunc::chosenFunction() const
{
    const QListWidgetItem *item = lstFuncs->currentItem();
    const SqlFunctionEntry *entry = item ? SqlFunctionCatalogue::find(item->text()) : nullptr;
    if (!entry)
        return nullptr;
    // The caller owns this copy and can change it without touching the catalogue's entry.
    auto function = std::make_unique<TRepFunction>();
    function->Function_Name = entry->Name;
    function->Class_Name = entry->Class;
    function->Syntax = entry->Syntax;
    function->Description = entry->Description;
    return function;
}

std::unique_ptr<TRepFunction> TfrmInsertSQLFunc::ChooseFunction()
{
    if (runModal(*this) != QDialog::Accepted)
        return nullptr;
    // OK with no function highlighted also gives null, so callers treat it like a cancel.
    return chosenFunction();
}

QString TfrmInsertSQLFunc::callText(const TRepFunction &function)
{
    // CASE is not written as a name with an argument list, so it gets its own builder. The
    // comparison is exact, capitals included.
    if (function.Function_Name == QStringLiteral("CASE")) {
        TfrmCaseFunc builder(this);
        return builder.Execute(*m_query, m_mode) == QDialog::Accepted ? builder.BuildCaseText() : QString();
    }
    TfrmFuncArgument arguments(this);
    arguments.lblSyntax->setText(function.Syntax);
    arguments.lblDescription->setText(function.Description);
    // The query has to be in place before Execute opens the argument dialog.
    arguments.Query = m_query;
    if (arguments.Execute(m_mode) != QDialog::Accepted)
        return QString();
    return functionCallText(function.Function_Name, arguments.arguments());
}

QString TfrmInsertSQLFunc::Execute(TRepQuery &query, int mode)
{
    m_query = &query;
    m_mode = mode;
    const std::unique_ptr<TRepFunction> function = ChooseFunction();
    return function ? callText(*function) : QString();
}

} // namespace userreport
