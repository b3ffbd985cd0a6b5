/*
 * Edits one condition value and its return value in a small modal dialog. AddItem and EditItem
 * both end in run, which stores the query and mode for the expression editors, shows the window
 * and copies the texts out on acceptance. OK passes through btnOKClick, where casePairMessage can
 * keep the dialog open, so a pair accepted that way has no blank half.
 */
#include "userreport/wizard/forms/frmcasefuncitem.h"

#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/casepaircheck.h"
#include "userreport/wizard/forms/wizarddialogparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace userreport {

TfrmCaseFuncItem::TfrmCaseFuncItem(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("条件取值"));
    setFixedSize(360, 130);
    auto *layout = new QVBoxLayout(this);
    auto *rows = new QGridLayout;
    rows->addWidget(new QLabel(QStringLiteral("条件值:"), this), 0, 0);
    auto *caseRow = new QHBoxLayout;
    const ExpressionEdit value = addExpressionEdit(this, caseRow);
    rows->addLayout(caseRow, 0, 1);
    rows->addWidget(new QLabel(QStringLiteral("返回值:"), this), 1, 0);
    auto *thenRow = new QHBoxLayout;
    const ExpressionEdit result = addExpressionEdit(this, thenRow);
    rows->addLayout(thenRow, 1, 1);
    layout->addLayout(rows);
    layout->addStretch();
    edtCase = value.edit;
    SpeedButton4 = value.button;
    edtThen = result.edit;
    SpeedButton1 = result.button;
    const OkCancelButtons buttons = addOkCancel(this, layout, false);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    // The handlers look up m_query and m_mode when clicked; run has set both by the time it shows
    // the window.
    connect(SpeedButton4, &QToolButton::clicked, this, platform::guarded([this] {
        editInExpressionEditor(this, m_query, m_mode, edtCase, QStringLiteral("条件值"));
    }));
    connect(SpeedButton1, &QToolButton::clicked, this, platform::guarded([this] {
        editInExpressionEditor(this, m_query, m_mode, edtThen, QStringLiteral("返回值"));
    }));
    connect(btnOK, &QPushButton::clicked, this, platform::guarded([this] { btnOKClick(); }));
}

int TfrmCaseFuncItem::run(TRepQuery &query, int mode, QString &value, QString &result)
{
    m_query = &query;
    m_mode = mode;
    edtCase->setFocus();
    const int modal = runModal(*this);
    // After a cancel the caller's strings are left untouched; on OK the texts are copied as typed,
    // without trimming.
    if (modal == QDialog::Accepted) {
        value = edtCase->text();
        result = edtThen->text();
    }
    return modal;
}

int TfrmCaseFuncItem::AddItem(TRepQuery &query, int mode, QString &value, QString &result)
{
    // Doesn't load the caller's texts, so the edits begin with whatever they hold, which is
    // nothing typed in a newly built dialog.
    return run(query, mode, value, result);
}

int TfrmCaseFuncItem::EditItem(TRepQuery &query, int mode, QString &value, QString &result)
{
    edtCase->setText(value);
    edtThen->setText(result);
    return run(query, mode, value, result);
}

void TfrmCaseFuncItem::btnOKClick()
{
    const QString message = casePairMessage(edtCase->text(), edtThen->text());
    if (message.isEmpty()) {
        accept();
        return;
    }
    // The refusal keeps the dialog open, and the focus goes to the condition value if that is
    // blank, else to the return value.
    platform::MessageBox(message, QStringLiteral("系统信息"), platform::MB_OK | platform::MB_ICONINFORMATION);
    (edtCase->text().trimmed().isEmpty() ? edtCase : edtThen)->setFocus();
}

} // namespace userreport
