/*
 * Edits a query's row filter as free text, beside a list of the report parameters the text can
 * refer to. Buttons, double clicks and picker callbacks all insert their text through one insert
 * panel bound to the editor. Parameter changes go straight into the query and the list is then
 * redrawn, whereas the filter text is written back only in leave, before it is validated. start
 * must run before the handlers, which dereference the query pointer it sets.
 */
#include "userreport/wizard/forms/frmsetwhere.h"

#include "platform/db/database.h"
#include "platform/ui/messagebox.h"
#include "userreport/sql/reportsql.h"
#include "userreport/wizard/exprpieces.h"
#include "userreport/wizard/forms/exprinsertpanel.h"
#include "userreport/wizard/forms/frmaddparam.h"
#include "userreport/wizard/forms/wizardform.h"
#include "userreport/wizard/parameterlist.h"
#include "userreport/viewer/modalrun.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace userreport {

TfrmSetWhere::TfrmSetWhere(ReportSql &sql, QWidget *parent)
    : QDialog(parent)
    , m_sql(sql)
{
    setWindowTitle(QStringLiteral("新增报表-查询过滤条件"));
    // Taller than the old form: the insert buttons and the parameter list both need room here.
    setFixedSize(628, 457);
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *exprGroup = new QGroupBox(QStringLiteral(" 查询过滤条件"), this);
    auto *exprLayout = new QVBoxLayout(exprGroup);
    memExpr = new QPlainTextEdit(exprGroup);
    memExpr->setLineWrapMode(QPlainTextEdit::NoWrap);
    exprLayout->addWidget(memExpr);
    body->addWidget(exprGroup, 3);

    auto *paramGroup = new QGroupBox(QStringLiteral(" 插入报表参数 "), this);
    m_view = ParameterListView::create(paramGroup);
    lstParameters = m_view.list;
    lblParameter = m_view.name;
    lblDescription = m_view.description;
    // The cast relies on ParameterListView::create having given the group a QVBoxLayout; changing
    // the layout type there would break this line.
    auto *paramLayout = static_cast<QVBoxLayout *>(paramGroup->layout());
    auto *paramButtons = new QHBoxLayout;
    sbAddParam = new QPushButton(QStringLiteral("增加参数"), paramGroup);
    sbEditParam = new QPushButton(QStringLiteral("修改参数"), paramGroup);
    sbDeleteParam = new QPushButton(QStringLiteral("删除参数"), paramGroup);
    for (QPushButton *b : { sbAddParam, sbEditParam, sbDeleteParam })
        paramButtons->addWidget(b);
    paramLayout->addLayout(paramButtons);
    body->addWidget(paramGroup, 2);
    layout->addLayout(body, 1);

    // The operators offered depend on the database engine, so the panel is built from the engine
    // of the connection behind m_sql.
    insertPanel = new ExprInsertPanel(memExpr, conditionOperators(sql.runner().database().engine()), this);
    connect(insertPanel->addButton(QStringLiteral("字段")), &QPushButton::clicked, this, [this] {
        if (pickField)
            insertPanel->insert(pickField(*m_query));
    });
    connect(insertPanel->addButton(QStringLiteral("函数")), &QPushButton::clicked, this, [this] {
        // The callbacks are assigned from outside after construction; a button whose callback is
        // unset does nothing.
        if (!pickFunction)
            return;
        insertPanel->insert(functionPiece(pickFunction(*m_query)));
        // Parameters the argument editors added show, also after a cancel.
        showParameters(-1);
    });
    connect(insertPanel->addButton(QStringLiteral("类似")), &QPushButton::clicked, this, [this] {
        QString pattern;
        if (askLikePattern && askLikePattern(pattern))
            sbLikeClick(pattern);
    });
    layout->addWidget(insertPanel);

    const StepButtons steps = addStepButtons(this, layout);
    btnPrior = steps.prior;
    btnNext = steps.next;
    btnCancel = steps.cancel;
    connect(lstParameters, &QListWidget::itemDoubleClicked, this, &TfrmSetWhere::lstParametersDblClick);
    // Passing -1 refreshes the two labels for the new row without rebuilding the list, as long as
    // its length still matches the query.
    connect(lstParameters, &QListWidget::currentRowChanged, this, [this] { showParameters(-1); });
    connect(sbAddParam, &QPushButton::clicked, this, &TfrmSetWhere::sbAddParamClick);
    connect(sbEditParam, &QPushButton::clicked, this, &TfrmSetWhere::sbEditParamClick);
    connect(sbDeleteParam, &QPushButton::clicked, this, &TfrmSetWhere::sbDeleteParamClick);
    connect(btnPrior, &QPushButton::clicked, this, &TfrmSetWhere::btnPriorClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmSetWhere::btnNextClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        NextStep = 0;
        reject();
    });
}

