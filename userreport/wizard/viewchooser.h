#pragma once

// The data-view step without its window: the catalogue statements, the chosen
// list with its numbered aliases, and the write-back of the chosen views into
// a definition together with the default joins of new views.

#include "userreport/definitions/repquery.h"

#include <QString>
#include <functional>
#include <vector>

namespace platform {
class Database;
}

namespace userreport {

// One stored default join between two catalogued views, as MAKEREPORTRELATIONS
// and the names of its two views give it.
struct StoredJoin
{
    QString View_ID1;
    QString View_ID2;
    QString View_Name1;
    QString View_Name2;
    QString JoinType;
    QString JoinOn;
};

// The stored joins of a pair of view ids, in either direction.
using StoredJoinSource = std::function<std::vector<StoredJoin>(const QString &id1, const QString &id2)>;

// The built-in view every type offers first.
inline const QString VirtualViewId = QStringLiteral("MakeVantrelReportStyle");
inline const QString VirtualViewName = QStringLiteral("虚拟记录");

class ViewChooser
{
public:
    // The view types offered, always in Type_ID order.
    static QString viewTypeSql(int extraViewType);
    // The visible views of one type (0: every offered type), by type and name.
    static QString availableViewsSql(int typeId, int extraViewType);

    // "全部" (0) first, then the offered types.
    static std::vector<std::pair<int, QString>> loadViewTypes(platform::Database &db, int extraViewType);
    // The built-in view "虚拟记录".
    static TRepView virtualView() { return { VirtualViewId, VirtualViewName, QString(), QString() }; }
    // "虚拟记录" first, then the catalogue's views of the type.
    static std::vector<TRepView> loadAvailableViews(platform::Database &db, int typeId, int extraViewType);

    const std::vector<TRepView> &chosen() const { return m_chosen; }
    // Starts from the definition's views (copies).
    void load(const TRepQuery &query);
    // Adds a copy under a free alias; returns its index.
    int add(const QString &viewId, const QString &viewName);
    void removeAt(int index);

    // Writes the chosen list into the definition; returns the next step (2 or 3).
    // Throws with "请至少选择一个视图" when nothing is chosen.
    int apply(TRepQuery &query, const StoredJoinSource &joins) const;

private:
    bool hasAlias(const QString &alias) const;

    std::vector<TRepView> m_chosen;
};

// Removes the view and everything that names it.
void RemoveViewRelations(TRepQuery &query, const QString &alias);
void RemoveViewFields(TRepQuery &query, const QString &alias);
void RemoveViewOrderFields(TRepQuery &query, const QString &alias);

// Appends the stored joins between `newView` and every view already in the definition.
void AddDefaultJoins(TRepQuery &query, const TRepView &newView, const StoredJoinSource &joins);

// Replaces every whole-name occurrence of `prefix` (a view name or id followed
// by '.') in `text`, letter case ignored: a longer name that merely ends in
// the prefix is left alone.
QString replaceViewPrefix(const QString &text, const QString &prefix, const QString &replacement);

// The stored joins read from the account book (view ids bound, never spliced).
StoredJoinSource databaseStoredJoins(platform::Database &db);

} // namespace userreport
