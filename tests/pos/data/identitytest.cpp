/*
 * Brings a register up on the test account book and takes it down again, and supplies helpers that
 * plant a bill or read back one number. SetUp clears the shared identity globals and installs
 * billHost before it starts the module; TearDown goes the other way round, so no test inherits
 * another's globals. Dialogs and answers recorded during the start are dropped, which lets a test
 * count just its own.
 */
#include "identitytest.h"

#include "pos/data/accountbooklock.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/posglobals.h"

namespace identitytest {

namespace {

void resetIdentityState()
{
    posdata::ResetComputerNoInfo(posdata::ComputerNoInfo);
    posdata::asBillCode.clear();
    posdata::iBillSerial = 0;
    posdata::dtBusinessDate = QDate();
    posdata::bBillLoaded = false;
    posdata::asComputerNoIP.clear();
    posdata::setComputerNoIPSource({});
}

} // namespace

void StartedRegister::SetUp()
{
    RegisterTest::SetUp();
    resetIdentityState();
    m_previousBillHost = posdata::setBillNumberHost(&billHost);
    billHost.clock = QDateTime(QDate::currentDate(), QTime(10, 30));
    m_module = startUp();
    ASSERT_TRUE(m_module->started());
    answers.clear();
    host.dialogs = 0;
}

void StartedRegister::TearDown()
{
    m_module.reset();
    posdata::setBillNumberHost(m_previousBillHost);
    resetIdentityState();
    RegisterTest::TearDown();
}

// lineBillId goes to the detail row while the header's billid stays 0, so passing -1 marks just
// the line; the shared code ties the two rows.
void StartedRegister::addBill(platform::Database &db, const QString &code, int computerNoId, int classId,
    int operatorId, const QDate &day, int returnTag, int lineBillId)
{
    db.execSQL(
        QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, filialeid, StoreID, "
                       "billtime, OperatorID, classid, returntag, amount) "
                       "values (:c, 0, :reg, 1, 1, :t, :op, :cls, :r, 3.5)"),
        { { QStringLiteral("c"), code }, { QStringLiteral("reg"), computerNoId },
            { QStringLiteral("t"), QDateTime(day, QTime(9, 15)) }, { QStringLiteral("op"), operatorId },
            { QStringLiteral("cls"), classId }, { QStringLiteral("r"), returnTag } });
    db.execSQL(QStringLiteral(
                   "insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, UnitQty, "
                   "UnitPrice) values (:b, :c, 1, 1, 1, 3.5)"),
        { { QStringLiteral("b"), lineBillId }, { QStringLiteral("c"), code } });
}

// No row gives -1, which tells it apart from a count of 0; a NULL reads as 0.
int StartedRegister::scalarInt(
    platform::Database &db, const QString &sql, const platform::BoundValues &params)
{
    QSqlQuery q = db.run(sql, params);
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace identitytest
