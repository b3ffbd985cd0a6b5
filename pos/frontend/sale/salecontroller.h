#pragma once

#include "pos/frontend/sale/billsaving.h"
#include "pos/frontend/sale/commoditylookup.h"
#include "pos/frontend/sale/keytranslator.h"
#include "pos/frontend/sale/openbill.h"
#include "pos/frontend/sale/operatorrecord.h"

#include <QString>
#include <functional>
#include <optional>

// The sale window's keyboard without the window: a key or menu click becomes a
// function id (keytranslator.h) and the controller runs it on the open bill.
// What needs a window or a device goes to the SaleHost.

namespace posfront {

class SaleHost
{
public:
    virtual ~SaleHost();
    virtual void setStateText(const QString &text) { (void)text; }
    virtual void setPrintText(const QString &text) { (void)text; }
    // The read-outs, labels and panels after the bill changed.
    virtual void showBill() {}
    // The window part of a new bill: lines and payment rows emptied, member
    // panel hidden, customer display initialised.
    virtual void clearBill() {}
    virtual void enterCommodity(const QString &code) { (void)code; }
    virtual void moveInLines(int virtualKey) { (void)virtualKey; }
    virtual void closeWindow() {}
    virtual void focusInput() {}
    // The payment rows were emptied.
    virtual void clearPayments() {}
    // The key (SEQU) of the line under the grid's cursor, 0 for none. The line is found
    // in the bill by this key, so a sort or filter of the grid cannot change which it is.
    virtual int currentLineKey() const { return 0; }
    // Customer display: lamp (2 total, 3 paid, 4 change) and the value.
    virtual void display(int lamp, const QString &value) { (void)lamp; (void)value; }
    // Receipt printer; the print calls may raise.
    virtual void printTicketHeader() {}
    virtual void printTicketItem(const QString &description, const QString &batch, double qty, double price)
    {
        (void)description; (void)batch; (void)qty; (void)price;
    }
    // False when the footer or the whole ticket could not be printed.
    virtual bool printTicketFooter() { return true; }
    virtual bool printTicketLines() { return true; }
    // The drawer total after a saved bill.
    virtual void saveSumMoney(corelink::Currency total) { (void)total; }
    // The member-card dialog: true with OK, card and name typed.
    virtual bool memberCardDialog(QString &card, QString &name) { (void)card; (void)name; return false; }
    // Several members match: the row taken (the list always takes one).
    virtual int chooseMember(const QList<TVIPCard> &members) { (void)members; return 0; }
    // The member panel: shown with that caption, hidden when empty.
    virtual void showMember(const QString &caption) { (void)caption; }
    // Print mode 1: one line on the receipt printer; may raise.
    virtual void printLine(const QString &text) { (void)text; }
    // Raises on a drawer error.
    virtual void openDrawer() {}
    // Modal cash window: 2 payment layout, 1 amount display.
    virtual void cashWindow(int mode) { (void)mode; }
    virtual void showHelp() {}
    virtual void hotKeyDialog() {}
    virtual void settingsDialog(const QString &page) { (void)page; }
    virtual bool changePasswordDialog(TOperator &op) { (void)op; return false; }
    virtual void lockDialog() {}
    virtual void changeCashierDialog() {}
    virtual void ticketDesigner() {}
    virtual void upload() {}
    virtual void switchMode() {}
    virtual void download() {}
    virtual void importBaseData() {}
    virtual void commodityInfo() {}
    // A function whose work another part of the register does.
    virtual void runElsewhere(int functionId);
};

class ExtrasHost;

class SaleController
{
public:
    SaleController(SaleHost &host, KeyTable &keys);

    SaleHost &host() const { return m_host; }
    // Windows of the hung bills, reprint, day report and commodity search (saleextras.h).
    ExtrasHost *extras = nullptr;
    // Hung bills, cash in and out, discounts, salesperson, print mode, day report (saleextras.cpp).
    void runExtra(int functionId, QString &text);

    OpenBill bill;
    int iPrintMode = 0;
    bool bPausePrint = false;
    bool saleLinesEmpty = true;

    // The key-down handler. text is the input line; true when the key was
    // swallowed (the edit must not handle it).
    bool keyDown(int virtualKey, QString &text);
    // A menu item carrying a function id.
    void menuClick(int functionId, QString &text);
    // Runs a function id with the input line.
    void dispatch(int functionId, QString &text);
    // The quantity key: the next line's quantity, or why the text is none (told the
    // cashier as well; the next line then sells one).
    QString quantity(const QString &text);

