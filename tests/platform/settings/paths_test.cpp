/*
 * Checks the order in which the settings root and the program home are looked up. Both lookups
 * depend on state shared by the whole process: an override set by a function call, and environment
 * variables. A test therefore changes the variables through a guard, whose destructor puts them
 * back and clears both overrides, so nothing leaks into the next case.
 */
#include "platform/settings/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Sets or clears environment variables for one test and puts the old values back.
class EnvGuard
{
public:
    void set(const char *name, const QString &value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(
                name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        // A null string unsets the variable, while an empty but non-null one would leave it set to
        // nothing.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~EnvGuard()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            // An empty optional marks a variable that did not exist before, which differs from one
            // that was set but empty.
            if (it.value())
                qputenv(it.key(), *it.value());
            else
                qunsetenv(it.key());
        }
        platform::setSettingsRoot(QString());
        platform::setProgramHome(QString());
    }

private:
    QMap<const char *, std::optional<QByteArray>> m_saved;
};

struct RootCase
{
    const char *what;
    QString explicitRoot;
    QString envRoot;
    QString xdg;
    QString home;
    QString expected;
};

TEST(SettingsPaths, SettingsRootFollowsOptionThenEnvironmentThenXdgThenHome)
{
    // An entry of {} is a null string, so that variable is unset or no option is given.
    const RootCase cases[] = {
        { "option wins", "/opt/a", "/env/b", "/xdg", "/home/u", "/opt/a" },
        { "environment", {}, "/env/b", "/xdg", "/home/u", "/env/b" },
        { "xdg config", {}, {}, "/xdg", "/home/u", "/xdg/Vantrel" },
        { "relative xdg is ignored", {}, {}, "rel/xdg", "/home/u", "/home/u/.config/Vantrel" },
        { "home", {}, {}, {}, "/home/u", "/home/u/.config/Vantrel" },
        { "separator at the end is dropped", {}, "/env/b/", {}, "/home/u", "/env/b" },
    };
    for (const RootCase &c : cases) {
        // The guard lives for one row, so its destructor resets everything before the next row
        // starts.
        EnvGuard env;
        env.set("TAVOR_SETTINGS_ROOT", c.envRoot);
        env.set("XDG_CONFIG_HOME", c.xdg);
        env.set("HOME", c.home);
        platform::setSettingsRoot(c.explicitRoot);
        EXPECT_EQ(platform::settingsRoot(), c.expected) << c.what;
    }
}

TEST(SettingsPaths, ProgramHomeFollowsOptionThenEnvironmentThenExecutable)
{
    EnvGuard env;
    env.set("TAVOR_HOME", QString());
    EXPECT_EQ(platform::programHome(), QDir::cleanPath(QCoreApplication::applicationDirPath()));
    env.set("TAVOR_HOME", QStringLiteral("/srv/pos/"));
    EXPECT_EQ(platform::programHome(), QStringLiteral("/srv/pos"));
    platform::setProgramHome(QStringLiteral("/opt/pos"));
    EXPECT_EQ(platform::programHome(), QStringLiteral("/opt/pos"));
    platform::setProgramHome(QString());
    // TAVOR_HOME still holds /srv/pos/, so clearing the option brings that value back rather than
    // the executable's folder.
    EXPECT_EQ(platform::programHome(), QStringLiteral("/srv/pos"));
}

} // namespace
