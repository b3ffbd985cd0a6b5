/*
 * Shows the members matching a card search in a read-through grid, one row per record in the order
 * given, so the row number is also the index into the caller's list.
 */
#include "pos/frontend/forms/tselviplistfrm.h"

#include <QTableWidget>

namespace posfront {

TSelVipListFrm::TSelVipListFrm(const QList<TVIPCard> &members, QWidget *parent)
    : PickListDialog(QStringLiteral("SelVipListFrm"), QStringLiteral("选择会员"), parent)
{
    FlatDBGrid1 = MakePickGrid(this, QStringLiteral("FlatDBGrid1"),
        { { QStringLiteral("会员卡号"), 252 }, { QStringLiteral("会员姓名"), 87 }, { QStringLiteral("总积分"), 93 },
            { QStringLiteral("冲减积分"), 102 } },
        int(members.size()));
    for (int r = 0; r < members.size(); ++r) {
        const TVIPCard &m = members.at(r);
        SetPickCell(FlatDBGrid1, r, 0, m.Code);
        SetPickCell(FlatDBGrid1, r, 1, m.Name);
        // Twelve significant digits without trailing zeros: 1234.50 is shown as 1234.5.
        SetPickCell(FlatDBGrid1, r, 2, QString::number(m.Points, 'g', 12), true);
        SetPickCell(FlatDBGrid1, r, 3, QString::number(m.UsedPoints, 'g', 12), true);
    }
    connect(FlatDBGrid1, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    placeGrid(FlatDBGrid1, 560, 240);
}

} // namespace posfront
