/*
 * Builds one window that shows six grids over demo data held in memory, so that their looks and
 * states can be compared side by side. The constructor does the work in blocks: it declares a
 * dataset's fields, creates the dataset, appends records, then sets up a grid and binds it through
 * a data source. One grid is left on an empty dataset and one has no source at all. The window
 * owns the datasets and sources through smart pointers but holds the grids as raw pointers, so the
 * destructor has to take them down in the right order.
 */
#include "gridgallerywindow.h"

#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "platform/db/datasetfield.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memdataset.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

using namespace widgets;

namespace {

// Neither the group nor the content needs a parent beforehand: adding the content to the layout
// makes it a child of the group, and the group gets its own parent when the caller puts it in the
// window's layout.
QGroupBox *box(const QString &title, QWidget *content)
{
    auto *group = new QGroupBox(title);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(content);
    return group;
}

// Field names are read as Latin-1 and captions as UTF-8, so a Chinese text may go in the caption
// but not in the field name. The new column is returned so that callers can chain further
// settings.
TGXColumn *addColumn(TTsCustomDBGrid &grid, const char *field, const char *caption, int width)
{
    TGXColumn *c = grid.Columns().Add();
    c->setFieldName(QString::fromLatin1(field));
    c->Title()->SetCaption(QString::fromUtf8(caption));
    c->SetWidth(width);
    return c;
}

} // namespace

