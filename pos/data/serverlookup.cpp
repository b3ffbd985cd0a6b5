/*
 * Reads the registration settings, opens a short-lived database on them and returns what the
 * account check finds.
 */
#include "pos/data/serverlookup.h"

#include "platform/db/database.h"

namespace posdata {

EServerLookup::~EServerLookup() = default;

std::optional<QString> lookUpServerAddress(const QString &account, const QString &password)
{
    const UserRegSettings settings = readUserRegSettings();
    // Without a server name there is nothing to connect to, so this fails before any connection is
    // tried.
    if (settings.server.isEmpty())
        throw EServerLookup(QStringLiteral("没有设置注册服务器，请询问系统管理员！"));
    platform::Database db;
    corelink::setUserRegTarget(db, settings);
    db.Open();
    const std::optional<QString> address = corelink::matchUserRegAccount(db, account, password);
    db.Close();
    return address;
}

} // namespace posdata
