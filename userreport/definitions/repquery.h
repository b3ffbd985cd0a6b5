#pragma once

// A report definition (query scheme): the data views it reads, their joins, the
// output columns, parameters, sort keys and the two filters. One scheme lives
// for one command of the report list; its lists own every item in them.

#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace userreport {

// The view alias user-defined output fields carry.
inline const QString UserFieldAlias = QStringLiteral("自定义字段");
// The name of a scheme that was never saved.
inline const QString UnnamedReport = QStringLiteral("未命名");

struct TRepView
{
    QString View_Id;
    QString View_Name;
    QString Alias;
    QString SqlAlias;
    QString key() const { return Alias; }
};

struct TRepRelation
{
    QString View1;
    QString View2;
    QString JoinType;
    QString JoinOn;
    QString key() const { return View1 + QStringLiteral("--") + View2; }
};

struct TRepField
{
    QString View_Alias;
    QString CName;
    QString EName;
    QString DataType;
    QString AggeRate;
    QString OutputName;
    QString key() const { return View_Alias + QLatin1Char('.') + CName; }
};

struct TRePurchaseOrderField
{
    QString View_Alias;
    QString CName;
    QString EName;
    QString Order;
    QString key() const { return View_Alias + QLatin1Char('.') + CName; }
};

struct TRepParameter
{
    QString Name;
    QString DataType;
    QString Value;
    QString Description;
    QString key() const { return Name; }
};

// An insertion-ordered list of keyed items; look-ups ignore letter case and
// take the first match, duplicates are the editors' business.
template<typename T>
class RepList
{
public:
    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    T *item(int i) const { return m_entries.at(size_t(i)).second.get(); }
    const QString &key(int i) const { return m_entries.at(size_t(i)).first; }
    T *operator[](int i) const { return item(i); }

    T *add(const QString &key, std::unique_ptr<T> item)
    {
        m_entries.emplace_back(key, std::move(item));
        return m_entries.back().second.get();
    }
    // Appends under the item's own key.
    T *add(std::unique_ptr<T> item)
    {
        const QString k = item->key();
        return add(k, std::move(item));
    }
    void removeAt(int i) { m_entries.erase(m_entries.begin() + i); }
    void clear() { m_entries.clear(); }
    int indexOf(const QString &key) const
    {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].first.compare(key, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

private:
    std::vector<std::pair<QString, std::unique_ptr<T>>> m_entries;
};

class TRepQuery
{
public:
    qint32 Version = 2;
    QString Name;
    QString Owner;
    double CreateDate = 0; // days since 30 December 1899
    RepList<TRepView> Views;
    RepList<TRepRelation> Relations;
    RepList<TRepParameter> Parameters;
    RepList<TRepField> Fields;
    RepList<TRePurchaseOrderField> OrderFields;
    QString WhereText;
    QString FilterText;

    // "a", "b", ... "z", "a1", "b1", ... by the views' current order.
    void assignSqlAliases();
};

// Views joined to each other by inner joins, as the FROM builder groups them;
// refers to views the query owns.
class TRepInnerGroup
{
public:
    std::vector<std::pair<QString, TRepView *>> Views;
    void AddView(TRepView *view) { Views.emplace_back(view->Alias, view); }
};

} // namespace userreport
