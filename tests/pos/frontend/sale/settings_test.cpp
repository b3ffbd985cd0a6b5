/*
 * Runs the register's settings, money text and hot key editing through a store and back. The
 * settings tests plant raw strings under the system key, call a reader or saver, then compare
 * typed fields or the stored strings. The money test needs no fixture. The hot key tests drive one
 * editor over one table in the local database, so each key press starts from the bindings that the
 * presses before it left behind.
 */
#include "saletest.h"

#include "pos/frontend/sale/hotkeytable.h"
#include "pos/frontend/sale/registersettings.h"

#include "pos/data/posglobals.h"

#include "platform/settings/inifile.h"
#include "platform/settings/registry.h"
#include "platform/ui/keycodes.h"

namespace {

class SettingsTest : public posdatatest::PosEnvironment
{
protected:
    // Stores the text unconverted, so a test can plant spellings and malformed numbers such as
    // "FALSE" or "lots".
    void set(const QString &name, const QString &value)
    {
        platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
        reg.OpenKey(posfront::SystemSetKey(), true);
        reg.WriteString(name, value);
    }
    // Opens the key afresh on each call, so what it returns is the stored text and not a field of
    // some settings object.
    QString get(const QString &name)
    {
        platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
        reg.OpenKey(posfront::SystemSetKey(), true);
        return reg.ReadString(name);
    }
};

TEST_F(SettingsTest, FirstStartWritesDefaultsButRunsWithWhatItRead)
{
    // This must be the first read in the test: it returns fallbacks and blanks for values it did
    // not find, while writing defaults that differ from them.
    const posfront::RegisterSettings first = posfront::ReadRegisterSettings();
    EXPECT_EQ(first.mainTitle, QStringLiteral("欢迎Tavor软件"));
    EXPECT_TRUE(first.ticketTitle.isEmpty());
    EXPECT_EQ(first.printPort, QStringLiteral("Lpt1"));
    EXPECT_EQ(first.baudRate, 0);
    EXPECT_TRUE(first.noCust);
    // These checks sit between the two reads, so the values can only have come from the first one.
    EXPECT_EQ(get(QStringLiteral("sum_money")), QStringLiteral("0"));
    EXPECT_EQ(get(QStringLiteral("打印方式")), QStringLiteral("0"));
    EXPECT_EQ(get(QStringLiteral("右打印设置")), QStringLiteral("1"));
    // The second read finds the written defaults, which is why the main title differs from the
    // first read's.
    const posfront::RegisterSettings second = posfront::ReadRegisterSettings();
    EXPECT_EQ(second.mainTitle, QStringLiteral("欢迎光临XX市场"));
    EXPECT_EQ(second.loginTitle, QStringLiteral("商场收银系统"));
    EXPECT_EQ(second.ticketWelcome, QStringLiteral("     -多谢惠顾!-"));
}

TEST_F(SettingsTest, ReadingRules)
{
    // Text that is no number gives 2400, but empty text gives 0.
    EXPECT_EQ(posfront::BaudRateSetting(QStringLiteral("abc")), 2400);
    EXPECT_EQ(posfront::BaudRateSetting(QString()), 0);
    EXPECT_EQ(posfront::BaudRateSetting(QStringLiteral("9600")), 9600);
    set(QStringLiteral("NoCust"), QStringLiteral("FALSE"));
    set(QStringLiteral("HaveDraw"), QStringLiteral("TRUE"));
    set(QStringLiteral("DrawLineCard"), QStringLiteral("tRuE"));
    set(QStringLiteral("sum_money"), QStringLiteral("123.456789"));
    set(QStringLiteral("打印方式"), QStringLiteral("1"));
    set(QStringLiteral("IsPausePrint"), QStringLiteral("true"));
    const posfront::RegisterSettings s = posfront::ReadRegisterSettings();
    // The stored "FALSE" is upper case and so does not match "false"; the flag stays set.
    EXPECT_TRUE(s.noCust) << "only \"false\" opens the display";
    EXPECT_TRUE(s.haveDraw);
    EXPECT_TRUE(s.drawLineCard);
    // 123.456789 scaled by 10000 is 1234567.89, which rounds to the raw value 1234568, or
    // 123.4568.
    EXPECT_EQ(s.sumMoney, corelink::Currency::fromRaw(1234568)) << "four decimals on the way in";
    EXPECT_EQ(s.printMode, 1);
    EXPECT_FALSE(s.pausePrint) << "read only in print mode 0";
    EXPECT_EQ(posfront::PrintStateText(1, false), QStringLiteral("逐条打印"));

    // The hardware page holds the drawer flag inverted: HaveDraw "TRUE" becomes noDrawer false.
    // The stored "tRuE" that set drawLineCard above leaves drawerOnCard false here, so the two
    // readers treat that spelling differently.
    const posfront::HardwareSettings page = posfront::ReadHardwareSettings();
    EXPECT_TRUE(page.noCustomerDisplay);
    EXPECT_FALSE(page.noDrawer) << "HaveDraw is read without regard to case everywhere";
    EXPECT_FALSE(page.drawerOnCard);
}

TEST_F(SettingsTest, ANonNumericDrawerSumMakesTheSettingsUnreadable)
{
    set(QStringLiteral("sum_money"), QStringLiteral("lots"));
    // Unlike a bad baud rate, a bad drawer sum has no fallback; the whole read throws.
    EXPECT_THROW(posfront::ReadRegisterSettings(), posfront::ESettingsError);
}

TEST_F(SettingsTest, HardwarePageSavesTrimmedPortsAndFlags)
{
    // The last three values are no display, no drawer and drawer on card. No drawer being true is
    // what stores HaveDraw as "false".
    posfront::SaveHardwareSettings({ QStringLiteral("  Com1 "), QStringLiteral(" Com2"), false, true, true });
    EXPECT_EQ(get(QStringLiteral("PrintLinkPort")), QStringLiteral("Com1"));
    EXPECT_EQ(get(QStringLiteral("CustPort")), QStringLiteral("Com2"));
    EXPECT_EQ(get(QStringLiteral("NoCust")), QStringLiteral("false"));
    EXPECT_EQ(get(QStringLiteral("HaveDraw")), QStringLiteral("false"));
    EXPECT_EQ(get(QStringLiteral("DrawLineCard")), QStringLiteral("true"));
}

TEST_F(SettingsTest, BaudRateEntryAndDrawerSum)
{
    int rate = 0;
    EXPECT_FALSE(posfront::ParseBaudRateEntry(QStringLiteral("0"), rate));
    EXPECT_FALSE(posfront::ParseBaudRateEntry(QStringLiteral("-5"), rate));
    // One above the largest 32-bit int, so it is refused rather than wrapped; the next entry is
    // the largest accepted.
    EXPECT_FALSE(posfront::ParseBaudRateEntry(QStringLiteral("2147483648"), rate));
    EXPECT_TRUE(posfront::ParseBaudRateEntry(QStringLiteral("2147483647"), rate));
    EXPECT_EQ(rate, 2147483647);
    // Raw values count ten-thousandths: -5000 is stored as "-0.5" and 1230000 as "123", without
    // trailing zeros.
    posfront::SaveSumMoney(corelink::Currency::fromRaw(-5000));
    EXPECT_EQ(get(QStringLiteral("sum_money")), QStringLiteral("-0.5"));
    posfront::SaveSumMoney(corelink::Currency::fromRaw(1230000));
    EXPECT_EQ(get(QStringLiteral("sum_money")), QStringLiteral("123"));
    // The first toggle turns the help on because the test starts with it off; the second returns
    // false, for off again.
    EXPECT_TRUE(posfront::ToggleKeyHelp());
    EXPECT_EQ(get(QStringLiteral("Help")), QStringLiteral("ShowHelp"));
    EXPECT_FALSE(posfront::ToggleKeyHelp());
}

TEST(MoneyText, TwoDecimalsRightAligned)
{
    // 2.6750 rounds half away from zero to 2.68, then four spaces fill the width of 8. The
    // negative amount rounds the same way.
    EXPECT_EQ(posfront::FormatMoney(corelink::Currency::fromRaw(26750), 8), QStringLiteral("    2.68"));
    EXPECT_EQ(posfront::FormatMoney(corelink::Currency::fromRaw(-26750)), QStringLiteral("-2.68"));
    // -0.0049 rounds to zero and must lose its minus sign.
    EXPECT_EQ(posfront::FormatMoney(corelink::Currency::fromRaw(-49)), QStringLiteral("0.00"));
    EXPECT_EQ(posfront::FormatMoney(corelink::Currency()), QStringLiteral("0.00"));
}

class HotKeyTest : public saletest::SaleRegister
{
};

TEST_P(HotKeyTest, PressingAKeyBoundElsewhereMovesItAndClosingWaitsForEveryFunction)
{
    posfront::HotKeyTable table(posdata::dbLocalAlias());
    posfront::HotKeyEditor editor(table);
    answers.setAutoConfirm(true);
    // F2 belongs to the item discount (2); bind it to the bill discount (3).
    EXPECT_EQ(editor.keyPressed(3, platform::VK_F2, false), posfront::HotKeyEditor::Result::Bound);
    EXPECT_EQ(table.boundKey(3), QStringLiteral("F2"));
    EXPECT_TRUE(table.boundKey(2).isEmpty());
    EXPECT_EQ(editor.keyPressed(3, platform::VK_ESCAPE, false), posfront::HotKeyEditor::Result::Unbound);
    // Escape was pressed on function 3, yet function 2 is reported: the check covers the whole
    // table, not just the current row.
    EXPECT_EQ(editor.unboundFunction(), 2);
    EXPECT_EQ(boxes().last(), QStringLiteral("系统检查到存在没有定义的功能键，请定义完所有功能键后再退出。"));
    EXPECT_EQ(editor.keyPressed(2, platform::VK_ESCAPE, true), posfront::HotKeyEditor::Result::Unbound)
        << "Alt+Esc is the close button, still checked";

    // A key keysets does not know gets a name first.
    QStringList asked;
    // Caption and default are joined so that one comparison covers both, and the list shows that
    // the question came exactly once.
    editor.askName = [&](const QString &caption, const QString &, const QString &def) {
        asked << caption + def;
        return QStringLiteral("Z键");
    };
    EXPECT_EQ(editor.keyPressed(2, 'Z', false), posfront::HotKeyEditor::Result::Bound);
    EXPECT_EQ(asked, QStringList { QStringLiteral("定义新键名称  按键%1").arg(36) });
    EXPECT_EQ(table.keyName('Z'), QStringLiteral("Z键"));
    // A separate reader on the same database sees the binding, so it was stored and not just held
    // by the editor.
    posfront::LocalKeyTable keys(posdata::dbLocalAlias());
    EXPECT_EQ(keys.functionForKey('Z'), 2) << "the next key press uses the new binding";
    // Function 3 holds F2 and function 2 holds Z, so nothing is unbound and closing is allowed.
    EXPECT_EQ(editor.keyPressed(2, platform::VK_ESCAPE, false), posfront::HotKeyEditor::Result::Close);

    EXPECT_EQ(editor.keyPressed(2, platform::VK_BACK, false), posfront::HotKeyEditor::Result::Ignored);
    EXPECT_EQ(editor.keyPressed(2, platform::VK_DOWN, false), posfront::HotKeyEditor::Result::Ignored);
    EXPECT_EQ(editor.keyPressed(2, 'Q', true), posfront::HotKeyEditor::Result::Ignored);
    // Alt+R undoes both changes made above, giving F2 back to function 2 and F3 to function 3.
    EXPECT_EQ(editor.keyPressed(2, 'R', true), posfront::HotKeyEditor::Result::Restored);
    EXPECT_EQ(table.boundKey(2), QStringLiteral("F2"));
    EXPECT_EQ(table.boundKey(3), QStringLiteral("F3"));
}

TEST_P(HotKeyTest, RenamingChangesTheKeyNameAndAnEmptyAnswerNothing)
{
    posfront::HotKeyTable table(posdata::dbLocalAlias());
    posfront::HotKeyEditor editor(table);
    editor.askName = [](const QString &, const QString &, const QString &) { return QString(); };
    EXPECT_EQ(editor.keyPressed(1, 'N', true), posfront::HotKeyEditor::Result::Ignored);
    EXPECT_EQ(table.boundKey(1), QStringLiteral("F1"));
    editor.askName = [](const QString &, const QString &, const QString &) { return QStringLiteral("帮助键"); };
    EXPECT_EQ(editor.keyPressed(1, 'N', true), posfront::HotKeyEditor::Result::Renamed);
    EXPECT_EQ(table.boundKey(1), QStringLiteral("帮助键"));
    // The new name belongs to the key itself, so a lookup by key code shows it as well as the
    // function's binding.
    EXPECT_EQ(table.keyName(platform::VK_F1), QStringLiteral("帮助键"));
}

// Parameterised tests do not run until their suite is instantiated, so this line must stay.
TAVOR_ENGINE_TEST_SUITE(HotKeyTest);

} // namespace
