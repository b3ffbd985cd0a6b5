#pragma once

// The sort-order step without its window: output fields not yet used as keys,
// the keys in sort order, and their write-back.

#include "userreport/definitions/repquery.h"

#include <vector>

namespace userreport {

inline const QString Ascending = QStringLiteral("升序");
inline const QString Descending = QStringLiteral("降序");

class SortKeyList
{
public:
    // Available: every output field that no stored key names (by output name,
    // case counts); keys whose field is gone are dropped.
    void load(const TRepQuery &query);
    const std::vector<TRePurchaseOrderField> &available() const { return m_available; }
    const std::vector<TRePurchaseOrderField> &keys() const { return m_keys; }

    // Moves an available field to the end of the keys, ascending; returns the key's index.
    int add(int availableIndex);
    // Puts a key back at the end of the available list.
    void remove(int keyIndex);
    int moveUp(int keyIndex);
    int moveDown(int keyIndex);
    // Takes the order a sorted grid shows, as the keys' present indices.
    bool reorderKeys(const std::vector<int> &order);
    // Raises "非法数据" for anything but the two directions.
    void setOrder(int keyIndex, const QString &order);

    void WriteBackOrderKeys(TRepQuery &query) const;

private:
    std::vector<TRePurchaseOrderField> m_available;
    std::vector<TRePurchaseOrderField> m_keys;
};

} // namespace userreport
