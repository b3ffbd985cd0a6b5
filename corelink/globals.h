#pragma once

#include "corelink/corelink_export.h"

#include <QString>
#include <array>

// Globals every module of a process shares: one copy, in this library. The
// texts get their start-up values from Public::Initialize (units.h) and are
// released by the shut-down that matches it; the numbers start as written.

namespace corelink {

// The current account book's settings, written by the host.
struct AccountBooksRecord
{
    qint32 BookKind = 0;
    quint16 PeriodYear = 0;
    quint16 PeriodMonth = 0;
    bool AllowComboAddNew = false;
};

// A system time record: every part 16 bits.
struct SystemTimeRecord
{
    quint16 wYear = 0;
    quint16 wMonth = 0;
    quint16 wDayOfWeek = 0;
    quint16 wDay = 0;
    quint16 wHour = 0;
    quint16 wMinute = 0;
    quint16 wSecond = 0;
    quint16 wMilliseconds = 0;
};

CORELINK_EXPORT extern QString gDefaultDatabaseName; // "StartupDB"
CORELINK_EXPORT extern QString asProductionName; // GetProductName()
CORELINK_EXPORT extern QString asVersionNumber; // "9.14"
CORELINK_EXPORT extern QString asMainCaption; // " " + name + " V" + version
CORELINK_EXPORT extern QString asSQLLogin; // "sa"
CORELINK_EXPORT extern QString asSQLPassword;
CORELINK_EXPORT extern QString asServerRegGUID;
CORELINK_EXPORT extern QString PassWord;

CORELINK_EXPORT extern double DefaultTaxRate; // 17.0
CORELINK_EXPORT extern qint16 DefaultStoreID; // 1
CORELINK_EXPORT extern qint16 DefaultBillKindID; // 1
CORELINK_EXPORT extern qint32 WTaxRate; // 30
CORELINK_EXPORT extern qint32 WCommodityAmt; // 77
CORELINK_EXPORT extern qint32 WTaxAmt; // 77
CORELINK_EXPORT extern qint32 WTaxPrice; // 64

CORELINK_EXPORT extern qint32 iUserID;
CORELINK_EXPORT extern qint32 iSysManager;
CORELINK_EXPORT extern qint32 AccountID;
CORELINK_EXPORT extern bool bSdiServerFlag;
CORELINK_EXPORT extern QString DesignStyleVersion;
CORELINK_EXPORT extern QString asUserName;

CORELINK_EXPORT extern QString asDataDirectory;
CORELINK_EXPORT extern QString asAccountFileName;
CORELINK_EXPORT extern QString asDesignStyleDirectory;
CORELINK_EXPORT extern QString asBackupDirectory;
CORELINK_EXPORT extern QString IBRootDirectory;
CORELINK_EXPORT extern QString IBServerDirectory;
CORELINK_EXPORT extern QString asAccountBooksDBName;
CORELINK_EXPORT extern QString ServerName;
CORELINK_EXPORT extern QString asTempDirectory;
CORELINK_EXPORT extern QString asMainDBDir;
CORELINK_EXPORT extern QString asCurrDirectory;

CORELINK_EXPORT extern QString LocalComputerName;
CORELINK_EXPORT extern QString LocalComputerIP;
CORELINK_EXPORT extern QString LocalUserName;
CORELINK_EXPORT extern qint32 LocalPort;

CORELINK_EXPORT extern AccountBooksRecord AccountBooksData;
CORELINK_EXPORT extern std::array<QString, 19> ReservedSub;
CORELINK_EXPORT extern quintptr hPalette;
CORELINK_EXPORT extern SystemTimeRecord SysTime;
CORELINK_EXPORT extern SystemTimeRecord ServerTime;
// Days since 30 December 1899, as the old date-time type counted.
CORELINK_EXPORT extern double UpgBillTime;

} // namespace corelink
