#pragma once

#include <QString>
#include <array>

// The register's process-wide state. Everything runs on the window thread.
// The SQL login of the account-book server lives in Corelink's globals
// (corelink::asSQLLogin, corelink::asSQLPassword); the register uses those.

namespace posdata {

// The account-book databases are in use; false means selling into the local database.
extern bool bOnline;
// The register's own database server and its login.
extern QString asLocalServer;
extern QString asSQLLoginPFR;
extern QString asSQLPasswordPFR;
// Server of the account-book databases.
extern QString asServerName;

// The account book in use.
extern int iAccountBooksID;
extern QString asAccountBooksName;
extern QString asAccountBooksGUID;

// Options of the account book.
extern QString asWeightPreCode;
extern bool bPosClientCommodityName;
extern bool bWeightIsAmount;
extern int iAccType;

// The sales period of the registers.
extern int iPosYear;
extern int iPosMonth;

// Program directory with a trailing separator, and its "Set.ini".
extern QString asExeDir;
extern QString asSetIniFile;

extern int iServerPort;
extern int iWaitTicks;
extern QString asServerMainDir;

// Index 0 whole ticket, 1 line by line.
extern std::array<QString, 2> asPrintModeNames;

// Puts every global back to its start value (the unit's start).
void resetPosGlobals();

// The "Set.ini" the register uses: asSetIniFile, else the one in the program home.
QString setIniFileName();
// The program directory with a trailing separator: asExeDir, else the program home.
QString exeDir();

} // namespace posdata

namespace posdata {

// Session names of the data module's databases; helpers find them by these.
inline QString dbServerAlias() { return QStringLiteral("DbServer"); }
inline QString dbDataSetAlias() { return QStringLiteral("DbDataSet"); }
inline QString dbLocalAlias() { return QStringLiteral("DBLocal"); }

} // namespace posdata
