/*
 * Reads and writes the login settings of the registration database, points a database object at it
 * and checks an account's password against its UserReg row. A caller reads the settings, hands
 * them to setUserRegTarget, opens the database itself and then calls matchUserRegAccount. That
 * fetches the row by name and passes its key, salt and iteration count to userRegPasswordMatches,
 * which derives a key from the typed password and compares the two.
 */
#include "corelink/userreg.h"

#include "corelink/dbhelpers.h"
#include "corelink/regsettings.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QSqlQuery>

namespace corelink {

namespace {

const QString kVantrelKey = QStringLiteral("\\SOFTWARE\\Vantrel");
const QString kServerValue = QStringLiteral("UserRegServer");
const QString kDatabaseValue = QStringLiteral("UserRegDatabase");
const QString kLoginValue = QStringLiteral("UserRegLogin");
const QString kPasswordValue = QStringLiteral("UserRegPassword");

constexpr int kKeyLength = 32;
// Far above what an account is stored with; a row asking more would stall the caller.
constexpr int kMaxIterations = 10'000'000;
// Below these a stolen table could be guessed cheaply; such a row matches no password.
constexpr int kMinIterations = 100'000;
constexpr int kMinSaltBytes = 16;

// An empty text passes, so callers must check the decoded size; an odd number of digits fails, as
// a byte takes two. The test is needed because QByteArray::fromHex skips invalid characters
// silently, and a damaged value would decode to something else.
bool isHex(const QString &text)
{
    for (QChar c : text) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return false;
    }
    return text.size() % 2 == 0;
}

} // namespace

UserRegSettings readUserRegSettings()
{
    UserRegSettings settings;
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    if (reg.OpenKeyReadOnly(kVantrelKey)) {
        settings.server = reg.ReadString(kServerValue).trimmed();
        settings.database = reg.ReadString(kDatabaseValue).trimmed();
    }
    if (settings.database.isEmpty())
        settings.database = QStringLiteral("sqlrididividade");
    settings.user = ReadWordFromReg(kLoginValue);
    settings.password = ReadWordFromReg(kPasswordValue);
    return settings;
}

void writeUserRegSettings(const UserRegSettings &settings)
{
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    reg.OpenKey(kVantrelKey, true);
    reg.WriteString(kServerValue, settings.server);
    reg.WriteString(kDatabaseValue, settings.database);
    WriteWordToReg(settings.user, kLoginValue);
    WriteWordToReg(settings.password, kPasswordValue);
}

QByteArray userRegKey(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, kKeyLength);
}

bool userRegPasswordMatches(
    const QString &password, const QString &keyHex, const QString &saltHex, int iterations)
{
    // Runs before the derivation, so a row asking 2,000,000,000 iterations costs no time. A null
    // count reads as 0 and fails here too.
    if (iterations < kMinIterations || iterations > kMaxIterations || !isHex(keyHex) || !isHex(saltHex))
        return false;
    const QByteArray stored = QByteArray::fromHex(keyHex.toLatin1());
    const QByteArray salt = QByteArray::fromHex(saltHex.toLatin1());
    // The key must be exactly 64 hex digits, the salt at least 32. The fixed key length also keeps
    // stored.at(i) in range below.
    if (stored.size() != kKeyLength || salt.size() < kMinSaltBytes)
        return false;
    const QByteArray derived = userRegKey(password, salt, iterations);
    // Every byte is compared, so the time says nothing about where they differ.
    unsigned char diff = 0;
    for (int i = 0; i < kKeyLength; ++i)
        diff |= static_cast<unsigned char>(stored.at(i) ^ derived.at(i));
    return diff == 0;
}

void setUserRegTarget(platform::Database &database, const UserRegSettings &settings)
{
    setDatabaseTarget(database, settings.server, settings.database, settings.user, settings.password);
}

std::optional<QString> matchUserRegAccount(
    const platform::Database &database, const QString &account, const QString &password)
{
    QSqlQuery q = database.run(
        QStringLiteral("select upassword, usalt, uiterations, sIP from UserReg where username = :name"),
        { { QStringLiteral("name"), account } });
    std::optional<QString> address;
    // Only the first row is looked at. A null address becomes an empty string, which keeps a
    // matching account without an address apart from a failed match.
    if (q.next()
        && userRegPasswordMatches(password, q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()))
        address = q.value(3).toString();
    q.finish();
    return address;
}

} // namespace corelink
