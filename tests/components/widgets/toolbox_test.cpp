// The tool box, the foot panel and the flat spin edit, drawn headless.

#include "components/widgets/gridpalette.h"
#include "components/widgets/spineditl.h"
#include "components/widgets/support/align.h"
#include "components/widgets/toolboxitems.h"
#include "components/widgets/tsfootpanel.h"
#include "components/widgets/tstoolbox.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace widgets;

namespace {

// Two groups of four rows, 0 to 3 and 4 to 7: a header, two items and a closing separator. The row
// numbers below index this list.
const QStringList kLines = { QStringLiteral("*0收银"), QStringLiteral("00销售"), QStringLiteral("01退货"),
    QStringLiteral("-"), QStringLiteral("*1报表"), QStringLiteral("10日报"), QStringLiteral("19月报"),
    QStringLiteral("-") };

// A header line is a star, one digit and the text, and the digit serves as colour and picture
// number alike. An item has two digits, colour then picture, so 25 gives colour 2 and picture 5; a
// lone dash is a separator.
TEST(ToolBoxRows, LinesSayWhatTheyAre)
{
    const ToolRow header = parseToolRow(QStringLiteral("*3商品"));
    EXPECT_EQ(header.kind, ToolRowKind::Header);
    EXPECT_EQ(header.colorDigit, 3);
    EXPECT_EQ(header.imageIndex, 3);
    EXPECT_EQ(header.text, QStringLiteral("商品"));
    const ToolRow item = parseToolRow(QStringLiteral("25盘点"));
    EXPECT_EQ(item.kind, ToolRowKind::Item);
    EXPECT_EQ(item.colorDigit, 2);
    EXPECT_EQ(item.imageIndex, 5);
    EXPECT_EQ(parseToolRow(QStringLiteral("-")).kind, ToolRowKind::Separator);
    EXPECT_EQ(toolGroupColor(3, false), QColor(198, 223, 198));
    EXPECT_EQ(toolGroupColor(3, true), QColor(0, 128, 83));
    EXPECT_EQ(toolGroupColor(8, false), std::nullopt);
    // The index without separators: one lies at row 3, so row 5 counts as 4.
    EXPECT_EQ(ExcludeSplitterIndex(kLines, 5), 4);
}

TEST(ToolBoxRows, AClickSelectsTheRowsGroup)
{
    struct Case
    {
        int row;
        // First row of the group, its last row with the separator included, and the row chosen.
        ToolSelection selection;
    };
    // The list has rows 0 to 7, so 8 and -1 lie just outside and give an empty selection.
    const Case cases[] = {
        { 1, { 0, 3, 1 } },
        { 0, { 0, 3, 0 } },
        { 3, { 4, 7, 4 } },  // a separator passes to the row after it
        { 7, { 4, 7, 6 } },  // the last one to the row before it
        { 6, { 4, 7, 6 } },
        { 8, {} },
        { -1, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(selectToolRow(kLines, c.row), c.selection);
    }
}

// A solid square lets one pixel tell which picture was drawn, if any.
QPixmap square(QColor color)
{
    QPixmap p(16, 16);
    p.fill(color);
    return p;
}

class ToolBoxTest : public ::testing::Test
{
protected:
    ToolBoxTest()
    {
        box.resize(160, 220);
        box.SetGroupImages({ square(Qt::blue), square(Qt::red) });
        box.SetItemImages({ square(Qt::darkGreen), square(Qt::darkYellow) });
        box.SetLines(kLines);
        box.OnSelect = [this](QObject *, int index, const QString &text) { selected << qMakePair(index, text); };
        box.show();
    }
    // In viewport coordinates, which is why the mouse events go to the viewport and shot() grabs
    // the viewport alone.
    QPoint centreOf(int row) { return box.visualItemRect(box.item(row)).center(); }
    QImage shot() { return box.viewport()->grab().toImage(); }

    TTSToolBox box;
    QList<QPair<int, QString>> selected;
};

TEST_F(ToolBoxTest, ReleasingTheButtonChoosesAndColoursTheGroup)
{
    QTest::mousePress(box.viewport(), Qt::LeftButton, {}, centreOf(5));
    EXPECT_TRUE(selected.isEmpty());
    QTest::mouseRelease(box.viewport(), Qt::LeftButton, {}, centreOf(5));
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first(), qMakePair(5, QStringLiteral("日报")));
    EXPECT_EQ(box.Index(), 5);
    EXPECT_EQ(box.selection(), (ToolSelection{ 4, 7, 5 }));

    const QImage image = shot();
    // Writes a picture only when the variable names a directory; no check depends on it.
    if (const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR"); !dir.isEmpty())
        box.grab().save(QDir(dir).filePath(QStringLiteral("tstoolbox.png")));
    const QRect current = box.visualItemRect(box.item(5));
    const QRect other = box.visualItemRect(box.item(4));
    const QRect outside = box.visualItemRect(box.item(1));
    // Sampled 3 pixels in from the lower right corner, away from the picture at the left. The
    // chosen row, another row of its group and a row of the other group each have a different
    // colour; the last keeps the plain base colour.
    EXPECT_EQ(image.pixelColor(current.right() - 3, current.bottom() - 3), QColor(37, 76, 75));
    EXPECT_EQ(image.pixelColor(other.right() - 3, other.bottom() - 3), QColor(189, 211, 214));
    EXPECT_EQ(image.pixelColor(outside.right() - 3, outside.bottom() - 3), box.palette().color(QPalette::Base));
    // The separator: a grey line over a white one.
    const QRect separator = box.visualItemRect(box.item(3));
    EXPECT_EQ(separator.height(), 2);
    EXPECT_EQ(image.pixelColor(10, separator.top()), QColor(132, 132, 132));
    EXPECT_EQ(image.pixelColor(10, separator.top() + 1), QColor(Qt::white));

    // Clicking the separator chooses the row after it.
    box.SetCurItem(3);
    // Choosing by program resolves the row as a click does and raises OnSelect too: 3 becomes 4,
    // reported without its star and digit.
    EXPECT_EQ(selected.last(), qMakePair(4, QStringLiteral("报表")));
}

TEST_F(ToolBoxTest, TheRowUnderTheMouseIsFramedAndAMissingPictureLeavesItsPlace)
{
    QTest::mouseMove(box.viewport(), centreOf(1));
    EXPECT_EQ(box.hoveredRow(), 1);
    const QRect row = box.visualItemRect(box.item(1));
    EXPECT_EQ(shot().pixelColor(row.right() - 1, row.center().y()), QColor(Qt::black));
    QTest::mouseMove(box.viewport(), centreOf(3)); // a separator keeps the frame where it was
    EXPECT_EQ(box.hoveredRow(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&box, &leave);
    EXPECT_EQ(box.hoveredRow(), -1);

    // "19月报" asks for picture 9 of two: none drawn, the text from left + 9.
    const QRect missing = box.visualItemRect(box.item(6));
    const QImage image = shot();
    // Stops short of left + 9, where the text begins, so a picture drawn in the reserved place
    // would change these pixels.
    for (int x = missing.left() + 1; x < missing.left() + 9; ++x)
        EXPECT_EQ(image.pixelColor(x, missing.top() + 8), box.palette().color(QPalette::Base)) << x;
    const QRect withPicture = box.visualItemRect(box.item(5));
    EXPECT_EQ(image.pixelColor(withPicture.left() + 5, withPicture.top() + 8), QColor(Qt::darkGreen));
}

TEST_F(ToolBoxTest, NothingIsDrawnWithoutGroupPicturesAndShrinkingNarrowsTheBox)
{
    QList<bool> shrinks;
    box.AfterShrink = [&](QObject *, bool shrunk) { shrinks << shrunk; };
    box.SetAutoShrink(true);
    // 16 is the width of the pictures set by the fixture.
    EXPECT_EQ(box.width(), 16 + 7);
    EXPECT_TRUE(box.shrunk());
    box.SetAutoShrink(false);
    // Turning it off restores the width of 160 the fixture gave, and the callback reports each
    // change once.
    EXPECT_EQ(box.width(), 160);
    EXPECT_EQ(shrinks, (QList<bool>{ true, false }));

    box.SetGroupImages({});
    box.SetCurItem(1);
    const QImage image = shot();
    const QRect row = box.visualItemRect(box.item(1));
    EXPECT_NE(image.pixelColor(row.right() - 3, row.bottom() - 3), QColor(82, 83, 130));
}

TEST(FootPanel, TheShadowIsDrawnInGreysAndItsCornersCut)
{
    TTSFootPanel panel;
    ASSERT_EQ(panel.size(), QSize(185, 41));
    panel.SetBorder3dWidth(3);
    panel.resize(200, 60);
    auto *child = new QWidget(&panel);
    // One pixel of bevel on every side and 3 of shadow at right and bottom leave the child 195 by
    // 55.
    setAlign(child, alClient);
    panel.show();
    QImage image(panel.size(), QImage::Format_RGB32);
    // Magenta is no grey, so a shadow pixel left unpainted would fail the checks below.
    image.fill(Qt::magenta);
    panel.render(&image, QPoint(), QRegion(panel.rect()));
    const int H = 60;
    // The greys lighten outwards: k = 1, 2, 3 gives 75, 100, 125 at rows 57, 58, 59 and likewise
    // at columns 197, 198, 199.
    for (int k = 1; k <= 3; ++k) {
        const int g = 25 * k + 50;
        EXPECT_EQ(image.pixelColor(50, H - 3 - 1 + k), QColor(g, g, g)) << k;
        EXPECT_EQ(image.pixelColor(200 - 3 - 1 + k, 30), QColor(g, g, g)) << k;
    }
    EXPECT_EQ(TTSFootPanel::shadowGrey(3), 125);
    // The corners of the shadow's size are outside the panel's region.
    EXPECT_FALSE(panel.mask().contains(QPoint(198, 1)));
    EXPECT_FALSE(panel.mask().contains(QPoint(1, 58)));
    EXPECT_TRUE(panel.mask().contains(QPoint(100, 30)));
    // Children keep off the shadow and the bevel.
    EXPECT_EQ(child->geometry(), QRect(1, 1, 200 - 2 - 3, 60 - 2 - 3));

    // The bottom strip with its caption, over the strip's palette colour.
    delete child;
    // The child that filled the client area is gone by now; a grab of the panel includes its
    // children.
    panel.SetHaveBottom(true);
    panel.SetCaption(QStringLiteral("页脚"));
    const QImage strip = panel.grab().toImage();
    EXPECT_EQ(strip.pixelColor(150, 50), G_APP_Palette().color(19));
    if (const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR"); !dir.isEmpty())
        strip.save(QDir(dir).filePath(QStringLiteral("tsfootpanel.png")));
}

TEST(SpinEditL, TheLineStyleDrawsOnlyAnUnderline)
{
    TSpinEditL spin;
    spin.resize(80, 22);
    spin.show();
    const QImage line = spin.grab().toImage();
    // Row 21 is the last of 22. No style has been set yet, so the line is the default.
    EXPECT_EQ(line.pixelColor(10, 21), QColor(0, 128, 0));
    spin.SetShowStyle(TShowStyle::None);
    EXPECT_NE(spin.grab().toImage().pixelColor(10, 21), QColor(0, 128, 0));
    if (const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR"); !dir.isEmpty())
        line.save(QDir(dir).filePath(QStringLiteral("spineditl.png")));
}

} // namespace
