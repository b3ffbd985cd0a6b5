#pragma once

// An insertion-ordered list of named values, names compared without regard to
// letter case: the engine's aggregate accumulators and its alias table.

#include "userreport/formula/formulavalue.h"

#include <QHash>
#include <QString>
#include <vector>

namespace userreport {

class TKvVariables
{
public:
    int Count() const { return int(m_entries.size()); }
    // Out of range: an empty text / the integer 0 / nothing.
    QString GetName(int index) const;
    FormulaValue GetValue(int index) const;
    void SetValue(int index, const FormulaValue &value);
    // In range only: read and updated in place, once per accumulator and row.
    const QString &NameAt(int index) const { return m_entries[size_t(index)].first; }
    FormulaValue &ValueAt(int index) { return m_entries[size_t(index)].second; }
    int IndexOf(const QString &name) const;
    // Null when absent.
    FormulaValue GetVariable(const QString &name) const;
    // Updates the name's value or appends the name.
    void SetVariable(const QString &name, const FormulaValue &value);
    void Delete(int index);
    void Clear();

private:
    static QString keyOf(const QString &name) { return name.toCaseFolded(); }
    void reindex();

    std::vector<std::pair<QString, FormulaValue>> m_entries;
    QHash<QString, int> m_index; // case-folded name -> position
};

} // namespace userreport
