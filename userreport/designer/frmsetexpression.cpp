/*
 * Edits one report expression as plain text and lets the user add pieces of it with buttons. Each
 * button handler builds a piece, through a picker dialog where needed, and passes it to insert(),
 * which gives it to the panel working on memExpr. Execute must run first, as it stores the query
 * and the picker mode that the handlers read later. The function button chains two dialogs, and
 * the second can open another editor through EditExpression; nested editors each keep their own
 * memo and query pointer.
 */
#include "userreport/designer/frmsetexpression.h"

#include "platform/ui/application.h"
#include "platform/ui/formhelpers.h"
#include "userreport/designer/frmrepfunc.h"
#include "userreport/designer/frmrepfuncargument.h"
#include "userreport/designer/reportexprpieces.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/exprpieces.h"
#include "userreport/wizard/forms/exprinsertpanel.h"
#include "userreport/wizard/forms/frminsertfield.h"
#include "userreport/wizard/forms/frminsertparam.h"
#include "userreport/wizard/forms/wizarddialogparts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace userreport {

TfrmSetExpression::TfrmSetExpression(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("表达式"));
    setFixedSize(400, 290);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);

    GroupBox1 = new QGroupBox(QStringLiteral("表达式"), this);
    memExpr = new QPlainTextEdit(GroupBox1);
    memExpr->setLineWrapMode(QPlainTextEdit::NoWrap);
    memExpr->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memExpr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *memoLayout = new QVBoxLayout(GroupBox1);
    memoLayout->setContentsMargins(6, 4, 6, 6);
    memoLayout->addWidget(memExpr);
    layout->addWidget(GroupBox1, 1);

    // The panel is handed memExpr here, so the memo has to be created before it.
    GroupBox2 = new ExprInsertPanel(memExpr, {}, this);
    GroupBox2->setTitle(QStringLiteral("插入"));
    // Buttons and captions are paired by index: entry 6 makes SpeedButton11 the ">" button, entry
    // 10 makes SpeedButton5 the "(". The loop runs to captions.size(), so a caption added without
    // its button would read past this array.
    QPushButton **operators[] = { &sbAdd, &sbSub, &sbMulti, &sbDiv, &sbEqual, &SpeedButton10, &SpeedButton11,
        &SpeedButton12, &SpeedButton13, &SpeedButton14, &SpeedButton5, &SpeedButton6 };
    const QStringList captions
        = { QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/"),
              QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral("<"),
              QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("("), QStringLiteral(")") };
    for (int i = 0; i < captions.size(); ++i) {
        const QString caption = captions[i];
        *operators[i] = GroupBox2->addButton(caption);
        connect(*operators[i], &QPushButton::clicked, this, [this, caption] { sbAddClick(caption); });
    }
    // The three pickers share the row under the operators, two columns each.
    auto *grid = static_cast<QGridLayout *>(GroupBox2->layout());
    // Three rows of buttons and the memo share 290 pixels.
    grid->setVerticalSpacing(3);
    grid->setContentsMargins(6, 4, 6, 6);
    // Row 2 is fixed and counts on the operators staying in rows 0 and 1. Starting at columns 0, 2
    // and 4 with a span of two, the pickers cover six columns.
    auto pickerButton = [&](const QString &caption, int column) {
        auto *b = new QPushButton(caption, GroupBox2);
        // Without a focus policy a click leaves the keyboard focus in the memo.
        b->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(b, 2, column, 1, 2);
        return b;
    };
    sbInsertField = pickerButton(QStringLiteral("字段..."), 0);
    sbInsertFunction = pickerButton(QStringLiteral("函数..."), 2);
    sbInsertParameter = pickerButton(QStringLiteral("报表参数值"), 4);
    connect(sbInsertField, &QPushButton::clicked, this, platform::guarded([this] { sbInsertFieldClick(); }));
    connect(sbInsertFunction, &QPushButton::clicked, this,
        platform::guarded([this] { sbInsertFunctionClick(); }));
    connect(sbInsertParameter, &QPushButton::clicked, this,
        platform::guarded([this] { sbInsertParameterClick(); }));
    layout->addWidget(GroupBox2);

    const OkCancelButtons buttons = addOkCancel(this, layout);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    memExpr->setFocus();
}

int TfrmSetExpression::Execute(
    TRepQuery &query, int fieldPickerMode, QString &expression, const QString &caption)
{
    // Only the address is kept, so the query must stay alive while the dialog can be used.
    m_query = &query;
    m_fieldPickerMode = fieldPickerMode;
    memExpr->setPlainText(expressionToEditorText(expression));
    // With the caret at the end, the first inserted piece extends the existing expression instead
    // of landing in front of it.
    memExpr->moveCursor(QTextCursor::End);
    GroupBox1->setTitle(caption);
    platform::centerOnScreen(this);
    if (runModal(*this) != QDialog::Accepted)
        return mrCancel;
    // The parameter hides the method of the same name, hence this->. The caller's string is
    // written only here, after OK.
    expression = this->expression();
    return mrOk;
}

QString TfrmSetExpression::expression() const
{
    // QPlainTextEdit separates lines with a bare LF, so the text is converted on its way out: "a",
    // LF, "b" becomes "a", CR LF, "b".
    return editorTextToExpression(memExpr->toPlainText());
}

// Common end of all the insert buttons. A picker dialog may have taken the focus, so it goes back
// to the memo and typing can continue.
void TfrmSetExpression::insert(const QString &piece)
{
    GroupBox2->insert(piece);
    memExpr->setFocus();
}

void TfrmSetExpression::sbAddClick(const QString &caption)
{
    insert(operatorPiece(caption));
}

void TfrmSetExpression::sbInsertFieldClick()
{
    if (!m_query)
        return;
    TfrmInsertField picker(this);
    // The picker can be accepted with no field selected; nothing is inserted then.
    if (picker.Execute(*m_query, m_fieldPickerMode) == QDialog::Accepted && picker.lstFields->currentItem())
        insert(reportFieldPiece(picker.chosenField()));
}

// m_query is not checked here as in the other two pickers: when it is null the argument dialog
// still takes typed text, and only its row buttons do nothing.
void TfrmSetExpression::sbInsertFunctionClick()
{
    TfrmRepFunc picker(this);
    const std::unique_ptr<TRepFunction> entry = picker.Execute();
    if (!entry)
        return;
    TfrmRepFuncArgument arguments(this);
    // The syntax must be in place before Execute, which counts the arguments from this label.
    arguments.lblSyntax->setText(entry->Syntax);
    arguments.lblDescription->setText(entry->Description);
    arguments.SetQuery(m_query);
    // A function without arguments gives mrOk at once, so its call is inserted with no second
    // dialog.
    if (arguments.Execute() == TfrmRepFuncArgument::mrOk)
        insert(reportFunctionPiece(entry->Function_Name, arguments.GetArguments()));
}

void TfrmSetExpression::sbInsertParameterClick()
{
    if (!m_query)
        return;
    TfrmInsertParam picker(this);
    picker.btnAdd->hide();
    picker.start(*m_query);
    if (runModal(picker) != QDialog::Accepted)
        return;
    // An OK can still come with an empty name, which inserts nothing.
    const QString name = picker.chosenName();
    if (!name.isEmpty())
        insert(reportParameterPiece(name));
}

int EditExpression(
    QWidget *owner, TRepQuery &query, int fieldPickerMode, QString &expression, const QString &caption)
{
    // As a local object the dialog is destroyed on every way out, also when Execute throws because
    // there is no display.
    TfrmSetExpression dialog(owner);
    return dialog.Execute(query, fieldPickerMode, expression, caption);
}

} // namespace userreport
