/*
 * Checks how a key press in the sale window becomes an action and a function id. The translation
 * tests hand TranslateKey the key, a menu flag, the text typed so far and whether the bill is
 * empty, together with a key table filled by the test, so they need no database. The last suite
 * reads real bindings from the register's local database through LocalKeyTable, the other source
 * of such a table.
 */
#include "saletest.h"

#include "pos/frontend/sale/keytranslator.h"

#include "pos/data/posglobals.h"

#include "platform/exception.h"
#include "platform/ui/keycodes.h"

#include <QKeyEvent>

namespace {

using posfront::KeyAction;
using posfront::KeyOutcome;
using posfront::KeyPress;

TEST(KeyTranslation, TableOfKeysToActionsAndFunctionIds)
{
    saletest::MapKeyTable table;
    // Binds 5 to 44 on purpose, so a digit that falls back on the table can be told from one read
    // as part of an escape.
    table.keys = { { platform::VK_F2, 2 }, { platform::VK_ADD, 11 }, { 'S', 31 }, { '5', 44 },
        { platform::VK_DELETE, 14 } };
    struct Case
    {
        int key;
        bool menu;
        const char *text;
        bool linesEmpty;
        KeyAction action;
        int id;
    };
    // An escape is a backslash, two digits and the pressed key, read as one number: "\03" then 9
    // is 039, so 39, and "\10" then 3 is 103. For a menu item the key field already holds the
    // function id.
    const Case cases[] = {
        { platform::VK_F2, false, "", true, KeyAction::Dispatch, 2 },
        { platform::VK_ADD, false, "12.5", false, KeyAction::Dispatch, 11 },
        { platform::VK_RETURN, false, "6901", true, KeyAction::EnterCommodity, 0 },
        { platform::VK_UP, false, "", false, KeyAction::MoveInLines, 0 },
        { platform::VK_NEXT, false, "", false, KeyAction::MoveInLines, 0 },
        { platform::VK_ESCAPE, false, "1", true, KeyAction::HotKeyDialog, 0 },
        { platform::VK_ESCAPE, false, "12", true, KeyAction::CloseWindow, 0 },
        { 'S', false, "", true, KeyAction::PassOn, 0 }, // letters are typed
        { 'S', false, "\\", true, KeyAction::Dispatch, 31 }, // after a backslash they are looked up
        { '9', false, "\\03", true, KeyAction::Dispatch, 39 }, // typed escape
        { '3', false, "\\10", true, KeyAction::Dispatch, 103 }, // above 45: runs nothing
        { '5', false, "\\0", true, KeyAction::Dispatch, 44 }, // too short for an escape: the key table
        { '7', false, "", true, KeyAction::PassOn, 0 }, // digits without a binding are typed
        { platform::VK_DELETE, false, "", true, KeyAction::PassOn, 0 }, // nothing to delete
        { platform::VK_DELETE, false, "", false, KeyAction::Dispatch, 14 },
        { 14, true, "", true, KeyAction::PassOn, 0 }, // menu "单品删除" without lines
        { 14, true, "", false, KeyAction::Dispatch, 14 },
        { 5, true, "", true, KeyAction::Dispatch, 5 }, // menu items skip the key tables
    };
    for (const Case &c : cases) {
        const KeyOutcome out = posfront::TranslateKey(
            KeyPress { c.key, c.menu, QString::fromUtf8(c.text), c.linesEmpty }, table);
        // Actions that run no function must leave the id at 0.
        EXPECT_EQ(out.action, c.action) << c.key << " " << c.text;
        EXPECT_EQ(out.functionId, c.id) << c.key << " " << c.text;
    }
}

// Two characters after the backslash make this long enough for an escape, but "ab1" is no number.
// It must raise an error instead of falling back on the key table.
TEST(KeyTranslation, ANonNumericEscapeRaisesTheConversionError)
{
    saletest::MapKeyTable table;
    EXPECT_THROW(posfront::TranslateKey(KeyPress { '1', false, QStringLiteral("\\ab"), true }, table),
        platform::Exception);
}

TEST(KeyTranslation, QtKeysReachTheStoredCodes)
{
    // The key tables hold the old codes: F2 is 113, keypad + is 107.
    saletest::MapKeyTable table;
    // Plain numbers instead of the named constants, so the test also fails if a constant drifts
    // from the codes already stored.
    table.keys = { { 113, 2 }, { 107, 11 } };
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    // The keypad modifier makes this the keypad's plus, the key that code 107 stands for.
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(posfront::TranslateKey({ platform::virtualKeyFromQt(&f2), false, {}, true }, table).functionId, 2);
    EXPECT_EQ(posfront::TranslateKey({ platform::virtualKeyFromQt(&plus), false, {}, true }, table).functionId, 11);
}

class LocalKeysTest : public saletest::SaleRegister
{
};

TEST_P(LocalKeysTest, TheShippedBindingIsReadThroughBothTables)
{
    posfront::LocalKeyTable table(posdata::dbLocalAlias());
    struct Case
    {
        int key;
        std::optional<int> id;
    };
    // A key without a binding gives no value at all, which keeps it apart from any function id.
    const Case cases[] = { { 112, 1 }, { 113, 2 }, { 107, 11 }, { 46, 14 }, { 'X', 39 }, { 'B', std::nullopt },
        { 999, std::nullopt } };
    for (const Case &c : cases)
        EXPECT_EQ(table.functionForKey(c.key), c.id) << c.key;
}

// Only this suite runs once per engine; the translation tests above are plain tests.
TAVOR_ENGINE_TEST_SUITE(LocalKeysTest);

} // namespace
