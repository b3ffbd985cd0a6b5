/*
 * Splits the query's output fields between an available list and a list of sort keys. After load
 * the two together hold one entry per output field, and add and remove move entries across without
 * losing any. The position in the key list is the sort priority, so moving or reordering keys
 * changes the sort. The query itself is untouched until WriteBackOrderKeys.
 */
#include "userreport/wizard/sortkeylist.h"

#include "platform/exception.h"
#include "userreport/wizard/shownorder.h"

namespace userreport {

void SortKeyList::load(const TRepQuery &query)
{
    m_available.clear();
    m_keys.clear();
    for (int i = 0; i < query.Fields.count(); ++i)
        m_available.push_back(
            { query.Fields[i]->View_Alias, query.Fields[i]->OutputName, QString(), Ascending });
    for (int i = 0; i < query.OrderFields.count(); ++i) {
        const TRePurchaseOrderField &k = *query.OrderFields[i];
        // The stored key is kept rather than the field's entry, because it carries the direction.
        // As its field leaves the available list, a second key of the same name finds no match
        // unless another field shares that name. The break is needed because erase invalidates
        // `it`.
        for (auto it = m_available.begin(); it != m_available.end(); ++it)
            if (it->CName == k.CName) {
                m_available.erase(it);
                m_keys.push_back(k);
                break;
            }
    }
}

int SortKeyList::add(int availableIndex)
{
    if (availableIndex < 0 || availableIndex >= int(m_available.size()))
        return -1;
    // Copied before the erase, which would destroy the entry.
    TRePurchaseOrderField k = m_available[size_t(availableIndex)];
    k.Order = Ascending;
    m_available.erase(m_available.begin() + availableIndex);
    m_keys.push_back(k);
    return int(m_keys.size()) - 1;
}

void SortKeyList::remove(int keyIndex)
{
    if (keyIndex < 0 || keyIndex >= int(m_keys.size()))
        return;
    TRePurchaseOrderField k = m_keys[size_t(keyIndex)];
    // The direction is reset, so a descending key does not come back as descending.
    k.Order = Ascending;
    m_keys.erase(m_keys.begin() + keyIndex);
    m_available.push_back(k);
}

int SortKeyList::moveUp(int i)
{
    // The first key cannot move up; it and a bad index come back unchanged, so the caller can
    // select the result.
    if (i <= 0 || i >= int(m_keys.size()))
        return i;
    std::swap(m_keys[size_t(i)], m_keys[size_t(i - 1)]);
    return i - 1;
}

int SortKeyList::moveDown(int i)
{
    if (i < 0 || i + 1 >= int(m_keys.size()))
        return i;
    std::swap(m_keys[size_t(i)], m_keys[size_t(i + 1)]);
    return i + 1;
}

bool SortKeyList::reorderKeys(const std::vector<int> &order)
{
    return reorderItems(m_keys, order);
}

void SortKeyList::setOrder(int keyIndex, const QString &order)
{
    if (order != Ascending && order != Descending)
        throw platform::Exception(QStringLiteral("非法数据"));
    m_keys.at(size_t(keyIndex)).Order = order;
}

void SortKeyList::WriteBackOrderKeys(TRepQuery &query) const
{
    query.OrderFields.clear();
    for (const TRePurchaseOrderField &k : m_keys)
        query.OrderFields.add(std::make_unique<TRePurchaseOrderField>(k));
}

} // namespace userreport
