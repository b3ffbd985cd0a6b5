/*
 * Exercises stored code series: deriving the next code from the last one, peeking at it, and
 * taking it so that the series moves on. The fixture points asCurrDirectory at a temporary
 * directory of its own, so every fixture test starts with no stored series and writes its
 * VantrelSet.Dat there. Most tests first store a last-used code and then read it back through
 * peeks and takes; one uses four threads to show that a take is a single indivisible step.
 */
#include "concurrenttakes.h"
#include "corelink/codeseries.h"
#include "corelink/globals.h"
#include "corelink/units.h"
#include "platform/settings/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corelink;

namespace {

TEST(NextSeriesCodeTest, AdvancesTheTrailingDigitsOfTheLast15Characters)
{
    // Numbers keep their leading zeros and grow only when they overflow: 0099 gives 0100, 999
    // gives 1000. A code without trailing digits comes back unchanged. In the long row of nines
    // the last fifteen become a 1 and fifteen zeros, while the two nines before them stay.
    const struct
    {
        const char *last;
        const char *next;
    } cases[] = {
        { "PO0099", "PO0100" },
        { "A999", "A1000" },
        { "PO2023000123", "PO2023000124" },
        { "PO12A", "PO12A" },
        { "", "" },
        { "9", "10" },
        { "ABCDE1234567890000009", "ABCDE1234567890000010" },
        // Only the last 15 characters count: the digits before them stay.
        { "1234599999999999999999", "12345991000000000000000" },
        { "单据0009", "单据0010" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(NextSeriesCode(QString::fromUtf8(c.last)), QString::fromUtf8(c.next)) << c.last;
}

class CodeSeriesTest : public ::testing::Test
{
protected:
    // Must be set before the first store or take, because the series file is looked up in this
    // directory.
    void SetUp() override { asCurrDirectory = dir.path(); }

    void store(const QString &key, const QString &code) { SeTUpgCodeValue(key, code); }

    UnitScope units;
    QTemporaryDir dir;
};

// A link planted where the series' lock file goes is not followed: the store is refused and
// the link's target is neither made nor locked.
TEST_F(CodeSeriesTest, ALinkInPlaceOfTheLockIsRefused)
{
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral(".VantrelSet.Dat.series"))));
    EXPECT_THROW(store(QStringLiteral("PO"), QStringLiteral("PO0099")), ECodeSeries);
    EXPECT_FALSE(QFileInfo::exists(target));
    // An empty answer shows that the refused store left no code behind either.
    EXPECT_EQ(GeTUpgCodeValue(QStringLiteral("PO")), QString());
}

TEST_F(CodeSeriesTest, PeekingStoresNothingAndTakingAdvances)
{
    EXPECT_EQ(GeTUpgCodeValue(QStringLiteral("PO")), QString());
    EXPECT_EQ(TakeUpgCodeValue(QStringLiteral("PO")), QString());
    store(QStringLiteral("PO"), QStringLiteral("PO0099"));
    // The peek computes PO0100 but leaves PO0099 stored, so the first take below still gets
    // PO0100.
    EXPECT_EQ(GeTUpgCodeValue(QStringLiteral("PO")), QStringLiteral("PO0100"));
    EXPECT_EQ(GeTUpgCodeValue(QStringLiteral("po")), QStringLiteral("PO0100"));
    EXPECT_EQ(TakeUpgCodeValue(QStringLiteral("PO")), QStringLiteral("PO0100"));
    EXPECT_EQ(TakeUpgCodeValue(QStringLiteral("PO")), QStringLiteral("PO0101"));
    // The file holds the last code handed out, not the next one.
    platform::IniFile ini(dir.filePath(QStringLiteral("VantrelSet.Dat")));
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("CODE"), QStringLiteral("PO"), QString()), QStringLiteral("PO0101"));
}

TEST_F(CodeSeriesTest, ASeriesThatCannotAdvanceIsRefused)
{
    store(QStringLiteral("X"), QStringLiteral("NODIGITS"));
    EXPECT_THROW(TakeUpgCodeValue(QStringLiteral("X")), ECodeSeries);
    // With no digits to advance, the next code equals the last. A take would hand out a duplicate,
    // so it throws, while a peek may still show the code.
    EXPECT_EQ(GeTUpgCodeValue(QStringLiteral("X")), QStringLiteral("NODIGITS"));
}

TEST_F(CodeSeriesTest, ConcurrentTakersNeverGetTheSameCode)
{
    store(QStringLiteral("SO"), QStringLiteral("SO000"));
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    const auto got = corelinktest::takeConcurrently<QString>(
        kThreads, kEach, [] { return TakeUpgCodeValue(QStringLiteral("SO")); });
    ASSERT_EQ(got.failures, 0);
    QSet<QString> codes;
    for (const QString &c : got.values)
        codes.insert(c);
    // The set drops duplicates, so it reaches 100 only if all codes differ.
    EXPECT_EQ(codes.size(), kThreads * kEach);
    // A hundred takes from SO000 end at SO100, so the next is SO101.
    EXPECT_EQ(GeTUpgCodeValue(QStringLiteral("SO")), QStringLiteral("SO101"));
}

} // namespace
