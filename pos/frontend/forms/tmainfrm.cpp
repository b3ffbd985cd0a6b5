/*
 * Runs the register's main window: it passes keys, menu choices and clicks to SaleController and
 * shows the bill the controller keeps. The controller calls back through the window for dialogs,
 * focus and redrawing, so the bill in memory is the truth and the grid's local table only a copy
 * of it. Start-up needs an order: the constructor builds the widgets, attach creates the
 * controller, LoadPrintSettings hands it the settings, and FinishStartUp opens the table and
 * begins the first bill. Closing passes through closeEvent, which asks, and FormClose, which
 * writes outstanding data and releases devices and locks once.
 */
#include "pos/frontend/forms/tmainfrm.h"

#include "pos/frontend/client/serverclient.h"
#include "pos/frontend/forms/tbatcodesel_frm.h"
#include "pos/frontend/forms/tchange_frm.h"
#include "pos/frontend/forms/tcommodityselecterform.h"
#include "pos/frontend/forms/tfrmnocommodity.h"
#include "pos/frontend/forms/tselvipfrm.h"
#include "pos/frontend/forms/tselviplistfrm.h"
#include "pos/frontend/forms/tcash_frm.h"
#include "pos/frontend/forms/tchange_frmpwd.h"
#include "pos/frontend/forms/tpassworddlg_frm.h"
#include "pos/frontend/forms/tsethotkey_frm.h"
#include "pos/frontend/forms/tsetsystem_frm.h"
#include "pos/frontend/sale/cashier.h"
#include "pos/frontend/sale/discountentry.h"
#include "pos/frontend/devices/registerdevices.h"
#include "pos/frontend/sale/hungbills.h"
#include "pos/frontend/sale/messagekinds.h"
#include "pos/frontend/sale/screenlock.h"
#include "pos/frontend/sale/windowmessages.h"

#include "pos/data/accountbooklock.h"
#include "pos/data/billcode.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/datatransfer.h"
#include "pos/data/dtmdstartup.h"
#include "pos/data/localchecks.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"
#include "pos/data/poshost.h"
#include "pos/data/sqlhelpers.h"

#include "components/report/reportstyle.h"
#include "components/widgets/figurereadout.h"
#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/tscharedit.h"
#include "corelink/edition.h"
#include "corelink/interfaceregistry.h"
#include "corelink/tsparams.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"
#include "platform/ui/keycodes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QSqlRecord>
#include <QDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QThread>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace posfront {

namespace {

// A positive id goes to the controller's menuClick. Negative ids stay with the window: -1 enters
// the test state, -4 toggles the key help, and the others reach menuCommand with the sign removed,
// so -43 arrives as 43. An empty shortcut means none.
struct MenuEntry
{
    const char *caption;
    int id; // 0: an item with its own handler
    const char *shortcut;
};

const MenuEntry kPayments[] = { { "现金收款", 11, "Ctrl+A" }, { "信用卡", 13, "Ctrl+B" }, { "支票收款", 12, "Ctrl+C" } };
const MenuEntry kBasic[] = { { "找零入款", 9, "Ctrl+D" }, { "金额出款", 10, "Ctrl+E" }, { "全单折扣", 3, "Ctrl+F" },
    { "单品 折扣", 2, "Ctrl+G" }, { "优惠金额", 40, "Ctrl+H" }, { "单价优惠", 41, "Ctrl+K" }, { "数    量", 16, "Ctrl+I" },
    { "锁    机", 19, "Ctrl+L" }, { "换    班", 20, "Ctrl+J" }, { "挂    单", 34, "Ctrl+M" }, { "解 挂 单", 35, "Ctrl+N" },
    { "显示金额", 21, "Ctrl+O" }, { "单品删除", 14, "Ctrl+P" }, { "全部删除", 15, "Ctrl+Q" }, { "会员卡", 38, "Ctrl+R" },
    { "储值卡", 5, "Ctrl+S" }, { "营业员", 42, "" }, { "今天销售统计", -43, "Ctrl+T" }, { "打开钱箱", 23, "Ctrl+U" },
    { "功能选择", 25, "Ctrl+V" }, { "查询单据", 29, "Ctrl+W" }, { "退货处理", 18, "Ctrl+Alt+R" },
    { "修改密码", 17, "Ctrl+Alt+P" }, { "修改单号", 44, "Ctrl+Alt+H" }, { "单笔优惠", 45, "Ctrl+Alt+I" },
    { "测试商品", -1, "" } };
const MenuEntry kSystem[] = { { "打印开关", 37, "" }, { "小票定制", 39, "" }, { "小票样式恢复", -2, "" },
    { "系统设置", 31, "" }, { "按键设置", 30, "" }, { "打印方式", 32, "" }, { "硬件设置", 36, "" },
    { "资料导入", -3, "" } };
const MenuEntry kOther[] = { { "帮        助(&H)", 1, "" }, { "按键堤示(&N)", -4, "" } };

QLineEdit *readOut(QWidget *parent, const QString &name)
{
    // At its smallest a box shows a large total smaller or marked, never its last digits alone.
    auto *edit = new widgets::FigureReadOut(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    edit->setMinimumWidth(90);
    QFont f = edit->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    edit->setFont(f);
    return edit;
}

} // namespace

TMainfrm::TMainfrm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Mainfrm"));
    resize(1024, 700);
    // The body comes first because it creates the status panels that the clock and the state text
    // write to, and the menus must exist before MIFunction can be hidden.
    buildBody();
    buildMenus();
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
    // Fills the clock at once; the timer's first tick comes only after a second.
    Timer1Timer();
    setStateText(QStringLiteral("现在处于销售前状态"));
    if (!corelink::IsNetWork()) {
        MIFunction->setVisible(false);
        StatusPanels[2]->clear();
    }
}

