/*
 * Fills a pick list with the catalogue rows found for one code, one grid row per record in the
 * same order, so the chosen row number is an index into the list passed in. Keys and the choice
 * itself are handled by PickListDialog.
 */
#include "pos/frontend/forms/tcommodityselecterform.h"

#include "pos/frontend/sale/commoditylookup.h"

#include "pos/data/posglobals.h"

#include <QTableWidget>

namespace posfront {

TCommoditySelecterForm::TCommoditySelecterForm(const QList<QSqlRecord> &rows, QWidget *parent)
    : PickListDialog(QStringLiteral("CommoditySelecterForm"), QStringLiteral("多价格或一条码多货品选择"), parent)
{
    // The setting decides which name field is shown, and its heading comes along with it.
    const NameColumn name = CommodityNameColumn(posdata::bPosClientCommodityName);
    // The fields and the headings below are matched by position, so a column must be added to
    // both.
    const QStringList fields { QStringLiteral("CommodityCode"), name.field, QStringLiteral("CommoditySpec"),
        QStringLiteral("Factory"), QStringLiteral("UNITNAME"), QStringLiteral("UnitPRICE"), QStringLiteral("VIPPRICE"),
        QStringLiteral("DiscountPRICE") };
    FlatDBGrid1 = MakePickGrid(this, QStringLiteral("FlatDBGrid1"),
        { { QStringLiteral("货品编码"), 70 }, { name.title, 220 }, { QStringLiteral("规格"), 76 }, { QStringLiteral("产地"), 224 },
            { QStringLiteral("单位"), 32 }, { QStringLiteral("零售单价"), 64 }, { QStringLiteral("会员价"), 64 },
            { QStringLiteral("折扣价"), 64 } },
        int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant v = rows.at(r).value(fields.at(c));
            // The prices as "0.00", the way the list formats them.
            const bool price = c >= 5;
            SetPickCell(FlatDBGrid1, r, c, price ? QString::number(v.toDouble(), 'f', 2) : v.toString(), price);
        }
    }
    placeGrid(FlatDBGrid1, 860, 260);
}

} // namespace posfront
