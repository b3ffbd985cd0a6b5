// The sale logic's extra keys on the demo book for every engine: hung bills, reprints, cash in
// and out, discounts, the day report. One fixture, shared by the suites of each theme.
#pragma once

#include "saletest.h"

#include "pos/frontend/devices/ticketprinting.h"
#include "pos/frontend/sale/cashinout.h"
#include "pos/frontend/sale/commoditysearch.h"
#include "pos/frontend/sale/dayreport.h"
#include "pos/frontend/sale/discountentry.h"
#include "pos/frontend/sale/hungbills.h"
#include "pos/frontend/sale/registersettings.h"
#include "pos/frontend/sale/saleextras.h"
#include "pos/frontend/sale/supervisor.h"
#include "pos/frontend/sale/ticketlines.h"

#include "pos/data/billcode.h"
#include "pos/data/billupload.h"
#include "pos/data/posglobals.h"

#include "platform/db/engineerror.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/messagebox.h"

#include "support/cutproxy.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>

namespace extrastest {

using corelink::Currency;
using posfront::SaleController;
using saletest::yuan;

// Answers the picker's questions without a window: where a scan offers several rows the first is
// taken, the batch stays empty and unknown goods raise no message of their own.
class TakeFirst : public posfront::CommodityPicker
{
public:
    int chooseRow(const QList<QSqlRecord> &) override { return 0; }
    QString chooseBatch(int, int, bool) override { return QString(); }
    void notFound() override {}
};

// Keeps what the controller sends to the printer and the sum display in call order, so a test can
// check the sequence, for example a notice followed by the header.
class ExtrasSaleHost : public saletest::FakeSaleHost
{
public:
    int current = 1; // the key (SEQU) of the highlighted line
    QList<Currency> sums;
    QStringList printed;
    int currentLineKey() const override { return current; }
    void saveSumMoney(Currency total) override { sums << total; }
    void printLine(const QString &text) override { printed << text; }
    void printTicketHeader() override { printed << QStringLiteral("header"); }
    void printTicketItem(const QString &d, const QString &, double qty, double price) override
    {
        // The second text is dropped. Numbers are written in their short form: quantity 2 at price
        // 1.5 ends in "2 1.5".
        printed << QStringLiteral("%1 %2 %3").arg(d).arg(qty).arg(price);
    }
};

// Plays the operator's side of the extra windows. A test sets the bill code to be chosen
// beforehand; left empty, no bill is picked. A kind still at -1 afterwards means that the list was
// never opened.
class ExtrasWindows : public posfront::ExtrasHost
{
public:
    QString chosen;
    int chosenKind = -1;
    int reprints = 0;
    bool reopen = false;
    std::function<void()> onReprint;
    int dayReports = 0;
    QString chooseBill(int kind) override
    {
        chosenKind = kind;
        return chosen;
    }
    void printTicketReport(bool reopenPort) override
    {
        ++reprints;
        reopen = reopenPort;
        // Runs after the counter and the flag are set, so a test can act while the reprint is
        // still in progress and already see both.
        if (onReprint)
            onReprint();
    }
    void showDayReport() override { ++dayReports; }
};

class Extras : public saletest::SaleRegister
{
protected:
    void SetUp() override
    {
        SaleRegister::SetUp();
        // A fatal assertion in the base SetUp only leaves that function. Without this check the
        // steps below would run on a register that was not set up.
        if (HasFatalFailure())
            return;
        copyToLocal({ QStringLiteral("Commodity"), QStringLiteral("CommodityUnit"), QStringLiteral("VIP"), QStringLiteral("Discount"),
            QStringLiteral("VipDec"), QStringLiteral("SetVIPPoint"), QStringLiteral("Employee") });
        logInAs(QStringLiteral("001"));
        posdata::bOnline = true;
        answers.setAutoConfirm(true);
        // Replaces the store's waiting with nothing, so retries cost the tests no time.
        controller.store.pause = [](int) {};
        controller.extras = &windows;
        connectController(controller, &picker);
        supervisor.install();
    }

    void scan(const QString &code) { scanInto(controller, code); }
    void key(int id, const QString &typed = QString()) { pressKey(controller, id, typed); }
    // A table name cannot be bound, so it goes into the text; the code is bound.
    int rows(platform::Database &db, const QString &table, const QString &code)
    {
        return scalarInt(db, QStringLiteral("select count(*) from %1 where bilLevelCode = :c").arg(table), { { QStringLiteral("c"), code } });
    }
    // Adds up header, lines and payments, so 0 means that none of the three tables holds the code.
    int billRows(platform::Database &db, const QString &code)
    {
        return rows(db, QStringLiteral("PosComputerBill"), code) + rows(db, QStringLiteral("PosComputerBillDetail"), code)
            + rows(db, QStringLiteral("MoneyDetail"), code);
    }
    platform::Database &local() { return module().DBLocal; }
    // Hangs a bill of water and milk; returns its code.
    QString hangTwoLines()
    {
        // Read before hanging, because a successful hang moves the register on to another code.
        const QString code = posdata::asBillCode;
        scan(QStringLiteral("20001"));
        scan(QStringLiteral("20002"));
        answers.answerButton(platform::IDYES);
        key(posfront::fnHangBill);
        return code;
    }

    ExtrasSaleHost saleHost;
    saletest::MapKeyTable keys;
    TakeFirst picker;
    ExtrasWindows windows;
    saletest::FakeSupervisor supervisor;
    // Declared last on purpose: it is built after the host and the key table it refers to, and
    // destroyed before them and the windows it points at.
    SaleController controller { saleHost, keys };
};

} // namespace extrastest
