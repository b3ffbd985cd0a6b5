/*
 * Checks the translation between Qt key events and virtual key codes, along with the shift states
 * and the 16-bit short cut codes built on them. Tables drive the one-way key mapping and the short
 * cut encoding. The round trip makes an event from a code and maps it back, and further tests send
 * such events to a real edit and convert modifiers both ways.
 */
#include "platform/ui/keycodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace platform;

// One row of the mapping. The modifiers matter as much as the key: Key_5 gives '5' alone but
// VK_NUMPAD5 with KeypadModifier. A vk of 0 means the key has no code, as for Key_VolumeUp.
struct KeyCase
{
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    int vk;
};

// Found by GoogleTest through the argument type; without it a failing row would be printed as raw
// bytes.
void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << "Qt key 0x" << std::hex << c.qtKey << " modifiers 0x" << c.modifiers.toInt() << " -> " << std::dec
        << c.vk;
}

class VirtualKeyFromQt : public testing::TestWithParam<KeyCase>
{
};

TEST_P(VirtualKeyFromQt, Maps)
{
    const KeyCase c = GetParam();
    // The event carries no text, so the mapping has to work from key and modifiers alone.
    QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers);
    EXPECT_EQ(virtualKeyFromQt(&event), c.vk) << "Qt key 0x" << std::hex << c.qtKey;
}

INSTANTIATE_TEST_SUITE_P(Keys, VirtualKeyFromQt,
    testing::Values(
        // The codes the sale window and the key table depend on.
        KeyCase { Qt::Key_Return, Qt::NoModifier, 13 }, KeyCase { Qt::Key_Enter, Qt::KeypadModifier, 13 },
        KeyCase { Qt::Key_Escape, Qt::NoModifier, 27 }, KeyCase { Qt::Key_Backspace, Qt::NoModifier, 8 },
        KeyCase { Qt::Key_Delete, Qt::NoModifier, 46 }, KeyCase { Qt::Key_PageUp, Qt::NoModifier, 33 },
        KeyCase { Qt::Key_PageDown, Qt::NoModifier, 34 }, KeyCase { Qt::Key_Up, Qt::NoModifier, 38 },
        KeyCase { Qt::Key_Down, Qt::NoModifier, 40 }, KeyCase { Qt::Key_F2, Qt::NoModifier, 113 },
        KeyCase { Qt::Key_F24, Qt::NoModifier, 0x87 }, KeyCase { Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB },
        // Letters are the upper-case letter with or without Shift.
        KeyCase { Qt::Key_A, Qt::NoModifier, 'A' }, KeyCase { Qt::Key_Z, Qt::ShiftModifier, 'Z' },
        // Main-block digits and keypad digits differ.
        KeyCase { Qt::Key_5, Qt::NoModifier, '5' }, KeyCase { Qt::Key_5, Qt::KeypadModifier, VK_NUMPAD5 },
        KeyCase { Qt::Key_0, Qt::KeypadModifier, VK_NUMPAD0 },
        // Shift+digit is still the digit key.
        KeyCase { Qt::Key_Exclam, Qt::ShiftModifier, '1' },
        KeyCase { Qt::Key_ParenRight, Qt::ShiftModifier, '0' },
        // The same character from the keypad or the main block.
        KeyCase { Qt::Key_Asterisk, Qt::KeypadModifier, VK_MULTIPLY },
        KeyCase { Qt::Key_Asterisk, Qt::ShiftModifier, '8' },
        KeyCase { Qt::Key_Plus, Qt::KeypadModifier, VK_ADD },
        KeyCase { Qt::Key_Plus, Qt::ShiftModifier, VK_OEM_PLUS },
        KeyCase { Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT },
        KeyCase { Qt::Key_Minus, Qt::NoModifier, VK_OEM_MINUS },
        KeyCase { Qt::Key_Period, Qt::KeypadModifier, VK_DECIMAL },
        KeyCase { Qt::Key_Slash, Qt::KeypadModifier, VK_DIVIDE },
        KeyCase { Qt::Key_Backslash, Qt::NoModifier, VK_OEM_5 },
        // The keypad with Num Lock off sends navigation keys with their own codes.
        KeyCase { Qt::Key_Home, Qt::KeypadModifier, VK_HOME },
        KeyCase { Qt::Key_Clear, Qt::KeypadModifier, VK_CLEAR },
        // Modifier keys are keys too (the hot-key dialog captures them).
        KeyCase { Qt::Key_Shift, Qt::ShiftModifier, VK_SHIFT },
        KeyCase { Qt::Key_Control, Qt::ControlModifier, VK_CONTROL },
        KeyCase { Qt::Key_Alt, Qt::AltModifier, VK_MENU }, KeyCase { Qt::Key_VolumeUp, Qt::NoModifier, 0 }));

