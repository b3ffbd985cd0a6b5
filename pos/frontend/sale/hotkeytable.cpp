/*
 * Turns key presses in a key-assignment dialog into updates of two local tables.
 * HotKeyEditor::keyPressed decides what a press means: close, rename, restore the defaults, or
 * bind the key to the current function. It reads and writes only through HotKeyTable, whose
 * methods each run their own statement with bound parameters. A key code leads to a name in
 * keysets, and that name is what KEYSETTING stores, so a key must be named before it can be bound.
 * The editor keeps one piece of state, the unbound function found by the last Escape.
 */
#include "pos/frontend/sale/hotkeytable.h"

#include "pos/data/posfunctions.h"

#include "platform/db/query.h"
#include "platform/db/storedproc.h"
#include "platform/ui/keycodes.h"

#include <memory>

namespace posfront {

namespace {

// A key name stands for one key and one function: the sale window finds the function by it.
bool refuseNameInUse(const HotKeyTable &table, const QString &name, int functionId)
{
    if (!table.nameInUse(name, functionId))
        return false;
    posdata::PosMessageBox(QStringLiteral("按键名称“") + name + QStringLiteral("”已被其他按键或功能使用，请换一个名称！"), 2);
    return true;
}

// Hands back a query that is prepared but not yet run: the caller binds its parameters, then calls
// Open for a select or ExecSQL for an update.
std::unique_ptr<platform::Query> queryOn(const QString &db, const QString &sql)
{
    auto q = std::make_unique<platform::Query>();
    q->setDatabaseName(db);
    q->setSQL(sql);
    return q;
}

} // namespace

HotKeyTable::HotKeyTable(const QString &databaseName)
    : m_databaseName(databaseName)
{
}

QString HotKeyTable::keyName(int virtualKey) const
{
    // Key codes are compared as decimal text, the same form addKey stores, so Backspace (8) is
    // looked up as "8".
    auto q = queryOn(m_databaseName, QStringLiteral("select * from keysets where keymarks=:key_marks"));
    q->ParamByName(QStringLiteral("key_marks")).setAsString(QString::number(virtualKey));
    q->Open();
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("keyname"))->AsString();
}

bool HotKeyTable::nameInUse(const QString &name, int functionId) const
{
    // Adds two counts, so a hit in either table is enough. The function's own KEYSETTING row is
    // left out, but keysets is searched whole: a name already given to a key counts as used even
    // if this function holds it.
    auto q = queryOn(m_databaseName,
        QStringLiteral("select (select count(*) from keysets where keyname=:key_name) "
                       "+ (select count(*) from KEYSETTING where KEYDEF=:key_def and FUNCTIONID<>:FUNCTIONID) as uses"));
    q->ParamByName(QStringLiteral("key_name")).setAsString(name);
    q->ParamByName(QStringLiteral("key_def")).setAsString(name);
    q->ParamByName(QStringLiteral("FUNCTIONID")).setAsInteger(functionId);
    q->Open();
    return q->FieldByName(QStringLiteral("uses"))->AsInteger() > 0;
}

int HotKeyTable::knownKeyCount() const
{
    auto q = queryOn(m_databaseName, QStringLiteral("select count(*) maxno from keysets;"));
    q->Open();
    return q->FieldByName(QStringLiteral("maxno"))->AsInteger();
}

void HotKeyTable::addKey(int virtualKey, const QString &name)
{
    platform::StoredProc proc;
    proc.setDatabaseName(m_databaseName);
    proc.setStoredProcName(QStringLiteral("INSERT_UPGKEY"));
    proc.Params()
        .CreateParam(platform::ftString, QStringLiteral("@KEYMARKS"), platform::ptInput)
        .setAsString(QString::number(virtualKey));
    proc.Params().CreateParam(platform::ftString, QStringLiteral("@KEYNAME"), platform::ptInput).setAsString(name);
    proc.ExecProc();
}

void HotKeyTable::bind(int functionId, const QString &keyName)
{
    // The name is cleared everywhere before it is set. In the reverse order the clearing update
    // would also wipe the binding just made.
    auto clear = queryOn(m_databaseName, QStringLiteral("update keysetting\nset keydef=null\nwhere keydef=:key_def"));
    clear->ParamByName(QStringLiteral("key_def")).setAsString(keyName);
    clear->ExecSQL();
    auto set = queryOn(m_databaseName, QStringLiteral("update KEYSETTING set KEYDEF=:KEYDEF where FUNCTIONID=:FUNCTIONID"));
    set->ParamByName(QStringLiteral("KEYDEF")).setAsString(keyName);
    set->ParamByName(QStringLiteral("FUNCTIONID")).setAsInteger(functionId);
    set->ExecSQL();
}

