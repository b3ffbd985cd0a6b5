/*
 * Edits one expression as text and inserts ready-made pieces into it from helper dialogs. start()
 * stores the query and mode, which the field and function dialogs need, and loads the memo;
 * Execute then runs the dialog and copies the memo back when it is accepted. Each helper runs
 * modally on top of this dialog, and its result passes as a piece through GroupBox2, the panel
 * bound to the memo.
 */
#include "userreport/wizard/forms/frmsetexpr.h"

#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/exprpieces.h"
#include "userreport/wizard/forms/exprinsertpanel.h"
#include "userreport/wizard/forms/frminsertfield.h"
#include "userreport/wizard/forms/frminsertlike.h"
#include "userreport/wizard/forms/frminsertparam.h"
#include "userreport/wizard/forms/frminsertsqlfunc.h"
#include "userreport/wizard/forms/wizarddialogparts.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace userreport {

TfrmSetExpr::TfrmSetExpr(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("表达式"));
    setFixedSize(470, 400);
    auto *layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(this);
    auto *exprLayout = new QVBoxLayout(GroupBox1);
    memExpr = new QPlainTextEdit(GroupBox1);
    memExpr->setLineWrapMode(QPlainTextEdit::NoWrap);
    exprLayout->addWidget(memExpr);
    layout->addWidget(GroupBox1, 1);

    // "||" is what the engine the reports run on joins texts with.
    const platform::Engine engine
        = dmPrintStyle ? dmPrintStyle->database().engine() : platform::Engine::SQLite;
    // The operator buttons depend on the engine; with no dmPrintStyle to ask, the SQLite set is
    // used.
    GroupBox2 = new ExprInsertPanel(memExpr, conditionOperators(engine), this);
    sbInsertField = GroupBox2->addButton(QStringLiteral("字段"));
    sbInsertFuncion = GroupBox2->addButton(QStringLiteral("函数"));
    sbInsertParameter = GroupBox2->addButton(QStringLiteral("报表参数"));
    sbLike = GroupBox2->addButton(QStringLiteral("类似"));
    layout->addWidget(GroupBox2);
    const OkCancelButtons buttons = addOkCancel(this, layout);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;

    connect(sbInsertField, &QPushButton::clicked, this, platform::guarded([this] { sbInsertFieldClick(); }));
    connect(
        sbInsertFuncion, &QPushButton::clicked, this, platform::guarded([this] { sbInsertFuncionClick(); }));
    connect(sbInsertParameter, &QPushButton::clicked, this,
        platform::guarded([this] { sbInsertParameterClick(); }));
    connect(sbLike, &QPushButton::clicked, this, platform::guarded([this] { sbLikeClick(); }));
}

// Keeps a pointer to the query, not a copy, so the query must live as long as the insert buttons
// can be clicked.
void TfrmSetExpr::start(TRepQuery &query, int mode, const QString &expression, const QString &title)
{
    m_query = &query;
    m_mode = mode;
    GroupBox1->setTitle(QLatin1Char(' ') + title + QLatin1Char(' '));
    memExpr->setPlainText(expression);
    // setPlainText leaves the cursor at the beginning; moving it to the end makes the first
    // inserted piece follow the existing text.
    memExpr->moveCursor(QTextCursor::End);
    memExpr->setFocus();
}

int TfrmSetExpr::Execute(TRepQuery &query, int mode, QString &expression, const QString &title)
{
    start(query, mode, expression, title);
    const int result = runModal(*this);
    if (result == QDialog::Accepted)
        expression = memExpr->toPlainText();
    return result;
}

void TfrmSetExpr::sbInsertFieldClick()
{
    // Before start() there is no query to list fields from, so the click does nothing.
    if (!m_query)
        return;
    TfrmInsertField picker(this);
    if (picker.Execute(*m_query, m_mode) == QDialog::Accepted)
        GroupBox2->insert(picker.chosenPiece());
}

void TfrmSetExpr::sbInsertFuncionClick()
{
    if (!m_query)
        return;
    TfrmInsertSQLFunc catalogue(this);
    // There is no modal result to test here: Execute returns the text itself, which functionPiece
    // turns into the piece to insert.
    GroupBox2->insert(functionPiece(catalogue.Execute(*m_query, m_mode)));
}

void TfrmSetExpr::sbInsertParameterClick()
{
    if (!m_query)
        return;
    TfrmInsertParam picker(this);
    picker.start(*m_query);
    if (runModal(picker) != QDialog::Accepted)
        return;
    const QString name = picker.chosenName();
    // OK alone is not enough; an empty name inserts nothing.
    if (!name.isEmpty())
        GroupBox2->insert(parameterPiece(name));
}

// Needs no query, so unlike the other three insert buttons it also works before start().
void TfrmSetExpr::sbLikeClick()
{
    TfrmInsertLike dialog(this);
    if (runModal(dialog) == QDialog::Accepted)
        GroupBox2->insert(dialog.piece());
}

} // namespace userreport
