#pragma once

#include "pos/data/billcode.h"
#include "posdatatest.h"

#include <memory>

namespace identitytest {

// The shift, cashier and clock of a sale window, and its change-of-cashier dialog.
class FakeBillHost : public posdata::BillNumberHost
{
public:
    posdata::BillCashier who;
    QDateTime clock;
    QDateTime billStarted;
    // Plays the change-of-cashier dialog; unset: left without a change.
    std::function<bool(FakeBillHost &)> onChangeCashier;
    int newBills = 0;
    int changeAsked = 0;

    posdata::BillCashier cashier() const override { return who; }
    QDateTime now() const override { return clock; }
    QDateTime billTime() const override { return billStarted.isValid() ? billStarted : clock; }
    bool changeCashier() override
    {
        ++changeAsked;
        return onChangeCashier ? onChangeCashier(*this) : false;
    }
    void newBill() override { ++newBills; }
};

// A register that has started on line against the demo account book, with
// this layer's globals fresh and a fake sale window for bill numbers.
class StartedRegister : public posdatatest::RegisterTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    posdata::TDtMdStartUp &module() { return *m_module; }
    // The account-book database as the data module reaches it.
    platform::Database &server() { return m_module->DbServer; }
    // A bill of some register in a database, with one line.
    void addBill(platform::Database &db, const QString &code, int computerNoId, int classId, int operatorId,
        const QDate &day, int returnTag = 1, int lineBillId = 0);
    int scalarInt(platform::Database &db, const QString &sql, const platform::BoundValues &params = {});

    FakeBillHost billHost;

private:
    std::unique_ptr<posdata::TDtMdStartUp> m_module;
    posdata::BillNumberHost *m_previousBillHost = nullptr;
};

} // namespace identitytest
