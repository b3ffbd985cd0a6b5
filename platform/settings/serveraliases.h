#pragma once

#include <QMap>
#include <QString>

namespace platform {

// Database server aliases of this machine: section "Servers" of "Servers.ini"
// in the settings root, name=target, as ServerResolver takes them. Every
// program of the machine (register, server) resolves names through this one file.
QMap<QString, QString> serverAliases();

} // namespace platform
