/*
 * Translates between Qt keys and virtual key codes, and between Qt's modifiers, shift-state flags
 * and packed shortcuts. One flat list of pairings is folded on first use into hashes for both
 * directions, which the lookups then only read. Several Qt keys may share a code, but a code leads
 * back to one Qt key, so a trip from Qt and back can end on another key. keyEventFromVirtualKey
 * joins the key lookup and the modifier conversion to build an event.
 */
#include "platform/ui/keycodes.h"

#include <QHash>
#include <QKeyEvent>
#include <QList>

namespace platform {

namespace {

// One pairing. Key_Return and Key_Enter both give VK_RETURN, and the earlier entry, Key_Return, is
// what the code gives back.
struct KeyEntry
{
    int qtKey;
    int vk;
    bool keypad; // the entry applies only with the keypad modifier
};

// Order matters for the way back: the first entry of a code gives its Qt key,
// so the main-block keys come before their keypad twins.
QList<KeyEntry> buildTable()
{
    QList<KeyEntry> t = {
        { Qt::Key_Backspace, VK_BACK, false },
        { Qt::Key_Tab, VK_TAB, false },
        { Qt::Key_Backtab, VK_TAB, false },
        { Qt::Key_Clear, VK_CLEAR, false },
        { Qt::Key_Return, VK_RETURN, false },
        { Qt::Key_Enter, VK_RETURN, false },
        { Qt::Key_Shift, VK_SHIFT, false },
        { Qt::Key_Control, VK_CONTROL, false },
        { Qt::Key_Alt, VK_MENU, false },
        { Qt::Key_AltGr, VK_MENU, false },
        { Qt::Key_Pause, VK_PAUSE, false },
        { Qt::Key_CapsLock, VK_CAPITAL, false },
        { Qt::Key_Escape, VK_ESCAPE, false },
        { Qt::Key_Space, VK_SPACE, false },
        { Qt::Key_PageUp, VK_PRIOR, false },
        { Qt::Key_PageDown, VK_NEXT, false },
        { Qt::Key_End, VK_END, false },
        { Qt::Key_Home, VK_HOME, false },
        { Qt::Key_Left, VK_LEFT, false },
        { Qt::Key_Up, VK_UP, false },
        { Qt::Key_Right, VK_RIGHT, false },
        { Qt::Key_Down, VK_DOWN, false },
        { Qt::Key_Select, VK_SELECT, false },
        { Qt::Key_Printer, VK_PRINT, false },
        { Qt::Key_Execute, VK_EXECUTE, false },
        { Qt::Key_Print, VK_SNAPSHOT, false },
        { Qt::Key_SysReq, VK_SNAPSHOT, false },
        { Qt::Key_Insert, VK_INSERT, false },
        { Qt::Key_Delete, VK_DELETE, false },
        { Qt::Key_Help, VK_HELP, false },
        { Qt::Key_Super_L, VK_LWIN, false },
        { Qt::Key_Meta, VK_LWIN, false },
        { Qt::Key_Super_R, VK_RWIN, false },
        { Qt::Key_Menu, VK_APPS, false },
        { Qt::Key_Sleep, VK_SLEEP, false },
        { Qt::Key_Cancel, VK_CANCEL, false },
        { Qt::Key_NumLock, VK_NUMLOCK, false },
        { Qt::Key_ScrollLock, VK_SCROLL, false },
    };
    // The codes of digits and capital letters are their ASCII values, so an offset covers each
    // run.
    for (int d = 0; d <= 9; ++d)
        t.append({ Qt::Key_0 + d, '0' + d, false });
    for (int c = 0; c < 26; ++c)
        t.append({ Qt::Key_A + c, 'A' + c, false });
    for (int f = 0; f < 24; ++f)
        t.append({ Qt::Key_F1 + f, VK_F1 + f, false });
    // Qt names the character typed, so Shift+1 arrives as Key_Exclam and has to give the code of
    // the 1 key. The unshifted sign stands before its shifted twin, so VK_OEM_1 leads back to
    // Key_Semicolon.
    const QList<KeyEntry> typed = {
        // Shifted digits of the US layout: the key, not the character.
        { Qt::Key_ParenRight, '0', false },
        { Qt::Key_Exclam, '1', false },
        { Qt::Key_At, '2', false },
        { Qt::Key_NumberSign, '3', false },
        { Qt::Key_Dollar, '4', false },
        { Qt::Key_Percent, '5', false },
        { Qt::Key_AsciiCircum, '6', false },
        { Qt::Key_Ampersand, '7', false },
        { Qt::Key_Asterisk, '8', false },
        { Qt::Key_ParenLeft, '9', false },
        { Qt::Key_Semicolon, VK_OEM_1, false },
        { Qt::Key_Colon, VK_OEM_1, false },
        { Qt::Key_Equal, VK_OEM_PLUS, false },
        { Qt::Key_Plus, VK_OEM_PLUS, false },
        { Qt::Key_Comma, VK_OEM_COMMA, false },
        { Qt::Key_Less, VK_OEM_COMMA, false },
        { Qt::Key_Minus, VK_OEM_MINUS, false },
        { Qt::Key_Underscore, VK_OEM_MINUS, false },
        { Qt::Key_Period, VK_OEM_PERIOD, false },
        { Qt::Key_Greater, VK_OEM_PERIOD, false },
        { Qt::Key_Slash, VK_OEM_2, false },
        { Qt::Key_Question, VK_OEM_2, false },
        { Qt::Key_QuoteLeft, VK_OEM_3, false },
        { Qt::Key_AsciiTilde, VK_OEM_3, false },
        { Qt::Key_BracketLeft, VK_OEM_4, false },
        { Qt::Key_BraceLeft, VK_OEM_4, false },
        { Qt::Key_Backslash, VK_OEM_5, false },
        { Qt::Key_Bar, VK_OEM_5, false },
        { Qt::Key_BracketRight, VK_OEM_6, false },
        { Qt::Key_BraceRight, VK_OEM_6, false },
        { Qt::Key_Apostrophe, VK_OEM_7, false },
        { Qt::Key_QuoteDbl, VK_OEM_7, false },
    };
    // Must follow the digits above, or '1' would lead back to Key_Exclam instead of Key_1.
    t.append(typed);
    // The keypad: digits with Num Lock on, operators. With Num Lock off the
    // keypad sends the navigation keys, which keep their own codes.
    for (int d = 0; d <= 9; ++d)
        t.append({ Qt::Key_0 + d, VK_NUMPAD0 + d, true });
    // These signs are in the main table too, under other codes: Key_Asterisk is '8' there and
    // VK_MULTIPLY here.
    t.append({ Qt::Key_Asterisk, VK_MULTIPLY, true });
    t.append({ Qt::Key_Plus, VK_ADD, true });
    t.append({ Qt::Key_Minus, VK_SUBTRACT, true });
    // The keypad's decimal key types a point or a comma depending on the layout; both give
    // VK_DECIMAL, which leads back to Key_Period.
    t.append({ Qt::Key_Period, VK_DECIMAL, true });
    t.append({ Qt::Key_Comma, VK_DECIMAL, true });
    t.append({ Qt::Key_Slash, VK_DIVIDE, true });
    return t;
}

struct KeyTables
{
    QHash<int, int> main; // Qt key -> code
    QHash<int, int> keypad; // Qt key with keypad modifier -> code
    QHash<int, int> back; // code -> Qt key
    QHash<int, bool> keypadOnly; // code -> needs the keypad modifier
};

// Built once, on the first call; the tables are constant from then on.
const KeyTables &keyTables()
{
    static const KeyTables t = [] {
        KeyTables r;
        for (const KeyEntry &e : buildTable()) {
            QHash<int, int> &forward = e.keypad ? r.keypad : r.main;
            if (!forward.contains(e.qtKey))
                forward.insert(e.qtKey, e.vk);
            // Both maps are filled together, so keypadOnly describes the very entry that back
            // holds.
            if (!r.back.contains(e.vk)) {
                r.back.insert(e.vk, e.qtKey);
                r.keypadOnly.insert(e.vk, e.keypad);
            }
        }
        return r;
    }();
    return t;
}

} // namespace

int virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const KeyTables &t = keyTables();
    // A keypad key without an entry of its own falls through to the main table: Key_5 with the
    // modifier gives VK_NUMPAD5, while Key_Home gives VK_HOME. A key in neither table gives 0.
    if (modifiers & Qt::KeypadModifier) {
        const auto it = t.keypad.constFind(qtKey);
        if (it != t.keypad.constEnd())
            return it.value();
    }
    return t.main.value(qtKey, 0);
}

