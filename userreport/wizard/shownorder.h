#pragma once

// Items a step window shows in a grid the user may sort by a title click: the
// window reads the order the grid shows back as the items' indices, and what
// the step stores follows that order.

#include <vector>

namespace userreport {

// Puts `items` into `order`, given as their present indices; false, and
// nothing changed, when `order` does not name every item exactly once.
template<typename T> bool reorderItems(std::vector<T> &items, const std::vector<int> &order)
{
    if (order.size() != items.size())
        return false;
    std::vector<bool> seen(items.size(), false);
    for (const int i : order) {
        if (i < 0 || size_t(i) >= items.size() || seen[size_t(i)])
            return false;
        seen[size_t(i)] = true;
    }
    std::vector<T> out;
    out.reserve(items.size());
    for (const int i : order)
        out.push_back(std::move(items[size_t(i)]));
    items = std::move(out);
    return true;
}

} // namespace userreport
