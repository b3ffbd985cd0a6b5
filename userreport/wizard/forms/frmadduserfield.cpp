/*
 * Collects the expression, type and output name of one output field. Execute remembers the query
 * and runs the dialog; the expression button passes that query and the current text to the
 * editExpression callback, and OK closes the dialog only after OutputNameRefusal finds nothing to
 * object to. The results stay in the public widgets.
 */
#include "userreport/wizard/forms/frmadduserfield.h"

#include "components/widgets/comboboxl.h"
#include "platform/ui/messagebox.h"
#include "userreport/wizard/outputfieldrows.h"
#include "userreport/viewer/modalrun.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace userreport {

TfrmAddUserField::TfrmAddUserField(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("添加自定字段"));
    setFixedSize(361, 186);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("表达式:"), this), 0, 0);
    edtEName = new QLineEdit(this);
    edtEName->setFixedWidth(220);
    sbExpr = new QToolButton(this);
    sbExpr->setText(QStringLiteral("…"));
    auto *expr = new QHBoxLayout;
    expr->addWidget(edtEName);
    expr->addWidget(sbExpr);
    expr->addStretch();
    grid->addLayout(expr, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("类型:"), this), 1, 0);
    cmbDataType = new widgets::TComboBoxL(this);
    cmbDataType->addItems({ QStringLiteral("实数"), QStringLiteral("整数"), QStringLiteral("字符"),
        QStringLiteral("日期"), QStringLiteral("逻辑"), QStringLiteral("其他") });
    cmbDataType->setCurrentIndex(0);
    grid->addWidget(cmbDataType, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("输出字段名:"), this), 2, 0);
    edtOutputName = new QLineEdit(this);
    edtOutputName->setFixedWidth(217);
    grid->addWidget(edtOutputName, 2, 1, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // An empty refusal means the name is accepted; otherwise the text is shown and the dialog
    // stays open with its entries intact.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        const QString refusal = OutputNameRefusal(edtOutputName->text());
        if (refusal.isEmpty())
            accept();
        else
            platform::MessageBox(refusal, QStringLiteral("系统信息"), platform::MB_ICONINFORMATION | platform::MB_OK);
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbExpr, &QToolButton::clicked, this, &TfrmAddUserField::sbExprClick);
}

int TfrmAddUserField::Execute(TRepQuery &query)
{
    // Keeps a pointer, not a copy, and never resets it, so the query must outlive later clicks on
    // the expression button.
    m_query = &query;
    return runModal(*this);
}

void TfrmAddUserField::sbExprClick()
{
    // Edits a copy, so a cancel leaves the field as it was. Nothing happens before Execute has set
    // the query or while no callback is assigned.
    QString text = edtEName->text();
    if (m_query && editExpression && editExpression(*m_query, text))
        edtEName->setText(text.trimmed());
}

} // namespace userreport
