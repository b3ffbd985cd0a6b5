// Which texts are figures a page must show whole: a word that names one may stand before it,
// but names and codes that hold digits are no figures.
#include <gtest/gtest.h>

#include "platform/text/figuretext.h"

namespace {

TEST(FigureText, AWordMayNameTheFigure)
{
    const struct
    {
        const char *text;
        bool figure;
    } cases[] = {
        { "9,999,999,999.99", true },
        { "-9,876,543,210.98", true },
        { "(1,234.00)", true },
        { "¥5.40", true },
        { "15%", true },
        { "合计 136,913,579.02", true },
        { "合计: -9,876,543,210.98", true },
        { "合计：¥1,234.50", true },
        { "小计  12.5%", true },
        { "Total -3.50", true },
        { "  合计 1.00  ", true },
        { "单号 2404150010101001", true }, // a bill number is as much cut by a clip as a sum
        { "合计", false },
        { "", false },
        { "SP001", false },
        { "矿泉水550ml", false },
        { "天然矿泉水 550ml", false }, // a unit after the digits makes a name of it, not a sum
        { "合计 12 元 3 角", false },
        { "日期: 2024-04-01 至 2024-04-15", false },
        { "2 件套", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::readsAsFigure(QString::fromUtf8(c.text)), c.figure) << c.text;
}

} // namespace