// Defaulted here, where the types behind the unique_ptr members are complete, as deleting them
// requires.
TMainfrm::~TMainfrm() = default;

void TMainfrm::buildBody()
{
    auto *central = new QWidget(this);
    auto *outer = new QHBoxLayout(central);
    auto *left = new QVBoxLayout;
    outer->addLayout(left, 1);

    auto *head = new QFrame(central);
    head->setFrameShape(QFrame::StyledPanel);
    auto *headLayout = new QHBoxLayout(head);
    // Takes the label pointer by reference, so each call creates the caption and its value and
    // also sets the window's member.
    auto pair = [&](const QString &caption, QLabel *&value, const QString &name) {
        headLayout->addWidget(new QLabel(caption, head));
        value = new QLabel(head);
        value->setObjectName(name);
        QFont f = value->font();
        f.setBold(true);
        value->setFont(f);
        headLayout->addWidget(value);
        headLayout->addSpacing(18);
    };
    pair(QStringLiteral("单号:"), Label_dh, QStringLiteral("Label_dh"));
    pair(QStringLiteral("班次:"), Label_order, QStringLiteral("Label_order"));
    pair(QStringLiteral("收银员:"), Label_cashman, QStringLiteral("Label_cashman"));
    pair(QStringLiteral("营业员:"), labEmp, QStringLiteral("labEmp"));
    headLayout->addStretch();
    left->addWidget(head);

    VipPanel = new QFrame(central);
    VipPanel->setObjectName(QStringLiteral("VipPanel"));
    VipPanel->setFrameShape(QFrame::StyledPanel);
    (new QHBoxLayout(VipPanel))->addWidget(new QLabel(QStringLiteral(" 会员信息"), VipPanel));
    VipPanel->hide();
    left->addWidget(VipPanel);

    // The grid's working table is only described here; FinishStartUp opens it. Until then the
    // methods that touch its rows check Active first.
    Table_FlatDBGrid = std::make_unique<platform::Table>();
    Table_FlatDBGrid->setDatabaseName(posdata::dbLocalAlias());
    Table_FlatDBGrid->setTableName(QStringLiteral("dbo.SALESTEMPDETAIL"));
    Table_FlatDBGrid->Exclusive = true;
    // MoneySum is not stored in the table; Table_FlatDBGridCalcFields supplies it from quantity
    // and price.
    platform::Field *moneySum = Table_FlatDBGrid->addCalculatedField(QStringLiteral("MoneySum"), platform::ftCurrency);
    moneySum->setDisplayLabel(QStringLiteral("金额"));
    moneySum->setDisplayFormat(QStringLiteral("0.00"));
    Table_FlatDBGrid->OnCalcFields = [](platform::DataSet &d) { Table_FlatDBGridCalcFields(d); };
    // The line's discount factor reads as a percentage, shown and edited alike.
    platform::Field *discount = Table_FlatDBGrid->addField(QStringLiteral("DiscountOUNT"), platform::ftFloat);
    discount->OnGetText = [](platform::Field &f, QString &text, bool) { Table_FlatDBGridDiscountOUNTGetText(f, text); };
    DS_FlatDBGrid = std::make_unique<platform::DataSource>(Table_FlatDBGrid.get());
    Sales_Grid = new widgets::TFlatDBGrid(central);
    Sales_Grid->setObjectName(QStringLiteral("Sales_Grid"));
    Sales_Grid->setReadOnly(true);
    // Whole rows are selected and nothing is edited in place. The selection has to stay visible
    // without focus, because the grid never takes the keyboard.
    Sales_Grid->SetOptions((Sales_Grid->Options() & ~widgets::dgEditing) | widgets::dgRowSelect | widgets::dgAlwaysShowSelection);
    Sales_Grid->setFocusPolicy(Qt::NoFocus);
    left->addWidget(Sales_Grid, 1);

    Pnlmessage = new QFrame(central);
    Pnlmessage->setObjectName(QStringLiteral("Pnlmessage"));
    Pnlmessage->setFrameShape(QFrame::StyledPanel);
    auto *msgLayout = new QVBoxLayout(Pnlmessage);
    Lbmessage = new QLabel(Pnlmessage);
    Label_Table = new QLabel(Pnlmessage);
    ProgressBar1 = new QProgressBar(Pnlmessage);
    msgLayout->addWidget(Lbmessage);
    msgLayout->addWidget(Label_Table);
    msgLayout->addWidget(ProgressBar1);
    Pnlmessage->hide();
    left->addWidget(Pnlmessage);

    PLInput = new QFrame(central);
    PLInput->setObjectName(QStringLiteral("PLInput"));
    PLInput->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(PLInput);
    input_sale = new QLineEdit(PLInput);
    input_sale->setObjectName(QStringLiteral("input_sale"));
    QFont big = input_sale->font();
    big.setPointSize(big.pointSize() + 6);
    input_sale->setFont(big);
    auto *inputLabel = new QLabel(QStringLiteral("输入:"), PLInput);
    inputLabel->setBuddy(input_sale);
    grid->addWidget(inputLabel, 0, 0);
    grid->addWidget(input_sale, 0, 1, 1, 5);
    Edit8 = readOut(PLInput, QStringLiteral("Edit8"));
    Edit_amount = readOut(PLInput, QStringLiteral("Edit_amount"));
    Edit_total_cash = readOut(PLInput, QStringLiteral("Edit_total_cash"));
    Edit_Discountount = readOut(PLInput, QStringLiteral("Edit_Discountount"));
    Edit_back_cash = readOut(PLInput, QStringLiteral("Edit_back_cash"));
    Edit_demand_cash = readOut(PLInput, QStringLiteral("Edit_demand_cash"));
    // "应收：" has the full-width colon, as the register always showed it.
    const std::pair<const char *, QLineEdit *> cells[] = { { "折扣:", Edit8 }, { "折额:", Edit_Discountount },
        { "数量:", Edit_amount }, { "总额:", Edit_total_cash }, { "应收：", Edit_demand_cash },
        { "找零:", Edit_back_cash } };
    int column = 0;
    for (auto [caption, edit] : cells) {
        auto *label = new QLabel(QString::fromUtf8(caption), PLInput);
        label->setBuddy(edit);
        // Three pairs to a row, each taking two grid columns. The fifth cell has column 4: row 1 +
        // 4 / 3 * 2 = 3, label in column 4 % 3 * 2 = 2 and its box in column 3.
        grid->addWidget(label, 1 + column / 3 * 2, column % 3 * 2);
        grid->addWidget(edit, 1 + column / 3 * 2, column % 3 * 2 + 1);
        ++column;
    }
    left->addWidget(PLInput);
    // All boxes share the filter, so the sale keys work whichever of them has the focus.
    for (QLineEdit *e : { input_sale, Edit8, Edit_amount, Edit_total_cash, Edit_Discountount, Edit_back_cash, Edit_demand_cash })
        e->installEventFilter(this);
    Label_dh->installEventFilter(this);
    // Mouse events of a scrolling view arrive at its viewport, so the filter goes there and not on
    // the grid itself.
    Sales_Grid->viewport()->installEventFilter(this);

    PLHelpBottom = new QPlainTextEdit(central);
    PLHelpBottom->setObjectName(QStringLiteral("PLHelpBottom"));
    PLHelpBottom->setReadOnly(true);
    PLHelpBottom->setFocusPolicy(Qt::NoFocus);
    PLHelpBottom->setFixedWidth(170);
    PLHelpBottom->hide();
    outer->addWidget(PLHelpBottom);
    setCentralWidget(central);

    // The panels are used by number: 0 sale state, 1 printing, 2 network, 3 notices about
    // functions, 4 clock. Panel 3 takes the spare width.
    const int widths[5] = { 220, 160, 200, 260, 170 };
    for (int i = 0; i < 5; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[i], i == 3 ? 1 : 0);
    }
}

