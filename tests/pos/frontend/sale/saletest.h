#pragma once

#include "tests/pos/data/identitytest.h"
#include "platform/db/dbtest_engines.h"

#include "corelink/currency.h"
#include "pos/frontend/sale/cashier.h"
#include "pos/frontend/sale/salecontroller.h"

#include <QStringList>
#include <map>

namespace saletest {

inline corelink::Currency yuan(double v)
{
    return corelink::Currency::fromDouble(v);
}

// A register started on line against the demo book, its operators and
// shifts copied into the local database, no cashier logged in yet, and bill
// numbers drawn for the cashier the sale logic logs in.
class SaleRegister : public identitytest::StartedRegister
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs in without the dialog: the operator becomes the cashier of shift 01.
    void logInAs(const QString &code);
    // Replaces the local rows of these tables by the account book's.
    void copyToLocal(const QStringList &tables);
    QStringList boxes() const { return posdatatest::boxTexts(answers); }
    // Points the controller's look-up and bill store at this register's databases, lets
    // the cashier open new bills through it, and opens the first.
    void connectController(posfront::SaleController &controller, posfront::CommodityPicker *picker);
    // The cashier scans a code (typed, then Enter) or presses the key of a function.
    static void scanInto(posfront::SaleController &controller, const QString &code);
    static void pressKey(posfront::SaleController &controller, int id, const QString &typed = QString());

    posfront::CashierBillHost cashierHost;

private:
    posdata::BillNumberHost *m_previous = nullptr;
};

// Records what the sale window was asked to do.
class FakeSaleHost : public posfront::SaleHost
{
public:
    QStringList calls;
    QString stateText;
    QString printText;
    bool drawerFails = false;

    void setStateText(const QString &text) override { stateText = text; calls << QStringLiteral("state:") + text; }
    void setPrintText(const QString &text) override { printText = text; }
    void clearBill() override { calls << QStringLiteral("clearBill"); }
    void enterCommodity(const QString &code) override { calls << QStringLiteral("enter:") + code; }
    void moveInLines(int vk) override { calls << QStringLiteral("move:%1").arg(vk); }
    void closeWindow() override { calls << QStringLiteral("close"); }
    void clearPayments() override { calls << QStringLiteral("clearPayments"); }
    void openDrawer() override;
    void cashWindow(int mode) override { calls << QStringLiteral("cash:%1").arg(mode); }
    void hotKeyDialog() override { calls << QStringLiteral("hotkeys"); }
    void settingsDialog(const QString &page) override { calls << QStringLiteral("settings:") + page; }
    bool changePasswordDialog(posfront::TOperator &) override { calls << QStringLiteral("password"); return true; }
    void lockDialog() override { calls << QStringLiteral("lock"); }
    void changeCashierDialog() override { calls << QStringLiteral("changeCashier"); }
    void ticketDesigner() override { calls << QStringLiteral("designer"); }
    void upload() override { calls << QStringLiteral("upload"); }
    void switchMode() override { calls << QStringLiteral("switchMode"); }
    void download() override { calls << QStringLiteral("download"); }
    void importBaseData() override { calls << QStringLiteral("import"); }
    void commodityInfo() override { calls << QStringLiteral("commodityInfo"); }
    void runElsewhere(int id) override { calls << QStringLiteral("elsewhere:%1").arg(id); }
};

// A key table from a map of key codes to function ids.
class MapKeyTable : public posfront::KeyTable
{
public:
    std::map<int, int> keys;
    int lookups = 0;
    std::optional<int> functionForKey(int vk) override
    {
        ++lookups;
        auto it = keys.find(vk);
        return it == keys.end() ? std::nullopt : std::optional<int>(it->second);
    }
};

// Supervisor dialog stand-in: grants or refuses and counts the askings.
struct FakeSupervisor
{
    bool grant = true;
    int asked = 0;
    QStringList captions;
    void install();
    ~FakeSupervisor();
};

} // namespace saletest
