#include "components/widgets/gridpalette.h"
#include "components/widgets/support/align.h"
#include "components/widgets/tspanel.h"

#include <gtest/gtest.h>

using namespace widgets;

namespace {

struct PanelCase
{
    int borderWidth;
    QRect client;
};

class PanelAlign : public testing::TestWithParam<PanelCase>
{
};

TEST_P(PanelAlign, ClientChildKeepsTheMargin)
{
    TTSPanel panel;
    ASSERT_EQ(panel.size(), QSize(185, 41));
    auto *child = new QWidget(&panel);
    setAlign(child, alClient);
    panel.SetBorderWidth(GetParam().borderWidth);
    EXPECT_EQ(child->geometry(), GetParam().client);
}

INSTANTIATE_TEST_SUITE_P(Panel, PanelAlign,
    testing::Values(PanelCase { 8, QRect(9, 9, 162, 18) },
        // 1 from the left and top, 6 from the right and bottom.
        PanelCase { 0, QRect(1, 1, 185 - 7, 41 - 7) },
        // A negative width counts as none.
        PanelCase { -5, QRect(1, 1, 185 - 7, 41 - 7) }));

TEST(Panel, AlignedChildrenShareTheRectangleInOrder)
{
    TTSPanel panel;
    panel.resize(200, 100);
    auto *client = new QWidget(&panel);
    auto *top = new QWidget(&panel);
    auto *left = new QWidget(&panel);
    top->resize(10, 20);
    left->resize(30, 10);
    setAlign(client, alClient);
    setAlign(top, alTop);
    setAlign(left, alLeft);
    panel.AlignControls();
    // Inside (9, 9)-(185, 85): the top child first, the left one below it, the client last.
    EXPECT_EQ(top->geometry(), QRect(9, 9, 177, 20));
    EXPECT_EQ(left->geometry(), QRect(9, 29, 30, 57));
    EXPECT_EQ(client->geometry(), QRect(39, 29, 147, 57));
}

TEST(Panel, ResizeRaisesOnResize)
{
    TTSPanel panel;
    int resized = 0;
    panel.OnResize = [&](QObject *sender) { resized += sender == &panel; };
    panel.show();
    panel.resize(300, 60);
    EXPECT_GE(resized, 1);
}

TEST(GridPalette, HoldsTheGridColoursAfterBlackAtEntryZero)
{
    const LogPalette p = CreateGridPalette();
    EXPECT_EQ(p.version, 0x0300);
    EXPECT_EQ(p.numEntries, 159);
    EXPECT_EQ(p.color(0), QColor(0, 0, 0));
    // 10469067 = 0x9FBECB: red CB, green BE, blue 9F.
    EXPECT_EQ(p.color(1), QColor(0xCB, 0xBE, 0x9F));
    EXPECT_EQ(p.color(21), QColor(127, 111, 127));
    EXPECT_EQ(p.color(28), QColor(0xFB, 0xF6, 0xD6)); // 14087931
    EXPECT_EQ(p.color(29), QColor(0, 255, 0)); // the fixed table starts with pure green
    EXPECT_EQ(p.color(30), QColor(0x88, 0x88, 0x88));
    // 28 + 132 entries fill the description up to 160.
    EXPECT_EQ(p.color(160), QColor(0x78, 0xCB, 0xFC)); // 16567160
    EXPECT_EQ(&G_APP_Palette(), &G_APP_Palette());
}

} // namespace
