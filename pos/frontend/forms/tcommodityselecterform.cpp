#include "pos/frontend/forms/tcommodityselecterform.h"

#include "pos/frontend/sale/commoditylookup.h"

#include "pos/data/posglobals.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace posfront {

namespace {

struct Column
{
    QString field;
    QString title;
    int width;
};

} // namespace

TCommoditySelecterForm::TCommoditySelecterForm(const QList<QSqlRecord> &rows, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CommoditySelecterForm"));
    setWindowTitle(QStringLiteral("多价格或一条码多货品选择"));
    const NameColumn name = CommodityNameColumn(posdata::bPosClientCommodityName);
    const Column columns[] = { { QStringLiteral("CommodityCode"), QStringLiteral("货品编码"), 70 },
        { name.field, name.title, 220 }, { QStringLiteral("CommoditySpec"), QStringLiteral("规格"), 76 },
        { QStringLiteral("Factory"), QStringLiteral("产地"), 224 }, { QStringLiteral("UNITNAME"), QStringLiteral("单位"), 32 },
        { QStringLiteral("UnitPRICE"), QStringLiteral("零售单价"), 64 }, { QStringLiteral("VIPPRICE"), QStringLiteral("会员价"), 64 },
        { QStringLiteral("DiscountPRICE"), QStringLiteral("折扣价"), 64 } };
    FlatDBGrid1 = new QTableWidget(int(rows.size()), int(std::size(columns)), this);
    FlatDBGrid1->setObjectName(QStringLiteral("FlatDBGrid1"));
    for (int c = 0; c < int(std::size(columns)); ++c) {
        FlatDBGrid1->setHorizontalHeaderItem(c, new QTableWidgetItem(columns[c].title));
        FlatDBGrid1->setColumnWidth(c, columns[c].width);
    }
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < int(std::size(columns)); ++c) {
            const QVariant v = rows.at(r).value(columns[c].field);
            // The prices as "0.00", the way the list formats them.
            const bool price = c >= 5;
            auto *item = new QTableWidgetItem(price ? QString::number(v.toDouble(), 'f', 2) : v.toString());
            if (price)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            FlatDBGrid1->setItem(r, c, item);
        }
    }
    FlatDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    FlatDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    FlatDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlatDBGrid1->verticalHeader()->hide();
    FlatDBGrid1->installEventFilter(this);
    if (!rows.isEmpty())
        FlatDBGrid1->selectRow(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FlatDBGrid1);
    resize(860, 260);
    FlatDBGrid1->setFocus();
}

int TCommoditySelecterForm::chosenRow() const
{
    return FlatDBGrid1->currentRow() < 0 ? 0 : FlatDBGrid1->currentRow();
}

bool TCommoditySelecterForm::eventFilter(QObject *watched, QEvent *event)
{
    // Key preview: Enter and Esc belong to the form, not to the grid.
    if (watched == FlatDBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            keyPressEvent(static_cast<QKeyEvent *>(event));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCommoditySelecterForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        accept();
    else if (event->key() == Qt::Key_Escape)
        reject();
    else
        QDialog::keyPressEvent(event);
}

} // namespace posfront