int virtualKeyFromQt(const QKeyEvent *event)
{
    if (!event)
        return 0;
    return virtualKeyFromQt(event->key(), event->modifiers());
}

int qtKeyFromVirtualKey(int vk)
{
    return keyTables().back.value(vk, 0);
}

bool isKeypadVirtualKey(int vk)
{
    return keyTables().keypadOnly.value(vk, false);
}

// The caller owns the event, and a code without a Qt key gives null. VK_NUMPAD5 without shift
// becomes Key_5 with the keypad modifier and the text "5".
std::unique_ptr<QKeyEvent> keyEventFromVirtualKey(int vk, ShiftState shift, QEvent::Type type)
{
    const int qtKey = qtKeyFromVirtualKey(vk);
    if (qtKey == 0)
        return nullptr;
    Qt::KeyboardModifiers modifiers = qtModifiersFromShiftState(shift);
    // Without this flag VK_NUMPAD5 would read back as '5' and VK_MULTIPLY as '8'.
    if (isKeypadVirtualKey(vk))
        modifiers |= Qt::KeypadModifier;
    QString text;
    // Edits type what a key event carries as text; give printable keys theirs.
    if (!(shift & (ssCtrl | ssAlt))) {
        // Letters follow Shift: 'A' types "a", or "A" with ssShift. Other printable keys get text
        // only without Shift, so a shifted digit carries none. Keys such as Return lie beyond the
        // ASCII range and carry none either.
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
            text = QChar(shift & ssShift ? qtKey : qtKey - Qt::Key_A + 'a');
        else if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde && !(shift & ssShift))
            text = QChar(qtKey);
    }
    return std::make_unique<QKeyEvent>(type, qtKey, modifiers, text);
}

