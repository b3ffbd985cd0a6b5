#pragma once

#include "corelink/bookindexes.h"
#include "server/serversettings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {
class Database;
}

namespace server {

// What a run of the set-up would store in the machine's settings; an empty
// or missing part is left as it is.
struct SettingsPlan
{
    std::optional<QString> databasePrefix;
    QList<QPair<QString, QString>> aliases; // name, target
    // The login names only: a password of the same login is the caller's to change.
    QString serverLogin;
    QString registerLogin;
    QString reportLogin;
};

// How a stored login fared against the database server.
struct LoginCheck
{
    enum class Outcome {
        Works,
        Refused,   // the server refused the login itself (name or password)
        NotChecked // no answer about the login: server unreachable, no free connection, starting up...
    };
    Outcome outcome = Outcome::Works;
    QString why; // the database and the server's own words; never the password
};

// The settings a shop on a database server needs on the server's machine:
// the server's database server name, the alias that leads it (and the
// registers' server name) to the database server, the listening port and
// the three logins. Each setter writes only what differs, so a set-up run
// twice leaves every file as the first run left it.
class ShopSetup
{
public:
    // The server's home (its "Sets.ini"); the aliases and logins live in the settings root.
    explicit ShopSetup(const QString &home);

    // Each answers whether it wrote anything.
    bool setSqlServer(const QString &name);
    // Throws platform::Exception for a name or target aliasNameProblem or
    // aliasTargetProblem refuses.
    bool setAlias(const QString &name, const QString &target);
    bool setPort(int port);
    // The machine's database prefix, put before the served databases' names
    // (empty: none). Throws platform::Exception for one databasePrefixProblem refuses.
    static bool setDatabasePrefix(const QString &prefix);
    static bool setServerLogin(const RegisterLogin &login);
    static bool setRegisterLogin(const RegisterLogin &login);
    static bool setReportLogin(const RegisterLogin &login);

    // What is wrong with a prefix, empty when nothing: at most 20 letters,
    // digits and _, so it never leads a database name out of its folder.
    static QString databasePrefixProblem(const QString &prefix);
    // What is wrong with an alias name, empty when nothing: it is what the
    // registers are given as their server, so it passes their host check.
    static QString aliasNameProblem(const QString &name);
    // What is wrong with an alias target, empty when nothing: it must resolve,
    // and carry no password (every program of the machine reads the alias file).
    static QString aliasTargetProblem(const QString &target);

    // The settings root serves one shop: its databases (the prefix) and its
    // logins. What storing `plan` would replace of them, one line each (a
    // login name, the prefix, an alias leading elsewhere); empty when nothing.
    static QStringList replacedSettings(const SettingsPlan &plan);

    // Opens the databases (default: the two served ones) with the login on the
    // server's database server.
    LoginCheck tryLogin(const RegisterLogin &login, const QStringList &databases = databaseNames()) const;

    // Every account book the index lists brought to this release's schema (columns,
    // indexes, functions, views and the rights on the functions) as the server's
    // start does, with the stored server login (a shop on SQLite needs none); the
    // registers' and the reports' logins stored are the ones the rights are for.
    // Throws platform::Exception when the index cannot be opened.
    struct BookUpToDate
    {
        QString database;
        corelink::BookUpgrade done;
    };
    struct BooksUpToDate
    {
        QList<BookUpToDate> books;
        // The database server's own functions the shop's logins may still call,
        // with every database that keeps them (corelink::stillCallableWarning).
        QString warning;
    };
    BooksUpToDate bringBooksUpToDate() const;

    // Where the login leads on the server's database server, for messages
    // ("postgresql://login@host:port"); never the password.
    QString loginTarget(const RegisterLogin &login) const;

    // The two databases the server serves: the index first, then the sample book.
    static QStringList databaseNames();

private:
    // Opened with the login; throws what the engine raised.
    void open(platform::Database &db, const RegisterLogin &login, const QString &name) const;

    QString m_home;
    ServerSettings m_settings;
};

} // namespace server
