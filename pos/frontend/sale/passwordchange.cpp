/*
 * Changes an operator's password in the databases and in the operator record held in memory.
 * PasswordChangeAllowed is the gate to pass before the dialog opens; ChangeOperatorPassword then
 * checks the entries, digests the new password and hands the digest to storePassword. That writes
 * to the server and, in the network edition, to the local copy too. The record in memory changes
 * only after the write has succeeded.
 */
#include "pos/frontend/sale/passwordchange.h"

#include "pos/data/localprocedures.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"

#include "corelink/edition.h"
#include "platform/db/database.h"
#include "platform/text/gbk.h"

namespace posfront {

// ChangeOperatorPassword does not repeat these two tests, so this has to be asked first. Off line
// is tested before the account's right, so one message at most is shown.
bool PasswordChangeAllowed(const TOperator &op)
{
    if (!posdata::bOnline) {
        posdata::PosMessageBox(QStringLiteral(" 处于单机状态，不能更改密码！"), 0);
        return false;
    }
    if (!op.bCanChangePass) {
        posdata::PosMessageBox(QStringLiteral("你不能更改密码，请联系系统管理员"), 1);
        return false;
    }
    return true;
}

namespace {

// The account book on PostgreSQL takes it through its function (the
// registers' login may not write Operator, and the function checks the old
// password itself); the register's own copy takes the plain update.
void storeDigest(platform::Database &db, bool accountBook, const QString &code, const QString &oldPassword,
    const QString &digest)
{
    const posdata::SqlCall call
        = posdata::ChangeOperatorPasswordCall(db.engine(), accountBook, code, oldPassword, digest);
    db.execSQL(call.sql, call.params);
}

bool storePassword(const QString &code, const QString &oldPassword, const QString &digest)
{
    platform::Database *server = platform::Database::find(posdata::dbServerAlias());
    platform::Database *local = platform::Database::find(posdata::dbLocalAlias());
    // When both aliases lead to the same connection, one write is enough, and a second
    // StartTransaction on it would nest.
    const bool alsoLocal = corelink::IsNetWork() && local && local != server;
    try {
        if (!server || !server->Connected())
            throw platform::Exception(QStringLiteral("server database not connected"));
        server->StartTransaction();
        if (alsoLocal)
            local->StartTransaction();
        // Both updates run before either commit, so a failure in the second one still finds the
        // first uncommitted and it can be rolled back.
        storeDigest(*server, true, code, oldPassword, digest);
        if (alsoLocal)
            storeDigest(*local, false, code, oldPassword, digest);
        server->Commit();
        if (alsoLocal)
            local->Commit();
        return true;
    } catch (const std::exception &) {
        // A connection that never began its transaction is skipped, and a failing rollback is
        // swallowed so that the other database still gets its own.
        for (platform::Database *db : { server, alsoLocal ? local : nullptr }) {
            if (db && db->InTransaction()) {
                try {
                    db->Rollback();
                } catch (const std::exception &) {
                }
            }
        }
        posdata::PosMessageBox(QStringLiteral("写数据库错误！"), 2);
        return false;
    }
}

} // namespace

PasswordChange ChangeOperatorPassword(
    TOperator &op, const QString &oldPassword, const QString &newPassword, const QString &confirmation)
{
    if (!PasswordOpens(oldPassword, op.Pass)) {
        posdata::PosMessageBox(QStringLiteral("旧密码不正确，请重新输入旧密码!"), 0);
        return PasswordChange::WrongOld;
    }
    // Ten characters pass and eleven are refused, counted in QString's UTF-16 units.
    if (newPassword.size() > MaxPasswordLength) {
        posdata::PosMessageBox(QStringLiteral("密码不能超过十位。"), 1);
        return PasswordChange::TooLong;
    }
    // Digested in GBK: a character it cannot hold would be stored as "?", and "??" would open it.
    if (const QString refusal = platform::gbkRefusal(newPassword, QStringLiteral("新密码")); !refusal.isEmpty()) {
        posdata::PosMessageBox(refusal, 1);
        return PasswordChange::Unstorable;
    }
    if (confirmation != newPassword) {
        posdata::PosMessageBox(QStringLiteral("密码确认不正确,请重新输入密码"), 1);
        return PasswordChange::Mismatch;
    }
    const QString digest = PasswordDigest(newPassword);
    if (!storePassword(op.OperatorCode, oldPassword, digest)) {
        posdata::PosMessageBox(QStringLiteral("密码修改不成功     "), 0);
        return PasswordChange::NotStored;
    }
    posdata::PosMessageBox(QStringLiteral("密码修改成功      "), 0);
    // The next check of the old password runs against op.Pass, so it must follow the stored
    // digest.
    op.Pass = digest;
    op.bMustChangePass = false;
    return PasswordChange::Changed;
}

} // namespace posfront
