#include "pos/data/computernoinfo.h"

#include "corelink/dberrorhandler.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/settings/inifile.h"
#include "platform/text/conversion.h"
#include "pos/data/billcode.h"
#include "pos/data/forms/computerno_frm.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"
#include "pos/data/poshost.h"

#include <QDialog>

namespace posdata {

TComputerNoInfo ComputerNoInfo;

namespace {

const QString kSection = QStringLiteral("set");
const QString kComputerNoID = QStringLiteral("ComputerNoID");
const QString kFilialeID = QStringLiteral("FilialeID");
const QString kStoreID = QStringLiteral("StoreID");
const QString kComputerNoCode = QStringLiteral("ComputerNoCode");
const QString kComputerNoName = QStringLiteral("ComputerNoName");
const QString kStoreName = QStringLiteral("StoreName");
const QString kFilialeName = QStringLiteral("FilialeName");

const QString kSaveError = QStringLiteral("保存机器代号出错！");
const QString kNumberGiven = QStringLiteral("你输入的机器编号已分配！请询问系统管理员！");
const QString kTakenBack = QStringLiteral("原机器代号被系统管理员收回,请重新注册!");

// The section's identity keys; the rest of "set" belongs to other settings.
const QString *const kIdentityKeys[] = { &kComputerNoID, &kFilialeID, &kStoreID, &kComputerNoCode,
    &kComputerNoName, &kStoreName, &kFilialeName };

bool readId(const platform::IniFile &ini, const QString &key, int &value)
{
    bool ok = false;
    value = ini.ReadString(kSection, key, QString()).trimmed().toInt(&ok);
    return ok;
}

// A name looked up by id; an error leaves it empty, it is only shown.
QString lookUpName(platform::Database &server, const QString &sql, const QString &param, int id)
{
    try {
        QSqlQuery q = server.run(sql, { { param, id } });
        return q.next() ? q.value(0).toString() : QString();
    } catch (const std::exception &) {
        return {};
    }
}

// The codes of the branch's other tills; a database error propagates.
QStringList otherTillCodes(platform::Database &server, int filialeId, int computerNoId)
{
    QSqlQuery q = server.run(QStringLiteral("select Code from ComputerNo where FilialeID=:FilialeID and "
                                            "ComputerNoID<>:ComputerNoID order by Code"),
        { { QStringLiteral("FilialeID"), filialeId }, { QStringLiteral("ComputerNoID"), computerNoId } });
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

// Whether "Set.ini" holds an identity this register wrote itself (registering
// writes every key, the names too); one written by hand names only the till.
bool identityWrittenByRegister()
{
    return platform::IniFile(setIniFileName()).ValueExists(kSection, kComputerNoName);
}

} // namespace

void ResetComputerNoInfo(TComputerNoInfo &info)
{
    info = TComputerNoInfo();
}

bool ReadMachineIdentity()
{
    const platform::IniFile ini(setIniFileName());
    TComputerNoInfo info;
    if (!readId(ini, kComputerNoID, info.ComputerNoID) || !readId(ini, kFilialeID, info.FilialeID)
        || !readId(ini, kStoreID, info.StoreID))
        return false;
    info.ComputerNoCode = ini.ReadString(kSection, kComputerNoCode, QString());
    info.ComputerNoName = ini.ReadString(kSection, kComputerNoName, QString());
    info.StoreName = ini.ReadString(kSection, kStoreName, QString());
    info.FilialeName = ini.ReadString(kSection, kFilialeName, QString());
    ComputerNoInfo = info;
    return info.ComputerNoID > 0 && info.StoreID > 0 && info.FilialeID >= 0;
}

bool WriteMachineIdentity()
{
    try {
        platform::IniFile ini(setIniFileName());
        // One file replacement: never half an identity on disk.
        ini.beginUpdate();
        ini.WriteString(kSection, kComputerNoID, QString::number(ComputerNoInfo.ComputerNoID));
        ini.WriteString(kSection, kFilialeID, QString::number(ComputerNoInfo.FilialeID));
        ini.WriteString(kSection, kStoreID, QString::number(ComputerNoInfo.StoreID));
        ini.WriteString(kSection, kComputerNoCode, ComputerNoInfo.ComputerNoCode);
        ini.WriteString(kSection, kComputerNoName, ComputerNoInfo.ComputerNoName);
        ini.WriteString(kSection, kStoreName, ComputerNoInfo.StoreName);
        ini.WriteString(kSection, kFilialeName, ComputerNoInfo.FilialeName);
        ini.endUpdate();
        return true;
    } catch (const std::exception &) {
        PosMessageBox(kSaveError, 2);
        return false;
    }
}

void ClearMachineIdentity()
{
    ResetComputerNoInfo(ComputerNoInfo);
    try {
        platform::IniFile ini(setIniFileName());
        ini.beginUpdate();
        for (const QString *key : kIdentityKeys)
            ini.DeleteKey(kSection, *key);
        ini.endUpdate();
    } catch (const std::exception &) {
        PosMessageBox(kSaveError, 2);
    }
}

bool ValidateComputerNo(platform::Database &server, const QString &number, bool byId)
{
    if (!bOnline || number.isEmpty())
        return false;

    // The stored till is not this register's (any more): forgotten before the
    // box, which ends a run without a display. A till named in "Set.ini" by
    // hand was never given to this register: nothing was taken back, it only
    // has to be registered.
    const auto forgetTill = [] {
        const bool neverRegistered = !identityWrittenByRegister();
        const QString code = ComputerNoInfo.ComputerNoCode;
        ClearMachineIdentity();
        if (neverRegistered)
            PosMessageBox(QStringLiteral("机器编号%1还没有在服务器上注册,请注册本机!").arg(code), 0);
        else
            PosMessageBox(kTakenBack, 2);
    };
    platform::Query query(&server);
    if (byId) {
        query.setSQL(QStringLiteral("select * from ComputerNo where ComputerNoID=:ComputerNoID"));
        query.ParamByName(QStringLiteral("ComputerNoID")).setAsInteger(ComputerNoInfo.ComputerNoID);
    } else {
        query.setSQL(QStringLiteral("select * from ComputerNo where code=:code"));
        query.ParamByName(QStringLiteral("code")).setAsString(number);
    }
    try {
        query.Open();
    } catch (const std::exception &) {
        PosMessageBox(QStringLiteral("读数据库错误！"), 2);
        return false;
    }

    if (query.IsEmpty()) {
        if (!byId) {
            PosMessageBox(QStringLiteral("没有此机器编号,请询问系统管理员！"), 2);
            return false;
        }
        // A till deleted on the server is a number taken back.
        forgetTill();
        return false;
    }

    if (query.FieldByName(QStringLiteral("Enabled"))->AsString() == QLatin1String("F")) {
        PosMessageBox(QStringLiteral("该机器已被停用,服务器不可以本机登录！"), 0);
        ClearMachineIdentity();
        return false;
    }
    const int maxLogId = query.FieldByName(QStringLiteral("MaxLogID"))->AsInteger();
    if (!byId && maxLogId != 0) {
        // Any count above 0 means given, however often it was registered.
        PosMessageBox(kNumberGiven, 2);
        return false;
    }
    if (byId && maxLogId == 0) {
        forgetTill();
        return false;
    }
    const int storeId = query.FieldByName(QStringLiteral("StoreID"))->AsInteger();
    if (storeId <= 0) {
        PosMessageBox(QStringLiteral("该机器对应的仓库为空，请修改后再用本机登录!"), 2);
        return false;
    }
    const QString code = query.FieldByName(QStringLiteral("Code"))->AsString();
    const int filialeId = query.FieldByName(QStringLiteral("FilialeID"))->AsInteger();
    // Refused here, before any sale, rather than when the first bill is numbered.
    for (const auto &[part, text] : { std::pair { BillCodePart::Register, code },
             std::pair { BillCodePart::Branch, QString::number(filialeId) } }) {
        const QString problem = BillCodePartProblem(part, text);
        if (!problem.isEmpty()) {
            PosMessageBox(problem, 2);
            return false;
        }
    }

    const int computerNoId = query.FieldByName(QStringLiteral("ComputerNoID"))->AsInteger();
    // The branch is in the code too, so only the branch's own tills can collide.
    // Checked when a number is given, so a till already working is not stopped.
    if (!byId) {
        QString clash;
        try {
            clash = BillCodePartClash(
                BillCodePart::Register, QStringList { code } + otherTillCodes(server, filialeId, computerNoId));
        } catch (const std::exception &) {
            PosMessageBox(QStringLiteral("读数据库错误！"), 2);
            return false;
        }
        if (!clash.isEmpty()) {
            PosMessageBox(clash, 2);
            return false;
        }
    }

    if (!ComputerNoInfo.ComputerNoCode.isEmpty() && ComputerNoInfo.ComputerNoCode != code)
        PosMessageBox(
            QStringLiteral("原机器代号") + ComputerNoInfo.ComputerNoCode + QStringLiteral("改为") + code, 0);

    ComputerNoInfo.ComputerNoID = computerNoId;
    ComputerNoInfo.FilialeID = filialeId;
    ComputerNoInfo.StoreID = storeId;
    ComputerNoInfo.ComputerNoCode = code;
    ComputerNoInfo.ComputerNoName = query.FieldByName(QStringLiteral("Name"))->AsString();
    ComputerNoInfo.StoreName = lookUpName(server,
        QStringLiteral("select Name from Store where StoreID=:StoreID"), QStringLiteral("StoreID"), storeId);
    ComputerNoInfo.FilialeName
        = lookUpName(server, QStringLiteral("select Name from FILIALEREG where FilialeID=:FilialeID"),
            QStringLiteral("FilialeID"), filialeId);
    return true;
}

bool RegisterComputerNo(platform::Database &server, int computerNoId)
{
    if (computerNoId <= 0)
        return false;
    bool stored = false;
    try {
        server.StartTransaction();
        // Taken only while still free: of two registers racing for one number
        // the second finds no free row.
        const int taken = server.execSQL(
            QStringLiteral(
                "Update ComputerNo set MaxLogID=1 where ComputerNoID=:ComputerNoID and MaxLogID=0"),
            { { QStringLiteral("ComputerNoID"), computerNoId } });
        if (taken != 1) {
            server.Rollback();
            PosMessageBox(kNumberGiven, 2);
            return false;
        }
        // Stored before the commit, so a number is never given to a register
        // that does not remember it.
        if (!WriteMachineIdentity()) {
            server.Rollback();
            return false;
        }
        stored = true;
        server.Commit();
        return true;
    } catch (const platform::EDBEngineError &e) {
        if (server.Connected() && server.InTransaction()) {
            try {
                server.Rollback();
            } catch (...) {
                // The error shown below is the one that matters.
            }
        }
        if (stored)
            ClearMachineIdentity();
        corelink::EDBEngineErrorHandler(e, false);
        return false;
    }
}

QString AskComputerNo()
{
    TComputerNo_Frm dialog;
    if (posHost().execDialog(dialog) != QDialog::Accepted)
        return {};
    return dialog.number();
}

bool EnsureMachineIdentity(platform::Database &server, const QString &tillNumber)
{
    const QString given = tillNumber.trimmed();
    if (ReadMachineIdentity()) {
        if (!bOnline)
            return true;
        if (ValidateComputerNo(server, ComputerNoInfo.ComputerNoCode, true)) {
            WriteMachineIdentity();
            if (!given.isEmpty() && given != ComputerNoInfo.ComputerNoCode) {
                PosMessageBox(QStringLiteral("本机已注册为机器编号%1,不能再注册为%2!请询问系统管理员！")
                                  .arg(ComputerNoInfo.ComputerNoCode, given),
                    2);
                return false;
            }
            return true;
        }
        // Unreachable server or a till to fix on the server: keep working with the stored identity.
        if (ComputerNoInfo.ComputerNoID >= 0)
            return true;
    }
    if (!bOnline)
        return false;

    PosMessageBox(QStringLiteral("该机器需要在服务器上注册，请询问系统管理员。"), 0);
    bool registered = false;
    // A number given beforehand answers the box, once.
    for (int asked = 0; asked < (given.isEmpty() ? 4 : 1) && !registered && bOnline; ++asked) {
        const QString number = given.isEmpty() ? AskComputerNo() : given;
        if (!ValidateComputerNo(server, number, false))
            continue;
        registered = RegisterComputerNo(server, ComputerNoInfo.ComputerNoID);
        if (!registered) {
            // A checked number that could not be registered is not this register's.
            ResetComputerNoInfo(ComputerNoInfo);
        }
    }
    if (registered && bOnline)
        return true;
    PosMessageBox(QStringLiteral("注册失败！"), 2);
    return false;
}

bool SetupStandAloneIdentity(platform::Database &server)
{
    try {
        ComputerNoInfo.ComputerNoID = 0;
        ComputerNoInfo.ComputerNoCode = QStringLiteral("000");
        ComputerNoInfo.ComputerNoName.clear();
        ComputerNoInfo.FilialeID = platform::StrToInt(GetAccountOption(QStringLiteral("FILIALEID")));
        const QString branchProblem
            = BillCodePartProblem(BillCodePart::Branch, QString::number(ComputerNoInfo.FilialeID));
        if (!branchProblem.isEmpty()) {
            PosMessageBox(branchProblem, 2);
            return false;
        }

        QSqlQuery state = server.run(QStringLiteral("Select POSStoreID From AccountState"));
        ComputerNoInfo.StoreID = state.next() ? state.value(0).toInt() : 0;
        if (ComputerNoInfo.StoreID <= 0) {
            PosMessageBox(QStringLiteral("POS前台没有对应的仓库！"), 2);
            return false;
        }
        if (iAccType == 1 || iAccType == 2) {
            ComputerNoInfo.FilialeName.clear();
        } else if (iAccType == 3) {
            QSqlQuery branch = server.run(QStringLiteral("Select Name From FilialeReg order by FilialeID"));
            ComputerNoInfo.FilialeName = branch.next() ? branch.value(0).toString() : QString();
        }
        QSqlQuery store = server.run(QStringLiteral("Select Name From Store where StoreID=:StoreID"),
            { { QStringLiteral("StoreID"), ComputerNoInfo.StoreID } });
        ComputerNoInfo.StoreName = store.next() ? store.value(0).toString() : QString();
        return true;
    } catch (const platform::Exception &e) {
        PosMessageBox(QStringLiteral("读机器、仓库信息时出现错误！信息为：") + e.message(), 2);
        return false;
    }
}

} // namespace posdata
