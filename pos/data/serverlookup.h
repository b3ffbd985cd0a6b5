#pragma once

#include "platform/exception.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The look-up of an account-book server's current address in the central
// registration database (table UserReg), where servers on lines with a
// changing address publish it under an account name.

namespace posdata {

// The look-up cannot be made (no registration server configured).
class EServerLookup : public platform::Exception
{
public:
    using Exception::Exception;
    ~EServerLookup() override;
};

// Where the registration database is and how to log in. Settings of the
// machine (under "SOFTWARE\Vantrel" of the local machine): "UserRegServer"
// (a server name, resolved through the server aliases), "UserRegDatabase"
// (default "sqlrididividade"), and the login "UserRegLogin"/"UserRegPassword"
// scrambled like the SQL login. None of them is built into the program.
struct UserRegSettings
{
    QString server;
    QString database;
    QString user;
    QString password;
};
UserRegSettings readUserRegSettings();
void writeUserRegSettings(const UserRegSettings &settings);

// The stored key of an account password: PBKDF2-HMAC-SHA256 of its UTF-8
// bytes, 32 bytes.
QByteArray userRegKey(const QString &password, const QByteArray &salt, int iterations);
// The password against a row's hex key, hex salt and iteration count, in
// constant time; false for a row that is damaged, asks an absurd count, or is
// weak (under 100,000 iterations or under 16 bytes of salt).
bool userRegPasswordMatches(
    const QString &password, const QString &keyHex, const QString &saltHex, int iterations);

// The published address of the account, or none when the account is unknown
// or the password wrong. The name is bound as a parameter and the password
// only ever compared in the program. Connection and query errors propagate
// (EDBEngineError); a missing configuration raises EServerLookup.
std::optional<QString> lookUpServerAddress(const QString &account, const QString &password);

} // namespace posdata
