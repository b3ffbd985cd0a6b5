#pragma once

// The join step without its window: one row per join as the grid holds it,
// the row check and the write-back.

#include "userreport/definitions/repquery.h"

#include <vector>

namespace userreport {

// View aliases are 40-byte columns, join conditions 4000.
constexpr int RelationAliasBytes = 40;
constexpr int JoinOnBytes = 4000;

class RelationRows
{
public:
    void load(const TRepQuery &query);
    std::vector<TRepRelation> &rows() { return m_rows; }
    const std::vector<TRepRelation> &rows() const { return m_rows; }
    // Stores a cell as the grid's field would: cut to its width.
    void setCell(int row, int column, const QString &value);

    // True when every complete row names chosen views, a known join type and a
    // condition; otherwise false with the message and the faulty row.
    bool CheckRelationRows(const TRepQuery &query, QString &message, int &faultyRow) const;
    // Replaces the definition's relations by the complete rows.
    void SyncQueryRelations(TRepQuery &query) const;

private:
    std::vector<TRepRelation> m_rows;
};

} // namespace userreport
