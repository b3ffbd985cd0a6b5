#include "pos/data/accountbooklock.h"

#include "corelink/edition.h"
#include "corelink/exclusivelock.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"

namespace posdata {

QString asComputerNoIP;

namespace {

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

bool LockAccountBook(platform::Database &concourse, const QString &mode, bool take, bool show)
{
    asComputerNoIP = currentComputerNoIP();
    const std::optional<corelink::LockKind> kind = corelink::lockKindFromName(mode);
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
            return false;
        const corelink::LockResult result = store.tryTake(
            asComputerNoIP, iAccountBooksID, *kind, corelink::ExclusiveLockStore::standardRule(*kind));
        if (!result.taken && show)
            PosMessageBox(result.refusal, 1);
        return result.taken;
    } catch (const std::exception &) {
        return false;
    }
}

bool confirmAccountBookShare(platform::Database &concourse)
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
    return LockAccountBook(concourse, QStringLiteral("ACCSHARE"), true, true);
}

} // namespace posdata
