/*
 * Hands the maintenance package its inputs and runs it inside this process.
 * RunAccountBookMaintenance tries the candidate library names in turn, resolves the entry point,
 * builds the parameter list from the corelink globals, makes one call and unloads the library
 * again. Failures to load or resolve come back as text; what the call itself returned is not
 * passed on.
 */
#include "server/maintenance.h"

#include "corelink/edition.h"
#include "corelink/globals.h"
#include "platform/db/sqlparams.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace server {

void fillMaintenanceParams(platform::TParams &params)
{
    using namespace corelink;
    // Network flag, dash, product number: product 7 on a network gives "1-7", otherwise "0-7".
    const QString appVersion = QString::fromLatin1(IsNetWork() ? "1-" : "0-") + QString::number(GetCurrentProductID());
    const QList<QPair<const char *, QVariant>> inputs = {
        { "asAccountBooksDBName", QString() },
        { "asCurAccDBName", QString() },
        { "asMainDBDir", asMainDBDir },
        { "asCurrDirectory", asCurrDirectory },
        { "asDataDirectory", asDataDirectory },
        { "asDesignStyleDirectory", asDesignStyleDirectory },
        { "asTempDirectory", asTempDirectory },
        { "asBackupDirectory", asBackupDirectory },
        { "asSQLLogin", asSQLLogin },
        { "asSQLPassword", asSQLPassword },
        { "asAppVersion", appVersion },
        { "asProductionName", asProductionName },
        { "asVersionNumber", asVersionNumber },
        { "asAccountBooksName", QString() },
        { "asCorpName", QString() },
        { "ServerName", QString() },
        { "IBServerDirectory", QVariant() },
        { "LocalComputerIP", QString() },
    };
    // A list used before would otherwise keep its old parameters in front of these.
    params.Clear();
    for (const auto &[name, value] : inputs) {
        platform::TParam &p = params.CreateParam(platform::ftString, QString::fromLatin1(name), platform::ptInput);
        // The parameter is created either way, so the positions hold; an entry made from
        // QVariant() just gets no value.
        if (!value.isNull())
            p.setAsString(value.toString());
    }
    params.CreateParam(platform::ftString, QStringLiteral("Result"), platform::ptOutput);
}

QStringList maintenancePackageCandidates()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return { QDir(dir).filePath(QStringLiteral("Ledgerkeep")), QDir(dir).filePath(QStringLiteral("../lib/Ledgerkeep")),
        QStringLiteral("Ledgerkeep") };
}

bool RunAccountBookMaintenance(int mode, QString *error, const QStringList &candidates)
{
    // A list given by the caller replaces the default places, it does not add to them.
    const QStringList names = candidates.isEmpty() ? maintenancePackageCandidates() : candidates;
    QLibrary library;
    QString reason;
    for (const QString &name : names) {
        library.setFileName(name);
        if (library.load())
            break;
        // Overwritten on each miss, so the caller reads the reason of the last name tried.
        reason = library.errorString();
    }
    if (!library.isLoaded()) {
        if (error)
            *error = reason;
        return false;
    }
    auto upgrade = reinterpret_cast<UpgradeFunction>(library.resolve("Upgrade"));
    if (!upgrade) {
        if (error)
            *error = library.errorString();
        library.unload();
        return false;
    }
    platform::TParams params;
    fillMaintenanceParams(params);
    // True below means the entry was called, not that its work succeeded.
    upgrade(mode, &params);
    library.unload();
    return true;
}

} // namespace server