// Each source is built from the raw pointer of its dataset. Members are initialised in the order
// the class declares them, whatever the order of this list, so a dataset must stay declared ahead
// of its source.
GridGalleryWindow::GridGalleryWindow(QWidget *parent)
    : QWidget(parent)
    , m_lines(std::make_unique<platform::MemDataSet>())
    , m_linesSource(std::make_unique<platform::DataSource>(m_lines.get()))
    , m_stock(std::make_unique<platform::MemDataSet>())
    , m_stockSource(std::make_unique<platform::DataSource>(m_stock.get()))
    , m_none(std::make_unique<platform::MemDataSet>())
    , m_noneSource(std::make_unique<platform::DataSource>(m_none.get()))
    , m_sale(std::make_unique<platform::MemDataSet>())
    , m_saleSource(std::make_unique<platform::DataSource>(m_sale.get()))
    , m_bills(std::make_unique<platform::MemDataSet>())
    , m_billsSource(std::make_unique<platform::DataSource>(m_bills.get()))
{
    setObjectName(QStringLiteral("frmGridGallery"));
    setWindowTitle(QStringLiteral("Grid gallery"));

    // Sale lines for the flat grid.
    m_lines->addField(QStringLiteral("Code"), platform::ftString, 13)
        ->setDisplayLabel(QStringLiteral("商品编码"));
    m_lines->addField(QStringLiteral("Name"), platform::ftString, 16)
        ->setDisplayLabel(QStringLiteral("商品名称"));
    m_lines->addField(QStringLiteral("Unit"), platform::ftString, 4)->setDisplayLabel(QStringLiteral("单位"));
    platform::Field *qty = m_lines->addField(QStringLiteral("Qty"), platform::ftFloat);
    qty->setDisplayLabel(QStringLiteral("数量"));
    qty->setDisplayWidth(6);
    platform::Field *price = m_lines->addField(QStringLiteral("Price"), platform::ftCurrency);
    price->setDisplayLabel(QStringLiteral("单价"));
    price->setDisplayWidth(8);
    // The fields come first because the records below carry no names: their values are matched by
    // position, so a field added or moved above needs the same change in AppendRecord.
    m_lines->CreateDataSet();
    const struct
    {
        const char *code;
        const char *name;
        const char *unit;
        double qty;
        double price;
    } lines[] = {
        { "6901028075831", "矿泉水 550ml", "瓶", 2, 1.5 },
        { "6920202888883", "纯牛奶 250ml", "盒", 6, 2.8 },
        { "6902083881405", "方便面 红烧牛肉", "袋", 3, 3.5 },
        { "6954767423579", "洗衣液 2kg", "瓶", 1, 29.9 },
        { "6923450605271", "牙膏 120g", "支", 1, 12.5 },
        { "6921168509256", "抽纸 3包", "提", 2, 15.8 },
        { "6903148042441", "饼干 夹心", "盒", 4, 6.2 },
    };
    for (const auto &l : lines)
        m_lines->AppendRecord({ QString::fromUtf8(l.code), QString::fromUtf8(l.name),
            QString::fromUtf8(l.unit), l.qty, l.price });
    // Appending leaves the cursor at the end; going back to the first record lets the grid start
    // at the top.
    m_lines->First();

    // No columns are added to this grid; the display labels and widths set on the fields above are
    // the only captions and widths given for it.
    m_flat = new TFlatDBGrid;
    m_flat->setObjectName(QStringLiteral("grdSaleLines"));
    m_flat->SetDataSource(m_linesSource.get());
    m_flat->SetDoubleColor(16051688);
    m_flat->setMinimumSize(520, 200);

    // Stock movements for the data grid: two-level titles, a frozen column, the indicator.
    m_stock->addField(QStringLiteral("Code"), platform::ftString, 8);
    m_stock->addField(QStringLiteral("Name"), platform::ftString, 14);
    m_stock->addField(QStringLiteral("InQty"), platform::ftInteger);
    m_stock->addField(QStringLiteral("InAmount"), platform::ftCurrency);
    m_stock->addField(QStringLiteral("OutQty"), platform::ftInteger);
    // A plain number format lets negative amounts show in red without their sign.
    m_stock->addField(QStringLiteral("OutAmount"), platform::ftFloat)
        ->setDisplayFormat(QStringLiteral("0.00"));
    m_stock->addField(QStringLiteral("Checked"), platform::ftBoolean);
    m_stock->addField(QStringLiteral("Rate"), platform::ftInteger);
    m_stock->CreateDataSet();
    const char *names[]
        = { "矿泉水", "纯牛奶", "方便面", "洗衣液", "牙膏", "抽纸", "饼干", "酱油", "食用油", "大米" };
    for (int i = 0; i < 200; ++i) {
        // Gives 10 to 99, so it is never zero and can serve as a divisor below. For i = 1: in = 10
        // + 37 = 47, out = 53 % 47 = 6, and the rate is 600 / 47 = 12.
        const int in = 10 + (i * 37) % 90;
        // The remainder keeps out below in, so the rate stays between 0 and 99 and fits a
        // percentage bar.
        const int out = (i * 53) % in;
        // Every seventh row loses 400 from its amount. As out is at most 98, the product is at
        // most 303.8, so those rows are sure to be negative: row 0 gives -400, row 7 gives 15 *
        // 3.1 - 400 = -353.5. The names run from 矿泉水1 to 大米20, the codes from 1001 to 1200.
        m_stock->AppendRecord({ QStringLiteral("%1").arg(1001 + i),
            QString::fromUtf8(names[i % 10]) + QString::number(i / 10 + 1), in, in * 2.35, out,
            out * 3.1 - (i % 7 == 0 ? 400 : 0), i % 3 != 0, out * 100 / in });
    }
    m_stock->First();

    m_data = new TTSDBMoneyGrid;
    m_data->setObjectName(QStringLiteral("grdStock"));
    // Or-ing into the current options keeps the grid's defaults and adds the indicator.
    m_data->SetOptions(m_data->Options() | dgIndicator);
    TGXDBGridColumns &cols = m_data->Columns();
    auto add = [&](const char *field, const char *caption, int width) {
        return addColumn(*m_data, field, caption, width);
    };
    add("Code", "编码", 56);
    add("Name", "商品名称", 96);
    // The bar separates the two title levels: this column and the next share the upper part 入库,
    // the two after them 出库. They stay adjacent so that the shared part can stand over both.
    add("InQty", "入库|数量", 52)->SetAlignment(taRightJustify);
    add("InAmount", "入库|金额", 76)->SetAlignment(taRightJustify);
    add("OutQty", "出库|数量", 52)->SetAlignment(taRightJustify);
    add("OutAmount", "出库|金额", 76)->SetAlignment(taRightJustify);
    add("Checked", "已审", 40)->SetDisplayStyle(dsCheckBoxes);
    TGXColumn *rate = add("Rate", "出库率", 80);
    rate->SetDisplayStyle(dsProgressBar);
    rate->SetWidth(80);
    cols.GetColumn(1)->Title()->SetSortMarker(smDown);
    m_data->SetMultiTitle(true);
    m_data->SetFrozenColCount(1);
    m_data->setRedWord(true);
    m_data->setShowSerialNo(false);
    m_data->SetFooterRowCount(1);
    m_data->SetShowCalcRow(true);
    m_data->SetDataSource(m_stockSource.get());
    m_data->setMinimumSize(520, 260);

    // The same grid over an empty dataset, with a footer band.
    m_none->addField(QStringLiteral("Code"), platform::ftString, 8);
    m_none->addField(QStringLiteral("Name"), platform::ftString, 14);
    m_none->addField(QStringLiteral("Amount"), platform::ftCurrency);
    // Created but given no records, so the grid below has fields and a source but no rows, unlike
    // the unbound grid, which has neither.
    m_none->CreateDataSet();
    m_empty = new TTSDBMoneyGrid;
    m_empty->setObjectName(QStringLiteral("grdEmpty"));
    m_empty->SetOptions(m_empty->Options() | dgIndicator);
    m_empty->SetFooterRowCount(1);
    m_empty->SetShowCalcRow(true);
    m_empty->SetDataSource(m_noneSource.get());
    m_empty->setMinimumSize(250, 150);

    m_unbound = new TFlatDBGrid;
    m_unbound->setObjectName(QStringLiteral("grdUnbound"));
    m_unbound->setMinimumSize(250, 150);

    // Sale lines in ledger money columns: quantity, price and amount, summed in the footer.
    m_sale->addField(QStringLiteral("Name"), platform::ftString, 16);
    m_sale->addField(QStringLiteral("Qty"), platform::ftFloat);
    m_sale->addField(QStringLiteral("Price"), platform::ftCurrency);
    m_sale->addField(QStringLiteral("Amount"), platform::ftCurrency);
    m_sale->CreateDataSet();
    const struct
    {
        const char *name;
        double qty;
        double price;
    } sale[] = { { "矿泉水 550ml", 2, 1.5 }, { "纯牛奶 250ml", 6, 2.8 }, { "洗衣液 2kg", 1, 29.9 },
        { "牙膏 120g", 1, 12.5 }, { "退货 抽纸", -1, 15.8 }, { "食用油 5L", 1, 79.9 } };
    // The amount is computed here and stored as a plain value. The returned line has quantity -1,
    // so its amount is -15.8 and gives the red setting a negative to show.
    for (const auto &l : sale)
        m_sale->AppendRecord({ QString::fromUtf8(l.name), l.qty, l.price, l.qty * l.price });
    m_sale->First();
    m_money = new TTSDBMoneyGrid;
    m_money->setObjectName(QStringLiteral("grdSaleMoney"));
    m_money->SetOptions(m_money->Options() | dgIndicator | dgMultiSelect);
    auto addSale = [&](const char *field, const char *caption) {
        TGXColumn *c = m_money->Columns().Add();
        c->setFieldName(QString::fromLatin1(field));
        c->Title()->SetCaption(QString::fromUtf8(caption));
        return c;
    };
    addSale("Name", "商品名称")->SetWidth(110);
    TGXColumn *saleQty = addSale("Qty", "数量");
    saleQty->SetWidth(48);
    saleQty->SetAlignment(taRightJustify);
    saleQty->CalcType = ctSum;
    TGXColumn *salePrice = addSale("Price", "单价");
    salePrice->SetDisplayStyle(dsMoney);
    salePrice->SetMoneyColCount(7);
    TGXColumn *saleAmount = addSale("Amount", "金额");
    saleAmount->SetDisplayStyle(dsMoney);
    saleAmount->SetMoneyColCount(8);
    saleAmount->CalcType = ctSum;
    m_money->SetFooterRowCount(1);
    m_money->SetShowCalcRow(true);
    m_money->setRedWord(true);
    m_money->SetDataSource(m_saleSource.get());
    // Only the two columns with ctSum show a total; adding up unit prices would mean nothing. The
    // rows above sum to a quantity of 10 and an amount of 126.3.
    saleQty->SetShowCalcValue(true);
    saleAmount->SetShowCalcValue(true);
    m_money->setMinimumSize(250, 220);

    // Held bills: each bill's lines are rows of its own, opened from the lines cell's button.
    m_bills->addField(QStringLiteral("BillNo"), platform::ftString, 12)->setDisplayLabel(QStringLiteral("单号"));
    m_bills->addField(QStringLiteral("Cashier"), platform::ftString, 8)->setDisplayLabel(QStringLiteral("收款员"));
    platform::DataSetField *billLines = m_bills->addDataSetField(QStringLiteral("Lines"));
    billLines->setDisplayLabel(QStringLiteral("商品明细"));
    // The inner fields are declared before the outer dataset is created, and the nested dataset
    // gets no CreateDataSet call of its own here. Their order is the order of the values in
    // billLine.
    platform::DataSet *nested = billLines->NestedDataSet();
    nested->addField(QStringLiteral("Name"), platform::ftString, 12)->setDisplayLabel(QStringLiteral("商品名称"));
    nested->addField(QStringLiteral("Qty"), platform::ftFloat)->setDisplayLabel(QStringLiteral("数量"));
    platform::Field *linePrice = nested->addField(QStringLiteral("Price"), platform::ftCurrency);
    linePrice->setDisplayLabel(QStringLiteral("单价"));
    linePrice->setDisplayWidth(8);
    m_bills->CreateDataSet();
    // Wrapping the row in a QVariant makes it one element of the outer list. A bill with a single
    // line is thus a list of one row, not a list of that row's three values.
    auto billLine = [](const char *name, double qty, double price) {
        return QVariant(QVariantList { QString::fromUtf8(name), qty, price });
    };
    m_bills->AppendRecord({ QStringLiteral("G0001-0107"), QStringLiteral("张敏"),
        QVariantList { billLine("矿泉水 550ml", 2, 1.5), billLine("纯牛奶 250ml", 6, 2.8),
            billLine("洗衣液 2kg", 1, 29.9) } });
    m_bills->AppendRecord({ QStringLiteral("G0001-0112"), QStringLiteral("李强"),
        QVariantList { billLine("食用油 5L", 1, 79.9) } });
    // A null value in place of the list: the case of a bill without lines.
    m_bills->AppendRecord({ QStringLiteral("G0002-0031"), QStringLiteral("王芳"), QVariant() });
    m_bills->First();
    m_billGrid = new TTSDBMoneyGrid;
    m_billGrid->setObjectName(QStringLiteral("grdHeldBills"));
    m_billGrid->SetOptions(m_billGrid->Options() | dgIndicator);
    addColumn(*m_billGrid, "BillNo", "单号", 96);
    addColumn(*m_billGrid, "Cashier", "收款员", 64);
    addColumn(*m_billGrid, "Lines", "商品明细", 90)->setButtonStyle(cbsEllipsis);
    m_billGrid->SetDataSource(m_billsSource.get());
    m_billGrid->setMinimumSize(250, 110);

    // The grids were created without a parent; placing their boxes in this layout makes them
    // descendants of the window. Wide grids span both columns, while the empty and the unbound one
    // share row 2.
    auto *layout = new QGridLayout(this);
    layout->addWidget(box(QStringLiteral("TFlatDBGrid"), m_flat), 0, 0, 1, 2);
    layout->addWidget(box(QStringLiteral("TTSDBMoneyGrid"), m_data), 1, 0, 1, 2);
    layout->addWidget(box(QStringLiteral("TTSDBMoneyGrid (empty)"), m_empty), 2, 0);
    layout->addWidget(box(QStringLiteral("TFlatDBGrid (no data source)"), m_unbound), 2, 1);
    layout->addWidget(box(QStringLiteral("TTSDBMoneyGrid (money columns, footer, selection)"), m_money), 3, 0, 1, 2);
    layout->addWidget(box(QStringLiteral("TTSDBMoneyGrid (nested-dataset lines)"), m_billGrid), 4, 0, 1, 2);
    resize(640, 1150);
}

// The members are destroyed right after this body, but child widgets only later, in the QWidget
// base destructor. Left to that, the grids would outlive their sources and datasets. Deleting a
// child also removes it from its parent, so the base does not delete it twice. A new grid bound to
// a member dataset needs its own line here.
GridGalleryWindow::~GridGalleryWindow()
{
    // The grids go before the data they show.
    delete m_flat;
    delete m_data;
    delete m_empty;
    delete m_unbound;
    delete m_money;
    delete m_billGrid;
}
