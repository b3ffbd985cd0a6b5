/*
 * Turns the options a shop was set up with back into a bash command line that an operator can run
 * to renew its logins. SetupOptions::stored collects them from the settings, keeping the login
 * names and dropping the passwords read with them, and repairLoginsCommand appends each one that
 * is not empty. Nothing is run or written here.
 */
#include "server/setupcommand.h"

#include "corelink/regsettings.h"
#include "server/serversettings.h"

#include <QRegularExpression>
#include <QStringList>

namespace server {

QString shellWord(const QString &word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@%+=,-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    // Inside single quotes a shell has no escape, so each quote closes the word, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'. An empty word comes out as '' and still
    // counts as an argument.
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QStringLiteral("'%1'").arg(quoted);
}

SetupOptions SetupOptions::stored()
{
    SetupOptions options;
    // The set-up takes a host name or IPv4 address, a port perhaps; "." (this computer's
    // database server) or an address of its own was not its doing.
    static const QRegularExpression aliasName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*(:[0-9]{1,5})?$"));
    // The default "." fails the pattern's first character, so the alias stays empty and --alias is
    // left out; "shop-pc:5433" passes.
    const QString name = ServerSettings().sqlServerName().trimmed();
    if (aliasName.match(name).hasMatch())
        options.alias = name;
    options.databasePrefix = corelink::GetDatabasePrefix();
    options.serverRole = ServerSettings::serverLogin().login;
    options.registerRole = ServerSettings::registerLogin().login;
    options.reportRole = ServerSettings::reportLogin().login;
    return options;
}

QString repairLoginsCommand(const QString &postgres, const QString &home, const QString &settingsRoot,
    const SetupOptions &options)
{
    QStringList words { QStringLiteral("bash scripts/setup-postgres --postgres"), shellWord(postgres),
        QStringLiteral("--home"), shellWord(home), QStringLiteral("--settings-root"), shellWord(settingsRoot) };
    const auto add = [&words](const char *option, const QString &value) {
        if (!value.isEmpty())
            words << QLatin1String(option) << shellWord(value);
    };
    add("--alias", options.alias);
    add("--database-prefix", options.databasePrefix);
    add("--server-role", options.serverRole);
    add("--register-role", options.registerRole);
    add("--report-role", options.reportRole);
    words << QStringLiteral("--repair-logins");
    return words.join(u' ');
}

} // namespace server
