/*
 * Checks that server aliases are read from Servers.ini in the settings root, and that a missing
 * file gives an empty map.
 */
#include "platform/settings/serveraliases.h"
#include "settingstest.h"

using namespace settingstest;

namespace {

class ServerAliasesTest : public SettingsTest
{
};

TEST_F(ServerAliasesTest, NoFileGivesNoAliases)
{
    EXPECT_TRUE(platform::serverAliases().isEmpty());
}

TEST_F(ServerAliasesTest, OnlyTheServersSectionOfTheSettingsRootFileCounts)
{
    // ELSEWHERE lies outside [Servers] and must not appear, and the CRLF line ends must not stick
    // to the values.
    writeBytes(path(QStringLiteral("Servers.ini")),
        "[Other]\r\nELSEWHERE=10.0.0.9\r\n"
        "[Servers]\r\nBOOKSERVER=postgresql://pos@db.shop:5433/books\r\nLOCAL=.\r\n");
    const QMap<QString, QString> aliases = platform::serverAliases();
    const QMap<QString, QString> expected {
        { QStringLiteral("BOOKSERVER"), QStringLiteral("postgresql://pos@db.shop:5433/books") },
        { QStringLiteral("LOCAL"), QStringLiteral(".") },
    };
    EXPECT_EQ(aliases, expected);
}

} // namespace
