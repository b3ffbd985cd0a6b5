/*
 * Answers start-up questions about the register by counting rows and asking the server, and
 * removes hung bills once the cashier agrees. All of it runs through the data module passed in:
 * DBLocal holds the register's own data, DbServer the account book, and bOnline decides whether
 * the server is involved. Removing hung bills can span both databases, each with its own
 * transaction.
 */
#include "pos/data/localchecks.h"

#include "platform/ui/messagebox.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/dtmdstartup.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"

namespace posdata {

namespace {

int countRows(platform::Database &db, const QString &table)
{
    // The table name is joined into the text because SQL cannot bind a name as a parameter; the
    // callers here pass fixed literals.
    QSqlQuery q = db.run(QStringLiteral("select count(*) from ") + table);
    return q.next() ? q.value(0).toInt() : 0;
}

void rollbackQuietly(platform::Database &db)
{
    try {
        if (db.Connected() && db.InTransaction())
            db.Rollback();
    } catch (...) {
        // The failure that brought us here is the one reported.
    }
}

} // namespace

int FetchRecordCount(TDtMdStartUp &module, int kind)
{
    return module.FetchRecordCount(kind);
}

int HasLocalBaseData(TDtMdStartUp &module)
{
    return countRows(module.DBLocal, QStringLiteral("Commodity"))
        + countRows(module.DBLocal, QStringLiteral("OPERATOR"));
}

bool IsComputerEnabled(TDtMdStartUp &module)
{
    if (!bOnline)
        return true;
    try {
        QSqlQuery q = module.DbServer.run(
            QStringLiteral("Select Enabled From ComputerNo Where ComputerNoID=:ComputerNoID"),
            { { QStringLiteral("ComputerNoID"), ComputerNoInfo.ComputerNoID } });
        // A missing row, a NULL and a lower-case 't' all count as not enabled.
        return q.next() && q.value(0).toString() == QLatin1String("T");
    } catch (const std::exception &) {
        return false;
    }
}

bool DeleteHangedBills(TDtMdStartUp &module)
{
    const int hung = FetchRecordCount(module, rcHungBills);
    if (hung <= 0)
        return false;
    // Any answer but Yes keeps the bills and ends before a transaction is started.
    if (PosMessageBox(
            QStringLiteral("系统检测到有") + QString::number(hung) + QStringLiteral("条挂单记录，要删除吗?"),
            3)
        != platform::IDYES)
        return true;

    // Copied once, so that the commit or rollback below covers the same databases the deletion
    // began with, even if bOnline changes in between.
    const bool online = bOnline;
    try {
        if (online) {
            // Only this register's lines: other registers' hung bills are theirs to keep.
            if (!module.DbServer.InTransaction())
                module.DbServer.StartTransaction();
            module.DbServer.execSQL(
                QStringLiteral("delete from POSCOMPUTERBILLDETAIL where billid=-1 and bilLevelCode in "
                               "(select bilLevelCode from PosComputerBill where ComputerNoid=:ComputerNoID)"),
                { { QStringLiteral("ComputerNoID"), ComputerNoInfo.ComputerNoID } });
        }
        if (!module.DBLocal.InTransaction())
            module.DBLocal.StartTransaction();
        module.SPHangedDelete.ExecProc();
        // Both deletions run before either commits: a failed deletion leaves
        // both databases as they were.
        if (online)
            module.DbServer.Commit();
        module.DBLocal.Commit();
    } catch (const std::exception &) {
        if (online)
            rollbackQuietly(module.DbServer);
        rollbackQuietly(module.DBLocal);
        PosMessageBox(QStringLiteral("删除挂单记录失败！"), 0);
        return true;
    }
    PosMessageBox(QStringLiteral("成功删除挂单记录！"), 0);
    return false;
}

} // namespace posdata
