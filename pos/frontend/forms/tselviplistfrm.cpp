#include "pos/frontend/forms/tselviplistfrm.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace posfront {

TSelVipListFrm::TSelVipListFrm(const QList<TVIPCard> &members, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SelVipListFrm"));
    setWindowTitle(QStringLiteral("选择会员"));
    FlatDBGrid1 = new QTableWidget(int(members.size()), 4, this);
    FlatDBGrid1->setObjectName(QStringLiteral("FlatDBGrid1"));
    FlatDBGrid1->setHorizontalHeaderLabels(
        { QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("总积分"), QStringLiteral("冲减积分") });
    const int widths[] = { 252, 87, 93, 102 };
    for (int c = 0; c < 4; ++c)
        FlatDBGrid1->setColumnWidth(c, widths[c]);
    for (int r = 0; r < members.size(); ++r) {
        const TVIPCard &m = members.at(r);
        const QString cells[] = { m.Code, m.Name, QString::number(m.Points, 'g', 12), QString::number(m.UsedPoints, 'g', 12) };
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            FlatDBGrid1->setItem(r, c, item);
        }
    }
    FlatDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    FlatDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    FlatDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlatDBGrid1->verticalHeader()->hide();
    FlatDBGrid1->installEventFilter(this);
    if (!members.isEmpty())
        FlatDBGrid1->selectRow(0);
    connect(FlatDBGrid1, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FlatDBGrid1);
    resize(560, 240);
    FlatDBGrid1->setFocus();
}

int TSelVipListFrm::chosenRow() const
{
    if (result() != QDialog::Accepted)
        return -1;
    return FlatDBGrid1->currentRow() < 0 ? 0 : FlatDBGrid1->currentRow();
}

bool TSelVipListFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FlatDBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            keyPressEvent(static_cast<QKeyEvent *>(event));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSelVipListFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        accept();
    else if (event->key() == Qt::Key_Escape)
        reject(); // the list cancels: no member is taken by accident
    else
        QDialog::keyPressEvent(event);
}

} // namespace posfront
