/*
 * Splits a dataset's rows into groups of equal field values and steps through one group at a time.
 * RowGroups sorts row positions by value once, cuts them where a value changes and answers key
 * look-ups by binary search. The positions it returns are handed to DetailRows::select(), which
 * moves the dataset's cursor from row to row. Both rely on stored positions, so the dataset must
 * keep its rows and their order meanwhile.
 */
#include "components/report/detailrows.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace report {

RowGroups::RowGroups(const platform::DataSet &dataSet, const QList<const platform::Field *> &fields)
    : m_dataSet(dataSet)
    , m_fields(fields)
{
    const int count = dataSet.Active() ? dataSet.RecordCount() : 0;
    const auto compareRows = [&](int a, int b) {
        const QVector<QVariant> &x = dataSet.rowValues(a);
        const QVector<QVariant> &y = dataSet.rowValues(b);
        for (const platform::Field *f : fields)
            if (const int c = f->compareValues(x.at(f->Index()), y.at(f->Index())))
                return c;
        // With no fields all rows compare equal and form a single group.
        return 0;
    };
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Stable: the rows of a group stay in dataset order, so its first row comes first.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compareRows(a, b) < 0; });
    for (size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || compareRows(order[i - 1], order[i]) != 0)
            m_groups.append(QVector<int>());
        m_groups.last().append(order[i]);
    }
    m_byValue.resize(m_groups.size());
    std::iota(m_byValue.begin(), m_byValue.end(), 0);
    // This sort must come before the next one, because m_byValue holds indexes into the final
    // m_groups. Values B, A, B give the groups {0, 2} and {1}, and m_byValue becomes {1, 0}.
    std::sort(m_groups.begin(), m_groups.end(),
        [](const QVector<int> &a, const QVector<int> &b) { return a.first() < b.first(); });
    // m_byValue: the groups again in the order of their values, for the look-up by keys.
    std::sort(m_byValue.begin(), m_byValue.end(),
        [&](int a, int b) { return compareRows(m_groups[a].first(), m_groups[b].first()) < 0; });
}

int RowGroups::compareToKeys(int row, const QVariantList &keys) const
{
    const QVector<QVariant> &values = m_dataSet.rowValues(row);
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (const int c = m_fields[i]->compareValues(values.at(m_fields[i]->Index()), keys.value(i)))
            return c;
    return 0;
}

QVector<int> RowGroups::rowsHolding(const QVariantList &keys) const
{
    // The search works only because compareToKeys() compares the fields in the same sequence as
    // the constructor's sort.
    const auto at = std::lower_bound(m_byValue.cbegin(), m_byValue.cend(), keys,
        [&](int group, const QVariantList &k) { return compareToKeys(m_groups[group].first(), k) < 0; });
    if (at == m_byValue.cend() || compareToKeys(m_groups[*at].first(), keys) != 0)
        return {};
    return m_groups[*at];
}

void DetailRows::select(platform::DataSet *dataSet, QVector<int> rows)
{
    m_dataSet = dataSet;
    m_rows = std::move(rows);
    first();
}

void DetailRows::clear()
{
    m_dataSet = nullptr;
    m_rows.clear();
    m_at = 0;
}

void DetailRows::first()
{
    m_at = 0;
    place();
}

void DetailRows::next()
{
    if (atEnd())
        return;
    ++m_at;
    place();
}

void DetailRows::place()
{
    // Stored rows count from 0 and record numbers from 1.
    if (m_dataSet && m_at < count())
        m_dataSet->setRecNo(m_rows[m_at] + 1);
}

} // namespace report
