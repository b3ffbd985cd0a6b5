// The commodity search and the print mode switch. Headless, on the demo book for every engine.
#include "extrastest.h"

using corelink::Currency;
using posfront::SaleController;

namespace {

using saletest::yuan;

using extrastest::Extras;

// An empty pattern must return every row of the join. The left join gives one row per unit, so
// goods with several units count several times and goods without one count once.
TEST_P(Extras, TheCommoditySearchMatchesAnyColumnWithOneBoundPattern)
{
    using posfront::SearchPlace;
    const int all = scalarInt(server(), QStringLiteral("select count(*) from Commodity G left join CommodityUnit U on U.CommodityID = G.CommodityID"));
    EXPECT_EQ(posfront::SearchCommodities(&server(), &local(), posfront::CommoditySearchPattern(QString(), SearchPlace::Anywhere), 1).size(), all);
    // Typed in lower case with blanks around it, the text must still find the goods by how one of
    // their columns starts.
    const QList<QSqlRecord> water = posfront::SearchCommodities(&server(), &local(), posfront::CommoditySearchPattern(QStringLiteral(" trk "), SearchPlace::Start), 1);
    ASSERT_FALSE(water.isEmpty());
    EXPECT_EQ(water.first().value(QStringLiteral("CommodityCode")).toString(), QStringLiteral("20001"));
    // The quote arrives as part of a bound value, so this finds nothing and the next check still
    // sees the table.
    EXPECT_TRUE(posfront::SearchCommodities(&server(), &local(), posfront::CommoditySearchPattern(QStringLiteral("'; drop table Commodity; --"), SearchPlace::Anywhere), 1).isEmpty());
    EXPECT_GT(scalarInt(server(), QStringLiteral("select count(*) from Commodity")), 0);
    EXPECT_EQ(posfront::CommoditySearchPattern(QStringLiteral("ml"), SearchPlace::End), QStringLiteral("%ML"));
}

TEST_P(Extras, ThePrintModeSwitchIsStoredForTheNextStart)
{
    // Yes accepts the change and No declines what is asked next. The running controller stays in
    // mode 0 while the stored setting becomes 1.
    answers.answerButton(platform::IDYES).answerButton(platform::IDNO);
    key(posfront::fnPrintMode);
    EXPECT_EQ(controller.iPrintMode, 0);
    EXPECT_EQ(answers.calls().first().text, QStringLiteral("当前打印方式为整张打印\n您想更改为逐条打印吗?"));
    EXPECT_EQ(posfront::ReadRegisterSettings().printMode, 1);
    EXPECT_FALSE(saleHost.calls.contains(QStringLiteral("close")));
}

TAVOR_ENGINE_TEST_SUITE(Extras);

} // namespace
