/*
 * Turns a server name into an Endpoint, which is either a directory of SQLite files or a
 * PostgreSQL host with port and login. resolve first looks the name up in the table built by the
 * constructor, then gives the listed value, or the name itself when nothing is listed, to
 * parseTarget. That method tries the forms in a fixed order: local names, SQLite directories,
 * PostgreSQL URLs and last a bare host. Whatever fits none of them is thrown as a
 * server-unreachable error.
 */
#include "platform/db/serverresolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostInfo>
#include <QUrl>

namespace platform {

namespace {

// The address without "user:password@", so no error text or log carries the password.
QString withoutUserInfo(const QString &target)
{
    const int at = target.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return target;
    const int scheme = target.indexOf(QLatin1String("://"));
    // Without a scheme before the '@' the cut starts at 0, so "u:p@h" becomes "h".
    const int start = scheme >= 0 && scheme < at ? scheme + 3 : 0;
    return target.left(start) + target.mid(at + 1);
}

} // namespace

QString Endpoint::describe() const
{
    if (isSQLite())
        return QStringLiteral("sqlite:%1").arg(directory);
    return QStringLiteral("postgresql://%1@%2:%3").arg(user, host).arg(port);
}

// Names that differ only in case fall on one key, and the later in QMap order replaces the
// earlier: of "Main" and "main", the value of "main" stays.
ServerResolver::ServerResolver(const QMap<QString, QString> &servers, const QString &home)
    : m_home(home)
{
    // Server names are looked up without regard to letter case, as aliases were.
    for (auto it = servers.cbegin(); it != servers.cend(); ++it)
        m_servers.insert(it.key().trimmed().toUpper(), it.value().trimmed());
}

QString ServerResolver::home() const
{
    if (!m_home.isEmpty())
        return m_home;
    const QString env = qEnvironmentVariable("TAVOR_HOME");
    if (!env.isEmpty())
        return env;
    return QCoreApplication::applicationDirPath();
}

bool ServerResolver::isLocalName(const QString &name)
{
    const QString n = name.trimmed();
    return n.isEmpty() || n == QLatin1String(".") || n.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0
        || n.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0;
}

Endpoint ServerResolver::resolve(const QString &serverName) const
{
    const QString key = serverName.trimmed().toUpper();
    const auto it = m_servers.constFind(key);
    // The list comes first, so an entry can redirect even "." or this computer's name. An entry
    // with an empty value counts as unlisted. The value found is parsed and not looked up again,
    // so one entry cannot point to another.
    if (it != m_servers.cend() && !it.value().isEmpty())
        return parseTarget(it.value());
    return parseTarget(serverName.trimmed());
}

Endpoint ServerResolver::parseTarget(const QString &target) const
{
    auto unreachable = [&](const QString &why) {
        return EDBEngineError(DBIERR_SERVERUNREACHABLE, EDBEngineError::standardText(DBIERR_SERVERUNREACHABLE),
                              QStringLiteral("%1: %2").arg(why, withoutUserInfo(target)));
    };

    Endpoint ep;
    // This also sees values from the list, so an entry set to "." leads to the local data
    // directory.
    if (isLocalName(target)) {
        ep.engine = Engine::SQLite;
        ep.directory = QDir(home()).filePath(QStringLiteral("Data"));
        return ep;
    }
    if (target.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        ep.engine = Engine::SQLite;
        // 7 is the length of "sqlite:". "sqlite:books" gives "books", which is then placed under
        // home().
        ep.directory = target.mid(7);
        if (ep.directory.isEmpty())
            throw unreachable(QStringLiteral("no directory given"));
        if (QDir::isRelativePath(ep.directory))
            ep.directory = QDir(home()).filePath(ep.directory);
        return ep;
    }
    if (target.startsWith(QLatin1Char('/'))) {
        ep.engine = Engine::SQLite;
        ep.directory = target;
        return ep;
    }

    ep.engine = Engine::PostgreSQL;
    if (target.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || target.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        const QUrl url(target, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            throw unreachable(QStringLiteral("malformed server address"));
        // Nothing after the port is read: a query would look like a setting that is taken.
        if (url.hasQuery() || url.hasFragment())
            throw unreachable(QStringLiteral("a server address takes no query"));
        ep.host = url.host();
        ep.port = url.port(5432);
        // Percent escapes are decoded, so a password containing '@' can be written as "p%40ss" and
        // arrives as "p@ss".
        ep.user = url.userName(QUrl::FullyDecoded);
        ep.password = url.password(QUrl::FullyDecoded);
        return ep;
    }

    // host[:port]; a bracketed IPv6 address keeps its colons.
    QString host = target;
    QString port;
    if (host.startsWith(QLatin1Char('['))) {
        // "[::1]:5433" has its bracket at 4, so the port part is ":5433" and the host "::1"; the
        // leading colon is dropped last.
        const int close = host.indexOf(QLatin1Char(']'));
        if (close < 0)
            throw unreachable(QStringLiteral("malformed server address"));
        port = host.mid(close + 1);
        host = host.mid(1, close - 1);
        if (!port.isEmpty() && !port.startsWith(QLatin1Char(':')))
            throw unreachable(QStringLiteral("malformed server address"));
        port = port.mid(1);
    } else if (host.count(QLatin1Char(':')) == 1) {
        // Just one colon separates a port. An unbracketed "::1" has two and stays whole as the
        // host.
        port = host.section(QLatin1Char(':'), 1);
        host = host.section(QLatin1Char(':'), 0, 0);
    }
    // A login belongs in a postgresql:// address; here it would be taken for the host.
    if (host.isEmpty() || host.contains(QLatin1Char('/')) || host.contains(QLatin1Char(' '))
        || host.contains(QLatin1Char('@')))
        throw unreachable(QStringLiteral("malformed server address"));
    ep.host = host;
    // With no port, or only a trailing colon as in "db1:", the Endpoint keeps its default of 5432.
    if (!port.isEmpty()) {
        bool ok = false;
        const int p = port.toInt(&ok);
        if (!ok || p <= 0 || p > 65535)
            throw unreachable(QStringLiteral("malformed port"));
        ep.port = p;
    }
    return ep;
}

} // namespace platform
