/*
 * Edits the condition that filters a report's totals, with buttons that insert operators, fields
 * and function calls. The owner supplies pickField and pickFunction, and start() must set the
 * query before a picker or either step button is used. Next and Prior both go through leave(),
 * which stores the text in the query, has ReportSql validate it and passes the verdict to
 * leaveIfPassed.
 */
#include "userreport/wizard/forms/frmsetfilter.h"

#include "platform/text/strutils.h"
#include "userreport/definitions/repquery.h"
#include "userreport/sql/reportsql.h"
#include "userreport/wizard/exprpieces.h"
#include "userreport/wizard/forms/exprinsertpanel.h"
#include "userreport/wizard/forms/wizardform.h"
#include "userreport/viewer/modalrun.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace userreport {

TfrmSetFilter::TfrmSetFilter(ReportSql &sql, QWidget *parent)
    : QDialog(parent)
    , m_sql(sql)
{
    setWindowTitle(QStringLiteral("新增报表-统计结果过滤"));
    setFixedSize(398, 358);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" 统计结果过滤条件"), this);
    auto *groupLayout = new QVBoxLayout(group);
    memFilter = new QPlainTextEdit(group);
    memFilter->setLineWrapMode(QPlainTextEdit::NoWrap);
    groupLayout->addWidget(memFilter);
    layout->addWidget(group, 1);

    // The operator list is fixed here, not chosen by engine as in the expression editor. Its last
    // three entries are the words for and, or and not.
    insertPanel = new ExprInsertPanel(memFilter,
        { QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/"),
            QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral("<"),
            QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("("), QStringLiteral(")"),
            QStringLiteral("并且"), QStringLiteral("或者"), QStringLiteral("非") },
        this);
    sbInsertField = insertPanel->addButton(QStringLiteral("字段"));
    sbInsertFuncion = insertPanel->addButton(QStringLiteral("函数"));
    // Calling an empty std::function throws, so this button and the function button do nothing
    // until their picker is set. An empty name from the picker also inserts nothing.
    connect(sbInsertField, &QPushButton::clicked, this, [this] {
        // Totals are filtered by output name, whatever view the picker shows.
        if (!pickField)
            return;
        const QString name = pickField(*m_query);
        if (!name.isEmpty())
            insertPanel->insert(fieldPiece(QStringLiteral("查询结果"), name));
    });
    connect(sbInsertFuncion, &QPushButton::clicked, this, [this] {
        if (pickFunction)
            insertPanel->insert(functionPiece(pickFunction(*m_query)));
    });
    layout->addWidget(insertPanel);

    const StepButtons steps = addStepButtons(this, layout);
    btnPrior = steps.prior;
    btnNext = steps.next;
    btnCancel = steps.cancel;
    connect(btnPrior, &QPushButton::clicked, this, &TfrmSetFilter::btnPriorClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmSetFilter::btnNextClick);
    // Cancel bypasses leave(), so text typed since the last Next or Prior is not stored.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        NextStep = 0;
        reject();
    });
}

void TfrmSetFilter::start(TRepQuery &query)
{
    NextStep = 0;
    m_query = &query;
    setWindowTitle(query.Name + QStringLiteral("-统计结果过滤"));
    // Shows the text as last stored in the query, including a filter that an earlier validation
    // turned down.
    memFilter->setPlainText(query.FilterText);
}

int TfrmSetFilter::Execute(TRepQuery &query)
{
    start(query);
    runModal(*this);
    return NextStep;
}

// Takes the step to go to if the filter passes. Going back is tested just like going on, so a
// filter that fails holds up Prior as well as Next.
void TfrmSetFilter::leave(int step)
{
    // Written before the test, so a rejected filter is kept while the step stays open.
    m_query->FilterText = platform::Trim(memFilter->toPlainText());
    QString message;
    const bool passed = m_sql.ValidateHaving(m_query, message);
    leaveIfPassed(*this, NextStep, step, passed, message);
}

void TfrmSetFilter::btnNextClick()
{
    leave(7);
}

void TfrmSetFilter::btnPriorClick()
{
    leave(5);
}

} // namespace userreport