// The keypad modifier has no flag here and is dropped, which is why keyEventFromVirtualKey
// restores it from the code.
ShiftState shiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    ShiftState s;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

// Mouse-button flags are left out, as Qt's keyboard modifiers have no place for them.
Qt::KeyboardModifiers qtModifiersFromShiftState(ShiftState shift)
{
    Qt::KeyboardModifiers m;
    if (shift & ssShift)
        m |= Qt::ShiftModifier;
    if (shift & ssAlt)
        m |= Qt::AltModifier;
    if (shift & ssCtrl)
        m |= Qt::ControlModifier;
    return m;
}

quint16 ShortCut(int key, ShiftState shift)
{
    // Bits in 0xFF00 would not come back from ShortCutToKey, which takes the key from the low
    // byte, so 0x170 gives 0, as a negative key does.
    if (key < 0 || (key & 0xFF00) != 0)
        return 0;
    quint16 s = quint16(key);
    if (shift & ssShift)
        s |= scShift;
    if (shift & ssCtrl)
        s |= scCtrl;
    if (shift & ssAlt)
        s |= scAlt;
    return s;
}

// Undoes ShortCut for the key, Shift, Ctrl and Alt; mouse-button flags were never packed. A
// shortcut of 0 gives key 0 and an empty state.
void ShortCutToKey(quint16 shortCut, int &key, ShiftState &shift)
{
    key = shortCut & 0xFF;
    shift = {};
    if (shortCut & scShift)
        shift |= ssShift;
    if (shortCut & scCtrl)
        shift |= ssCtrl;
    if (shortCut & scAlt)
        shift |= ssAlt;
}

} // namespace platform
