#pragma once

#include <QString>
#include <functional>
#include <optional>

// The key tables of the local database as the hot-key dialog edits them:
// keysets names keys by their codes, KEYSETTING binds a key name to each
// function. A key name is bound to one function at most.

namespace posfront {

class HotKeyTable
{
public:
    explicit HotKeyTable(const QString &databaseName);

    // Name of a key code; empty when keysets does not know it.
    QString keyName(int virtualKey) const;
    // Whether a key of keysets or a function other than `functionId` has the name.
    bool nameInUse(const QString &name, int functionId) const;
    int knownKeyCount() const;
    // Adds a key through INSERT_UPGKEY.
    void addKey(int virtualKey, const QString &name);
    // Binds the key name to the function, taking it from any other first.
    void bind(int functionId, const QString &keyName);
    // Renames a key in keysets and in the function's KEYDEF.
    void rename(int functionId, const QString &oldName, const QString &newName);
    void restoreDefaults();
    // The first function (in table order) without a key.
    std::optional<int> firstUnbound() const;
    QString boundKey(int functionId) const;

private:
    QString m_databaseName;
};

// What the dialog does with a key pressed on a function's row.
class HotKeyEditor
{
public:
    enum class Result { Ignored, Bound, Renamed, Restored, Close, Unbound };

    explicit HotKeyEditor(HotKeyTable &table);
    // Asks for a key name (caption, prompt, default); empty = cancelled.
    std::function<QString(const QString &, const QString &, const QString &)> askName;

    // The key on the current function's row; alt is the Alt modifier.
    Result keyPressed(int functionId, int virtualKey, bool alt);
    // The function the closing check stopped at.
    std::optional<int> unboundFunction() const { return m_unbound; }

private:
    HotKeyTable &m_table;
    std::optional<int> m_unbound;
};

} // namespace posfront
