#pragma once

#include <QString>
#include <optional>

// Turns a key pressed in the sale window (an old virtual-key code) or a menu
// click into what the window does with it: a function id, the commodity entry,
// a move in the sale lines, or nothing (the edit types the key).

namespace posfront {

// The key tables of the local database: key code -> key name -> function.
class KeyTable
{
public:
    virtual ~KeyTable();
    // The function bound to the key; none when the key has no name or no function.
    virtual std::optional<int> functionForKey(int virtualKey) = 0;
};

// keysets and keysetting of a database, read at every key so a new binding
// applies at once.
class LocalKeyTable : public KeyTable
{
public:
    explicit LocalKeyTable(const QString &databaseName);
    std::optional<int> functionForKey(int virtualKey) override;

private:
    QString m_databaseName;
};

enum class KeyAction {
    PassOn, // the edit handles the key (typed, or deleted)
    EnterCommodity, // Enter: the typed code becomes a sale line
    MoveInLines, // Page Up/Down, Up, Down go to the sale lines
    HotKeyDialog, // Esc with "1" typed
    CloseWindow, // Esc otherwise
    Dispatch, // run functionId
};

struct KeyPress
{
    int key = 0; // virtual-key code, or the menu item's function id
    bool fromMenu = false;
    QString text; // the input line
    bool saleLinesEmpty = true; // the sale table is closed or has no rows
};

struct KeyOutcome
{
    KeyAction action = KeyAction::PassOn;
    int functionId = 0;
};

// A typed escape ("\" and digits, then a digit key) whose text is no number
// raises platform::Exception with the conversion message.
KeyOutcome TranslateKey(const KeyPress &press, KeyTable &table);

} // namespace posfront