    // Resets the window for a new bill.
    void NewBill();
    // The next bill code and a new bill. When no code can be made (the serials of the shift
    // and cashier are used up and they were not changed) the window is still cleared: the
    // bill just finished stays closed, and nothing is sold until a change of cashier.
    void StartNextBill();
    // True, after telling the cashier to change shift or cashier, while there is no bill code.
    bool refuseWithoutBillCode();
    // Money kept at the till for the next goods (a cleared bill whose cash was not handed
    // back) stays with the bill: nothing may replace or abandon it. True after telling the cashier.
    bool refuseWhileMoneyKept();
    // Test state (30), behind the supervisor.
    bool enterTestState();

    // Where commodities are read and bills written.
    LookupContext lookup;
    BillStore store;
    // The code the last bill finished here was saved under (a code the server already held is
    // replaced at the save); empty until a bill is saved.
    QString savedBillCode;
    // Where that bill went, as its save said.
    SavedIn savedBillWhere = SavedIn::Nowhere;
    // Called once a finished bill is saved, before anything is counted or printed for it.
    std::function<void()> onBillSaved;
    // The drawer total and whether the customer display is used.
    corelink::Currency dSumMoney;
    // The drawer total has moved since it was last written (the write failed): written again
    // with the next movement and when the window closes.
    bool drawerTotalUnsaved = false;
    // Writes the drawer total; a failure is told and leaves drawerTotalUnsaved set.
    bool storeDrawerTotal();
    bool useCustomerDisplay = false;

    // The bill's line with that key (SEQU); null when there is none.
    SaleLine *lineByKey(int key);
    // The line the cashier has highlighted; null when none.
    SaleLine *currentSaleLine() { return lineByKey(m_host.currentLineKey()); }

    // Sale lines: the code of the input line becomes a line (-1: no code).
    int EnterCommodity(const QString &text);
    int AddSaleLine(const TCommodityInfo &info);
    void RefreshTotals();
    void DeleteSaleLine();
    bool AddPaymentRow(int payType, const QString &card, corelink::Currency amount, int vipId = 0);

    // Payments: iPayType set by the pay key; text is the input line.
    bool TakePayment(QString &text);
    bool SavePayments();
    // Saves the paid bill, then counts, prints and starts the next one.
    void FinishBill();
    // Clears the bill as the clear key does once the cashier said yes: the goods go; money
    // taken is handed back when handBack says so, otherwise it stays for the next goods.
    void ClearBill(const std::function<bool()> &handBack);
    SaveResult SaveBill(bool toLocal);

    // Members.
    bool LookUpMember(const QString &card, const QString &name, TVIPCard &record);
    void MemberCard();
    QString PayByStoredValueCard(QString &text);

private:
    bool handle(const KeyOutcome &outcome, QString &text, int virtualKey);
    void run(int functionId, QString &text);
    // The rate typed for a discount; none (told already) when no number or out of range.
    std::optional<double> discountRate(const QString &text, const QString &outOfRange, int outOfRangeKind);
    void itemDiscount(QString &text);
    void billDiscount(QString &text);
    void clearBill();
    // The bill's code was printed and the bill cleared: stored as used, so no later bill takes it.
    void retireBillCode();
    void returnMode();
    void lock();
    void changeCashier();
    void showAmount();
    void printPause();
    void functionChoice(const QString &text);
    void editBillCode();
    void payment(int functionId, QString &text);
    // Goods on the bill and the money taken for it cover them (a sale or test bill whose goods
    // got cheaper after payment, or whose save failed after it was paid).
    bool paidInFull() const;
    void openDrawer();
    void setItemDiscountMode();
    void setBillDiscountMode();
    void refund();
    // Takes the stored-value payments off the open bill after its save charged no card.
    void takeBackStoredValue();
    BillIdentity identity() const;

    SaleHost &m_host;
    KeyTable &m_keys;
};

// A credit-card number as stored: all but the last four digits as "*".
QString MaskedCardNumber(const QString &number);

// A bill code a supervisor may put in place of the current one: 20
// characters, this register's day, branch, till, shift and cashier, and a
// serial 0001..9999. Empty when acceptable, else why not.
QString EditedBillCodeProblem(const QString &code);

} // namespace posfront
