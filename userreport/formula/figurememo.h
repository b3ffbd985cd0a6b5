#pragma once

// Figures a print has already asked of the book, by function and argument values:
// a share-of-total column asks the same month of the same commodity on every row.
// A memo serves one print and is cleared when the print ends, so the next print
// reads the book afresh.

#include "userreport/formula/formulavalue.h"

#include <QHash>
#include <QString>
#include <optional>

namespace userreport {

class FigureMemo
{
public:
    std::optional<FormulaValue> find(const QString &key) const
    {
        const auto it = m_kept.constFind(key);
        return it == m_kept.constEnd() ? std::nullopt : std::optional<FormulaValue>(*it);
    }
    void keep(const QString &key, const FormulaValue &value) { m_kept.insert(key, value); }
    void clear() { m_kept.clear(); }
    qsizetype size() const { return m_kept.size(); }

private:
    QHash<QString, FormulaValue> m_kept;
};

} // namespace userreport
