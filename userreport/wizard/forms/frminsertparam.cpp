/*
 * Lets the user highlight one of a query's parameters or add a new one. start must come before the
 * other calls that work on the query, since AddParameter uses the stored pointer unchecked. The
 * list rows run in the order of the query's Parameters, which is how a highlighted row is turned
 * back into a name.
 */
#include "userreport/wizard/forms/frminsertparam.h"

#include "userreport/definitions/repquery.h"
#include "userreport/wizard/forms/frmaddparam.h"
#include "userreport/viewer/modalrun.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace userreport {

TfrmInsertParam::TfrmInsertParam(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("报表参数"));
    setFixedSize(289, 294);
    auto *layout = new QVBoxLayout(this);
    auto *listPane = new QWidget(this);
    m_view = ParameterListView::create(listPane);
    listPane->layout()->setContentsMargins(0, 0, 0, 0);
    // These pointers name the widgets m_view already holds; they are not further copies.
    lstParameters = m_view.list;
    lblParameter = m_view.name;
    lblDescription = m_view.description;
    layout->addWidget(listPane, 1);
    auto *buttons = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("增加参数"), this);
    BitBtn1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    buttons->addWidget(btnAdd);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(lstParameters, &QListWidget::currentRowChanged, this, [this] { m_view.show(*m_query, -1); });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmInsertParam::btnAddClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInsertParam::start(TRepQuery &query)
{
    // Set before the list is shown, because a row change during show runs the connected lambda,
    // which dereferences m_query.
    m_query = &query;
    m_view.show(query, 0);
}

int TfrmInsertParam::Execute(TRepQuery &query)
{
    start(query);
    return runModal(*this);
}

QString TfrmInsertParam::chosenName() const
{
    // The row is -1 when nothing is highlighted, and the upper bound keeps it a valid index into
    // Parameters.
    const int row = lstParameters->currentRow();
    return m_query && row >= 0 && row < m_query->Parameters.count() ? m_query->Parameters[row]->Name
                                                                     : QString();
}

bool TfrmInsertParam::AddParameter(const QString &name, const QString &dataType, const QString &description)
{
    // A refused parameter leaves the list and its highlight as they were.
    if (!addParameterOrSay(*m_query, name, dataType, description))
        return false;
    // Highlighted, so an immediate OK picks it.
    m_view.show(*m_query, m_query->Parameters.count() - 1);
    return true;
}

void TfrmInsertParam::btnAddClick()
{
    TfrmAddParam dialog(this);
    // This dialog is read once, after it closes, so only one parameter can be added per showing.
    dialog.btnSaveThenAdd->hide();
    if (runModal(dialog) == QDialog::Accepted)
        AddParameter(dialog.name(), dialog.dataType(), dialog.description());
}

} // namespace userreport
