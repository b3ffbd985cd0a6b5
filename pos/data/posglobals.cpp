/*
 * Holds the register's settings and session state as plain globals with their start values, and
 * works out where the program directory and "Set.ini" are. The two path functions prefer the
 * globals when set and otherwise fall back to the program home.
 */
#include "pos/data/posglobals.h"

#include "corelink/edition.h"
#include "platform/settings/paths.h"

#include <QDir>

namespace posdata {

// Computed when the program starts, not a constant; resetPosGlobals asks IsNetWork() again.
bool bOnline = !corelink::IsNetWork();
QString asLocalServer = QStringLiteral(".");
QString asSQLLoginPFR;
QString asSQLPasswordPFR;
QString asServerName = QStringLiteral(".");

int iAccountBooksID = 0;
QString asAccountBooksName;
QString asAccountBooksGUID;

QString asWeightPreCode;
bool bPosClientCommodityName = false;
bool bWeightIsAmount = false;
int iAccType = 0;

int iPosYear = 0;
int iPosMonth = 0;

QString asExeDir;
QString asSetIniFile;

int iServerPort = 0;
int iWaitTicks = 0;
QString asServerMainDir;

std::array<QString, 2> asPrintModeNames = {QStringLiteral("整张打印"), QStringLiteral("逐条打印")};

// Repeats the initialisers above by hand, so a new global or a changed start value must be entered
// in both places.
void resetPosGlobals()
{
    bOnline = !corelink::IsNetWork();
    asLocalServer = QStringLiteral(".");
    asSQLLoginPFR.clear();
    asSQLPasswordPFR.clear();
    asServerName = QStringLiteral(".");
    iAccountBooksID = 0;
    asAccountBooksName.clear();
    asAccountBooksGUID.clear();
    asWeightPreCode.clear();
    bPosClientCommodityName = false;
    bWeightIsAmount = false;
    iAccType = 0;
    iPosYear = 0;
    iPosMonth = 0;
    asExeDir.clear();
    asSetIniFile.clear();
    iServerPort = 0;
    iWaitTicks = 0;
    asServerMainDir.clear();
    asPrintModeNames = {QStringLiteral("整张打印"), QStringLiteral("逐条打印")};
}

QString exeDir()
{
    // Returned as it stands: a value set without its trailing separator would make setIniFileName
    // join the directory and "Set.ini" into one name.
    if (!asExeDir.isEmpty())
        return asExeDir;
    return QDir::toNativeSeparators(platform::programHome()) + QDir::separator();
}

QString setIniFileName()
{
    if (!asSetIniFile.isEmpty())
        return asSetIniFile;
    return exeDir() + QStringLiteral("Set.ini");
}

} // namespace posdata
