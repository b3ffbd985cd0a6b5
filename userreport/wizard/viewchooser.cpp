/*
 * Lets the user pick data views and brings the query in line with the choice. The load functions
 * read the types and views on offer, add and removeAt edit the chosen list, and nothing reaches
 * the query before apply. There the alias is the identity of a view: relations, fields and sort
 * keys refer to it, so dropping a view drops whatever names its alias. New views get default joins
 * to the views already present, built from stored joins whose conditions are rewritten to use the
 * aliases.
 */
#include "userreport/wizard/viewchooser.h"

#include "platform/db/query.h"
#include "platform/exception.h"

#include <algorithm>

namespace userreport {

namespace {

// The result is a bare chain of "or" terms, so a caller that adds it to other conditions with And
// must put it in brackets. With 7 it ends in " or Type_ID=7"; 0 or less adds nothing.
QString typeCondition(int extraViewType)
{
    QString c = QStringLiteral("Type_ID<6 or Type_ID=99");
    if (extraViewType > 0)
        c += QStringLiteral(" or Type_ID=") + QString::number(extraViewType);
    return c;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The join type read from the other view's side.
QString reversedJoinType(const QString &type)
{
    // An inner join reads the same from both sides. Left becomes right, and any other text becomes
    // left.
    if (type == QStringLiteral("内联"))
        return type;
    if (type == QStringLiteral("左联"))
        return QStringLiteral("右联");
    return QStringLiteral("左联");
}

// The index stays put after a removal, since the next item has moved into that place. Callers
// spell out T because it cannot be deduced through std::function from a lambda.
template<typename T> void removeNaming(RepList<T> &list, const std::function<bool(const T &)> &names)
{
    for (int i = 0; i < list.count();) {
        if (names(*list[i]))
            list.removeAt(i);
        else
            ++i;
    }
}

} // namespace

QString ViewChooser::viewTypeSql(int extraViewType)
{
    // Ordered in every case: without an extra type the old statement left the
    // order to the database.
    return QStringLiteral("Select * from MAKEMAKEREPORTDATAVIEWTYPE Where ") + typeCondition(extraViewType)
        + QStringLiteral(" Order By Type_ID");
}

QString ViewChooser::availableViewsSql(int typeId, int extraViewType)
{
    QString sql;
    // Type 0 stands for all types, the "全部" entry of loadViewTypes. For a single type
    // `extraViewType` plays no part.
    if (typeId == 0) {
        sql = QStringLiteral("Select * From MAKEREPORTDATAVIEW \nWhere Visible=1 And VIEW_Name <>'虚拟记录'")
            + QStringLiteral(" And (") + typeCondition(extraViewType) + QLatin1Char(')');
    } else {
        sql = QStringLiteral(" Select * From MAKEREPORTDATAVIEW \n Where Visible=1 and VIEW_Name "
                             "<>'虚拟记录'\n And Type_Id=")
            + QString::number(typeId);
    }
    return sql + QStringLiteral(" Order By Type_Id,View_Name");
}

std::vector<std::pair<int, QString>> ViewChooser::loadViewTypes(platform::Database &db, int extraViewType)
{
    std::vector<std::pair<int, QString>> out { { 0, QStringLiteral("全部") } };
    platform::Query q(&db);
    q.setSQL(viewTypeSql(extraViewType));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        out.emplace_back(q.FieldByName(QStringLiteral("Type_ID"))->AsInteger(),
            q.FieldByName(QStringLiteral("Type_Name"))->AsString());
    return out;
}

std::vector<TRepView> ViewChooser::loadAvailableViews(platform::Database &db, int typeId, int extraViewType)
{
    // The virtual view does not come from the statement, which leaves out '虚拟记录', so the list has
    // an entry even when no row is found.
    std::vector<TRepView> out { virtualView() };
    platform::Query q(&db);
    q.setSQL(availableViewsSql(typeId, extraViewType));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        out.push_back({ q.FieldByName(QStringLiteral("View_Id"))->AsString(),
            q.FieldByName(QStringLiteral("View_Name"))->AsString(), QString(), QString() });
    return out;
}

void ViewChooser::load(const TRepQuery &query)
{
    m_chosen.clear();
    for (int i = 0; i < query.Views.count(); ++i)
        m_chosen.push_back(*query.Views[i]);
}

bool ViewChooser::hasAlias(const QString &alias) const
{
    return std::any_of(m_chosen.begin(), m_chosen.end(), [&](const TRepView &c) { return c.Alias == alias; });
}

// Gives the view an alias no other chosen view has. The first "Sales" is plain "Sales"; adding it
// again renames that one to "Sales_1" and the new one becomes "Sales_2". If "Sales_1" is then
// removed, the next "Sales" takes the free number 1 again.
int ViewChooser::add(const QString &viewId, const QString &viewName)
{
    TRepView v;
    v.View_Id = viewId;
    v.View_Name = viewName;
    TRepView *first = nullptr;
    for (TRepView &c : m_chosen)
        if (c.View_Name == viewName) {
            first = &c;
            break;
        }
    if (!first) {
        v.Alias = viewName;
    } else {
        // Must come before the search for a free number, so that "_1" is already taken. `first`
        // points into m_chosen and may dangle after the push_back below.
        if (first->Alias == first->View_Name)
            first->Alias = viewName + QStringLiteral("_1");
        int n = 1;
        while (hasAlias(viewName + QLatin1Char('_') + QString::number(n)))
            ++n;
        v.Alias = viewName + QLatin1Char('_') + QString::number(n);
    }
    m_chosen.push_back(v);
    return int(m_chosen.size()) - 1;
}

void ViewChooser::removeAt(int index)
{
    if (index >= 0 && index < int(m_chosen.size()))
        m_chosen.erase(m_chosen.begin() + index);
}

int ViewChooser::apply(TRepQuery &query, const StoredJoinSource &joins) const
{
    // Thrown before the query is touched, so an empty choice leaves it as it was.
    if (m_chosen.empty())
        throw platform::Exception(QStringLiteral("请至少选择一个视图"));
    // Drops the views whose alias is no longer chosen, along with everything that refers to them.
    // A view that add has renamed counts as gone here and as new below. The alias is a copy
    // because removeAt takes the view away.
    for (int i = 0; i < query.Views.count();) {
        const QString alias = query.Views[i]->Alias;
        if (hasAlias(alias)) {
            ++i;
            continue;
        }
        RemoveViewRelations(query, alias);
        RemoveViewFields(query, alias);
        RemoveViewOrderFields(query, alias);
        query.Views.removeAt(i);
    }
    for (const TRepView &c : m_chosen) {
        bool present = false;
        for (int i = 0; i < query.Views.count() && !present; ++i)
            present = query.Views[i]->Alias == c.Alias;
        if (present)
            continue;
        auto v = std::make_unique<TRepView>();
        v->View_Id = c.View_Id;
        v->View_Name = c.View_Name;
        v->Alias = c.Alias;
        // Runs before the view joins query.Views, so it is not paired with itself. With A, B and C
        // all new, A gets no joins, B is joined to A, and C to A and B, as far as stored joins
        // exist.
        AddDefaultJoins(query, *v, joins);
        // The key is read first, because the order in which arguments are evaluated is not fixed
        // and `v` could already be moved from.
        const QString key = v->Alias;
        query.Views.add(key, std::move(v));
    }
    return query.Views.count() == 1 ? 3 : 2;
}

void RemoveViewRelations(TRepQuery &query, const QString &alias)
{
    // One matching side is enough: a join cannot stand with only one of its views.
    removeNaming<TRepRelation>(
        query.Relations, [&](const TRepRelation &r) { return r.View1 == alias || r.View2 == alias; });
}

void RemoveViewFields(TRepQuery &query, const QString &alias)
{
    removeNaming<TRepField>(query.Fields, [&](const TRepField &f) { return f.View_Alias == alias; });
}

void RemoveViewOrderFields(TRepQuery &query, const QString &alias)
{
    removeNaming<TRePurchaseOrderField>(
        query.OrderFields, [&](const TRePurchaseOrderField &f) { return f.View_Alias == alias; });
}

// Replaces `prefix` wherever it starts a name, ignoring letter case. With "Sales." to "S1.", the
// text "Sales.Id = PreSales.Id" becomes "S1.Id = PreSales.Id": the match at 0 is replaced, the one
// at 14 is skipped because the letter "e" stands before it.
QString replaceViewPrefix(const QString &text, const QString &prefix, const QString &replacement)
{
    // An empty prefix would match at once without moving `from` on, and the loop would not end.
    if (prefix.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        qsizetype at = text.indexOf(prefix, from, Qt::CaseInsensitive);
        while (at > 0 && isNameChar(text.at(at - 1)))
            at = text.indexOf(prefix, at + 1, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += text.mid(from, at - from) + replacement;
        // The search goes on in the original text behind the match, so a replacement that contains
        // the prefix is not replaced again.
        from = at + prefix.size();
    }
    return out + text.mid(from);
}

void AddDefaultJoins(TRepQuery &query, const TRepView &newView, const StoredJoinSource &joins)
{
    const int existing = query.Views.count();
    for (int i = 0; i < existing; ++i) {
        const TRepView &e = *query.Views[i];
        for (const StoredJoin &row : joins(e.View_Id, newView.View_Id)) {
            auto r = std::make_unique<TRepRelation>();
            // The view already in the query goes in as View1, whichever side the stored join has
            // it on. That is why the join type may need turning round.
            r->View1 = e.Alias;
            r->View2 = newView.Alias;
            r->JoinType = row.View_Name1 == e.Alias ? row.JoinType : reversedJoinType(row.JoinType);
            QString on = row.JoinOn;
            // The dot is part of what is replaced, so a name inside a longer one, such as "Item"
            // in "Items.Id", is left alone. For a new view Items with the alias "Items_2",
            // "Orders.Id = Items.OrderId" becomes "Orders.Id = Items_2.OrderId".
            const auto rewrite = [&](const QString &name, bool namesE) {
                if (!name.isEmpty())
                    on = replaceViewPrefix(
                        on, name + QLatin1Char('.'), (namesE ? e.Alias : newView.Alias) + QLatin1Char('.'));
            };
            rewrite(row.View_Name1, row.View_Name1 == e.Alias);
            rewrite(row.View_ID1, row.View_ID1 == e.View_Id);
            rewrite(row.View_Name2, row.View_Name2 == e.Alias);
            rewrite(row.View_ID2, row.View_ID2 == e.View_Id);
            r->JoinOn = on;
            query.Relations.add(std::move(r));
        }
    }
}

StoredJoinSource databaseStoredJoins(platform::Database &db)
{
    // The returned function holds `db` by reference, so the database must outlive it. Each call
    // opens a query of its own.
    return [&db](const QString &id1, const QString &id2) {
        platform::Query q(&db);
        q.setSQL(QStringLiteral(
            "Select r.*, v1.View_Name As View_Name1, v2.View_Name As View_Name2 From MAKEREPORTRELATIONS r "
            "Left Outer Join MAKEREPORTDATAVIEW v1 On v1.View_Id = r.View_ID1 "
            "Left Outer Join MAKEREPORTDATAVIEW v2 On v2.View_Id = r.View_ID2 "
            "Where (r.View_ID1 = :Id1 And r.View_ID2 = :Id2) Or (r.View_ID1 = :Id3 And r.View_ID2 = :Id4)"));
        // The pair is looked up both ways round, since a join may be stored from either side;
        // hence each id is bound twice. The outer joins keep a relation whose view row is gone,
        // with no name for that side.
        q.ParamByName(QStringLiteral("Id1")).setValue(id1);
        q.ParamByName(QStringLiteral("Id2")).setValue(id2);
        q.ParamByName(QStringLiteral("Id3")).setValue(id2);
        q.ParamByName(QStringLiteral("Id4")).setValue(id1);
        q.Open();
        std::vector<StoredJoin> rows;
        for (q.First(); !q.Eof(); q.Next()) {
            StoredJoin j;
            j.View_ID1 = q.FieldByName(QStringLiteral("View_ID1"))->AsString();
            j.View_ID2 = q.FieldByName(QStringLiteral("View_ID2"))->AsString();
            j.View_Name1 = q.FieldByName(QStringLiteral("View_Name1"))->AsString();
            j.View_Name2 = q.FieldByName(QStringLiteral("View_Name2"))->AsString();
            j.JoinType = q.FieldByName(QStringLiteral("JoinType"))->AsString();
            j.JoinOn = q.FieldByName(QStringLiteral("JoinOn"))->AsString();
            rows.push_back(j);
        }
        return rows;
    };
}

} // namespace userreport
