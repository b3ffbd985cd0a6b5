/*
 * Keeps named values in insertion order, with a hash from each case-folded name to its position in
 * the list. The two must agree after each change: a new value for a known name leaves the hash
 * alone, an appended name adds a key, and a deletion rebuilds the hash.
 */
#include "userreport/formula/kvvariables.h"

namespace userreport {

QString TKvVariables::GetName(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_entries[size_t(index)].first;
}

FormulaValue TKvVariables::GetValue(int index) const
{
    if (index < 0 || index >= Count())
        return FormulaValue(0);
    return m_entries[size_t(index)].second;
}

void TKvVariables::SetValue(int index, const FormulaValue &value)
{
    if (index < 0 || index >= Count())
        return;
    m_entries[size_t(index)].second = value;
}

int TKvVariables::IndexOf(const QString &name) const
{
    return m_index.value(keyOf(name), -1);
}

FormulaValue TKvVariables::GetVariable(const QString &name) const
{
    const int i = IndexOf(name);
    return i < 0 ? FormulaValue::null() : m_entries[size_t(i)].second;
}

void TKvVariables::SetVariable(const QString &name, const FormulaValue &value)
{
    const int i = IndexOf(name);
    if (i >= 0) {
        m_entries[size_t(i)].second = value;
        return;
    }
    // Count() is read before the append, so it is the position the new entry will have.
    m_index.insert(keyOf(name), Count());
    m_entries.emplace_back(name, value);
}

void TKvVariables::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_entries.erase(m_entries.begin() + index);
    // Later entries have moved down: after deleting 0 of three, positions 1 and 2 are 0 and 1.
    reindex();
}

void TKvVariables::Clear()
{
    m_entries.clear();
    m_index.clear();
}

void TKvVariables::reindex()
{
    m_index.clear();
    for (int i = 0; i < Count(); ++i)
        m_index.insert(keyOf(m_entries[size_t(i)].first), i);
}

} // namespace userreport
