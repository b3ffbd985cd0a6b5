/*
 * Defines the one copy of the process-wide variables and takes the text ones through start-up and
 * shut-down. Both setPublicGlobals and releasePublicGlobals go through clearTexts, which walks a
 * table of pointers to the strings; the first then fills in the few texts that have a start-up
 * value. Neither resets the numbers, except that start-up zeroes UpgBillTime again.
 */
#include "corelink/globals.h"

#include "corelink/edition.h"
#include "corelink/unitwork.h"

namespace corelink {

QString gDefaultDatabaseName;
QString asProductionName;
QString asVersionNumber;
QString asMainCaption;
QString asSQLLogin;
QString asSQLPassword;
QString asServerRegGUID;
QString PassWord;

double DefaultTaxRate = 17.0;
qint16 DefaultStoreID = 1;
qint16 DefaultBillKindID = 1;
qint32 WTaxRate = 30;
qint32 WCommodityAmt = 77;
qint32 WTaxAmt = 77;
qint32 WTaxPrice = 64;

qint32 iUserID = 0;
qint32 iSysManager = 0;
qint32 AccountID = 0;
bool bSdiServerFlag = false;
QString DesignStyleVersion;
QString asUserName;

QString asDataDirectory;
QString asAccountFileName;
QString asDesignStyleDirectory;
QString asBackupDirectory;
QString IBRootDirectory;
QString IBServerDirectory;
QString asAccountBooksDBName;
QString ServerName;
QString asTempDirectory;
QString asMainDBDir;
QString asCurrDirectory;

QString LocalComputerName;
QString LocalComputerIP;
QString LocalUserName;
qint32 LocalPort = 0;

AccountBooksRecord AccountBooksData;
std::array<QString, 19> ReservedSub;
quintptr hPalette = 0;
SystemTimeRecord SysTime;
SystemTimeRecord ServerTime;
double UpgBillTime = 0;

namespace {

// Every text global, so start-up and shut-down treat them alike.
QString *const kTexts[] = {
    &gDefaultDatabaseName,
    &asProductionName,
    &asVersionNumber,
    &asMainCaption,
    &asSQLLogin,
    &asSQLPassword,
    &asServerRegGUID,
    &PassWord,
    &DesignStyleVersion,
    &asUserName,
    &asDataDirectory,
    &asAccountFileName,
    &asDesignStyleDirectory,
    &asBackupDirectory,
    &IBRootDirectory,
    &IBServerDirectory,
    &asAccountBooksDBName,
    &ServerName,
    &asTempDirectory,
    &asMainDBDir,
    &asCurrDirectory,
    &LocalComputerName,
    &LocalComputerIP,
    &LocalUserName,
};

// A text global left out of kTexts would keep its old value across a shut-down and restart.
// ReservedSub is an array of strings, so it needs the second loop.
void clearTexts()
{
    for (QString *text : kTexts)
        text->clear();
    for (QString &text : ReservedSub)
        text.clear();
}

} // namespace

namespace detail {

void setPublicGlobals()
{
    // Texts that get no value below, such as asSQLPassword, would otherwise carry over from an
    // earlier run.
    clearTexts();
    gDefaultDatabaseName = QStringLiteral("StartupDB");
    asProductionName = GetProductName();
    asVersionNumber = QStringLiteral("9.14");
    // Built from the two texts set above, so it must come after them: a product name "X" gives " X
    // V9.14".
    asMainCaption = QLatin1Char(' ') + asProductionName + QStringLiteral(" V") + asVersionNumber;
    asSQLLogin = QStringLiteral("sa");
    UpgBillTime = 0;
}

void releasePublicGlobals()
{
    clearTexts();
}

} // namespace detail

} // namespace corelink
