/*
 * Searches the catalogue by a piece of text and lists the matching goods with stock and prices.
 * The search box, the radio buttons and the store id go into the free function SearchCommodities;
 * its records are kept in m_rows and copied cell by cell into the grid. A grid row number is
 * therefore also an index into m_rows, which is how currentCode finds the chosen code. The
 * keyboard stays in the search box throughout, so the event filter forwards the movement keys to
 * the grid.
 */
#include "pos/frontend/forms/tcommodityinfofrm.h"

#include "pos/frontend/sale/commoditysearch.h"

#include "components/widgets/figuredrawing.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace posfront {

namespace {

// One grid column: the record field it reads, its UTF-8 heading, its width in pixels, and whether
// the value is shown as a figure with two decimals.
struct Column
{
    const char *field;
    const char *title;
    int width;
    bool number;
};

// The order here is the order on screen. Values are fetched by field name, so the search result
// has to carry these names, while the order of its own fields does not matter.
const Column kColumns[] = { { "BarCode", "货品条码", 120, false }, { "CommodityCode", "货品编码", 80, false },
    { "CommodityName", "品名", 170, false }, { "Spec", "规格", 70, false }, { "Factory", "产地", 150, false },
    { "BaseUnit", "单位", 45, false }, { "Storehouse", "库存量", 65, true }, { "PPRICE", "进价", 60, true },
    { "SPRICE", "售价", 60, true } };

} // namespace

// Both database pointers are only stored and handed on to the search; the dialog never deletes
// them, so they must outlive it.
TCommodityInfoFrm::TCommodityInfoFrm(platform::Database *server, platform::Database *local, int storeId, QWidget *parent)
    : QDialog(parent)
    , m_server(server)
    , m_local(local)
    , m_storeId(storeId)
{
    setObjectName(QStringLiteral("CommodityInfoFrm"));
    setWindowTitle(QStringLiteral("选择货品"));
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("综合查询:"), this));
    AllED = new QLineEdit(this);
    AllED->setObjectName(QStringLiteral("AllED"));
    AllED->installEventFilter(this);
    top->addWidget(AllED, 1);
    RBAll = new QRadioButton(QStringLiteral("任意"), this);
    FrontRB = new QRadioButton(QStringLiteral("前包含"), this);
    BackRB = new QRadioButton(QStringLiteral("后包含"), this);
    RBAll->setChecked(true);
    for (QRadioButton *b : { RBAll, FrontRB, BackRB })
        top->addWidget(b);
    BitBtn1 = new QPushButton(QStringLiteral("查询"), this);
    BitBtn1->setToolTip(QStringLiteral("Ctrl + 回车"));
    // A focused auto-default button would take Enter as a click. With it off, Enter passes up to
    // keyPressEvent and starts a search.
    BitBtn1->setAutoDefault(false);
    top->addWidget(BitBtn1);
    outer->addLayout(top);

    CommodityGrid = new QTableWidget(0, int(std::size(kColumns)), this);
    CommodityGrid->setObjectName(QStringLiteral("CommodityGrid"));
    CommodityGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CommodityGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CommodityGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CommodityGrid->verticalHeader()->setDefaultSectionSize(22);
    // Without focus of its own the grid cannot take the keyboard from AllED; its rows move through
    // the keys that eventFilter forwards.
    CommodityGrid->setFocusPolicy(Qt::NoFocus);
    CommodityGrid->setItemDelegate(new widgets::FigureItemDelegate(CommodityGrid));
    QStringList titles;
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
        titles << QString::fromUtf8(kColumns[c].title);
        CommodityGrid->setColumnWidth(c, kColumns[c].width);
    }
    CommodityGrid->setHorizontalHeaderLabels(titles);
    outer->addWidget(CommodityGrid, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    BitBtn2 = new QPushButton(QStringLiteral("确定"), this);
    CancelBtn = new QPushButton(QStringLiteral("退出(Esc)"), this);
    BitBtn2->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(CancelBtn);
    outer->addLayout(bottom);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { SearchCommodities(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 480);
}

void TCommodityInfoFrm::SearchCommodities()
{
    // One radio button is always checked, so when neither RBAll nor FrontRB is, the text must be
    // at the end.
    const SearchPlace place = RBAll->isChecked() ? SearchPlace::Anywhere : FrontRB->isChecked() ? SearchPlace::Start : SearchPlace::End;
    // The namespace is spelled out because the bare name would mean this method and hide the free
    // function.
    m_rows = posfront::SearchCommodities(m_server, m_local, CommoditySearchPattern(AllED->text(), place), m_storeId);
    m_searched = true;
    // Shrinking the row count drops rows left from a longer earlier result; setItem below replaces
    // the remaining cells and deletes the old items.
    CommodityGrid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            const QVariant v = m_rows.at(r).value(QString::fromLatin1(kColumns[c].field));
            QString text = v.toString();
            // A null figure stays blank so that it is not read as zero: 3.5 becomes "3.50", null
            // becomes "".
            if (kColumns[c].number && !v.isNull())
                text = QString::number(v.toDouble(), 'f', 2);
            auto *item = new QTableWidgetItem(text);
            if (kColumns[c].number) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                item->setData(widgets::FigureRole, true);
            }
            CommodityGrid->setItem(r, c, item);
        }
    }
    // Makes the first hit current, so currentCode has an answer before any arrow key is pressed.
    if (!m_rows.isEmpty())
        CommodityGrid->selectRow(0);
}

QString TCommodityInfoFrm::currentCode() const
{
    // The row is -1 with nothing current, for example after a search without hits, and the code is
    // then empty. The grid must not be sorted on its own, or its rows would no longer match
    // m_rows.
    const int row = CommodityGrid->currentRow();
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).value(QStringLiteral("CommodityCode")).toString() : QString();
}

bool TCommodityInfoFrm::eventFilter(QObject *watched, QEvent *event)
{
    // The arrow and page keys move through the results while the search text keeps the focus.
    if (watched == AllED && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // The grid gets a fresh event without modifiers, so Shift or Ctrl held down cannot
            // change what the key does there. Returning true keeps the original from the search
            // box.
            QKeyEvent copy(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(CommodityGrid, &copy);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCommodityInfoFrm::keyPressEvent(QKeyEvent *event)
{
    // Enter searches and never accepts the dialog; it is not passed to QDialog, which could press
    // a default button. Accepting is left to BitBtn2.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SearchCommodities();
        return;
    }
    QDialog::keyPressEvent(event); // Esc rejects
}

} // namespace posfront