void TMainfrm::buildMenus()
{
    // Generic in the table so that the arrays keep their length and one loop serves all four
    // menus.
    auto add = [this](const QString &title, const auto &entries) {
        QMenu *menu = menuBar()->addMenu(title);
        for (const MenuEntry &e : entries) {
            QAction *action = menu->addAction(QString::fromUtf8(e.caption));
            if (*e.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            // The application-wide context lets the keys act while another window of the register
            // is active, unless a modal dialog blocks this one.
            action->setShortcutContext(Qt::ApplicationShortcut);
            const int id = e.id;
            connect(action, &QAction::triggered, this, [this, id] {
                runGuarded([this, id] {
                    if (id > 0) {
                        // The controller gets the input as a reference and may change or use it
                        // up, so the text is written back afterwards.
                        QString text = input_sale->text();
                        m_controller->menuClick(id, text);
                        input_sale->setText(text);
                    } else if (id == -1) {
                        m_controller->enterTestState();
                    } else if (id == -4) {
                        PLHelpBottom->setVisible(ToggleKeyHelp());
                    } else {
                        menuCommand(-id);
                    }
                });
            });
            // These two actions are kept because their visibility depends on the network edition.
            if (e.id == 25)
                MIFunction = action;
            if (e.id == -3)
                ImportBaseInfo = action;
        }
    };
    add(QStringLiteral("收款方式(&C)"), kPayments);
    add(QStringLiteral("   基本功能(&F)"), kBasic);
    add(QStringLiteral("系统设置(&S)"), kSystem);
    add(QStringLiteral("   其    它(&O)"), kOther);
}

namespace {

// The look-up's choices: the several-matches list, the batch number and the
// not-found notice.
class WindowPicker : public CommodityPicker
{
public:
    explicit WindowPicker(QWidget *owner)
        : m_owner(owner)
    {
    }

    int chooseRow(const QList<QSqlRecord> &rows) override
    {
        // The returned number is an index into rows; -1 tells the look-up that nothing was chosen.
        TCommoditySelecterForm form(rows, m_owner);
        if (posdata::posHost().execDialog(form) != QDialog::Accepted)
            return -1;
        return form.chosenRow();
    }

    QString chooseBatch(int commodityId, int storeId, bool returnMode) override
    {
        // The form opens over the main window, which is the owner for all three of the picker's
        // dialogs.
        return ChooseBatchCode(commodityId, storeId, returnMode, m_owner);
    }

    void notFound() override { ShowNoCommodity(m_owner); }

private:
    QWidget *m_owner;
};

} // namespace

// Connects the window to its data and creates the controller; it has to run before FinishStartUp,
// which uses the controller unchecked. Module and client are kept as plain pointers and must
// outlive their use here. Without a module the look-up and the store get no databases.
void TMainfrm::attach(posdata::TDtMdStartUp *module, ServerClient *client)
{
    m_module = module;
    m_client = client;
    m_keys = std::make_unique<LocalKeyTable>(posdata::dbLocalAlias());
    // The controller is built on a reference to the key table, so the table must exist first.
    m_controller = std::make_unique<SaleController>(*this, *m_keys);
    m_controller->extras = this;
    m_picker = std::make_unique<WindowPicker>(this);
    // The window owns the picker and the look-up only borrows it.
    m_controller->lookup.picker = m_picker.get();
    if (module) {
        m_controller->lookup.server = &module->DbServer;
        m_controller->lookup.local = &module->DBLocal;
        m_controller->lookup.storeId = posdata::ComputerNoInfo.StoreID;
        m_controller->store.server = &module->DbServer;
        m_controller->store.local = &module->DBLocal;
        // The lock is handed over as a function that captures the module pointer, so the store can
        // take it whenever it needs to.
        m_controller->store.lockAccountBook = [module] {
            return posdata::LockAccountBook(module->DbDataSet, QStringLiteral("ACCSHARE"), true, true);
        };
        // The wait blocks the calling thread; no window events are handled while it lasts.
        m_controller->store.pause = [](int ms) { QThread::msleep(ms); };
    }
}

// Exceptions must not escape into Qt's event loop, so work started by keys, menus or closing runs
// through here and a std::exception becomes a message. The work is abandoned at the throw, and the
// caller goes on.
void TMainfrm::runGuarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &e) {
        platform::showException(e);
    }
}

