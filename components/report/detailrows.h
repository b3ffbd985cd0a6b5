#pragma once

// The detail rows a preparation prints, group by group, without touching the dataset's
// filter: the rows are ordered by their group values once and cut where a value changes.

#include <QList>
#include <QVariantList>
#include <QVector>

namespace platform {
class DataSet;
class Field;
} // namespace platform

namespace report {

// The rows of a dataset (0-based positions in its own order, within its own filter) in
// groups of equal values of some of its fields. Values compare as values: a NULL is a
// group of its own, an empty text another, a time keeps its milliseconds.
class RowGroups
{
public:
    RowGroups(const platform::DataSet &dataSet, const QList<const platform::Field *> &fields);
    // Keeps the dataset by reference: never a temporary.
    RowGroups(platform::DataSet &&, const QList<const platform::Field *> &) = delete;

    // The groups in the order of their first rows; the rows of each in dataset order.
    const QList<QVector<int>> &inOrderOfAppearance() const { return m_groups; }
    // The rows whose fields hold `keys` (one value for each field), none when no row does.
    QVector<int> rowsHolding(const QVariantList &keys) const;

private:
    int compareToKeys(int row, const QVariantList &keys) const;

    const platform::DataSet &m_dataSet;
    QList<const platform::Field *> m_fields;
    QList<QVector<int>> m_groups;
    QVector<int> m_byValue; // index into m_groups, in the order of the groups' values
};

// Walks the rows of one group, moving the dataset's own cursor onto each so that its
// fields read them. At the end the cursor stays on the group's last row.
class DetailRows
{
public:
    void select(platform::DataSet *dataSet, QVector<int> rows);
    void clear();
    platform::DataSet *dataSet() const { return m_dataSet; }

    void first();
    void next();
    bool atEnd() const { return m_at >= count(); }
    int count() const { return int(m_rows.size()); }
    // 1-based within the group as a dataset's RecNo: the last row once at the end, -1 when none.
    int recNo() const { return m_rows.isEmpty() ? -1 : qMin(m_at, count() - 1) + 1; }

private:
    void place();

    platform::DataSet *m_dataSet = nullptr;
    QVector<int> m_rows;
    int m_at = 0;
};

} // namespace report