// A highlight of 0 or more rebuilds the list and selects that row; -1 rebuilds it only when the
// number of parameters has changed.
void TfrmSetWhere::showParameters(int highlight)
{
    m_view.show(*m_query, highlight);
}

void TfrmSetWhere::start(TRepQuery &query)
{
    NextStep = 0;
    m_query = &query;
    setWindowTitle(query.Name + QStringLiteral("-查询过滤条件"));
    // 0 rather than -1 forces a rebuild. A different query with the same number of parameters
    // would otherwise keep the old names on show. m_query has to be set before this call.
    showParameters(0);
    memExpr->setPlainText(query.WhereText);
}

int TfrmSetWhere::Execute(TRepQuery &query)
{
    start(query);
    runModal(*this);
    return NextStep;
}

// On success the last row is highlighted, which is where the new parameter is expected. A refusal
// has already been shown to the user by addParameterOrSay, so callers need no message of their
// own.
bool TfrmSetWhere::AddParameter(const QString &name, const QString &dataType, const QString &description)
{
    if (!addParameterOrSay(*m_query, name, dataType, description))
        return false;
    showParameters(m_query->Parameters.count() - 1);
    return true;
}

void TfrmSetWhere::sbAddParamClick()
{
    TfrmAddParam dialog(this);
    dialog.saveThenAdd = [this](const QString &n, const QString &t, const QString &d) {
        return AddParameter(n, t, d);
    };
    if (runModal(dialog) == QDialog::Accepted)
        AddParameter(dialog.name(), dialog.dataType(), dialog.description());
}

void TfrmSetWhere::sbEditParamClick()
{
    // Remembered before the dialog opens, because adding a parameter from inside it moves the list
    // selection to the new entry. The edit still applies to the row the user started from.
    const int row = lstParameters->currentRow();
    if (row < 0)
        return;
    const TRepParameter &p = *m_query->Parameters[row];
    TfrmAddParam dialog(this);
    dialog.setWindowTitle(QStringLiteral("修改参数"));
    dialog.setParameter(p.Name, p.DataType, p.Description);
    // "继续新增" adds new ones; the edited parameter is only changed by OK.
    dialog.saveThenAdd = [this](const QString &n, const QString &t, const QString &d) {
        return AddParameter(n, t, d);
    };
    if (runModal(dialog) != QDialog::Accepted)
        return;
    if (editParameterOrSay(*m_query, row, dialog.name(), dialog.dataType(), dialog.description()))
        showParameters(row);
}

void TfrmSetWhere::sbDeleteParamClick()
{
    const int row = lstParameters->currentRow();
    if (row < 0)
        return;
    ParameterList(*m_query).DeleteParameter(row);
    // Keeps the selection at the same position, or on the new last row. Deleting row 2 of three
    // leaves a count of 2, and min(2, 1) selects row 1. Deleting the only row gives min(0, -1) =
    // -1, and the list is still rebuilt because its count no longer matches.
    showParameters(std::min(row, m_query->Parameters.count() - 1));
}

void TfrmSetWhere::lstParametersDblClick()
{
    const int row = lstParameters->currentRow();
    // Inserts the parameter by name, in the form parameterPiece gives it. The row check covers an
    // empty list, where the current row is -1.
    if (row >= 0)
        insertPanel->insert(parameterPiece(m_query->Parameters[row]->Name));
}

void TfrmSetWhere::sbLikeClick(const QString &pattern)
{
    // The escape box is not offered in this step.
    insertPanel->insert(likePiece(pattern, false));
}

void TfrmSetWhere::leave(int step)
{
    // Stored before the check because ValidateWhere is given the query, not the editor's text.
    // Text that fails therefore stays in the query while the user corrects it.
    m_query->WhereText = memExpr->toPlainText();
    QString message;
    const bool passed = m_sql.ValidateWhere(m_query, message);
    leaveIfPassed(*this, NextStep, step, passed, message);
}

void TfrmSetWhere::btnNextClick()
{
    leave(5);
}

void TfrmSetWhere::btnPriorClick()
{
    // Going back runs the same validation as going on, so a faulty filter holds the user here in
    // both directions.
    leave(3);
}

} // namespace userreport
