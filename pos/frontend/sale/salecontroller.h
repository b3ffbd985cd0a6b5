#pragma once

#include "pos/frontend/sale/keytranslator.h"
#include "pos/frontend/sale/openbill.h"
#include "pos/frontend/sale/operatorrecord.h"

#include <QString>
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
    virtual int paymentRows() const { return 0; }
    virtual void clearPayments() {}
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

class SaleController
{
public:
    SaleController(SaleHost &host, KeyTable &keys);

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

    // Resets the window for a new bill.
    void NewBill();
    // Test state (30), behind the supervisor.
    bool enterTestState();

private:
    bool handle(const KeyOutcome &outcome, QString &text, int virtualKey);
    // The rate typed for a discount; none (told already) when no number or out of range.
    std::optional<double> discountRate(const QString &text, const QString &outOfRange, int outOfRangeKind);
    void itemDiscount(QString &text);
    void billDiscount(QString &text);
    void quantity(const QString &text);
    void clearBill();
    void returnMode();
    void lock();
    void changeCashier();
    void showAmount();
    void printPause();
    void functionChoice(const QString &text);
    void editBillCode();
    void payment(int functionId, QString &text);
    void openDrawer();
    void setItemDiscountMode();
    void setBillDiscountMode();

    SaleHost &m_host;
    KeyTable &m_keys;
};

// A bill code a supervisor may put in place of the current one: 20
// characters, this register's day, branch, till, shift and cashier, and a
// serial 0001..9999. Empty when acceptable, else why not.
QString EditedBillCodeProblem(const QString &code);

} // namespace posfront