void TMainfrm::LoadPrintSettings()
{
    m_settings = ReadRegisterSettings();
    PLHelpBottom->setVisible(!m_settings.help.isEmpty());
    setPrintText(PrintStateText(m_settings.printMode, m_settings.pausePrint));
    // The controller works with its own copies of these settings. They are handed over only if
    // attach has run, so this belongs after it. The customer display is the inverse of the noCust
    // setting.
    if (m_controller) {
        m_controller->iPrintMode = m_settings.printMode;
        m_controller->bPausePrint = m_settings.pausePrint;
        m_controller->dSumMoney = m_settings.sumMoney;
        m_controller->useCustomerDisplay = !m_settings.noCust;
    }
}

// The last step of start-up: opens and empties the working table, shows the grid and begins the
// first bill. It needs the controller from attach and the window title from LoadPrintSettings.
void TMainfrm::FinishStartUp()
{
    Table_FlatDBGrid->Open();
    if (!Table_FlatDBGrid->IsEmpty()) {
        // Lines left by a crash belong to no bill.
        Table_FlatDBGrid->EmptyTable();
    }
    // The source is connected only now, with the table open and empty, so the grid never shows
    // leftover lines.
    Sales_Grid->SetDataSource(DS_FlatDBGrid.get());
    showSaleColumns();
    QCoreApplication::processEvents();
    setStateText(QStringLiteral("现在处于销售状态!"));
    input_sale->setFocus();
    setWindowTitle(m_settings.mainTitle);
    m_controller->NewBill();
    openDevices();
    if (ImportBaseInfo)
        ImportBaseInfo->setVisible(corelink::IsNetWork());
    corelink::PubLoad();
    // The designer is outside the register: without it the register still sells.
    if (!hDesignerPackage.load(posdata::exeDir()))
        qWarning().noquote() << QStringLiteral("designer package not loaded: %1").arg(hDesignerPackage.errorString());
}

void TMainfrm::Table_FlatDBGridCalcFields(platform::DataSet &dataSet)
{
    const double qty = dataSet.FieldByName(QStringLiteral("UNITQTY"))->AsFloat();
    const double price = dataSet.FieldByName(QStringLiteral("UNITPRICE"))->AsFloat();
    dataSet.FieldByName(QStringLiteral("MoneySum"))->setAsFloat(LineAmount(qty, price).toDouble());
}

void TMainfrm::Table_FlatDBGridDiscountOUNTGetText(const platform::Field &field, QString &text)
{
    // A null discount stays blank and is not passed to DiscountText as a number.
    text = field.IsNull() ? QString() : DiscountText(field.AsFloat());
}

void TMainfrm::showSaleColumns()
{
    // Describes one column of the sale grid. APPROVALNO is listed but not visible; MoneySum has no
    // title and so keeps the label set on its field in buildBody.
    struct Column
    {
        const char *field;
        const char *title; // null: the field's label
        int width;
        bool visible;
    };
    const Column columns[] = { { "SEQU", "序号", 36, true }, { "CODE", "货品编码", 117, true }, { "NAME", "品名", 223, true },
        { "Spec", "规格", 60, true }, { "Factory", "产地", 164, true }, { "APPROVALNO", "颜色", 60, false },
        { "UNITNAME", "单位", 40, true }, { "UNITQTY", "数量", 50, true }, { "UNITPRICE", "单价", 60, true },
        { "MoneySum", nullptr, 70, true }, { "StorePlace", "货架位", 64, true } };
    // Starting from no columns lets the method run again without doubling them.
    Sales_Grid->Columns().Clear();
    for (const Column &c : columns) {
        widgets::TGXColumn *column = Sales_Grid->Columns().Add();
        column->SetFieldName(QString::fromLatin1(c.field));
        column->SetWidth(c.width);
        if (c.title)
            column->Title()->SetCaption(QString::fromUtf8(c.title));
        column->setVisible(c.visible);
    }
    // Up to four decimals and no trailing zeros: 1.5 reads "1.5" and 2 reads "2".
    if (platform::Field *f = Table_FlatDBGrid->FindField(QStringLiteral("UNITQTY")))
        f->setDisplayFormat(QStringLiteral("0.####"));
    if (platform::Field *f = Table_FlatDBGrid->FindField(QStringLiteral("UNITPRICE")))
        f->setDisplayFormat(QStringLiteral("0.####,"));
}

