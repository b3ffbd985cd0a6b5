#pragma once

#include "corelink/corelink_export.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {
class Database;
}

// The central registration database (table UserReg): account-book servers on
// lines with a changing address publish it there under an account, and
// registers look it up by the same account. One copy of the account check for
// both sides.

namespace corelink {

// Where the registration database is and how to log in. Settings of the
// machine (under "SOFTWARE\Vantrel" of the local machine): "UserRegServer"
// (a server name, resolved through the server aliases), "UserRegDatabase"
// (default "sqlrididividade"), and the login "UserRegLogin"/"UserRegPassword"
// scrambled like the SQL login. None of them is built into the programs.
struct UserRegSettings
{
    QString server;
    QString database;
    QString user;
    QString password;
};
CORELINK_EXPORT UserRegSettings readUserRegSettings();
CORELINK_EXPORT void writeUserRegSettings(const UserRegSettings &settings);

// The stored key of an account password: PBKDF2-HMAC-SHA256 of its UTF-8
// bytes, 32 bytes.
CORELINK_EXPORT QByteArray userRegKey(const QString &password, const QByteArray &salt, int iterations);
// The password against a row's hex key, hex salt and iteration count, in
// constant time; false for a row that is damaged, asks an absurd count, or is
// weak (under 100,000 iterations or under 16 bytes of salt).
CORELINK_EXPORT bool userRegPasswordMatches(
    const QString &password, const QString &keyHex, const QString &saltHex, int iterations);

// Points the database at the registration database of the settings (the
// server name resolved through the machine's aliases and the program home).
// Closes it first when open; does not open it.
CORELINK_EXPORT void setUserRegTarget(platform::Database &database, const UserRegSettings &settings);

// On an open registration database: the published address of the account
// (empty when none was published), or none when the account is unknown or the
// password wrong. The name is bound as a parameter and the password only ever
// compared in the program. Query errors propagate (EDBEngineError).
CORELINK_EXPORT std::optional<QString> matchUserRegAccount(
    const platform::Database &database, const QString &account, const QString &password);

} // namespace corelink