void HotKeyTable::rename(int functionId, const QString &oldName, const QString &newName)
{
    // Two tables hold the name, so both must change together: with only keysets updated, KEYDEF
    // would point to a name that no key has.
    auto q = queryOn(m_databaseName, QStringLiteral("update keysets\nset keyname=:key_name\nwhere keyname=:keyname"));
    q->ParamByName(QStringLiteral("key_name")).setAsString(newName);
    q->ParamByName(QStringLiteral("keyname")).setAsString(oldName);
    q->ExecSQL();
    auto set = queryOn(m_databaseName, QStringLiteral("update KEYSETTING set KEYDEF=:KEYDEF where FUNCTIONID=:FUNCTIONID"));
    set->ParamByName(QStringLiteral("KEYDEF")).setAsString(newName);
    set->ParamByName(QStringLiteral("FUNCTIONID")).setAsInteger(functionId);
    set->ExecSQL();
}

void HotKeyTable::restoreDefaults()
{
    // Runs without a where clause, so every function is reset. A row whose defaultkey is null
    // becomes unbound and firstUnbound will report it.
    queryOn(m_databaseName, QStringLiteral("update keysetting\nset keydef=defaultkey"))->ExecSQL();
}

std::optional<int> HotKeyTable::firstUnbound() const
{
    auto q = queryOn(m_databaseName,
        QStringLiteral("select FUNCTIONID from KEYSETTING where KEYDEF is null order by FUNCTIONID"));
    // Ordering by FUNCTIONID makes the first row the lowest unbound id: with 12 and 30 unbound the
    // result is 12.
    q->Open();
    if (q->IsEmpty())
        return std::nullopt;
    return q->FieldByName(QStringLiteral("FUNCTIONID"))->AsInteger();
}

QString HotKeyTable::boundKey(int functionId) const
{
    auto q = queryOn(m_databaseName, QStringLiteral("select KEYDEF from KEYSETTING where FUNCTIONID=:FUNCTIONID"));
    q->ParamByName(QStringLiteral("FUNCTIONID")).setAsInteger(functionId);
    q->Open();
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("KEYDEF"))->AsString();
}

HotKeyEditor::HotKeyEditor(HotKeyTable &table)
    : m_table(table)
{
}

HotKeyEditor::Result HotKeyEditor::keyPressed(int functionId, int vk, bool alt)
{
    using namespace platform;
    // The tests run from special to general. Whatever returns here or in the tests below never
    // reaches the binding code, so Backspace, Escape, Enter, the arrows and the paging keys cannot
    // be assigned to a function.
    if (vk == VK_BACK)
        return Result::Ignored;
    if (vk == VK_ESCAPE) {
        // Refreshed at each Escape, so it becomes empty again once every function has a key and
        // the dialog may close.
        m_unbound = m_table.firstUnbound();
        if (m_unbound) {
            posdata::PosMessageBox(QStringLiteral("系统检查到存在没有定义的功能键，请定义完所有功能键后再退出。"), 2);
            return Result::Unbound;
        }
        return Result::Close;
    }
    if (vk == VK_PRIOR || vk == VK_NEXT || vk == VK_UP || vk == VK_DOWN || vk == VK_RETURN)
        return Result::Ignored;
    if (alt && vk == 'N') {
        const QString old = m_table.boundKey(functionId);
        const QString name = askName ? askName(QStringLiteral("修改按键名称  "), QStringLiteral("请输入按键的新名称 "), old) : QString();
        // The name is checked before any write; a cancelled, unchanged or taken name leaves both
        // tables as they were.
        if (name.isEmpty() || name == old || refuseNameInUse(m_table, name, functionId))
            return Result::Ignored;
        m_table.rename(functionId, old, name);
        return Result::Renamed;
    }
    if (alt && vk == 'R') {
        m_table.restoreDefaults();
        return Result::Restored;
    }
    // Alt combinations other than N and R end here, so a key is bound only when pressed without
    // Alt.
    if (alt || vk == 0)
        return Result::Ignored;

    // A key that already has a name skips the question and is bound at once, even if that takes it
    // from another function.
    QString name = m_table.keyName(vk);
    if (name.isEmpty()) {
        // Proposes the next number after the count of known keys: with 104 rows in keysets the
        // suggestion ends in 105. It is only a default, and the answer still passes the name
        // check.
        const QString suggested = QStringLiteral("按键") + QString::number(m_table.knownKeyCount() + 1);
        name = askName ? askName(QStringLiteral("定义新键名称  "), QStringLiteral("请输入按键的名称 "), suggested) : QString();
        if (name.isEmpty() || refuseNameInUse(m_table, name, functionId))
            return Result::Ignored;
        m_table.addKey(vk, name);
    }
    m_table.bind(functionId, name);
    return Result::Bound;
}

} // namespace posfront