void TMainfrm::setNetworkText(const QString &text)
{
    StatusPanels[2]->setText(text);
}

void TMainfrm::showServerMessage(const QString &from, const QString &text)
{
    // The progress panel doubles as the place for server messages. The bar is hidden because there
    // is no progress to show; showMessage brings it back.
    Pnlmessage->show();
    Lbmessage->setText(from);
    Label_Table->setText(text);
    ProgressBar1->hide();
}

void TMainfrm::refreshKeyHelp(const QStringList &lines)
{
    PLHelpBottom->setPlainText(lines.join(QLatin1Char('\n')));
}

QString TMainfrm::statusText(int panel) const
{
    return StatusPanels[panel]->text();
}

void TMainfrm::setStateText(const QString &text)
{
    StatusPanels[0]->setText(text);
}

void TMainfrm::setPrintText(const QString &text)
{
    StatusPanels[1]->setText(text);
}

// Redraws everything from the controller's bill and has to follow each change to it. The figures
// and labels come first, so they are right even when the grid's table cannot be written.
void TMainfrm::showBill()
{
    const OpenBill &b = m_controller->bill;
    Edit8->setText(QString::number(b.dBillDiscountRate));
    Edit_amount->setText(QString::asprintf("%5.2f", b.dQuantity));
    Edit_total_cash->setText(FormatMoney(b.dTotalAmount, 8));
    // The discount is what the total loses on the way to the amount due. With a total of 100, 90
    // due and 50 paid, it shows 10 and the change box shows -40; with 100 paid the change is 10.
    Edit_Discountount->setText(FormatMoney(b.dTotalAmount - b.dAmountDue, 8));
    Edit_demand_cash->setText(FormatMoney(b.dAmountDue, 8));
    // What the customer has paid beyond the goods (short of them while negative), after every change.
    Edit_back_cash->setText(FormatMoney(b.dPaid - b.dAmountDue, 8));
    // A loaded bill is shown under its own code, shift and cashier.
    const bool loaded = !b.loadedCode.isEmpty();
    Label_dh->setText(loaded ? b.loadedCode : posdata::asBillCode);
    Label_order->setText(loaded ? b.loadedClassCode : asClassCode);
    Label_cashman->setText(loaded ? b.loadedCashier : CurrentOperator.OperatorName);
    labEmp->setText(b.employeeCode);
    // Before FinishStartUp the table is not open and there is no grid copy to fill.
    if (!Table_FlatDBGrid->Active())
        return;
    try {
        fillSaleGrid(b);
        // A good write arms the message again, so a later failure is reported anew.
        m_saleGridFailed = false;
    } catch (const std::exception &e) {
        // The bill lives in memory and goes on; the grid's copy is rebuilt whole at the next
        // change that can be written. A row that could not be written is no row.
        try {
            // A row still in insert or edit state would get in the way of the next rebuild. Cancel
            // can fail as well, and that failure is dropped because the first one is reported
            // below.
            if (Table_FlatDBGrid->State() == platform::dsInsert || Table_FlatDBGrid->State() == platform::dsEdit)
                Table_FlatDBGrid->Cancel();
        } catch (const std::exception &) {
        }
        // The fill may have thrown between DisableControls and EnableControls. The loop undoes
        // every open disable, or the grid would stay frozen.
        while (Table_FlatDBGrid->ControlsDisabled())
            Table_FlatDBGrid->EnableControls();
        // One message for a run of failures: showBill runs after every change, and a box each time
        // would stop the sale.
        if (!m_saleGridFailed) {
            m_saleGridFailed = true;
            posdata::PosMessageBox(posdata::isLocalBookFull(e) ? posdata::kLocalBookFull
                                                               : QStringLiteral("销售明细不能写入本机数据库，屏幕上的明细可能不全：") + QString::fromUtf8(e.what()),
                                   Warning);
        }
    }
}

// Rebuilds the working table from scratch, one row per bill line, and throws if a row cannot be
// written; showBill does the cleaning up. With the controls disabled the grid does not follow
// every single row.
void TMainfrm::fillSaleGrid(const OpenBill &b)
{
    // The grid shows the bill's lines through the local working table.
    Table_FlatDBGrid->DisableControls();
    Table_FlatDBGrid->EmptyTable();
    for (const SaleLine &l : b.lines) {
        Table_FlatDBGrid->Append();
        // A field that the table does not have is skipped, so a missing column loses its value but
        // does not stop the line.
        auto set = [this](const char *field, const QVariant &v) {
            if (platform::Field *f = Table_FlatDBGrid->FindField(QString::fromLatin1(field)))
                f->setValue(v);
        };
        // The key: the dataset layer asks it of an identity column too (PostgreSQL).
        set("LineID", l.SEQU);
        set("SEQU", l.SEQU);
        set("COMMODITYID", l.COMMODITYID);
        set("CODE", l.CODE);
        set("NAME", l.NAME);
        set("UNITID", l.UNITID);
        set("UNITRATE", l.UNITRATE);
        set("UNITNAME", l.UNITNAME);
        set("UNITQTY", l.UNITQTY);
        set("UNITPRICE", l.UNITPRICE);
        set("QUANTITY", l.QUANTITY);
        set("SPRICE", l.SPRICE);
        set("DiscountOUNT", l.DiscountOUNT);
        set("BATCHCODE", l.BATCHCODE);
        set("Factory", l.Factory);
        set("Spec", l.Spec);
        set("APPROVALNO", l.APPROVALNO);
        set("StorePlace", l.StorePlace);
        Table_FlatDBGrid->Post();
    }
    Table_FlatDBGrid->EnableControls();
    // Puts the highlight on the newest line, which is also the one currentLineKey then reports.
    Table_FlatDBGrid->Last();
}

