// The settings the PostgreSQL set-up writes: read back the way the server
// reads them, written only when they differ, no password in clear.

#include "corelink/units.h"
#include "platform/exception.h"
#include "platform/settings/paths.h"
#include "platform/settings/serveraliases.h"
#include "server/shopsetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using server::RegisterLogin;
using server::ShopSetup;

// Every write replaces the file by a new one, so an unchanged inode means no write.
ino_t inode(const QString &file)
{
    // A file that cannot be examined gives 0, so one that vanishes between two calls shows up as a
    // changed number, as a replaced one does.
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

// A settings root of the test's own, for tests that need one nobody wrote in.
class FreshSettingsRoot
{
public:
    // Members are initialised before this body runs, so m_previous already holds the old root when
    // the new one takes its place.
    FreshSettingsRoot() { platform::setSettingsRoot(m_dir.path()); }
    // The old root is back in force before m_dir, destroyed after this body, deletes the folder.
    ~FreshSettingsRoot() { platform::setSettingsRoot(m_previous); }
    FreshSettingsRoot(const FreshSettingsRoot &) = delete;
    FreshSettingsRoot &operator=(const FreshSettingsRoot &) = delete;

private:
    QString m_previous = platform::settingsRoot();
    QTemporaryDir m_dir;
};

// A file that cannot be opened reads as empty bytes. Contents alone therefore do not tell a
// missing file from an empty one; inode() does, with its 0.
QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ShopSetup, StoresWhatTheServerReadsAndRewritesNothingTheSecondTime)
{
    corelink::UnitScope units;
    QTemporaryDir home;
    ShopSetup setup(home.path());
    // The three passwords share the start "s3cret", so a single search of the stored bytes further
    // down covers them all.
    const RegisterLogin serverLogin { QStringLiteral("tavor_server"), QStringLiteral("s3cret-Server") };
    const RegisterLogin registerLogin { QStringLiteral("tavor_pos"), QStringLiteral("s3cret-Pos") };
    const RegisterLogin reportLogin { QStringLiteral("tavor_report"), QStringLiteral("s3cret-Report") };
    const QString target = QStringLiteral("postgresql://db.shop.lan:5433");

    // A braced list is evaluated from left to right, so the results stand in the order of the
    // calls. Each setter answers true when it wrote and false when the stored value was already
    // the same.
    auto applyAll = [&] {
        return QList<bool> { setup.setSqlServer(QStringLiteral("till-server")),
            setup.setAlias(QStringLiteral("till-server"), target), setup.setPort(9292),
            ShopSetup::setServerLogin(serverLogin), ShopSetup::setRegisterLogin(registerLogin),
            ShopSetup::setReportLogin(reportLogin) };
    };
    // The test runs in the settings root the process already has, so six times true also needs
    // that nothing stored these same values there earlier.
    EXPECT_EQ(applyAll(), QList<bool>({ true, true, true, true, true, true }));

    // Built only after the writes and from the home folder alone, so the values are checked
    // through the class the server reads with, not through the object that stored them.
    const server::ServerSettings settings(home.path());
    EXPECT_EQ(settings.sqlServerName(), QStringLiteral("till-server"));
    EXPECT_EQ(settings.ReadServerPort(), 9292);
    EXPECT_EQ(platform::serverAliases().value(QStringLiteral("till-server")), target);
    EXPECT_EQ(server::ServerSettings::serverLogin().password, serverLogin.password);
    EXPECT_EQ(server::ServerSettings::registerLogin().login, registerLogin.login);
    EXPECT_EQ(server::ServerSettings::registerLogin().password, registerLogin.password);
    EXPECT_EQ(server::ServerSettings::reportLogin().login, reportLogin.login);
    EXPECT_EQ(server::ServerSettings::reportLogin().password, reportLogin.password);

    const QString hive = QDir(platform::settingsRoot()).filePath(QStringLiteral("machine.reg"));
    // The first and last file lie in the settings root; the middle one belongs to this home.
    const QStringList files = { hive, settings.fileName(),
        QDir(platform::settingsRoot()).filePath(QStringLiteral("Servers.ini")) };
    EXPECT_FALSE(contents(hive).contains("s3cret"));
    EXPECT_EQ(QFileInfo(hive).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // Taken after the first run and before the second. Both lists follow the order of files, so
    // one index serves all three.
    QList<QByteArray> before;
    QList<ino_t> inodes;
    for (const QString &f : files) {
        before << contents(f);
        inodes << inode(f);
    }

    EXPECT_EQ(applyAll(), QList<bool>({ false, false, false, false, false, false }));
    // Equal bytes alone would also pass if a file were rewritten with the same text; the inode
    // catches that.
    for (int i = 0; i < files.size(); ++i) {
        EXPECT_EQ(contents(files.at(i)), before.at(i)) << files.at(i).toStdString();
        EXPECT_EQ(inode(files.at(i)), inodes.at(i)) << files.at(i).toStdString();
    }

    // A changed password is stored; the login's name alone is not enough to skip it.
    EXPECT_TRUE(ShopSetup::setRegisterLogin({ registerLogin.login, QStringLiteral("other") }));
    // The login is still tavor_pos and only the password differs, so this fails if the comparison
    // stops at the name.
    EXPECT_EQ(server::ServerSettings::registerLogin().password, QStringLiteral("other"));
}

// The server's settings name its database server and may hold the
// registration account's password: every write leaves them owner-only, also
// a file an older installation left open to others.
TEST(ShopSetup, TheServersSettingsFileIsOwnerOnly)
{
    corelink::UnitScope units;
    QTemporaryDir home;
    const QString file = QDir(home.path()).filePath(QStringLiteral("Sets.ini"));
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // Each writer puts n into its value, so the second call never repeats what is stored: port
    // 9301, then 9302. A repeated value could be taken for nothing to write, and the permissions
    // would go untested.
    const QList<std::function<void(server::ServerSettings &, int)>> writes = {
        [](server::ServerSettings &s, int n) { s.setSqlServerName(QStringLiteral("db%1").arg(n)); },
        [](server::ServerSettings &s, int n) { s.WriteServerPort(9300 + n); },
        [](server::ServerSettings &s, int n) { s.setRegistrationAccount(QStringLiteral("shop%1").arg(n), QStringLiteral("pw")); },
    };
    for (const auto &write : writes) {
        // Each writer has to create the file itself. In the first round there is nothing to
        // remove, and the result is ignored.
        QFile::remove(file);
        server::ServerSettings settings(home.path());
        write(settings, 1);
        EXPECT_EQ(QFileInfo(file).permissions() & others, 0) << "a new file";
        // Adds the two read bits to whatever is set. It must succeed, or the last check would pass
        // on a file that was never opened to others.
        ASSERT_TRUE(QFile::setPermissions(file, QFileInfo(file).permissions() | QFile::ReadGroup | QFile::ReadOther));
        write(settings, 2);
        EXPECT_EQ(QFileInfo(file).permissions() & others, 0) << "an old file open to others";
    }
}

// Every program of the machine reads the alias file, and nothing after the
// port is read: a password or a query there is refused, and nothing written.
TEST(ShopSetup, RefusesAnAliasCarryingAPasswordOrAQuery)
{
    corelink::UnitScope units;
    QTemporaryDir home;
    ShopSetup setup(home.path());
    // One target for each refusal: a password after the login, a query after the port, and a port
    // that is not a number.
    for (const char *target : { "postgresql://admin:pw@db:5432", "postgresql://db:5432?prefix=c_", "db:x" }) {
        EXPECT_THROW(setup.setAlias(QStringLiteral("shop"), QString::fromUtf8(target)), platform::Exception) << target;
        EXPECT_FALSE(platform::serverAliases().contains(QStringLiteral("shop"))) << target;
    }
    // A login name without a password is allowed. The answer true also confirms that none of the
    // refused targets was stored under this name.
    EXPECT_TRUE(setup.setAlias(QStringLiteral("shop"), QStringLiteral("postgresql://tavor_pos@db:5432")));
}

// An absent prefix means the plan says nothing about it, while an empty one asks for databases
// without a prefix. Logins left empty are likewise not part of the plan.
server::SettingsPlan plan(std::optional<QString> prefix, const QList<QPair<QString, QString>> &aliases = {},
    const QString &serverLogin = {}, const QString &registerLogin = {}, const QString &reportLogin = {})
{
    server::SettingsPlan p;
    p.databasePrefix = prefix;
    p.aliases = aliases;
    p.serverLogin = serverLogin;
    p.registerLogin = registerLogin;
    p.reportLogin = reportLogin;
    return p;
}

// A settings root serves one shop. What another shop's values would replace
// of it is named; the same shop's values, and values nobody stored, are not.
TEST(ShopSetup, NamesWhatAnotherShopWouldReplace)
{
    corelink::UnitScope units;
    // Declared before setup and the first store, so everything below lands in the empty root.
    FreshSettingsRoot root;
    QTemporaryDir home;
    ShopSetup setup(home.path());
    const server::SettingsPlan secondShop = plan(QStringLiteral("c_"), { { QStringLiteral("tills"), QStringLiteral("postgresql://db2") } },
        QStringLiteral("c_server"), QStringLiteral("c_pos"), QStringLiteral("c_report"));
    // The prefix "c_" differs from the empty one here too, yet is not named, because nothing is
    // stored. Once the first shop's values are in place, the same plan gets the empty prefix
    // listed as replaced.
    EXPECT_EQ(ShopSetup::replacedSettings(secondShop), QStringList()) << "an empty root serves nobody";

    setup.setAlias(QStringLiteral("tills"), QStringLiteral("postgresql://db1:5432"));
    ShopSetup::setServerLogin({ QStringLiteral("tavor_server"), QStringLiteral("a") });
    ShopSetup::setRegisterLogin({ QStringLiteral("tavor_pos"), QStringLiteral("b") });
    ShopSetup::setReportLogin({ QStringLiteral("tavor_report"), QStringLiteral("c") });
    struct Case
    {
        const char *what;
        server::SettingsPlan plan;
        QStringList replaced;
    };
    // TILLS matches the stored tills, so alias names are compared without regard to case. The
    // lists are compared in order: the server's, registers' and reports' logins, then the prefix,
    // then the aliases.
    const Case cases[] = {
        { "the same shop again",
            plan(QString(), { { QStringLiteral("TILLS"), QStringLiteral("postgresql://db1:5432") } }, QStringLiteral("tavor_server"),
                QStringLiteral("tavor_pos"), QStringLiteral("tavor_report")),
            {} },
        { "nothing it stores", plan(std::nullopt), {} },
        { "an alias of another name", plan(std::nullopt, { { QStringLiteral("backup"), QStringLiteral("db2") } }), {} },
        { "the second shop", secondShop,
            { QStringLiteral("the server login tavor_server (by c_server)"),
                QStringLiteral("the registers' login tavor_pos (by c_pos)"),
                QStringLiteral("the reports' login tavor_report (by c_report)"),
                QStringLiteral("the database prefix \"\" of the databases TS8112_1_DataConcourse, TS8112_1_Sample1 (by \"c_\")"),
                QStringLiteral("the alias tills=postgresql://db1:5432 (by postgresql://db2)") } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShopSetup::replacedSettings(c.plan), c.replaced) << c.what;

    // A prefix alone serves its databases too; taking it away replaces it.
    ShopSetup::setServerLogin({});
    ShopSetup::setRegisterLogin({});
    ShopSetup::setReportLogin({});
    EXPECT_EQ(ShopSetup::replacedSettings(plan(QString())), QStringList()) << "no logins, no prefix";
    // With the logins gone, the prefix is what marks the databases as in use. The message puts it
    // before each name: demo_ and TS8112_1_Sample1 give demo_TS8112_1_Sample1.
    ShopSetup::setDatabasePrefix(QStringLiteral("demo_"));
    EXPECT_EQ(ShopSetup::replacedSettings(plan(QString())),
        QStringList { QStringLiteral("the database prefix \"demo_\" of the databases demo_TS8112_1_DataConcourse, "
                                     "demo_TS8112_1_Sample1 (by \"\")") });
    // FreshSettingsRoot puts back only the root's path, so the prefix is emptied by hand.
    ShopSetup::setDatabasePrefix(QString());
}

} // namespace
