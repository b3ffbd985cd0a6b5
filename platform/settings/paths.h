#pragma once

#include <QString>

namespace platform {

// Where a program keeps the files that lay beside it (Set.ini, Sets.ini, data folders):
// the executable's directory, unless setProgramHome() (a --home option) or the
// environment variable TAVOR_HOME names another. Never ends in a separator.
QString programHome();
void setProgramHome(const QString &dir);

// The user's own data folder for the system's programs: $XDG_DATA_HOME/Vantrel, else
// ~/.local/share/Vantrel. Never ends in a separator.
QString userDataFolder();

// Where the registry hives and the shared INI files live: setSettingsRoot() (a command-line
// option), else TAVOR_SETTINGS_ROOT, else $XDG_CONFIG_HOME/Vantrel, else ~/.config/Vantrel.
// Never ends in a separator.
QString settingsRoot();
void setSettingsRoot(const QString &dir);

} // namespace platform