// Gives the SEQU of the highlighted line, the same value fillSaleGrid writes from the bill, so the
// controller can find that line in memory. 0 means no line.
int TMainfrm::currentLineKey() const
{
    if (!Table_FlatDBGrid->Active() || Table_FlatDBGrid->IsEmpty())
        return 0;
    return Table_FlatDBGrid->FieldByName(QStringLiteral("SEQU"))->AsInteger();
}

bool TMainfrm::memberCardDialog(QString &card, QString &name)
{
    TSelVipFrm form(this);
    // On cancel the two out parameters keep what the caller put in; on accept they are trimmed and
    // may still be empty.
    if (posdata::posHost().execDialog(form) != QDialog::Accepted)
        return false;
    card = form.edtCardNO->text().trimmed();
    name = form.edtName->text().trimmed();
    return true;
}

int TMainfrm::chooseMember(const QList<TVIPCard> &members)
{
    TSelVipListFrm form(members, this);
    posdata::posHost().execDialog(form);
    return form.chosenRow();
}

void TMainfrm::showMember(const QString &caption)
{
    VipPanel->setToolTip(caption);
    // An empty caption means no member and hides the panel. The label has no member variable and
    // is found as the panel's only one.
    VipPanel->setVisible(!caption.isEmpty());
    if (auto *label = VipPanel->findChild<QLabel *>())
        label->setText(caption);
}

// Clears only what the window shows; the bill itself is the controller's. The customer display is
// reset only if the devices exist and the settings use it.
void TMainfrm::clearBill()
{
    VipPanel->hide();
    labEmp->clear();
    if (m_devices && m_controller && m_controller->useCustomerDisplay)
        m_devices->InitCustomerDisplay();
    if (Table_FlatDBGrid->Active()) {
        Table_FlatDBGrid->DisableControls();
        Table_FlatDBGrid->EmptyTable();
        Table_FlatDBGrid->EnableControls();
    }
}

void TMainfrm::enterCommodity(const QString &code)
{
    (void)code; // the controller looks it up
}

void TMainfrm::moveInLines(int virtualKey)
{
    // The grid never has the focus, so the key is sent to it directly. A code without a matching
    // key event moves nothing.
    if (std::unique_ptr<QKeyEvent> key = platform::keyEventFromVirtualKey(virtualKey))
        QCoreApplication::sendEvent(Sales_Grid, key.get());
}

void TMainfrm::focusInput()
{
    input_sale->setFocus();
}

// Shows the payment window for the current bill and brings back what was typed in it. With
// cashWindowUnattended set no dialog is run: the form is at most drawn into a picture file.
void TMainfrm::cashWindow(int mode)
{
    TCash_Frm form(m_controller->bill, mode, this);
    if (cashWindowUnattended) {
        if (cashWindowPicture.isEmpty())
            return;
        // A form that was never shown has not been laid out yet, so it gets its size before being
        // drawn.
        form.adjustSize();
        const bool saved = form.grab().save(cashWindowPicture);
        qInfo().noquote() << (saved ? QStringLiteral("cash window: %1") : QStringLiteral("could not save %1")).arg(cashWindowPicture);
        return;
    }
    posdata::posHost().execDialog(form);
    // Typing goes on in the main input where it stopped in the form, with the cursor behind the
    // last character.
    input_sale->setText(form.typed());
    input_sale->setFocus();
    input_sale->setCursorPosition(int(input_sale->text().size()));
}

void TMainfrm::showHelp()
{
    posdata::ShowHelpFile(posdata::exeDir() + QStringLiteral("TavorPos.chm"), QStringLiteral("TavorPOS帮助系统"), true);
}

void TMainfrm::hotKeyDialog()
{
    TSetHotKey_Frm dialog(this);
    posdata::posHost().execDialog(dialog);
    // The key help lists the assigned keys, so it is loaded again after the dialog, whether or not
    // it was accepted.
    if (m_module)
        m_module->LoadKeyHelp();
}

void TMainfrm::settingsDialog(const QString &page)
{
    ShowSystemSettings(page, this);
}

bool TMainfrm::changePasswordDialog(TOperator &op)
{
    TChange_FrmPwd dialog(op, this);
    return posdata::posHost().execDialog(dialog) == QDialog::Accepted;
}

void TMainfrm::lockDialog()
{
    TPasswordDlg_Frm dialog(this);
    posdata::posHost().execDialog(dialog);
}

void TMainfrm::changeCashierDialog()
{
    TChange_Frm dialog(m_module, this);
    posdata::posHost().execDialog(dialog);
    // The shift and cashier labels are filled by showBill, so a changed cashier appears only after
    // this call.
    showBill();
}

