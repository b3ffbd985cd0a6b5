#include "pos/data/accountbooklock.h"

#include "corelink/edition.h"
#include "corelink/exclusivelock.h"
#include "platform/db/engineerror.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"

namespace posdata {

QString asComputerNoIP;

namespace {

const QString kLockTableBusy = QStringLiteral("账套正忙（其他收款机或后台正在使用账套锁），请稍后再试！\n");
const QString kLockTableFault = QStringLiteral("不能登记本机对账套的使用！\n");
const QString kNoAddressForLock = QStringLiteral("本机与服务器的连接已断开，不能登记本机对账套的使用！");

std::function<QString()> &ipSource()
{
    static std::function<QString()> source;
    return source;
}

} // namespace

void setComputerNoIPSource(std::function<QString()> source)
{
    ipSource() = std::move(source);
}

QString currentComputerNoIP()
{
    if (!corelink::IsNetWork())
        return QStringLiteral("Client");
    return ipSource() ? ipSource()() : QString();
}

bool LockAccountBook(platform::Database &concourse, const QString &mode, bool take, bool show, QString *why)
{
    asComputerNoIP = currentComputerNoIP();
    const std::optional<corelink::LockKind> kind = corelink::lockKindFromName(mode);
    // A take that fails is no silent refusal: the sale or the upload it stops says this.
    const auto refuse = [&](const QString &text) {
        if (why)
            *why = text;
        if (show)
            PosMessageBox(text, 1);
        return false;
    };
    try {
        corelink::ExclusiveLockStore store(concourse);
        if (!take) {
            // Nothing held is nothing to release.
            if (kind && !asComputerNoIP.isEmpty())
                store.release(asComputerNoIP, *kind);
            return true;
        }
        // The register takes only these two; any other mode has nothing to do.
        if (!kind || (*kind != corelink::LockKind::AccShare && *kind != corelink::LockKind::AccLock))
            return true;
        // Without an address the row could not be told from anyone else's.
        if (asComputerNoIP.isEmpty())
            return refuse(kNoAddressForLock);
        const corelink::LockResult result = store.tryTake(
            asComputerNoIP, iAccountBooksID, *kind, corelink::ExclusiveLockStore::standardRule(*kind));
        return result.taken || refuse(result.refusal);
    } catch (const std::exception &e) {
        if (!take)
            return false;
        // Another writer holds the lock table (a busy SQLite book, a long back-office job).
        const auto *engine = dynamic_cast<const platform::EDBEngineError *>(&e);
        const bool busy = engine && engine->errorCode() == platform::DBIERR_DEADLOCK;
        return refuse((busy ? kLockTableBusy : kLockTableFault) + engineWords(e));
    }
}

bool confirmAccountBookShare(platform::Database &concourse, QString *why)
{
    try {
        const QString computer = currentComputerNoIP();
        if (!computer.isEmpty()) {
            const std::optional<corelink::LockRow> own = corelink::ExclusiveLockStore(concourse).rowOf(computer);
            // While this row stands, nobody can take the book exclusively.
            if (own && own->book == iAccountBooksID && own->holds(corelink::LockKind::AccShare))
                return true;
        }
    } catch (const std::exception &) {
        // Taking it again tells whether the table can be reached at all.
    }
    return LockAccountBook(concourse, QStringLiteral("ACCSHARE"), true, true, why);
}

} // namespace posdata
