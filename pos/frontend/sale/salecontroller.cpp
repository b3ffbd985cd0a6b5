/*
 * Runs the cashier's side of a sale: keys and menu clicks come in, are translated into an action,
 * and end in a change to the open bill or a call to the host window. keyDown and menuClick both go
 * through TranslateKey to handle, which passes numbered functions on to dispatch and run. The open
 * bill, the current bill code in posdata and saleLinesEmpty are the shared state, and much of the
 * code here guards them. Payments already taken and a save whose outcome is unknown each block the
 * functions that would lose or alter them. Discounts and changes of state also need a supervisor's
 * grant.
 */
#include "pos/frontend/sale/salecontroller.h"

#include "pos/frontend/sale/cashier.h"
#include "pos/frontend/sale/messagekinds.h"
#include "pos/frontend/sale/passwordchange.h"
#include "pos/frontend/sale/registersettings.h"
#include "pos/frontend/sale/supervisor.h"

#include "pos/data/billcode.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"

#include "corelink/edition.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/messagebox.h"

#include <QCoreApplication>

namespace posfront {

namespace {

const QString kSaleText = QStringLiteral("现在处于销售状态!");
const QString kBadNumber = QStringLiteral("请输入正确的数字       ");
const QString kNoBillCode = QStringLiteral("没有可用的单号，请更换班次或收银员后再收银！");
const QString kNotTaken = QStringLiteral("本单货款已收足，输入的金额 %1 元没有收取！");
const QString kNoCardInTestState = QStringLiteral("测试状态不能用储值卡支付!");
const QString kSettleFirst = QStringLiteral("本单是否已保存到服务器尚未确认，请网络恢复后按收款键结账！");
const QString kMoneyKept = QStringLiteral("本单已收款 %1 元，请先结账，或清空本单并退还已收金额！");

// What the cashier may still do while it is unknown whether the server holds the bill.
bool allowedWhileUnconfirmed(int id)
{
    // The payment keys stay open because payment() takes no new money in this state but tries to
    // finish the same bill again. Ids not listed are refused, so a new function is blocked here
    // until it is added.
    switch (id) {
    case fnHelp:
    case fnLock:
    case fnShowAmount:
    case fnOpenDrawer:
    case fnFunctionChoice:
    case fnCashPayment:
    case fnChequePayment:
    case fnCreditCard:
    case fnStoredValueCard:
        return true;
    default:
        return false;
    }
}

bool inDiscountRange(double r)
{
    // Both ends carry a little slack, so 0 and 100 pass even with a rounding error. A NaN fails
    // both comparisons and is refused.
    return r > -0.000001 && r <= 100.0001;
}

} // namespace

SaleHost::~SaleHost() = default;

void SaleHost::runElsewhere(int functionId)
{
    setStateText(QStringLiteral("功能 %1 尚未提供").arg(functionId));
}

SaleController::SaleController(SaleHost &host, KeyTable &keys)
    : m_host(host)
    , m_keys(keys)
{
}

// Returns true when the key was used up here and false when the caller should let it take its
// normal course. text is the caller's input field and may be cleared or rewritten on the way.
bool SaleController::keyDown(int virtualKey, QString &text)
{
    return handle(TranslateKey({ virtualKey, false, text, saleLinesEmpty }, m_keys), text, virtualKey);
}

void SaleController::menuClick(int functionId, QString &text)
{
    // The true flag marks the number as a function id, not a key code. There is no key to pass on,
    // hence the 0 and the ignored result.
    handle(TranslateKey({ functionId, true, text, saleLinesEmpty }, m_keys), text, 0);
}

bool SaleController::handle(const KeyOutcome &outcome, QString &text, int virtualKey)
{
    switch (outcome.action) {
    case KeyAction::PassOn:
        return false;
    case KeyAction::EnterCommodity: {
        // Copied first, because text is the caller's own string and the next line empties it.
        const QString code = text;
        text.clear();
        // The server may already hold this bill, so another line would make the bill at the till
        // differ from the saved one. Commodities do not pass through dispatch, which is why the
        // test is repeated here.
        if (bill.saveUnconfirmed) {
            posdata::PosMessageBox(kSettleFirst, Warning);
            return true;
        }
        m_host.enterCommodity(code);
        // The host gets the code in every case; the controller's own entry needs at least one
        // lookup database.
        if (lookup.local || lookup.server)
            EnterCommodity(code);
        return true;
    }
    case KeyAction::MoveInLines:
        m_host.moveInLines(virtualKey);
        return true;
    case KeyAction::HotKeyDialog:
        text.clear();
        m_host.hotKeyDialog();
        return true;
    case KeyAction::CloseWindow:
        // Money taken for an open bill is either saved with it or handed back first.
        if (!refuseWhileMoneyKept())
            m_host.closeWindow();
        return true;
    case KeyAction::Dispatch:
        dispatch(outcome.functionId, text);
        return true;
    }
    return false;
}

// The one gate for numbered functions. The input is emptied after a refusal as well as after a
// normal run, so the functions below need not do it for themselves.
void SaleController::dispatch(int id, QString &text)
{
    if (bill.saveUnconfirmed && !allowedWhileUnconfirmed(id))
        posdata::PosMessageBox(kSettleFirst, Warning);
    else
        run(id, text);
    text.clear();
    // Events queued while the function ran are handled now, so another key press can enter keyDown
    // before this call returns.
    QCoreApplication::processEvents();
}

void SaleController::run(int id, QString &text)
{
    switch (id) {
    case fnHelp:
        m_host.showHelp();
        break;
    case fnItemDiscount:
        itemDiscount(text);
        break;
    case fnBillDiscount:
        billDiscount(text);
        break;
    case fnStoredValueCard:
    case fnCashPayment:
    case fnChequePayment:
    case fnCreditCard:
        payment(id, text);
        break;
    case fnClearBill:
        clearBill();
        break;
    case fnQuantity:
        quantity(text);
        break;
    case fnChangePassword:
        // The right is tested before the dialog opens, since the change itself no longer asks for
        // it.
        if (PasswordChangeAllowed(CurrentOperator))
            m_host.changePasswordDialog(CurrentOperator);
        break;
    case fnReturnMode:
        returnMode();
        break;
    case fnLock:
        lock();
        break;
    case fnChangeCashier:
        changeCashier();
        break;
    case fnShowAmount:
        showAmount();
        break;
    case fnOpenDrawer:
        openDrawer();
        break;
    case fnFunctionChoice:
        functionChoice(text);
        break;
    case fnQueryBill:
        if (bill.hasLines())
            posdata::PosMessageBox(QStringLiteral("销售期间不能查询单据！"), Error);
        else if (!refuseWhileMoneyKept())
            runExtra(id, text);
        break;
    case fnHotKeys:
        m_host.hotKeyDialog();
        break;
    case fnSystemSettings:
        m_host.settingsDialog(QStringLiteral("SysParam"));
        break;
    case fnHardwareSettings:
        m_host.settingsDialog(QStringLiteral("DrawSet"));
        break;
    case fnPrintPause:
        printPause();
        break;
    case fnTicketDesigner:
        if (SupervisorGrants(QStringLiteral("设计打印模板")))
            m_host.ticketDesigner();
        break;
    case fnEditBillCode:
        editBillCode();
        break;
    case fnDeleteLine:
        DeleteSaleLine();
        break;
    case fnMemberCard:
        MemberCard();
        break;
    case fnHangBill:
    case fnUnhangBill:
        // These write a bill; cash in and out and the print mode need no bill code.
        if (!refuseWithoutBillCode())
            runExtra(id, text);
        break;
    case fnCashIn:
    case fnCashOut:
    case fnPrintMode:
    case fnDiscountAmount:
    case fnPriceDiscount:
    case fnSalesperson:
    case fnTodaySales:
    case fnSingleBillDiscount:
        runExtra(id, text);
        break;
    default:
        break; // ids without a function
    }
}

// Empties the bill and the window together and marks it as not loaded. It draws no bill code: that
// is StartNextBill's part, so a bill cleared before its code was used can keep it. saleLinesEmpty
// must follow the lines, as TranslateKey decides by it.
void SaleController::NewBill()
{
    bill.reset();
    posdata::bBillLoaded = false;
    m_host.setStateText(kSaleText);
    m_host.clearBill();
    saleLinesEmpty = true;
    m_host.showBill();
}

void SaleController::StartNextBill()
{
    // NewBill is called here only when NextBillCode returns false; after true, this method does
    // nothing more to the bill.
    if (!posdata::NextBillCode())
        NewBill();
}

// True means refused and already explained, so callers simply stop. SaveBill and TakePayment in
// the payments code rely on it too.
bool SaleController::refuseWithoutBillCode()
{
    if (!posdata::asBillCode.isEmpty())
        return false;
    posdata::PosMessageBox(kNoBillCode, Warning);
    return true;
}

bool SaleController::refuseWhileMoneyKept()
{
    // Goes by the payment rows, not by dPaid: a single row is enough to refuse.
    if (bill.payments.empty())
        return false;
    posdata::PosMessageBox(kMoneyKept.arg(FormatMoney(bill.dPaid)), Error);
    return true;
}

// The tests run from left to right, so the supervisor is asked only when nothing else stands in
// the way. With lines on the bill it returns false without a message.
bool SaleController::enterTestState()
{
    // A test bill counts in no figure: it must not take the customer's kept money with it.
    if (bill.hasLines() || refuseWhileMoneyKept() || !SupervisorGrants(QStringLiteral("测试状态授权")))
        return false;
    bill.iSaleState = ssTest;
    m_host.setStateText(QStringLiteral("现在处于测试状态!"));
    return true;
}

void SaleController::setItemDiscountMode()
{
    posdata::PosMessageBox(QStringLiteral("现在处于单折状态"), Information);
    bill.iDiscountMode = dmItem;
    m_host.showBill();
}

void SaleController::setBillDiscountMode()
{
    // A rate of 100 takes nothing off, so entering 100 switches the bill discount off again, while
    // 90 switches it on.
    bill.iDiscountMode = bill.dBillDiscountRate < 100 ? dmBill : dmNone;
    m_host.showBill();
}

// An empty result means the cashier has been told, so callers add no message. The rate is the
// percentage still to be paid: 90 takes ten off.
std::optional<double> SaleController::discountRate(const QString &text, const QString &outOfRange, int outOfRangeKind)
{
    bool ok = false;
    const double r = text.trimmed().toDouble(&ok);
    if (!ok) {
        posdata::PosMessageBox(kBadNumber, Information);
        m_host.focusInput();
        return std::nullopt;
    }
    if (!inDiscountRange(r)) {
        posdata::PosMessageBox(outOfRange, outOfRangeKind);
        return std::nullopt;
    }
    return r;
}

void SaleController::itemDiscount(QString &text)
{
    // Both discount modes keep their rate in bill.dBillDiscountRate, so a line rate entered now
    // would overwrite the one for the whole bill.
    if (bill.iDiscountMode == dmBill) {
        posdata::PosMessageBox(QStringLiteral("复折状态下不能再单项折扣！"), Error);
        return;
    }
    const std::optional<double> r = discountRate(text, QStringLiteral("折扣率超出范围        "), Information);
    // The rate is checked before the supervisor is called, and stored only after the grant, so a
    // refusal at either step leaves the bill as it was.
    if (r && SupervisorGrants(QStringLiteral("单项折扣授权"))) {
        bill.dBillDiscountRate = *r;
        setItemDiscountMode();
    }
}

void SaleController::billDiscount(QString &text)
{
    // A bill discount has to be set before the first line, so it never meets lines entered at
    // another rate.
    if (bill.hasLines()) {
        posdata::PosMessageBox(QStringLiteral("销售或退货过程中不能复折"), Error);
        return;
    }
    const std::optional<double> r = discountRate(text, QStringLiteral("折扣率超出范围"), Error);
    if (r && SupervisorGrants(QStringLiteral("复式折扣授权"))) {
        bill.dBillDiscountRate = *r;
        setBillDiscountMode();
    }
}

// Returns the refusal text, or an empty string when the quantity was accepted; the cashier has
// seen the message by then.
QString SaleController::quantity(const QString &text)
{
    bool ok = false;
    // The line keeps four decimals: what rounds to nothing there is no quantity.
    const double q = FourDecimals(text.trimmed().toDouble(&ok));
    // Set before the checks, so a refused entry leaves 1 and not the quantity typed earlier.
    bill.dQuantity = 1;
    QString refusal;
    // 10000 is still accepted. A negative entry that survives the rounding is at most -0.0001, so
    // the next test catches it.
    if (!ok || q == 0 || q > 10000)
        refusal = QStringLiteral("请在输入框内正确的数量，然后按数量键!");
    else if (q < -0.00001)
        refusal = QStringLiteral("数量不能为负！");
    else
        bill.dQuantity = q;
    if (!refusal.isEmpty())
        posdata::PosMessageBox(refusal, Information);
    m_host.showBill();
    return refusal;
}

// Sorts out what the bill's state forbids before TakePayment touches any amount: a return is paid
// out in cash only, and a test bill takes no stored-value card.
void SaleController::payment(int id, QString &text)
{
    const bool returning = bill.iSaleState == ssReturn;
    if (returning && id != fnCashPayment) {
        const QString why = id == fnStoredValueCard ? QStringLiteral("退货不能用储值卡支付!")
            : id == fnChequePayment                  ? QStringLiteral("退货不能用支票支付!")
                                                     : QStringLiteral("退货不能用信用卡支付!");
        posdata::PosMessageBox(why, Error);
        return;
    }
    // A test bill is kept out of every figure, so it must take no real money off a card.
    if (bill.iSaleState == ssTest && id == fnStoredValueCard) {
        posdata::PosMessageBox(kNoCardInTestState, Error);
        return;
    }
    if (bill.saveUnconfirmed || paidInFull()) {
        // No new money: the bill is paid (its goods got cheaper since, or only its save is
        // open); what was paid beyond the amount due goes back as change. An amount typed
        // for it is not taken, and the cashier hears so.
        if (!text.trimmed().isEmpty())
            posdata::PosMessageBox(kNotTaken.arg(text.trimmed()), Information);
        text.clear();
        // The amount due may have fallen since the payment: with 50 paid and 45 now due, the
        // change becomes 5.
        bill.dChange = bill.dPaid - bill.dAmountDue;
        FinishBill();
        return;
    }
    // With the text emptied, TakePayment uses the whole amount still open, so a return is always
    // paid out in full and never by a typed figure.
    if (returning && !text.isEmpty()) {
        posdata::PosMessageBox(QStringLiteral("退货不能收取客户的钱,收款被至零!"), Error);
        text.clear();
    }
    // TakePayment compares this number with the pt constants, so the two must agree.
    bill.iPayType = id == fnCashPayment ? 1 : id == fnChequePayment ? 2 : id == fnCreditCard ? 3 : 4;
    if (id == fnCashPayment)
        bill.asCardNo.clear();
    TakePayment(text);
}

void SaleController::clearBill()
{
    if (posdata::PosMessageBox(QStringLiteral("真的要清空当前单据吗？"), Question) != Yes)
        return;
    // The question about handing money back is passed in as a function, because ClearBill asks it
    // only when there are payment rows.
    ClearBill([] { return posdata::PosMessageBox(QStringLiteral("本单已收过银,要退还吗?"), Question) == Yes; });
}

// handBack decides what happens to money already taken: true returns it and ends the bill, false
// keeps the payment rows for the next goods. It is not called when nothing was paid.
void SaleController::ClearBill(const std::function<bool()> &handBack)
{
    // In line print mode the bill's code is on paper already: the next bill must not take it.
    const bool codeOnPaper = iPrintMode == 1 && bill.hasLines();
    if (codeOnPaper) {
        try {
            m_host.printLine(QStringLiteral("此单已清空\n\n"));
        } catch (const std::exception &) {
            // the bill is cleared whatever the printer says
        }
    }
    // The goods go at once, whatever becomes of the money: the payment rows stay
    // for the next goods when the customer keeps the money at the till.
    bill.lines.clear();
    saleLinesEmpty = true;
    if (!bill.payments.empty()) {
        // With the goods gone nothing is due, so the whole amount paid is shown as change while
        // the cashier answers.
        bill.dAmountDue = {};
        bill.dChange = bill.dPaid;
        m_host.showBill();
        if (handBack()) {
            openDrawer();
            m_host.cashWindow(2);
            bill.payments.clear();
            m_host.clearPayments();
        } else {
            // Only the figures that belonged to the goods are reset; the payment rows and dPaid
            // stay, and refuseWhileMoneyKept goes on guarding them.
            bill.dQuantity = 1;
            bill.dTotalQty = 0;
            bill.iLineCount = 0;
            bill.dTotalAmount = {};
            bill.dChange = bill.dPayAmount - bill.dAmountDue;
            m_host.showBill();
            m_host.cashWindow(1);
        }
    }
    if (bill.payments.empty()) {
        // Money kept at the till keeps the code too: the next goods are the same customer's bill.
        if (codeOnPaper)
            retireBillCode();
        // A code that belongs to a loaded bill or stands on paper is used up, so a new one is
        // drawn; otherwise NewBill lets the next bill take the same code. Retiring comes first
        // because it needs the current serial.
        if (posdata::bBillLoaded || codeOnPaper)
            StartNextBill();
        else
            NewBill();
    }
}

// Records the current serial as used for this class and operator, though no bill was saved under
// it. A loaded bill or an empty code has nothing to record.
void SaleController::retireBillCode()
{
    if (posdata::bBillLoaded || posdata::asBillCode.isEmpty())
        return;
    try {
        const posdata::BillCashier who = posdata::billNumberHost().cashier();
        posdata::SaveMaxBillNo(who.classId, who.operatorId, posdata::iBillSerial);
    } catch (const std::exception &e) {
        // The next code is drawn all the same; only a later start could take this one again.
        posdata::PosMessageBox(QStringLiteral("单号 %1 未能记为已用：%2").arg(posdata::asBillCode, QString::fromUtf8(e.what())), Warning);
    }
}

void SaleController::returnMode()
{
    // The state can change only while the bill is empty, so sold and returned lines never share
    // one bill.
    if (!bill.hasLines()) {
        // Money kept for a sale is no refund: the return would book it as one.
        if (!refuseWhileMoneyKept() && SupervisorGrants(QStringLiteral("退货授权"))) {
            bill.iSaleState = ssReturn;
            m_host.setStateText(QStringLiteral("现在处于退货状态!"));
        }
        return;
    }
    if (bill.iSaleState == ssReturn)
        posdata::PosMessageBox(QStringLiteral("已在退货状态！    "), Error);
    else
        posdata::PosMessageBox(QStringLiteral("销售过程中不能退货！     "), Error);
}

void SaleController::lock()
{
    m_host.setStateText(QStringLiteral("现在处于锁机状态!"));
    m_host.lockDialog();
    m_host.setStateText(kSaleText);
}

// A bill with an unconfirmed save never gets this far, because dispatch does not let this function
// through in that state.
void SaleController::changeCashier()
{
    if (bill.hasLines()) {
        posdata::PosMessageBox(QStringLiteral("此单未结束,不能换收款员!     "), Error);
        return;
    }
    // The kept money belongs to this cashier's drawer and bill.
    if (refuseWhileMoneyKept())
        return;
    m_host.changeCashierDialog();
    m_host.showBill();
}

void SaleController::showAmount()
{
    if (!bill.hasLines())
        return;
    // Shows the change as last worked out, in the same eight-wide form TakePayment uses; nothing
    // is recalculated.
    bill.asChangeText = FormatMoney(bill.dChange, 8);
    m_host.cashWindow(1);
    m_host.showBill();
}

// A drawer fault is reported but goes no further: TakePayment calls this before it adds the
// payment row, and an exception there would lose the row.
void SaleController::openDrawer()
{
    try {
        m_host.openDrawer();
    } catch (const std::exception &) {
        posdata::PosMessageBox(QStringLiteral("钱箱错误!"), Error);
    }
}

void SaleController::printPause()
{
    // Announces the state about to be set, not the present one: if printing is paused now, the
    // message says it is switched on.
    platform::ShowMessage(bPausePrint ? QStringLiteral("整张打印时,开启打印") : QStringLiteral("整张打印时,暂停打印"));
    bPausePrint = TogglePausePrint(bPausePrint);
    // In the other print mode the panel text does not depend on the pause, so it needs no refresh.
    if (iPrintMode == 0)
        m_host.setPrintText(PrintStateText(iPrintMode, bPausePrint));
}

// The number typed before the key picks the function. Text that is no whole number raises, while a
// number without a function does nothing.
void SaleController::functionChoice(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw platform::Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
    const bool network = corelink::IsNetWork();
    switch (n) {
    case fnUpload:
        // Outside the network edition the choice is dropped without a message. After that come the
        // connection, the open bill, the cashier's own confirmation and last the supervisor, so
        // nobody is asked in vain.
        if (!network)
            break;
        if (!posdata::bOnline) {
            posdata::PosMessageBox(QStringLiteral("系统在单机模式下，不能提交数据。"), Information);
        } else if (bill.hasLines()) {
            posdata::PosMessageBox(QStringLiteral("销售或退货过程中不能提交数据"), Error);
        } else if (posdata::PosMessageBox(QStringLiteral(" 是否确定提交本地数据，选择是提交，选择否不提交。"), Question) == Yes
            && SupervisorGrants(QStringLiteral("提交数据授权"))) {
            m_host.upload();
        }
        break;
    case fnSwitchMode:
        if (network && SupervisorGrants(QStringLiteral("切换模式授权")))
            m_host.switchMode();
        break;
    case fnDownload:
        if (!network)
            break;
        if (!posdata::bOnline)
            posdata::PosMessageBox(QStringLiteral("单机模式不能下载数据，请先转换到网络模式！"), Error);
        else if (SupervisorGrants(QStringLiteral("下载数据授权")))
            m_host.download();
        break;
    // Unlike upload, download and switching mode, this does not depend on the network edition.
    case fnImport:
        if (SupervisorGrants(QStringLiteral("导入数据授权")))
            m_host.importBaseData();
        break;
    case fnCommodityInfo:
        if (SupervisorGrants(QStringLiteral("查看价格信息及库存")))
            m_host.commodityInfo();
        break;
    default:
        break;
    }
}

// Returns the reason a typed code is refused, or an empty string when it fits. A code is a
// 16-character prefix followed by a four-digit serial, and each part is checked by itself.
QString EditedBillCodeProblem(const QString &code)
{
    if (code.size() != posdata::BillCodeLength)
        return QStringLiteral("单号必须是%1位。").arg(posdata::BillCodeLength);
    bool ok = false;
    const int serial = code.right(4).toInt(&ok);
    // toInt also accepts a sign, so "+123" would pass as 123; the test of the first character
    // stops it.
    if (!ok || serial < 1 || serial > posdata::MaxBillSerial || !code.right(4).at(0).isDigit())
        return QStringLiteral("单号的流水号必须是0001到9999的数字。");
    QString prefix;
    try {
        const posdata::BillNumberHost &host = posdata::billNumberHost();
        const posdata::BillCashier who = host.cashier();
        // Composes a code for today's date, this register and the present cashier, then cuts the
        // serial off. The 1 is only a filler for that serial. A code carrying another day's date
        // therefore fails the comparison below.
        prefix = posdata::ComposeBillCode(host.now().date(), posdata::ComputerNoInfo.FilialeID,
            posdata::ComputerNoInfo.ComputerNoCode, who.classCode, who.operatorCode, 1)
                     .left(16);
    } catch (const std::exception &) {
        return QStringLiteral("本机不能生成单号。");
    }
    if (code.left(16) != prefix)
        return QStringLiteral("单号必须以本机的单号前缀%1开头。").arg(prefix);
    return QString();
}

void SaleController::editBillCode()
{
    if (!SupervisorGrants(QStringLiteral("修改单号授权")))
        return;
    const QString code = posdata::PosInputBox(
        QStringLiteral("现单号为===>> ") + posdata::asBillCode, QStringLiteral("请输入新的单号："), QString());
    // An empty entry counts as a cancel and keeps the present code.
    if (code.isEmpty())
        return;
    // The entry is not trimmed here, so a stray blank fails the length check instead of ending up
    // in the code.
    const QString problem = EditedBillCodeProblem(code);
    if (!problem.isEmpty()) {
        posdata::PosMessageBox(problem, Error);
        return;
    }
    posdata::asBillCode = code;
    m_host.showBill();
}

} // namespace posfront