void TMainfrm::ticketDesigner()
{
    corelink::TSParams bag;
    bag.AddValue(QStringLiteral("ReportFile"), posdata::exeDir() + QStringLiteral("Ticket.Rpt"));
    try {
        // The designer is reached by name through the interface registry. If the call fails, a
        // note in the status bar takes its place.
        corelink::GlobalCall(QStringLiteral("ShowLumivane").toUpper(), QStringLiteral("LumivaneNoDataFrm").toUpper(), bag);
    } catch (const std::exception &) {
        runElsewhere(fnTicketDesigner);
    }
}

void TMainfrm::upload()
{
    if (m_module)
        posdata::UploadLocalData(*m_module, this);
}

void TMainfrm::switchMode()
{
    // On line, the database and the socket are closed before the register turns to standing alone.
    // Off line, it turns to the network only once the server has answered; a failed reconnect
    // leaves the mode as it was.
    if (!m_client)
        return;
    if (posdata::bOnline) {
        if (m_module)
            m_module->DbServer.Close();
        m_client->closeSocket();
        m_client->SwitchToStandAlone();
    } else if (m_client->ReconnectToServer(CurrentOperator.OperatorName)) {
        m_client->SwitchToNetwork();
    }
}

void TMainfrm::download()
{
    if (m_module)
        posdata::DownloadBaseData(*m_module, true, this);
}

void TMainfrm::importBaseData()
{
    if (m_module)
        posdata::ImportBaseData(*m_module, this);
}

void TMainfrm::runElsewhere(int functionId)
{
    // The only effect is a note in status panel 3, with the number when there is one.
    StatusPanels[3]->setText(functionId > 0 ? QStringLiteral("功能%1尚未开放").arg(functionId) : QStringLiteral("此功能尚未开放"));
}

// The window serves as the progress display of the data transfers, which get it as their last
// argument. This opens the panel and shows the bar; the methods below fill it until hidePanel
// closes it.
void TMainfrm::showMessage(const QString &message)
{
    Pnlmessage->show();
    ProgressBar1->show();
    Lbmessage->setText(message);
}

void TMainfrm::setDetail(const QString &detail)
{
    Label_Table->setText(detail);
}

void TMainfrm::setMaximum(int maximum)
{
    ProgressBar1->setMaximum(maximum);
}

void TMainfrm::setPosition(int position)
{
    ProgressBar1->setValue(position);
}

void TMainfrm::hidePanel()
{
    Pnlmessage->hide();
}