// Every code with a Qt key comes back unchanged through a made-up event.
TEST(KeyEventFromVirtualKey, RoundTripsEveryCode)
{
    // Counts the codes that gave an event, so that the test cannot pass by getting null for all of
    // them.
    int known = 0;
    for (int vk = 1; vk < 256; ++vk) {
        std::unique_ptr<QKeyEvent> event = keyEventFromVirtualKey(vk);
        if (!event) {
            // A null event is accepted only when the code has no Qt key at all.
            EXPECT_EQ(qtKeyFromVirtualKey(vk), 0);
            continue;
        }
        ++known;
        EXPECT_EQ(virtualKeyFromQt(event.get()), vk) << "code " << vk;
        // The keypad flag must be set for keypad codes and for no others, or '5' and VK_NUMPAD5
        // would become the same key on the way back.
        EXPECT_EQ(bool(event->modifiers() & Qt::KeypadModifier), isKeypadVirtualKey(vk)) << "code " << vk;
    }
    EXPECT_GT(known, 36 + 10 + 24); // letters, digits, keypad digits, F keys at least
}

// Shows that the events carry text as well as a key code, since QLineEdit inserts the text of the
// event.
TEST(KeyEventFromVirtualKey, TypesIntoAnEditLikeAKey)
{
    QLineEdit edit;
    // Without a shift state the code 'A' types a small "a"; the 'B' sent with ssShift below types
    // a capital.
    for (int vk : { int('A'), int('7'), VK_NUMPAD3 }) {
        std::unique_ptr<QKeyEvent> event = keyEventFromVirtualKey(vk);
        QApplication::sendEvent(&edit, event.get());
    }
    std::unique_ptr<QKeyEvent> upper = keyEventFromVirtualKey('B', ssShift);
    QApplication::sendEvent(&edit, upper.get());
    EXPECT_EQ(edit.text(), QStringLiteral("a73B"));
}

TEST(ShiftState, FromQtModifiersAndButtons)
{
    EXPECT_EQ(shiftStateFromQt(Qt::NoModifier), ShiftState());
    // KeypadModifier has no counterpart in ShiftState and is dropped.
    EXPECT_EQ(shiftStateFromQt(Qt::ShiftModifier | Qt::KeypadModifier), ShiftState(ssShift));
    EXPECT_EQ(shiftStateFromQt(Qt::ControlModifier | Qt::AltModifier), ssCtrl | ssAlt);
    EXPECT_EQ(shiftStateFromQt(Qt::NoModifier, Qt::LeftButton | Qt::MiddleButton), ssLeft | ssMiddle);
    // The way back drops ssLeft, as a mouse button is no keyboard modifier.
    EXPECT_EQ(qtModifiersFromShiftState(ssCtrl | ssShift | ssLeft), Qt::ControlModifier | Qt::ShiftModifier);
}

// One row of the encoding. A code of 0 means that the key has no short cut.
struct ShortCutCase
{
    int key;
    ShiftState shift;
    quint16 code;
};

void PrintTo(const ShortCutCase &c, std::ostream *os)
{
    *os << "key " << c.key << " shift " << c.shift.toInt() << " -> " << c.code;
}

class ShortCutCodes : public testing::TestWithParam<ShortCutCase>
{
};

TEST_P(ShortCutCodes, EncodeAndDecode)
{
    const ShortCutCase c = GetParam();
    EXPECT_EQ(ShortCut(c.key, c.shift), c.code);
    // Code 0 no longer holds the key, so there is nothing to decode.
    if (c.code == 0)
        return;
    // Starts at a value no row uses, so a decoder that leaves key alone is noticed.
    int key = -1;
    ShiftState shift;
    ShortCutToKey(c.code, key, shift);
    EXPECT_EQ(key, c.key);
    // Only Shift, Ctrl and Alt have bits in the code. A row with ssShift and ssLeft therefore
    // decodes to ssShift.
    EXPECT_EQ(shift, c.shift & (ssShift | ssCtrl | ssAlt));
}

// The low byte is the key, and Shift adds 0x2000, Ctrl 0x4000 and Alt 0x8000. VK_DOWN with Alt is
// 40 + 32768 = 32808, and 'H' with Ctrl and Alt is 0x48 + 0xC000 = 0xC048. The key 1013 exceeds
// 255 and gives 0.
INSTANTIATE_TEST_SUITE_P(Codes, ShortCutCodes,
    testing::Values(ShortCutCase { VK_DOWN, ssAlt, 32808 }, // the grid's edit-button default
        ShortCutCase { 'P', ssCtrl, 0x4050 }, ShortCutCase { 'H', ssCtrl | ssAlt, 0xC048 },
        ShortCutCase { VK_F2, {}, 0x71 }, ShortCutCase { VK_TAB, ssShift | ssLeft, 0x2009 },
        // A key that does not fit in one byte has no short cut.
        ShortCutCase { 0x100, ssCtrl, 0 }, ShortCutCase { 1013, {}, 0 }));
