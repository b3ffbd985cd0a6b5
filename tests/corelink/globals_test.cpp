/*
 * Checks the program-wide texts, numbers, edition switches and unit use counts. The globals and
 * counts are shared by the whole process, so a test that changes them has to bring them back, and
 * the first test needs Public to be shut down when it begins. Start-ups nest: only the outermost
 * pair of Initialize and Finalize sets and releases the texts.
 */
#include "corelink/edition.h"
#include "corelink/globals.h"
#include "corelink/units.h"

#include <gtest/gtest.h>

using namespace corelink;

TEST(Globals, FirstStartUpSetsTheTextsAndTheLastShutDownReleasesThem)
{
    // With a start-up still open, the Initialize below would not be the first and would leave the
    // texts as they are.
    ASSERT_EQ(Public::useCount(), 0);
    Public::Initialize();
    EXPECT_EQ(gDefaultDatabaseName, QStringLiteral("StartupDB"));
    EXPECT_EQ(asProductionName, GetProductName());
    EXPECT_EQ(asVersionNumber, QStringLiteral("9.14"));
    EXPECT_EQ(asMainCaption, QStringLiteral(" ") + GetProductName() + QStringLiteral(" V9.14"));
    EXPECT_EQ(asSQLLogin, QStringLiteral("sa"));
    EXPECT_TRUE(asSQLPassword.isEmpty());

    // A second module's start-up must not undo what the first module wrote.
    asSQLLogin = QStringLiteral("pos");
    Public::Initialize();
    EXPECT_EQ(asSQLLogin, QStringLiteral("pos"));
    // This ends the second start-up only; the first is still open, so the texts must survive.
    Public::Finalize();
    EXPECT_EQ(asSQLLogin, QStringLiteral("pos"));

    LocalComputerIP = QStringLiteral("10.0.0.8");
    WTaxRate = 31;
    Public::Finalize();
    EXPECT_EQ(Public::useCount(), 0);
    EXPECT_TRUE(asSQLLogin.isEmpty());
    EXPECT_TRUE(gDefaultDatabaseName.isEmpty());
    EXPECT_TRUE(LocalComputerIP.isEmpty());
    EXPECT_EQ(WTaxRate, 31); // numbers are not texts: they stay
    // Shutting down does not reset numbers, so the default is put back by hand for
    // NumbersStartWithTheirDefaults, which reads the same global.
    WTaxRate = 30;
}

TEST(Globals, NumbersStartWithTheirDefaults)
{
    EXPECT_EQ(DefaultTaxRate, 17.0);
    EXPECT_EQ(DefaultStoreID, 1);
    EXPECT_EQ(DefaultBillKindID, 1);
    EXPECT_EQ(WTaxRate, 30);
    EXPECT_EQ(WCommodityAmt, 77);
    EXPECT_EQ(WTaxAmt, 77);
    EXPECT_EQ(WTaxPrice, 64);
    EXPECT_EQ(ReservedSub.size(), 19u);
}

TEST(Edition, SwitchesAndProductFacts)
{
    struct Case
    {
        const char *name;
        bool (*sw)();
        bool on;
    };
    const Case cases[] = {
        { "IsNetWork", &IsNetWork, true },
        { "IsTSCORVANTAPOS", &IsTSCORVANTAPOS, true },
        { "IsMEDICINE", &IsMEDICINE, true },
        { "IsVantrelR5", &IsVantrelR5, true },
        { "IsVantrelR3", &IsVantrelR3, false },
        { "IsTSCORVANTAi", &IsTSCORVANTAi, false },
        { "IsTSCORVANTAiMB", &IsTSCORVANTAiMB, false },
        { "IsSimple", &IsSimple, false },
        { "IsTSDORODADA", &IsTSDORODADA, false },
        { "IsTS700", &IsTS700, false },
        { "IsTSMANUFACTURE", &IsTSMANUFACTURE, false },
        { "IsXpServer", &IsXpServer, false },
        { "IsZN", &IsZN, false },
        { "NoBatch", &NoBatch, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.sw(), c.on) << c.name;

    EXPECT_EQ(GetCurrentProductID(), 8112);
    EXPECT_EQ(GetDBPrefix(), QStringLiteral("TS8112_1_"));
    // Nine Chinese characters.
    const QString name = GetProductName();
    // QString counts UTF-16 units; characters from 0x4E00 to 0x9FFF take one unit each, so nine
    // units are nine characters.
    EXPECT_EQ(name.size(), 9);
    for (const QChar c : name)
        EXPECT_TRUE(c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
}

// Each start-up lowers a unit's count by one and each shut-down raises it, so zero means not
// started.
TEST(Units, EveryUnitCountsDownOnStartUpAndUpOnShutDown)
{
    struct Unit
    {
        const char *name;
        int (*count)();
    };
    const Unit units[] = {
        { "Corelink_itf", &Corelink_itf::useCount },
        { "Public", &Public::useCount },
        { "Upgmacro", &Upgmacro::useCount },
        { "Md5unit", &Md5unit::useCount },
        { "Corelink", &Corelink::useCount },
        { "Bootunitimpl", &Bootunitimpl::useCount },
    };
    {
        // Two scopes open at once bring every unit to -2. The inner braces end both before the
        // counts are compared with zero.
        UnitScope first;
        UnitScope second;
        for (const Unit &u : units)
            EXPECT_EQ(u.count(), -2) << u.name;
    }
    for (const Unit &u : units)
        EXPECT_EQ(u.count(), 0) << u.name;
}
