#pragma once

#include <QString>

// The server's shared values. The texts themselves are Corelink's globals
// (asProductionName, asVersionNumber, asSQLLogin, the folders), so every module
// of the process sees the same ones; this unit sets them and holds the small
// helpers every part of the server uses.

namespace server {

// Sets asCurrDirectory (the home, no trailing separator) and the folders below
// it (each with a trailing separator): asMainDBDir, asDataDirectory ("Data/"),
// asDesignStyleDirectory ("DataModule/"), asTempDirectory ("Temp/") and
// asBackupDirectory ("BackUp/"). Temp and BackUp are created.
void SetServerDirectories(const QString &home);

// asProductionName + "服务器": window caption, tray hint and dialog captions.
QString serverCaption();

// asProductionName + "网络版", unless the name ends with "网络版" already.
QString infoCaption();
// Information box owned by the application: caption infoCaption(), OK.
void ShowInfo(const QString &text);

// Prefix of the served database names ("TS8112_1_").
QString DatabasePrefix();
// The account-book index database and the sample account book.
QString dataConcourseName();
QString sampleBookName();

} // namespace server
