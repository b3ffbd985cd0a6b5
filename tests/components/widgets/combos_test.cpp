/*
 * Covers three combo boxes: one whose items pair a name with a hierarchical code, and two flat
 * ones that draw their own bottom line and drop-down mark. The code combo is tested through its
 * parsing functions, its lookups by text or integer, and its painted result. The flat ones are
 * mostly judged by single pixels of a grabbed image, so these tests depend on fixed widget sizes.
 * Focus tests place two combos on an active window, since moving the focus needs somewhere else to
 * go.
 */
#include "components/widgets/comboboxl.h"
#include "components/widgets/dblookupcomboboxl.h"
#include "components/widgets/tslevelcombobox.h"
#include "platform/exception.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <climits>
#include <gtest/gtest.h>

using namespace widgets;

namespace {

struct LevelCase
{
    const char *item;
    const char *name;
    const char *code;
    // Indent in pixels when indenting is on: 8 for each pair of code characters after the first,
    // so "010203" gives (6 / 2 - 1) * 8 = 16. An empty code gives 0, not a negative indent.
    int indent;
};

class LevelItems : public testing::TestWithParam<LevelCase>
{
};

TEST_P(LevelItems, NameCodeAndIndentByLevel)
{
    const QString item = QString::fromUtf8(GetParam().item);
    EXPECT_EQ(levelItemName(item), QString::fromUtf8(GetParam().name));
    EXPECT_EQ(levelItemCode(item), QString::fromUtf8(GetParam().code));
    EXPECT_EQ(levelIndent(item, true), GetParam().indent);
    EXPECT_EQ(levelIndent(item, false), 0);
}

INSTANTIATE_TEST_SUITE_P(Combos, LevelItems,
    testing::Values(LevelCase { "药品=01", "药品", "01", 0 }, LevelCase { "西药=0102", "西药", "0102", 8 },
        LevelCase { "片剂=010203", "片剂", "010203", 16 },
        // The name ends at the first equals sign.
        LevelCase { "a=b=0102", "a", "b=0102", 16 },
        // No equals sign: nothing to show as the name.
        LevelCase { "plain", "", "", 0 }));

TEST(LevelComboBox, NoSelectionGivesTheOldSentinels)
{
    TTSLevelComboBox combo;
    combo.addItems({ QStringLiteral("A=01"), QStringLiteral("B=0102") });
    combo.setCurrentIndex(-1);
    // INT_MAX marks "nothing selected", so callers must test for it before using the number as a
    // code.
    EXPECT_EQ(combo.GetItemIntValue(), INT_MAX);
    EXPECT_EQ(combo.GetItemStrValue(), QString());
}

TEST(LevelComboBox, SetValueSelectsFirstMatchOrNone)
{
    TTSLevelComboBox combo;
    combo.addItems({ QStringLiteral("A=01"), QStringLiteral("B=0102"), QStringLiteral("C=0102") });
    combo.SetItemStrValue(QStringLiteral("0102"));
    // Items 1 and 2 share the code 0102; the first one wins.
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.GetItemStrValue(), QStringLiteral("0102"));
    // The leading zero is lost in the integer form, so 102 finds the item "0102" again below.
    EXPECT_EQ(combo.GetItemIntValue(), 102);
    combo.SetItemStrValue(QStringLiteral("99"));
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.SetItemIntValue(102);
    EXPECT_EQ(combo.currentIndex(), 1);
    combo.SetItemIntValue(7);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST(LevelComboBox, NonIntegerCodeRaisesConversionErrorAndStopsThere)
{
    TTSLevelComboBox combo;
    combo.addItems({ QStringLiteral("A=01"), QStringLiteral("B=1z"), QStringLiteral("C=05") });
    // The search converts codes in list order and fails at "1z" before it reaches "05", which
    // would have matched. The selection stays as it was.
    EXPECT_THROW(combo.SetItemIntValue(5), platform::EConvertError);
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.setCurrentIndex(1);
    EXPECT_THROW(combo.GetItemIntValue(), platform::EConvertError);
}

TEST(LevelComboBox, ClosedComboShowsNameOnly)
{
    TTSLevelComboBox combo;
    combo.resize(120, 25);
    combo.addItems({ QStringLiteral("Alpha=0102") });
    combo.setCurrentIndex(0);
    EXPECT_EQ(combo.Text(), QStringLiteral("Alpha=0102"));
    // The painted text is the name: compare with a combo that holds the bare name.
    TTSLevelComboBox plain;
    plain.resize(120, 25);
    // The equals sign is needed: an item without one has an empty name and would paint nothing.
    plain.addItems({ QStringLiteral("Alpha=") });
    plain.setCurrentIndex(0);
    EXPECT_EQ(combo.grab().toImage(), plain.grab().toImage());
}

// Grabbing renders the widget into an image, so it works for widgets that were never shown.
QColor pixel(QWidget &w, int x, int y)
{
    return w.grab().toImage().pixelColor(x, y);
}

TEST(ComboBoxL, LineLookDrawsBottomLineAndMark)
{
    TComboBoxL combo;
    combo.resize(120, 25);
    combo.SetLineColor(clRed);
    combo.SetButtonColor(clBlue);
    combo.SetBottonOutskirtsColor(clBlue);
    // The last row of a combo 25 pixels high, where the bottom line runs.
    EXPECT_EQ(pixel(combo, 40, 24), QColor(255, 0, 0));
    // Inside the mark, below its top edge (client right 120: x 109..117, y 5..11).
    EXPECT_EQ(pixel(combo, 113, 7), QColor(0, 0, 255));
    // The button area is cleared to the background.
    EXPECT_EQ(pixel(combo, 103, 12), colorFromTColor(16645629));
}

// The two flat combos share the line look but not its defaults: the plain combo's mark is
// green, the lookup's black, and both draw a green bottom line.
TEST(ComboBoxL, EachFlatComboKeepsItsOwnLineLookDefaults)
{
    TComboBoxL combo;
    combo.resize(120, 25);
    TDBLookupComboBoxL lookup;
    lookup.resize(120, 25);
    EXPECT_EQ(pixel(combo, 113, 7), colorFromTColor(clGreen));
    EXPECT_EQ(pixel(lookup, 113, 7), colorFromTColor(clBlack));
    EXPECT_EQ(pixel(combo, 40, 24), colorFromTColor(clGreen));
    EXPECT_EQ(pixel(lookup, 40, 24), colorFromTColor(clGreen));
    // This property alone recolours the mark of the lookup combo.
    lookup.SetBottonOutskirtsColor(clRed);
    EXPECT_EQ(pixel(lookup, 113, 7), QColor(255, 0, 0));
}

TEST(ComboBoxL, SystemColourFrameTakesTheNativePixel)
{
    TComboBoxL combo;
    combo.SetColor(clBtnFace);
    QImage native(20, 20, QImage::Format_ARGB32);
    native.fill(QColor(1, 2, 3));
    // A system colour is taken from the natively drawn image, here filled with one recognisable
    // colour; a plain colour such as white ignores that image.
    EXPECT_EQ(combo.frameBackground(native), QColor(1, 2, 3));
    combo.SetColor(clWhite);
    EXPECT_EQ(combo.frameBackground(native), QColor(255, 255, 255));
}

TEST(ComboBoxL, NoneStyleShowsNativeFrameOnlyWhileHot)
{
    QWidget form;
    auto *combo = new TComboBoxL(&form);
    auto *other = new TComboBoxL(&form);
    other->move(0, 40);
    combo->resize(120, 25);
    combo->SetShowStyle(TShowStyle::None);
    combo->SetLineColor(clRed);
    form.show();
    // Focus changes take effect only in the active window, and being hot depends on focus here.
    QApplication::setActiveWindow(&form);
    other->setFocus();
    ASSERT_FALSE(combo->isHot());
    EXPECT_EQ(pixel(*combo, 40, 24), QColor(255, 0, 0));
    combo->setFocus();
    ASSERT_TRUE(combo->isHot());
    // The red line must vanish, as the native frame replaces the line look.
    EXPECT_NE(pixel(*combo, 40, 24), QColor(255, 0, 0));
}

TEST(ComboBoxL, ExitClearsMouseOverFlag)
{
    QWidget form;
    auto *combo = new TComboBoxL(&form);
    auto *other = new TComboBoxL(&form);
    other->move(0, 40);
    form.show();
    QApplication::setActiveWindow(&form);
    combo->setFocus();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // No leave event follows, so the flag can only be cleared by the loss of focus.
    QApplication::sendEvent(combo, &enter);
    ASSERT_TRUE(combo->mouseOver());
    other->setFocus();
    EXPECT_FALSE(combo->mouseOver());
    EXPECT_FALSE(combo->isHot());
}

TEST(ComboBoxL, DropDownListTextChoosesListedEntriesOnly)
{
    TComboBoxL combo;
    combo.SetStyle(csDropDownList);
    combo.addItems({ QStringLiteral("字符"), QStringLiteral("整数"), QStringLiteral("实数") });
    combo.SetText(QStringLiteral("整数"));
    EXPECT_EQ(combo.ItemIndex(), 1);
    // A text that is not listed clears the selection instead of leaving the previous entry chosen.
    combo.SetText(QStringLiteral("日期"));
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Text(), QString());
}

