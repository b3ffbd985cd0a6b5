/*
 * Writes rows to the operation log and takes or releases this computer's account-book locks. Both
 * jobs turn an exception into a warning under lcOprLog and a false result. WriteLog fills one
 * parameterised insert, with its free texts cut by fitColumn. SetLock gets the database from the
 * host, leaves the decision to ExclusiveLockStore and then closes the host's cached dataset. Both
 * take the computer's identity from globals, which must be filled beforehand.
 */
#include "corelink/oprlog.h"

#include "corelink/exclusivelock.h"
#include "corelink/globals.h"
#include "corelink/interfaceregistry.h"
#include "corelink/msgboxes.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"

#include <QLoggingCategory>

namespace corelink {

Q_LOGGING_CATEGORY(lcOprLog, "corelink.oprlog")

namespace {

// The program's own exceptions carry their text as a QString, which is used directly; others offer
// only what(), read here in the local 8-bit encoding.
QString describe(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const platform::Exception *>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

// The log's columns are narrow; a longer text is cut to its column, never the row lost
// (PostgreSQL refuses the row, SQLite kept it whole). A width counts characters, as
// PostgreSQL does: a character outside the basic plane (two UTF-16 halves) is one, kept whole.
QString fitColumn(const QString &text, qsizetype width)
{
    qsizetype end = 0;
    // Each turn counts one character and moves end by two units for a surrogate pair, or by one
    // otherwise, an unpaired surrogate included. With width 2, a text of A, a pair and B ends at
    // 3: the A and the whole pair.
    for (qsizetype characters = 0; end < text.size() && characters < width; ++characters)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
    return text.left(end);
}

} // namespace

bool WriteLog(
    QChar typeCode, int operation, QChar resultCode, const QString &formName, const QString &billLevelCode)
{
    try {
        // Even creating the query stands inside the try, so a database that cannot be reached
        // costs the caller only a false result.
        platform::Query q;
        q.setDatabaseName(gDefaultDatabaseName);
        q.setSQL(QStringLiteral("insert into OprateLog (TYPEID, APPFORMNAME, OPERATION, RESULTION, "
                                "COMPUTERNAME,  COMPUTERIP, COMPUTERUSER, "
                                "PORTNO, LOGUSERNAME, BILLEVELCODE) values  (:TYPEID, :APPFORMNAME, "
                                ":OPERATION, :RESULTION, :COMPUTERNAME, "
                                ":COMPUTERIP, :COMPUTERUSER,  :PORTNO, :LOGUSERNAME, :BILLEVELCODE )"));
        q.ParamByName(QStringLiteral("TYPEID")).setAsString(QString(typeCode));
        // The widths here and below mirror the columns of OprateLog; when a column changes, its
        // number must change with it.
        q.ParamByName(QStringLiteral("APPFORMNAME")).setAsString(fitColumn(formName, 100));
        q.ParamByName(QStringLiteral("OPERATION")).setAsInteger(operation);
        q.ParamByName(QStringLiteral("RESULTION")).setAsString(QString(resultCode));
        q.ParamByName(QStringLiteral("COMPUTERNAME")).setAsString(fitColumn(LocalComputerName, 64));
        q.ParamByName(QStringLiteral("COMPUTERIP")).setAsString(fitColumn(LocalComputerIP, 40));
        q.ParamByName(QStringLiteral("COMPUTERUSER")).setAsString(fitColumn(LocalUserName, 64));
        q.ParamByName(QStringLiteral("PORTNO")).setAsInteger(LocalPort);
        q.ParamByName(QStringLiteral("LOGUSERNAME")).setAsString(fitColumn(asUserName, 40));
        q.ParamByName(QStringLiteral("BILLEVELCODE")).setAsString(fitColumn(billLevelCode, 40));
        q.ExecSQL();
        return true;
    } catch (const std::exception &e) {
        // Both texts go in through a single arg call, so a percent marker inside formName is not
        // mistaken for a place to fill.
        qCWarning(lcOprLog).noquote() << QStringLiteral("operation %1 of %2 was not logged: %3")
                                             .arg(operation)
                                             .arg(formName, describe(e));
    } catch (...) {
        qCWarning(lcOprLog).noquote()
            << QStringLiteral("operation %1 of %2 was not logged").arg(operation).arg(formName);
    }
    return false;
}

bool SetLock(const QString &lockName, bool lock, bool showMessage)
{
    try {
        // Fetched before the name is looked at, so even an unknown lock name makes this call to
        // the host.
        auto *db = GlobalCallObject<platform::Database>(
            QStringLiteral("GETACCOUNTBOOKSDB"), QStringLiteral("AccountBooksDB"));
        const std::optional<LockKind> kind = lockKindFromName(lockName);
        // An unknown name counts as success and returns before the store or the cached dataset is
        // touched.
        if (!kind)
            return true;
        ExclusiveLockStore store(*db);
        // Carries the outcome past the closing of the dataset: a refused lock still reaches that
        // step, because the host's view may be out of date then too.
        bool done = true;
        if (lock) {
            const LockResult result
                = store.tryTake(LocalComputerIP, AccountID, *kind, ExclusiveLockStore::standardRule(*kind));
            if (!result.taken) {
                if (showMessage)
                    AppShowMessage(result.refusal);
                done = false;
            }
        } else {
            // A computer with nothing to release has nothing held: that is success too.
            store.release(LocalComputerIP, *kind);
        }
        // The host's cached view of the table is stale now; it reopens it when it needs it.
        if (IsFunctionRegistered(QStringLiteral("GETSTARTUPDATASET"))) {
            // The host answers by writing RESULT into the bag, so the bag is passed by address and
            // searched after the call. A host that has not registered the function simply skips
            // this step.
            TSParams bag;
            GlobalCall(QStringLiteral("GETSTARTUPDATASET"), QStringLiteral("ExclusiveLock_T"), &bag);
            if (bag.FindValue(QStringLiteral("RESULT"))) { // names are stored upper-cased
                if (auto *ds = variantToObject<platform::DataSet>(bag.GetValue(QStringLiteral("result"))))
                    ds->Close();
            }
        }
        return done;
    } catch (const std::exception &e) {
        qCWarning(lcOprLog).noquote() << QStringLiteral("lock %1 failed: %2").arg(lockName, describe(e));
    } catch (...) {
        qCWarning(lcOprLog).noquote() << QStringLiteral("lock %1 failed").arg(lockName);
    }
    return false;
}

} // namespace corelink
