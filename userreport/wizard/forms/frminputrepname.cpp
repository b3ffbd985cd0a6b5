/*
 * Asks for a report name and closes with OK only when the name passes. The constructor picks up
 * the report store if dmPrintStyle exists, and btnOKClick puts the typed name to it.
 */
#include "userreport/wizard/forms/frminputrepname.h"

#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/wizard/forms/wizarddialogparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace userreport {

TfrmInputRepName::TfrmInputRepName(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("新建报表保存"));
    setFixedSize(330, 110);
    if (dmPrintStyle)
        store = &dmPrintStyle->reports();
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("报表名称:"), this));
    edtPrintStyleName = new QLineEdit(this);
    row->addWidget(edtPrintStyleName, 1);
    layout->addLayout(row);
    layout->addStretch();
    const OkCancelButtons buttons = addOkCancel(this, layout, false);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOK, &QPushButton::clicked, this, platform::guarded([this] { btnOKClick(); }));
}

void TfrmInputRepName::btnOKClick()
{
    const QString name = edtPrintStyleName->text();
    // With no store, a simpler test applies: a blank name or UnnamedReport, trimmed, is Empty and
    // anything else is Ok, so no other complaint can arise.
    const NameCheck check = store                                     ? store->checkName(name)
        : name.trimmed().isEmpty() || name.trimmed() == UnnamedReport ? NameCheck::Empty
                                                                      : NameCheck::Ok;
    // An empty name is refused without a message; the dialog simply stays open.
    if (check == NameCheck::Empty)
        return;
    if (check != NameCheck::Ok) {
        // Other refusals show the text for their check result, and the name stays for correction.
        platform::MessageBox(ReportStore::nameCheckText(check, name), QStringLiteral("系统信息"),
            platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    accept();
}

} // namespace userreport
