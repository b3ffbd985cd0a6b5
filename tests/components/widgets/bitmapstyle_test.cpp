/*
 * Checks a bitmap button both through the functions that derive its lighter and darker icons and
 * as a live widget driven by synthetic mouse events and a dataset. Each widget test builds its own
 * button, so no state passes between tests. The latching and enabling rules are tables of cases,
 * and one magenta-filled icon serves the tests that need a bitmap.
 */
#include "components/widgets/bitmapstyle.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

using namespace widgets;
using namespace platform;

namespace {

// Magenta is the transparent colour, so just the pixels at (5, 5) and (6, 5) count as visible.
QImage magentaIcon()
{
    QImage icon(24, 24, QImage::Format_RGB32);
    icon.fill(QColor(255, 0, 255));
    icon.setPixel(5, 5, qRgb(100, 150, 200));
    icon.setPixel(6, 5, qRgb(10, 20, 250));
    return icon;
}

TEST(BitmapStyle, DerivedIconsKeepTransparentPixelsAndScaleOthers)
{
    const QImage icon = magentaIcon();
    const QImage lighter = MakeLighter(icon);
    const QImage darker = MakeDarker(icon);
    EXPECT_EQ(lighter.pixel(0, 23), qRgb(255, 0, 255));
    EXPECT_EQ(darker.pixel(10, 10), qRgb(255, 0, 255));
    // Lighter moves each channel a fifth of the way to 255: 100 + 155 / 5 = 131 and 200 + 55 / 5 =
    // 211. Darker keeps 70 percent, so 100 becomes 70 and 200 becomes 140.
    EXPECT_EQ(lighter.pixel(5, 5), qRgb(131, 171, 211));
    EXPECT_EQ(darker.pixel(5, 5), qRgb(70, 105, 140));
    EXPECT_EQ(lighter.pixel(6, 5), qRgb(59, 67, 251));
    EXPECT_EQ(darker.pixel(6, 5), qRgb(7, 14, 175));
}

struct LatchCase
{
    bool latching;
    int clicks;
    bool down;
};

class BitmapStyleLatch : public testing::TestWithParam<LatchCase>
{
};

TEST_P(BitmapStyleLatch, ClickTogglesDownOnlyWhenLatching)
{
    TBitmapStyle button;
    button.SetLatching(GetParam().latching);
    button.show();
    for (int i = 0; i < GetParam().clicks; ++i)
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(button.Down(), GetParam().down);
    // Setting the state from code obeys the same rule as a click: a button that does not latch
    // refuses to stay down, so the expected value is the latching flag itself.
    button.SetDown(true);
    EXPECT_EQ(button.Down(), GetParam().latching);
}

INSTANTIATE_TEST_SUITE_P(Buttons, BitmapStyleLatch,
    testing::Values(
        LatchCase { true, 1, true }, LatchCase { true, 2, false }, LatchCase { false, 1, false }));

TEST(BitmapStyle, ClickRaisesOnClickAndClearsPressed)
{
    TBitmapStyle button;
    button.show();
    int clicks = 0;
    // The comparison adds 1 only when the sender is this button.
    button.OnClick = [&](QObject *sender) { clicks += sender == &button; };
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(button.isPressed());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(button.isPressed());
    EXPECT_EQ(clicks, 1);
}

TEST(BitmapStyle, TransparentPartOfTheIconDoesNotLightTheButton)
{
    TBitmapStyle button;
    button.SetBitmap(magentaIcon());
    button.show();
    QTest::mouseMove(&button, QPoint(10, 10));
    EXPECT_FALSE(button.isHot());
    QTest::mouseMove(&button, QPoint(5, 5));
    EXPECT_TRUE(button.isHot());
}

TEST(BitmapStyle, AutoSizeTakesTheBitmapSize)
{
    TBitmapStyle button;
    button.SetBitmap(magentaIcon().copy(0, 0, 16, 20));
    EXPECT_EQ(button.size(), QSize(24, 24));
    button.SetAutoSize(true);
    EXPECT_EQ(button.size(), QSize(16, 20));
}

// The enabling table by the dataset's state and the button's role.
struct EnableCase
{
    TButtonState role;
    // Expected enabling before CreateDataSet, then with an open dataset at rest, then during edit
    // or insert.
    bool inactive;
    bool browsing;
    bool editing;
};

class BitmapStyleEnabling : public testing::TestWithParam<EnableCase>
{
};

TEST_P(BitmapStyleEnabling, FollowsTheDatasetState)
{
    MemDataSet data;
    data.addField(QStringLiteral("NAME"), ftString, 10);
    // The dataset, source and action are declared before the button and so destroyed after it,
    // which keeps the pointers it holds valid.
    DataSource source(&data);
    QAction menuItem(QStringLiteral("item"));
    TBitmapStyle button;
    button.SetButtonState(GetParam().role);
    button.SetMenuItem(&menuItem);
    button.SetDataSource(&source);
    EXPECT_EQ(button.isEnabled(), GetParam().inactive);
    EXPECT_EQ(menuItem.isEnabled(), GetParam().inactive);

    data.CreateDataSet();
    data.AppendRecord({ QStringLiteral("a") });
    EXPECT_EQ(button.isEnabled(), GetParam().browsing);
    EXPECT_EQ(menuItem.isEnabled(), GetParam().browsing);

    data.Edit();
    EXPECT_EQ(button.isEnabled(), GetParam().editing);
    EXPECT_EQ(menuItem.isEnabled(), GetParam().editing);

    data.Cancel();
    // Inserting must count as editing too; Cancel first ends the edit begun above.
    data.Insert();
    EXPECT_EQ(button.isEnabled(), GetParam().editing);
}

INSTANTIATE_TEST_SUITE_P(Buttons, BitmapStyleEnabling,
    testing::Values(EnableCase { TButtonState::Insert, false, true, false },
        EnableCase { TButtonState::Delete, false, true, false },
        EnableCase { TButtonState::Print, false, true, false },
        EnableCase { TButtonState::Save, false, false, true },
        EnableCase { TButtonState::Cancel, false, false, true },
        EnableCase { TButtonState::None, false, true, true }));

TEST(BitmapStyle, WithoutDataSourceEnablingIsLeftAlone)
{
    TBitmapStyle button;
    // With an inactive or browsing dataset this role would be disabled, so staying enabled shows
    // the missing source at work.
    button.SetButtonState(TButtonState::Save);
    button.UpdateData();
    EXPECT_TRUE(button.isEnabled());
}

} // namespace
