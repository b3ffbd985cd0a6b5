#include "pos/frontend/sale/cashinout.h"

#include "pos/frontend/sale/cashier.h"
#include "pos/frontend/sale/messagekinds.h"
#include "pos/frontend/sale/registersettings.h"
#include "pos/frontend/sale/salecontroller.h"
#include "pos/frontend/sale/supervisor.h"

#include "pos/data/billcode.h"
#include "pos/data/billuid.h"
#include "pos/data/cashuid.h"
#include "pos/data/posfunctions.h"
#include "pos/data/poshost.h"
#include "pos/data/posglobals.h"

#include "platform/db/database.h"
#include "platform/ui/messagebox.h"

#include <cmath>
#include <optional>

namespace posfront {

namespace {

using corelink::Currency;

// The amount typed, taken to the cent (cash has no smaller coin, and every figure shown of
// it has two decimals); nullopt when the cashier gave up.
std::optional<Currency> askAmount(const QString &word)
{
    for (;;) {
        const QString typed = posdata::PosInputBox(word, word + QStringLiteral("金额"), QString()).trimmed();
        if (typed.isEmpty())
            return std::nullopt;
        const std::optional<Currency> amount = TypedAmount(typed);
        if (!amount) {
            posdata::PosMessageBox(QStringLiteral("请输入数字"), Information);
            continue;
        }
        if (*amount < Currency()) {
            platform::MessageBox(QStringLiteral("您的输入不能小于零"), QStringLiteral("商场管理系统"), platform::MB_OK);
            continue;
        }
        // A movement of nothing moves no money: no row, no drawer opened.
        if (*amount == Currency()) {
            posdata::PosMessageBox(word + QStringLiteral("金额不能为零！"), Error);
            continue;
        }
        return *amount;
    }
}

// `uid`: the movement's identity, written where the database keeps identities.
void writeMovement(platform::Database &db, platform::BoundValues values, const QString &uid)
{
    db.StartTransaction();
    try {
        QString columns = QStringLiteral("id,InvoiceDate,incash,outcash,OperatorID,Operator");
        if (posdata::carriesCashUid(db)) {
            columns += QStringLiteral(",CashUid");
            values.push_back({ QStringLiteral("CashUid"), uid });
        }
        QString marks = QLatin1Char(':') + columns;
        marks.replace(QLatin1Char(','), QStringLiteral(",:"));
        db.execSQL(QStringLiteral("insert into TurnoverCash(%1)\nvalues(%2)\n ").arg(columns, marks), values);
        db.Commit();
    } catch (...) {
        if (db.InTransaction()) {
            try {
                db.Rollback();
            } catch (const std::exception &) {
            }
        }
        throw;
    }
}

} // namespace

void CashInOut(SaleController &c, bool out)
{
    const QString word = out ? QStringLiteral("出款") : QStringLiteral("入款");
    if (!AskSupervisor(word + QStringLiteral("授权"), QStringLiteral("请柜长授权"))) {
        bSupervisorOK = false;
        return;
    }
    // A cashier with the supervisor right authorises himself.
    const QString who = !CurrentOperator.bSupervisor && !asSupervisorName.isEmpty() ? asSupervisorName : CurrentOperator.OperatorName;
    const std::optional<Currency> amount = askAmount(word);
    bSupervisorOK = false;
    if (!amount)
        return;
    const QVariant money = amount->toDouble();
    const platform::BoundValues values { { QStringLiteral("id"), 0 },
        { QStringLiteral("InvoiceDate"), posdata::billNumberHost().now() },
        { QStringLiteral("incash"), out ? QVariant(QMetaType(QMetaType::Double)) : money },
        { QStringLiteral("outcash"), out ? money : QVariant(QMetaType(QMetaType::Double)) },
        { QStringLiteral("OperatorID"), CurrentOperator.OperatorID }, { QStringLiteral("Operator"), who } };
    // Given now and kept wherever the movement goes: a copy of it written locally after the
    // server's answer was lost, or sent again from a restored database, is known by it.
    const QString uid = posdata::newRecordUid();
    bool written = false;
    if (posdata::bOnline && c.store.server) {
        try {
            writeMovement(*c.store.server, values, uid);
            written = true;
        } catch (const std::exception &) {
            posdata::posHost().switchToStandAlone();
        }
    }
    if (!written) {
        try {
            if (!c.store.local)
                throw platform::Exception(QStringLiteral("no local database"));
            writeMovement(*c.store.local, values, uid);
        } catch (const std::exception &) {
            posdata::PosMessageBox(QStringLiteral("写数据库错误，出入款金额不能存盘！"), Error);
            return;
        }
    }
    c.dSumMoney += out ? -*amount : *amount;
    c.storeDrawerTotal();
    try {
        c.host().openDrawer();
    } catch (const std::exception &) {
        posdata::PosMessageBox(QStringLiteral("钱箱错误!"), Error);
    }
}

} // namespace posfront