TEST(ComboBoxL, FontChangeAdjustsHeight)
{
    TComboBoxL combo;
    QFont f = combo.font();
    f.setPixelSize(30);
    combo.setFont(f);
    // Six pixels are added to the height of the new font.
    EXPECT_EQ(combo.height(), QFontMetrics(f).height() + 6);
}

} // namespace

// Filling a combo leaves it at no selection until the form chooses an item.
TEST(ComboBoxL, FillingKeepsNoSelection)
{
    TComboBoxL flat;
    flat.addItems({ QStringLiteral("现金"), QStringLiteral("银行卡") });
    // A plain QComboBox would select the first item inserted into an empty list, which the form
    // could mistake for a choice made by the user.
    EXPECT_EQ(flat.currentIndex(), -1);
    flat.setCurrentIndex(1);
    // Adding to a combo with a selection must not disturb it either.
    flat.addItem(QStringLiteral("支票"));
    EXPECT_EQ(flat.currentIndex(), 1);

    TTSLevelComboBox level;
    level.addItems({ QStringLiteral("A=01"), QStringLiteral("B=0102") });
    EXPECT_EQ(level.currentIndex(), -1);
    EXPECT_EQ(level.GetItemIntValue(), INT_MAX);
    level.SetStyle(csDropDownList);
    // Filling after a change of style must keep the rule too.
    level.addItem(QStringLiteral("C=03"));
    EXPECT_EQ(level.GetItemIntValue(), INT_MAX);
}
