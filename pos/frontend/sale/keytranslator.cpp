/*
 * Decides in a fixed order what a key press or menu click does in the sale window. Keys with a
 * meaning of their own are settled first, then menu ids, then typed function numbers, and only
 * what is left reaches the key table, which costs two queries at a press. Because each test
 * returns, moving one changes which keys the later tests ever see.
 */
#include "pos/frontend/sale/keytranslator.h"

#include "platform/db/query.h"
#include "platform/exception.h"
#include "platform/ui/keycodes.h"

namespace posfront {

KeyTable::~KeyTable() = default;

LocalKeyTable::LocalKeyTable(const QString &databaseName)
    : m_databaseName(databaseName)
{
}

// Goes from key code to key name to function id in two queries, since keysetting knows a key only
// by its name.
std::optional<int> LocalKeyTable::functionForKey(int virtualKey)
{
    platform::Query names;
    names.setDatabaseName(m_databaseName);
    names.setSQL(QStringLiteral("select * from keysets where keymarks=:key_marks"));
    names.ParamByName(QStringLiteral("key_marks")).setAsString(QString::number(virtualKey));
    names.Open();
    const QString keyName = names.IsEmpty() ? QString() : names.FieldByName(QStringLiteral("keyname"))->AsString();
    names.Close();

    platform::Query functions;
    functions.setDatabaseName(m_databaseName);
    // Distinct lets a function bound twice to the same name still count as one row, so it passes
    // the single-row test below.
    functions.setSQL(QStringLiteral("select distinct functionid from keysetting where keydef=:key_def"));
    functions.ParamByName(QStringLiteral("key_def")).setAsString(keyName);
    functions.Open();
    // A name two functions share (a table edited elsewhere) runs neither: which one would
    // depend on the order the engine returns the rows in.
    std::optional<int> id;
    if (functions.RecordCount() == 1)
        id = functions.FieldByName(QStringLiteral("functionid"))->AsInteger();
    functions.Close();
    return id;
}

namespace {

constexpr int MenuOffset = 1000;

int escapeNumber(const QString &digits)
{
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok)
        throw platform::Exception(QStringLiteral("'%1' is not a valid integer value").arg(digits));
    return n;
}

} // namespace

KeyOutcome TranslateKey(const KeyPress &press, KeyTable &table)
{
    // Menu ids are lifted above the virtual-key codes so that the two cannot meet: menu id 13
    // becomes 1013 and is not taken for Enter, which is 13.
    int key = press.key + (press.fromMenu ? MenuOffset : 0);
    const QString &t = press.text;

    if ((key == platform::VK_DELETE || key == MenuOffset + 14) && press.saleLinesEmpty)
        return {};
    if (key == platform::VK_RETURN)
        return { KeyAction::EnterCommodity, 0 };
    if (key == platform::VK_PRIOR || key == platform::VK_NEXT || key == platform::VK_UP || key == platform::VK_DOWN)
        return { KeyAction::MoveInLines, 0 };
    if (key == platform::VK_ESCAPE)
        return { t == QLatin1String("1") ? KeyAction::HotKeyDialog : KeyAction::CloseWindow, 0 };
    if (press.fromMenu)
        return { KeyAction::Dispatch, key - MenuOffset };

    const bool escaped = t.startsWith(QLatin1Char('\\'));
    if (!escaped && key >= 'A' && key <= 'Z')
        return {};
    // With "\12" in the edit, pressing 3 gives "123" and runs function 123. The pressed digit is
    // appended here because the edit has not received it yet. A backslash with a single character
    // after it is too short and goes on to the key table.
    if (escaped && t.size() > 2 && key >= '0' && key <= '9')
        return { KeyAction::Dispatch, escapeNumber(t.mid(1) + QChar(key)) };

    if (const std::optional<int> id = table.functionForKey(key))
        return { KeyAction::Dispatch, *id };
    return {};
}

} // namespace posfront
