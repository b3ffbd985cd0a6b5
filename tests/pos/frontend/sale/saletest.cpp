#include "saletest.h"

#include "pos/frontend/sale/supervisor.h"

#include "pos/data/computernoinfo.h"
#include "pos/data/posglobals.h"

#include "platform/exception.h"
#include "platform/ui/keycodes.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace saletest {

void SaleRegister::SetUp()
{
    StartedRegister::SetUp();
    // A fatal failure in the base SetUp leaves only that function, so it has to be tested here
    // before the databases are used.
    if (HasFatalFailure())
        return;
    posfront::resetCashierState();
    posfront::bSupervisorOK = false;
    m_previous = posdata::setBillNumberHost(&cashierHost);
    // Till 001 of branch 1, as the machine-identity check leaves it.
    posdata::ComputerNoInfo.ComputerNoID = 1;
    posdata::ComputerNoInfo.FilialeID = 1;
    posdata::ComputerNoInfo.StoreID = 1;
    posdata::ComputerNoInfo.ComputerNoCode = QStringLiteral("001");
    copyToLocal({ QStringLiteral("Operator"), QStringLiteral("OperatorGroupType"), QStringLiteral("Class") });
}

void SaleRegister::copyToLocal(const QStringList &tables)
{
    auto local = openLocal();
    for (const QString &name : tables) {
        // The old rows go first, so a repeated copy leaves no duplicates.
        local->execSQL(QStringLiteral("delete from %1").arg(name));
        QSqlQuery rows = book().run(QStringLiteral("select * from %1").arg(name));
        while (rows.next()) {
            const QSqlRecord rec = rows.record();
            QStringList cols;
            QStringList marks;
            platform::BoundValues values;
            for (int i = 0; i < rec.count(); ++i) {
                // Columns are matched by name, so their order may differ between the databases,
                // but each column of the book must exist locally.
                cols << rec.fieldName(i);
                marks << QStringLiteral(":p%1").arg(i);
                values.push_back({ QStringLiteral("p%1").arg(i), rec.value(i) });
            }
            local->execSQL(QStringLiteral("insert into %1 (%2) values (%3)").arg(name, cols.join(','), marks.join(',')), values);
        }
    }
}

void SaleRegister::TearDown()
{
    // The host in use is a member of this fixture, so the global pointer must be put back before
    // the fixture is gone.
    posdata::setBillNumberHost(m_previous);
    posfront::resetCashierState();
    posfront::setSupervisorDialog({});
    posfront::setPasswordChanger(nullptr);
    StartedRegister::TearDown();
}

void SaleRegister::logInAs(const QString &code)
{
    posfront::TOperator op;
    ASSERT_TRUE(posfront::LoadOperator(code, op));
    posfront::CurrentOperator = op;
    posfront::iClassID = 1;
    posfront::asClassCode = QStringLiteral("01");
    // The serial continues from the highest one for this till and operator, and must be set before
    // NextBillCode draws the number.
    posdata::iBillSerial = posdata::GetMaxBillSerial(1, op.OperatorID);
    ASSERT_TRUE(posdata::NextBillCode());
}

void FakeSaleHost::openDrawer()
{
    // Recorded before the throw, so a failed opening still shows in calls.
    calls << QStringLiteral("drawer");
    if (drawerFails)
        throw platform::Exception(QStringLiteral("port"));
}

void FakeSupervisor::install()
{
    posfront::setSupervisorDialog([this](const QString &caption, const QString &) {
        ++asked;
        captions << caption;
        // The answer travels through the global flag. grant is read at each asking, so a test may
        // change it after install.
        posfront::bSupervisorOK = grant;
    });
}

FakeSupervisor::~FakeSupervisor()
{
    // The installed dialog holds a pointer to this object and must not outlive it.
    posfront::setSupervisorDialog({});
}

void SaleRegister::connectController(posfront::SaleController &controller, posfront::CommodityPicker *picker)
{
    controller.lookup.server = &server();
    controller.lookup.local = &module().DBLocal;
    controller.lookup.picker = picker;
    controller.lookup.storeId = 1;
    controller.store.server = &server();
    controller.store.local = &module().DBLocal;
    // The controller is held by reference, so it must live as long as new bills can be opened
    // through this host.
    cashierHost.onNewBill = [&controller] { controller.NewBill(); };
    controller.NewBill();
}

void SaleRegister::scanInto(posfront::SaleController &controller, const QString &code)
{
    // keyDown takes the text by reference and may change it, so it gets a copy.
    QString text = code;
    controller.keyDown(platform::VK_RETURN, text);
}

void SaleRegister::pressKey(posfront::SaleController &controller, int id, const QString &typed)
{
    QString text = typed;
    controller.dispatch(id, text);
}

} // namespace saletest