void TMainfrm::processEvents(bool userInput)
{
    // Without user input the window still repaints, while keys and clicks stay queued and cannot
    // start something else in the middle of the work.
    QCoreApplication::processEvents(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

bool TMainfrm::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the bill number edits it; a click in the lines gives the keyboard back to the input.
    if (watched == Label_dh && event->type() == QEvent::MouseButtonDblClick && m_controller) {
        runGuarded([this] {
            QString text = input_sale->text();
            m_controller->dispatch(fnEditBillCode, text);
        });
        return true;
    }
    // The event is not consumed, so the grid still handles the click itself.
    if (watched == Sales_Grid->viewport() && event->type() == QEvent::MouseButtonRelease)
        input_sale->setFocus();
    // The menu's Ctrl and Alt keys win over the edits' own (Ctrl+A, Ctrl+C, ...).
    if (event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        // An edit box would accept this event to claim the key for itself. Ignoring it and
        // stopping it here leaves the key to the menu's shortcut.
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress && m_controller) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int vk = platform::virtualKeyFromQt(key);
        // Keys without a virtual code, and those with Ctrl or Alt, are none of the controller's
        // business; the latter belong to the menus.
        if (vk == 0 || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return QMainWindow::eventFilter(watched, event);
        bool swallowed = false;
        runGuarded([&] {
            QString text = input_sale->text();
            // The controller decides on keys with this flag, so it is refreshed from the bill
            // before each one.
            m_controller->saleLinesEmpty = m_controller->bill.lines.empty();
            // The text goes in and out by reference. It is written back only if the key was used;
            // an ordinary digit is left for the box to insert itself.
            swallowed = m_controller->keyDown(vk, text);
            if (swallowed)
                input_sale->setText(text);
        });
        if (swallowed) {
            // A sale key pressed in one of the other boxes brings the cashier back to the input.
            if (watched != input_sale)
                input_sale->setFocus();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainfrm::keyPressEvent(QKeyEvent *event)
{
    // Goes through close(), so the same questions are asked as for any other way of closing.
    if (event->key() == Qt::Key_F4 && event->modifiers() & Qt::AltModifier) {
        event->accept();
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Decides whether the window may close and returns false at the first obstacle: hung bills, an
// unfinished bill, money still kept, or an answer other than yes. The question comes last, so it
// is asked only when leaving is possible.
bool TMainfrm::FormCloseQuery()
{
    // A true answer means there is still something hung: the bill is taken back and the window
    // stays open.
    if (m_module && posdata::DeleteHangedBills(*m_module)) {
        UnhangBill(*m_controller);
        return false;
    }
    if (m_controller && m_controller->bill.hasLines()) {
        posdata::PosMessageBox(QStringLiteral("此单未结束,不能退出!"), 2);
        return false;
    }
    if (m_controller && m_controller->refuseWhileMoneyKept())
        return false;
    if (posdata::PosMessageBox(QStringLiteral("是否要退出收款员窗口!"), 3) != 6)
        return false;
    // The designer's window closes with the cashier.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The designer's window is recognised by the end of its class name, so its type need not
        // be known here. It is sent a message and closes itself.
        if (QString::fromLatin1(w->metaObject()->className()).endsWith(QLatin1String("TFrmmain_PrintStyle")))
            SendWindowMessage(w, WM_TICKETLAYOUT, TL_CASHIERLEAVES, nullptr);
    }
    return true;
}

// A repeated close event is accepted without asking again. With askBeforeClosing off there are no
// questions at all. If the query throws, the error is shown and allowed stays true, so the
// register can still be left.
void TMainfrm::closeEvent(QCloseEvent *event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    bool allowed = true;
    if (askBeforeClosing)
        runGuarded([&] { allowed = FormCloseQuery(); });
    if (!allowed) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// Ends the register's work in steps, with databases and devices still open for the first ones.
// Steps that may throw are guarded one by one, so a failure in one does not keep the later ones
// from running.
void TMainfrm::FormClose()
{
    if (m_closed)
        return;
    // Set before any work: the message boxes below run an event loop, and a second close arriving
    // in it must not start all this again.
    m_closed = true;
    runGuarded([this] {
        if (corelink::IsNetWork() && m_module && askBeforeClosing) {
            // With 5 bills waiting off line there is only a notice; on line the cashier is asked,
            // and the exit date is written only after a successful upload. With none waiting it is
            // written if on line. A negative count writes nothing.
            const int waiting = posdata::FetchRecordCount(*m_module, posdata::rcBillsToUpload);
            if (waiting > 0 && !posdata::bOnline) {
                posdata::PosMessageBox(QStringLiteral("系统检查到本机有数据没有提交，\n请切换到网络模式提交或通知系统管理员。"), 0);
            } else if (waiting > 0) {
                if (posdata::PosMessageBox(QStringLiteral("系统检查到本机有数据没有提交，选择'是'提交，选择'否'不提交。"), 3) == 6
                    && posdata::UploadLocalData(*m_module, this))
                    WriteExitDate();
            } else if (waiting == 0 && posdata::bOnline) {
                WriteExitDate();
            }
        } else if (corelink::IsNetWork() && m_module && posdata::bOnline) {
            // Closing without questions skips the count and the upload and records only the exit
            // date.
            WriteExitDate();
        }
    });
    // A drawer total whose write failed is not left behind with the window.
    runGuarded([this] {
        if (m_controller && m_controller->drawerTotalUnsaved)
            m_controller->storeDrawerTotal();
    });
    closeDevices();
    runGuarded([this] {
        // Uses the same book name as the lock handed to the store in attach, with false where that
        // one passes true. It needs the connection, so it is skipped once that is gone.
        if (m_module && m_module->DbDataSet.Connected())
            posdata::LockAccountBook(m_module->DbDataSet, QStringLiteral("ACCSHARE"), false, false);
    });
    runGuarded([this] { hDesignerPackage.unload(); });
    corelink::PubUnload();
}

bool TMainfrm::event(QEvent *event)
{
    // The type check comes first because the cast to TPosWindowMessage is valid only for the
    // program's own messages. Everything else goes on to QMainWindow.
    if (TPosWindowMessage::isWindowMessage(event, WM_TICKETLAYOUT)) {
        TicketLayoutMessage(static_cast<TPosWindowMessage *>(event)->lParam());
        return true;
    }
    if (TPosWindowMessage::isWindowMessage(event, WM_POSRESTORE)) {
        RestoreMessage();
        return true;
    }
    return QMainWindow::event(event);
}

void TMainfrm::TicketLayoutMessage(QObject *sender)
{
    // The sender hears back only if the copy fails; silence means the layout was taken over.
    if (!CopyTicketLayout(posdata::exeDir()))
        SendWindowMessage(sender, WM_TICKETLAYOUT, TL_COPYFAILED, nullptr);
}

void TMainfrm::RestoreMessage()
{
    // A minimised window has to be restored, while one merely covered is raised and activated.
    if (isMinimized())
        showNormal();
    else {
        raise();
        activateWindow();
    }
}

// Records on the server when this register was closed. It returns false without a module or after
// a failed write, which is also reported to the cashier; the update and its commit stand or fall
// together.
bool TMainfrm::WriteExitDate()
{
    if (!m_module)
        return false;
    platform::Database &db = m_module->DbServer;
    try {
        db.StartTransaction();
        platform::Query q;
        q.setDatabaseName(db.DatabaseName());
        q.setSQL(QStringLiteral("update ComputerNo\nset exitdate=:exitdate\nwhere ComputerNoid=:ComputerNoid"));
        q.ParamByName(QStringLiteral("exitdate")).setAsDateTime(QDateTime::currentDateTime());
        q.ParamByName(QStringLiteral("ComputerNoid")).setAsInteger(posdata::ComputerNoInfo.ComputerNoID);
        q.ExecSQL();
        db.Commit();
        return true;
    } catch (const std::exception &) {
        // StartTransaction itself may be what failed, and then there is nothing to roll back.
        if (db.InTransaction())
            db.Rollback();
        posdata::PosMessageBox(QStringLiteral("网络故障，请询问系统管理员。"), 2);
        return false;
    }
}

void TMainfrm::Timer1Timer()
{
    StatusPanels[4]->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/M/d H:mm:ss")));
}

} // namespace posfront
