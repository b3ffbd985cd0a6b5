/*
 * Lets the user assemble a CASE expression from a compared expression, a list of pairs and a
 * fallback value. start stores the query and mode that the expression editors and the pair dialog
 * need, so it has to run before them; Execute does this and then shows the window. Each pair lives
 * solely as one line of text in ListBox1, written by casePairLine and taken apart by splitCasePair
 * for editing. OK closes once caseFieldsMessage has no complaint, and BuildCaseText then joins the
 * fields and lines.
 */
#include "userreport/wizard/forms/frmcasefunc.h"

#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "userreport/sql/sqlfunctioncatalogue.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/frmcasefuncitem.h"
#include "userreport/wizard/forms/wizarddialogparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace userreport {

TfrmCaseFunc::TfrmCaseFunc(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("插入SQL函数"));
    setFixedSize(480, 380);
    auto *layout = new QVBoxLayout(this);
    const SyntaxLabels labels = addSyntaxLabels(this, layout);
    labels.syntax->setText(QStringLiteral("CASE Expr WHEN V1 Then R1 WHEN V2 THEN R2 .. ELSE RElse END"));
    labels.description->setText(QStringLiteral("计算条件列表并返回多个可能结果表达式之一"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("When参数:"), this), 0, 0);
    auto *whenRow = new QHBoxLayout;
    const ExpressionEdit when = addExpressionEdit(this, whenRow);
    edtWhen = when.edit;
    sbWhen = when.button;
    grid->addLayout(whenRow, 0, 1);

    grid->addWidget(new QLabel(QStringLiteral("条件取值表:"), this), 1, 0, Qt::AlignTop);
    auto *pairs = new QHBoxLayout;
    ListBox1 = new QListWidget(this);
    pairs->addWidget(ListBox1, 1);
    auto *pairButtons = new QVBoxLayout;
    sbAdd = new QPushButton(QStringLiteral("增加"), this);
    sbEdit = new QPushButton(QStringLiteral("修改"), this);
    sbDelete = new QPushButton(QStringLiteral("删除"), this);
    for (QPushButton *b : { sbAdd, sbEdit, sbDelete }) {
        // Stops Enter in a line edit from pressing one of these buttons.
        b->setAutoDefault(false);
        pairButtons->addWidget(b);
    }
    pairButtons->addStretch();
    pairs->addLayout(pairButtons);
    grid->addLayout(pairs, 1, 1);

    grid->addWidget(new QLabel(QStringLiteral("其他值返回:"), this), 2, 0);
    auto *otherRow = new QHBoxLayout;
    const ExpressionEdit other = addExpressionEdit(this, otherRow);
    edtOther = other.edit;
    SpeedButton4 = other.button;
    grid->addLayout(otherRow, 2, 1);
    layout->addLayout(grid, 1);

    const OkCancelButtons buttons = addOkCancel(this, layout, false);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    // The lambda reads m_query and m_mode when clicked, so it can be connected before start sets
    // them.
    connect(sbWhen, &QToolButton::clicked, this, platform::guarded([this] {
        editInExpressionEditor(this, m_query, m_mode, edtWhen, QStringLiteral("When参数"));
    }));
    connect(SpeedButton4, &QToolButton::clicked, this, platform::guarded([this] {
        editInExpressionEditor(this, m_query, m_mode, edtOther, QStringLiteral("其他返回"));
    }));
    connect(sbAdd, &QPushButton::clicked, this, platform::guarded([this] { sbAddClick(); }));
    connect(sbEdit, &QPushButton::clicked, this, platform::guarded([this] { sbEditClick(); }));
    connect(sbDelete, &QPushButton::clicked, this, platform::guarded([this] { sbDeleteClick(); }));
    connect(btnOK, &QPushButton::clicked, this, platform::guarded([this] { btnOKClick(); }));
}

void TfrmCaseFunc::start(TRepQuery &query, int mode)
{
    m_query = &query;
    m_mode = mode;
}

int TfrmCaseFunc::Execute(TRepQuery &query, int mode)
{
    start(query, mode);
    return runModal(*this);
}

void TfrmCaseFunc::sbAddClick()
{
    if (!m_query)
        return;
    TfrmCaseFuncItem item(this);
    // Both stay unused unless the item dialog is accepted, so a cancel adds no line.
    QString value, result;
    if (item.AddItem(*m_query, m_mode, value, result) != QDialog::Accepted)
        return;
    ListBox1->addItem(casePairLine(value, result));
    // Selects the new line so that an edit or delete straight after acts on it.
    ListBox1->setCurrentRow(ListBox1->count() - 1);
}

void TfrmCaseFunc::sbEditClick()
{
    QListWidgetItem *line = ListBox1->currentItem();
    if (!line || !m_query)
        return;
    // The split yields copies; the list line changes only when the dialog is accepted.
    auto [value, result] = splitCasePair(line->text(), true);
    TfrmCaseFuncItem item(this);
    if (item.EditItem(*m_query, m_mode, value, result) == QDialog::Accepted)
        line->setText(casePairLine(value, result));
}

void TfrmCaseFunc::sbDeleteClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0)
        return;
    // takeItem hands ownership to the caller, so the item must be deleted here.
    delete ListBox1->takeItem(row);
    // Selects the line that moved into the gap, or the new last one: deleting row 2 of three
    // leaves two, and min(2, 1) picks row 1.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(std::min(row, ListBox1->count() - 1));
}

QStringList TfrmCaseFunc::pairLines() const
{
    QStringList lines;
    for (int i = 0; i < ListBox1->count(); ++i)
        lines << ListBox1->item(i)->text();
    return lines;
}

void TfrmCaseFunc::btnOKClick()
{
    // Gets the raw texts and the number of pairs; an empty message means the fields are complete.
    const QString message = caseFieldsMessage(edtWhen->text(), edtOther->text(), ListBox1->count());
    if (message.isEmpty()) {
        accept();
        return;
    }
    platform::MessageBox(message, QStringLiteral("系统信息"), platform::MB_OK | platform::MB_ICONINFORMATION);
    // Puts the focus on the first blank field, When text before other value; with both filled, the
    // pair list is what remains.
    if (edtWhen->text().trimmed().isEmpty())
        edtWhen->setFocus();
    else if (edtOther->text().trimmed().isEmpty())
        edtOther->setFocus();
    else
        ListBox1->setFocus();
}

QString TfrmCaseFunc::BuildCaseText() const
{
    return caseText(edtWhen->text(), pairLines(), edtOther->text());
}

} // namespace userreport
