/*
 * Keeps an edited copy of the query's joins until the step is finished. load copies the relations
 * in, setCell changes the copy, CheckRelationRows tests it, and SyncQueryRelations puts it back.
 * The query's own relations stay as they were until that last call, which does no checking of its
 * own, so the check has to come first.
 */
#include "userreport/wizard/relationrows.h"

#include "userreport/wizard/outputfieldrows.h"

namespace userreport {

namespace {

// A view of blanks only counts as missing. Rows failing here are not reported: the check passes
// over them and the write-back drops them.
bool complete(const TRepRelation &r)
{
    return !r.View1.trimmed().isEmpty() && !r.View2.trimmed().isEmpty();
}

// Views are keyed by their alias.
bool chosen(const TRepQuery &query, const QString &alias)
{
    return query.Views.indexOf(alias) >= 0;
}

} // namespace

void RelationRows::load(const TRepQuery &query)
{
    m_rows.clear();
    for (int i = 0; i < query.Relations.count(); ++i)
        m_rows.push_back(*query.Relations[i]);
}

void RelationRows::setCell(int row, int column, const QString &value)
{
    TRepRelation &r = m_rows.at(size_t(row));
    switch (column) {
    case 0:
        r.View1 = leftGbkBytes(value, RelationAliasBytes);
        break;
    case 1:
        r.View2 = leftGbkBytes(value, RelationAliasBytes);
        break;
    case 2:
        // Each join type is two Chinese characters, four bytes in GBK, so it just fits.
        r.JoinType = leftGbkBytes(value, 4);
        break;
    default:
        r.JoinOn = leftGbkBytes(value, JoinOnBytes);
        break;
    }
}

// Stops at the first faulty row. On success `message` and `faultyRow` keep whatever the caller had
// in them.
bool RelationRows::CheckRelationRows(const TRepQuery &query, QString &message, int &faultyRow) const
{
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const TRepRelation &r = m_rows[size_t(i)];
        if (!complete(r))
            continue;
        if (!chosen(query, r.View1))
            message = QStringLiteral("数据视图1不是所选的数据视图");
        else if (!chosen(query, r.View2))
            message = QStringLiteral("数据视图2不是所选的数据视图");
        else if (r.JoinType != QStringLiteral("内联") && r.JoinType != QStringLiteral("左联")
            && r.JoinType != QStringLiteral("右联"))
            message = QStringLiteral("联接类型只能取\"内联\"、\"左联\"、\"右联\" ");
        else if (r.JoinOn.isEmpty())
            message = QStringLiteral("请输入联接条件");
        else
            continue;
        faultyRow = i;
        return false;
    }
    return true;
}

void RelationRows::SyncQueryRelations(TRepQuery &query) const
{
    query.Relations.clear();
    for (const TRepRelation &r : m_rows)
        if (complete(r))
            query.Relations.add(std::make_unique<TRepRelation>(r));
}

} // namespace userreport
