/*
 * Turns a click on one of a lookup combo's buttons into a call to the host, chosen by the combo's
 * Tag. ProShowAddNewDlgByType reads the Tag and branches on the button code: adding takes a form
 * name from a table indexed by Tag, finding chooses a picker, and clearing acts on the combo
 * itself. The host is reached through GlobalCall with named parameters that carry the combo or its
 * database field.
 */
#include "corelinkforms/addnewdlg.h"

#include "components/widgets/pickers/exlookupcombox.h"
#include "corelink/interfaceregistry.h"
#include "corelink/privileges.h"
#include "corelink/tsparams.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"

#include <QVariant>

namespace corelink {

using namespace widgets;

namespace {

constexpr int BaseSamTag = 16;

// The hosts' add-new forms by Tag (16 opens the "BaseSam" picker instead).
const char *const addNewForms[] = {
    "UpgStoreEdit_Frm", "UpgClientEdit_Frm", "UpgVendorEdit_Frm", "MoneyEdit_Frm", "UpgPersonEdit_Frm",
    "UpgOTHERSTOREHOUSECHANGEEdit_Frm", "UpgCommodityEdit_Frm", "AreaEdit_Frm", "UpgCommodityTypeEdit_Frm",
    "UpgCostMeansEdit_Frm", "UnitEdit_Frm", "UpgPayTypeEdit_Frm", "BankEdit_Frm", "UpgEmployeeTypeEdit_Frm",
    "UpgDepartmentEdit_Frm", "UpgProcedureEdit_Frm", nullptr, "UpgIncomePayoutTypeEdit_Frm",
    "UpgDiscountEdit_Frm", "UpgCommodityEdit_Frm", "UpgProWorkEdit_Frm", "FilialeTypeEdit_Frm",
    "WorkFilialeEdit_Frm", "WorkFilialeEdit_Frm", "UpgVIPEdit_Frm",
};

void addNew(TCustomTSExDBLookupCombox *combo, int tag, qint32 moduleID)
{
    // Guards the table index. A combo without a Tag reads as 0 and so opens the first form,
    // UpgStoreEdit_Frm.
    if (tag < 0 || tag >= int(std::size(addNewForms)))
        return;
    // This branch has to return before the table is used, since entry 16 is null and would reach
    // QLatin1String.
    if (tag == BaseSamTag) {
        if (!HasUpgPrivilege2(moduleID, paPickBaseSam, true))
            return;
        TSParams params;
        params.AddValue(QStringLiteral("ID"), moduleID);
        params.AddValue(QStringLiteral("TSExDBLookupCombox"), combo);
        GlobalCall(QStringLiteral("Pick"), QStringLiteral("BaseSam"), params);
        return;
    }
    TSParams params(QStringLiteral("AComboBox"), combo);
    GlobalCall(QStringLiteral("ShowDataAddNewDlg"), QLatin1String(addNewForms[tag]), params);
}

void find(TCustomTSExDBLookupCombox *combo, int tag)
{
    // These two pickers get the field the combo is bound to, not the combo; it is null when there
    // is no data source or dataset. Tags other than 1, 2 and 6 open nothing.
    if (tag == 1 || tag == 2) {
        platform::DataSet *dataSet = combo->GetDataSource() ? combo->GetDataSource()->dataSet() : nullptr;
        platform::Field *field = dataSet ? dataSet->FindField(combo->GetDataField()) : nullptr;
        TSParams params(QStringLiteral("Field"), field);
        GlobalCall(QStringLiteral("Pick"), tag == 1 ? QStringLiteral("Client") : QStringLiteral("Vendor"), params);
    } else if (tag == 6) {
        const QWidget *parent = combo->parentWidget();
        const bool plan = parent && parent->objectName() == QLatin1String("BillBillMainPlan");
        TSParams params(QStringLiteral("ATSExDBLookupCombox"), combo);
        GlobalCall(QStringLiteral("Pick"), plan ? QStringLiteral("GSPCommodity") : QStringLiteral("Commodity"), params);
    }
}

} // namespace

int ComponentTag(const QObject *component)
{
    return component ? component->property("Tag").toInt() : 0;
}

void ProShowAddNewDlgByType(TCustomTSExDBLookupCombox *combo, int buttonCode, const QString &, qint32 moduleID)
{
    if (!combo)
        return;
    const int tag = ComponentTag(combo);
    switch (buttonCode) {
    case 0:
        addNew(combo, tag, moduleID);
        break;
    case 1:
        // An invalid QVariant stands for no key.
        combo->SetData(QVariant());
        break;
    case 2:
        find(combo, tag);
        break;
    default:
        break;
    }
}

} // namespace corelink
