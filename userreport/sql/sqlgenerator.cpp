/*
 * Builds the SQL text of one report query clause by clause. Views tied by inner joins are gathered
 * into groups, and the groups are then hung together by outer joins. The clause builders read
 * SqlAlias from the views, so each statement builder assigns the aliases before it calls them. The
 * select list and ORDER BY meet only through a field's position: field 0 is named Field0 in the
 * one and sorted by that name in the other. The translator is shared state whose parameter binding
 * is set before a full statement is built.
 */
#include "userreport/sql/sqlgenerator.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/exception.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportparameters.h"

#include <QSet>
#include <vector>

namespace userreport {

namespace {

const QString InnerJoin = QStringLiteral("内联");
const QString LeftJoin = QStringLiteral("左联");
const QString RightJoin = QStringLiteral("右联");

const QString SqlCrLf = QStringLiteral("\r\n");

using Group = std::vector<TRepView *>;

bool between(const TRepRelation *r, const TRepView *x, const TRepView *y)
{
    return (SqlGenerator::sameAlias(r->View1, x->Alias) && SqlGenerator::sameAlias(r->View2, y->Alias))
        || (SqlGenerator::sameAlias(r->View2, x->Alias) && SqlGenerator::sameAlias(r->View1, y->Alias));
}

const TRepRelation *firstRelation(
    const TRepQuery *query, const TRepView *x, const TRepView *y, bool innerOnly)
{
    for (int i = 0; i < query->Relations.count(); ++i) {
        const TRepRelation *r = query->Relations[i];
        if ((!innerOnly || r->JoinType == InnerJoin) && between(r, x, y))
            return r;
    }
    return nullptr;
}

// Moves every pending view that has an inner relation to `from` into the group, then does the same
// from each view just moved. With inner relations A-B and B-C, starting at A takes B, and the call
// for B takes C. A moved view leaves pending before the recursion, so none is placed twice and
// circular relations still end.
void growGroup(const TRepQuery *query, Group &group, std::vector<TRepView *> &pending, TRepView *from)
{
    if (query->Relations.isEmpty() || pending.empty())
        return;
    const size_t before = group.size();
    for (auto it = pending.begin(); it != pending.end();) {
        if (firstRelation(query, from, *it, true)) {
            group.push_back(*it);
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    // A copy, because the recursive calls append to group: iterators into it, or a loop up to its
    // end, would not survive that.
    const Group added(group.begin() + qsizetype(before), group.end());
    for (TRepView *v : added)
        growGroup(query, group, pending, v);
}

// Writes a group as its first view followed by one Inner Join per further view. growGroup adds a
// view only after one it is related to, so each further view finds a relation among those before
// it and its On is never left without a condition.
StatementText groupText(const TRepQuery *query, const Group &group)
{
    StatementText text
        = QStringLiteral("    ") + group.front()->View_Id + QLatin1Char(' ') + group.front()->SqlAlias;
    for (size_t k = 1; k < group.size(); ++k) {
        const TRepView *v = group[k];
        StatementText condition;
        // All earlier views are asked, not just one: with inner relations A-B, B-C and A-C, the
        // join of C carries both A-C and B-C.
        for (size_t p = 0; p < k; ++p) {
            const TRepRelation *r = firstRelation(query, v, group[p], true);
            if (!r)
                continue;
            condition += (condition.isEmpty() ? QStringLiteral("(") : QStringLiteral(" and (")) + r->JoinOn
                + QStringLiteral(") ");
        }
        text += QStringLiteral("  Inner Join ") + v->View_Id + QLatin1Char(' ') + v->SqlAlias
            + QStringLiteral(" On ");
        text += condition;
    }
    return text;
}

} // namespace

// Blank means nothing above U+0020, so tabs, line ends and the empty text count as blank, while a
// full-width space (U+3000) does not.
bool isBlankText(const QString &text)
{
    for (QChar c : text)
        if (c > u' ')
            return false;
    return true;
}

bool SqlGenerator::sameAlias(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

SqlGenerator::SqlGenerator(
    ColumnCatalogue &catalogue, TranslationMessages &messages, const ReportDialect &dialect)
    : m_translator(catalogue, messages, dialect)
{
}

QString SqlGenerator::ResultColumnName(int n)
{
    return QStringLiteral("Field") + QString::number(n);
}

void SqlGenerator::AssignSqlAliases(TRepQuery *query)
{
    query->assignSqlAliases();
}

// A query without views gives an empty text without calling the translator. Views that no relation
// reaches raise an exception rather than become a cross product.
QString SqlGenerator::BuildFromClause(TRepQuery *query, bool UseValues)
{
    std::vector<TRepView *> pending;
    for (int i = 0; i < query->Views.count(); ++i)
        pending.push_back(query->Views[i]);
    std::vector<Group> groups;
    while (!pending.empty()) {
        Group group { pending.front() };
        pending.erase(pending.begin());
        growGroup(query, group, pending, group.front());
        groups.push_back(std::move(group));
    }
    if (groups.empty())
        return QString();

    StatementText from = groupText(query, groups.front());
    std::vector<TRepView *> joined = groups.front();
    groups.erase(groups.begin());

    // A group may be related only to one that comes after it, so the passes repeat until one
    // attaches nothing. With groups G0, G1, G2 and relations G0-G2 and G2-G1, the first pass skips
    // G1 and attaches G2, the second attaches G1.
    bool attached = true;
    while (!groups.empty() && attached) {
        attached = false;
        for (auto it = groups.begin(); it != groups.end();) {
            QString kind;
            StatementText condition;
            for (TRepView *g : *it) {
                for (TRepView *j : joined) {
                    // No inner relation can turn up here: growGroup has already put such views
                    // into one group.
                    const TRepRelation *r = firstRelation(query, j, g, false);
                    if (!r)
                        continue;
                    // The direction seen from the side already joined.
                    QString direction = r->JoinType;
                    // A relation stored as B left join A, with A joined already, must read as A
                    // right join B; hence the swap when View1 is not the joined view.
                    if (!sameAlias(r->View1, j->Alias))
                        direction = r->JoinType == LeftJoin ? RightJoin : LeftJoin;
                    // One join keyword connects the whole group, so every relation between it and
                    // the joined views has to point the same way.
                    if (kind.isEmpty())
                        kind = direction;
                    else if (kind != direction)
                        throw platform::Exception(QStringLiteral("数据视图的联接关系存在冲突,请检查!"));
                    condition += (condition.isEmpty() ? QStringLiteral("(") : QStringLiteral(" and ("))
                        + r->JoinOn + QLatin1Char(')');
                }
            }
            if (kind.isEmpty()) {
                ++it;
                continue;
            }
            if (kind == LeftJoin) {
                from += QStringLiteral("    Left Join ");
                // A group of several views brings its own Inner Join parts first, and the On
                // written last closes the outer join: A Left Join B Inner Join C On (B-C) On (A-B)
                // keeps B and C together as the right side.
                from += groupText(query, *it);
                from += QStringLiteral(" On ");
                from += condition;
            } else {
                // The pieces joined are each within the length; so is the join, checked.
                const StatementText group = groupText(query, *it);
                checkWrittenLength(group.size() + from.size() + condition.size());
                // The dialect gets both sides and returns the whole new text, so from is replaced
                // here and not added to.
                from = dialect().frontJoin(group, from, condition);
            }
            joined.insert(joined.end(), it->begin(), it->end());
            it = groups.erase(it);
            attached = true;
        }
    }
    if (!groups.empty())
        throw platform::Exception(QStringLiteral("存在未联接的数据视图,请检查!"));
    return m_translator.TranslateFromClause(query, from, UseValues);
}

// Writes the output fields in order and, through GroupByList, the expressions to group by. A plain
// region and a totalled amount give two columns, Field0 and Field1, and a GroupByList with the
// region expression alone.
QString SqlGenerator::BuildSelectList(TRepQuery *query, QString &GroupByList, bool UseValues)
{
    StatementText list;
    StatementText groupBy;
    bool aggregated = false;
    for (int n = 0; n < query->Fields.count(); ++n) {
        const TRepField *f = query->Fields[n];
        QString e;
        if (f->View_Alias != UserFieldAlias) {
            const int v = query->Views.indexOf(f->View_Alias);
            // The column's declared kind: a user field's type is only the user's word for it.
            e = v >= 0 ? m_translator.viewColumn(query->Views[v], f->EName, isTextDataType(f->DataType)).sql.text()
                       : QLatin1Char('.') + f->EName;
        } else {
            e = m_translator.TranslateExpression(query, f->EName, UseValues);
        }
        const AggregateWrap wrap = aggregateWrap(f->AggeRate, dialect());
        const QString column = ResultColumnName(n);
        list += list.isEmpty() ? QStringLiteral("    ") : QStringLiteral(", \r\n    ");
        if (wrap.before.isEmpty()) {
            list += e;
        } else {
            list += wrap.before;
            list += wrap.argument(CallArgument { e }).sql;
            list += wrap.after.trimmed();
        }
        list += QLatin1Char(' ') + column;
        // GROUP BY is written only when something is totalled: each on its own here.
        if (wrap.before.isEmpty()) {
            groupBy += groupBy.isEmpty() ? QStringLiteral("    ") : QStringLiteral(",\r\n    ");
            groupBy += e;
        } else {
            aggregated = true;
        }
    }
    // Empty in two cases: nothing is totalled, so the list gathered is dropped, or every field is
    // totalled and there was nothing to gather.
    GroupByList = aggregated ? groupBy.text() : QString();
    return list;
}

QString SqlGenerator::BuildOrderBy(TRepQuery *query)
{
    StatementText text;
    QSet<int> sorted;
    for (int k = 0; k < query->OrderFields.count(); ++k) {
        const TRePurchaseOrderField *key = query->OrderFields[k];
        QString item;
        for (int n = 0; n < query->Fields.count(); ++n) {
            if (query->Fields[n]->OutputName == key->CName) {
                item = ResultColumnName(n);
                sorted.insert(n);
                break;
            }
        }
        if (item.isEmpty()) {
            // A key that is no output field is dropped, except in a Version 1 definition, where it
            // is written as a column of its view.
            if (query->Version != 1)
                continue;
            const int v = query->Views.indexOf(key->View_Alias);
            item = (v >= 0 ? query->Views[v]->SqlAlias : QString()) + QLatin1Char('.') + key->EName;
        }
        const bool ascending = key->Order == QStringLiteral("升序");
        if (!ascending)
            item += QStringLiteral(" Desc ");
        // " Desc " already ends in a blank, so only the ascending form needs one put in front.
        if (const QString nulls = dialect().nullsOrder(ascending); !nulls.isEmpty())
            item += (ascending ? QStringLiteral(" ") : QString()) + nulls;
        if (text.isEmpty())
            text = QStringLiteral("    ") + item;
        else
            text += (ascending ? QStringLiteral(",\r\n   ") : QStringLiteral(",\r\n    ")) + item;
    }
    if (!dialect().breaksTies())
        return text;
    // Rows alike in every key, or a report without keys, would come in each
    // engine's own order.
    for (int n = 0; n < query->Fields.count(); ++n) {
        // Columns already used as keys are left out. With fields 0 to 2, a descending key on field
        // 1 and no nulls phrase, the text becomes Field1 Desc , Field0, Field2.
        if (sorted.contains(n))
            continue;
        text += (text.isEmpty() ? QStringLiteral("    ") : QStringLiteral(", ")) + ResultColumnName(n);
        if (const QString nulls = dialect().nullsOrder(true); !nulls.isEmpty())
            text += QLatin1Char(' ') + nulls;
    }
    return text;
}

QString SqlGenerator::WhereToSQL(TRepQuery *query, bool UseValues)
{
    return m_translator.TranslateExpression(query, query->WhereText, UseValues);
}

QString SqlGenerator::FilterToSQL(TRepQuery *query, bool UseValues)
{
    return m_translator.TranslateExpression(query, query->FilterText, UseValues);
}

QString SqlGenerator::buildStatement(TRepQuery *query)
{
    const ExpressionTranslator::Statement statement(m_translator);
    AssignSqlAliases(query);
    const QString from = BuildFromClause(query, true);
    QString groupBy;
    const QString list = BuildSelectList(query, groupBy, true);
    const QString where = WhereToSQL(query, true);
    const QString orderBy = BuildOrderBy(query);
    const QString having = FilterToSQL(query, true);

    StatementText sql = QStringLiteral("Select \r\n");
    sql += list;
    sql += QStringLiteral("\r\n From \r\n");
    sql += from;
    if (!isBlankText(where)) {
        sql += QStringLiteral("\r\n Where ");
        sql += where;
    }
    if (!groupBy.isEmpty()) {
        sql += QStringLiteral("\r\n Group by ");
        sql += groupBy;
    }
    // Every column aggregated leaves no GROUP BY, yet the filter on totals still holds.
    if (HasAggregate(query) && !isBlankText(having)) {
        sql += QStringLiteral("\r\n Having ");
        sql += having;
    }
    if (!orderBy.isEmpty()) {
        sql += QStringLiteral("\r\n Order by ");
        sql += orderBy;
    }
    return sql;
}

QString SqlGenerator::BuildQueryText(TRepQuery *query)
{
    m_translator.setBinding(nullptr);
    return buildStatement(query);
}

ReportStatement SqlGenerator::BuildQuerySQL(TRepQuery *query)
{
    ParameterBinding binding;
    // The translator is given a pointer to this local object, so it has to be detached on both the
    // normal and the failing way out; otherwise it would be left pointing at an object that is
    // gone.
    m_translator.setBinding(&binding);
    ReportStatement st;
    try {
        st.sql = buildStatement(query);
    } catch (...) {
        m_translator.setBinding(nullptr);
        throw;
    }
    m_translator.setBinding(nullptr);
    st.params = binding.values();
    return st;
}

QString SqlGenerator::JoinTestSQL(TRepQuery *query)
{
    const ExpressionTranslator::Statement statement(m_translator);
    AssignSqlAliases(query);
    StatementText sql = QStringLiteral("Select 1 as A From ");
    sql += BuildFromClause(query, false);
    // The condition is never true, so the engine checks the joins without returning rows.
    sql += QStringLiteral(" Where 1=2 ");
    return sql;
}

QString SqlGenerator::WhereTestSQL(TRepQuery *query)
{
    const ExpressionTranslator::Statement statement(m_translator);
    AssignSqlAliases(query);
    StatementText sql = QStringLiteral("Select 1 as Field1 From ");
    // The views are listed with commas instead of their joins, so a conflict or gap in the
    // relations cannot make this test fail.
    for (int i = 0; i < query->Views.count(); ++i) {
        const TRepView *v = query->Views[i];
        sql += (i == 0 ? QStringLiteral(" ") : QStringLiteral(" , ")) + v->View_Id + QLatin1Char(' ')
            + v->SqlAlias;
    }
    // The brackets keep an "or" in the user's condition from undoing 1=2: without them, 1=2 and a
    // or b could return rows.
    sql += QStringLiteral(" Where (1=2) and (");
    sql += WhereToSQL(query, false);
    sql += QStringLiteral(") ");
    return sql;
}

QString SqlGenerator::HavingTestSQL(TRepQuery *query)
{
    const ExpressionTranslator::Statement statement(m_translator);
    AssignSqlAliases(query);
    const QString having = FilterToSQL(query, false);
    QString groupBy;
    const QString list = BuildSelectList(query, groupBy, false);
    const QString from = BuildFromClause(query, false);
    StatementText sql = QStringLiteral("Select ");
    sql += list;
    sql += QStringLiteral(" From ");
    sql += from;
    sql += QStringLiteral(" \r\n");
    if (!groupBy.isEmpty()) {
        sql += QStringLiteral("  Group By ");
        sql += groupBy;
        sql += QStringLiteral(" \r\n");
    }
    sql += QStringLiteral("  Having ");
    sql += having;
    return sql;
}

bool SqlGenerator::HasAggregate(const TRepQuery *query)
{
    // A static method has no dialect of its own, so the original one is asked; only whether a wrap
    // exists is used, not its text.
    for (int i = 0; i < query->Fields.count(); ++i)
        if (!aggregateWrap(query->Fields[i]->AggeRate, ReportDialect::original()).before.isEmpty())
            return true;
    return false;
}

void SqlGenerator::ApplyParameterInputs(TRepQuery *query, platform::DataSet *inputs)
{
    if (query->Parameters.isEmpty())
        return;
    // The rows may be shown in another order (a title click sorts them): each
    // row names its parameter. A stored scheme may hold two of one name; each
    // row then takes the first of them not yet given a value.
    std::vector<bool> given(size_t(query->Parameters.count()), false);
    // Enabled again on both ways out, with the data set back on its first row. The field lookups
    // stand inside the try so that their failure is covered as well.
    inputs->DisableControls();
    try {
        const platform::Field *name = inputs->FieldByName(QStringLiteral("Name"));
        const platform::Field *value = inputs->FieldByName(QStringLiteral("InputValue"));
        for (inputs->First(); !inputs->Eof(); inputs->Next()) {
            // With two parameters named P and rows P=1, P=2, P=3, the first takes 1, the second 2,
            // and the third row finds no taker and is ignored. A parameter without a row keeps its
            // Value.
            for (int i = 0; i < query->Parameters.count(); ++i) {
                if (given[size_t(i)] || query->Parameters[i]->Name != name->AsString())
                    continue;
                // An empty input is the empty text.
                query->Parameters[i]->Value = value->IsNull() ? QString() : value->AsString();
                given[size_t(i)] = true;
                break;
            }
        }
    } catch (...) {
        inputs->First();
        inputs->EnableControls();
        throw;
    }
    inputs->First();
    inputs->EnableControls();
}

} // namespace userreport
