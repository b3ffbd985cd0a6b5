#include "userreport/plugin/userreportpakintf.h"

#include "corelink/bookindexes.h"
#include "corelink/interfaceregistry.h"
#include "corelink/units.h"
#include "platform/ui/messagebox.h"
#include "userreport/definitions/forms/frmuserreport.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/plugin/storedreportlogin.h"
#include "userreport/viewer/reportpreview.h"

#include <QDebug>

#include <memory>

using namespace userreport;

namespace {

// Unload undoes a load only; a stray unload changes nothing.
bool loaded = false;

int toInt(const QVariant &value)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok)
        throw platform::EConvertError(QStringLiteral("'%1' 不是有效的整数").arg(value.toString()));
    return n;
}

// NAME=VALUE lines; a line without a name or without "=" is refused whole.
QList<QPair<QString, QString>> reportValues(const QString &text)
{
    QList<QPair<QString, QString>> values;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            throw platform::Exception(QStringLiteral("参数应写成 NAME=VALUE: ") + line);
        values.append({ line.left(eq), line.mid(eq + 1) });
    }
    return values;
}

// The module's data on the host's book, made at the first call. A book made
// before the figures' indexes gets them here when the login may make them.
TdmPrintStyle &printStyleModule()
{
    if (!dmPrintStyle) {
        auto module = std::make_unique<TdmPrintStyle>();
        // Refused before anything of the book is made for the reports' login.
        const QString reports = reportLoginFor(module->database()).user;
        for (const QString &why : corelink::bringBookUpToDate(module->database(), corelink::kAccountBookSchema, reports).failed)
            qWarning().noquote() << "the account book is not up to date:" << why;
        dmPrintStyle = module.release();
    }
    return *dmPrintStyle;
}

qint32 PrintUserReportCall(const QString &, const QString &, corelink::TSParams *params)
{
    if (!params)
        throw platform::Exception(PrintUserReportName + QStringLiteral(": 没有参数包"));
    printStyleModule();
    dmPrintStyle->SetOperator(params->GetValue(QStringLiteral("Operator")).toString());
    dmPrintStyle->SetAccountBooksID(toInt(params->GetValue(QStringLiteral("iAccountBooksID"))));
    dmPrintStyle->setReportLogin(reportLoginFor(dmPrintStyle->database()));
    // FindValue compares the name as passed, and the bag keeps its names upper-cased.
    const QString text = params->FindValue(QStringLiteral("PARAMETERS"))
        ? params->GetValue(QStringLiteral("Parameters")).toString()
        : QString();
    return PrintReportToPdf(*dmPrintStyle, params->GetValue(QStringLiteral("ReportName")).toString(),
        reportValues(text), params->GetValue(QStringLiteral("PdfFile")).toString());
}

} // namespace

// The module keeps Corelink's units started from load to unload, as every
// module that links it does.
void UserReportLoad()
{
    corelink::startUnits();
    try {
        corelink::RegistFunction(ShowUserReportName, &UserReportCall);
        try {
            corelink::RegistFunction(PrintUserReportName, &PrintUserReportCall);
        } catch (...) {
            corelink::UnRegistFunction(ShowUserReportName, &UserReportCall);
            throw;
        }
    } catch (...) {
        corelink::stopUnits();
        throw;
    }
    loaded = true;
}

void UserReportUnload()
{
    delete dmPrintStyle;
    dmPrintStyle = nullptr;
    if (!loaded)
        return;
    corelink::UnRegistFunction(ShowUserReportName, &UserReportCall);
    corelink::UnRegistFunction(PrintUserReportName, &PrintUserReportCall);
    corelink::stopUnits();
    loaded = false;
}

qint32 UserReportCall(const QString &name, const QString &, corelink::TSParams *params)
{
    if (name != ShowUserReportName || !params)
        return 0;
    const QString op = params->GetValue(QStringLiteral("Operator")).toString();
    const int book = toInt(params->GetValue(QStringLiteral("iAccountBooksID")));
    const bool canBrowse = params->GetValue(QStringLiteral("CanBrowse")).toBool();
    const bool canAddNew = params->GetValue(QStringLiteral("CanAddNew")).toBool();
    const bool canEdit = params->GetValue(QStringLiteral("CanEdit")).toBool();
    const bool canDelete = params->GetValue(QStringLiteral("CanDelete")).toBool();
    const TViewType viewType = viewTypeForProduct(params->GetValue(QStringLiteral("asProductionName")).toString());
    ShowUserReport(op, book, canBrowse, canAddNew, canEdit, canDelete, viewType);
    return 0;
}

void ShowUserReport(const QString &op, qint32 accountBooksId, bool canBrowse, bool canAddNew, bool canEdit,
    bool canDelete, quint8 viewType)
{
    if (!canBrowse && !canAddNew && !canEdit && !canDelete) {
        platform::MessageBox(QStringLiteral("你未被授权使用该功能"), QStringLiteral("提示"),
            platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    if (!dmPrintStyle)
        printStyleModule().ViewType = viewType;
    dmPrintStyle->SetOperator(op);
    dmPrintStyle->SetAccountBooksID(accountBooksId);
    // Read at each call, so a login set up meanwhile is used from the next report on.
    dmPrintStyle->setReportLogin(reportLoginFor(dmPrintStyle->database()));
    TfrmUserReport form(*dmPrintStyle);
    form.setRights(canAddNew, canEdit, canDelete);
    form.exec();
}
