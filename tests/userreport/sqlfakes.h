/*
 * Builds report definitions in memory and stands in for the two services that SQL translation
 * calls, so statement texts can be checked without a database. The add helpers each append one
 * entry to a TRepQuery, which takes ownership through the moved unique_ptr; the pointers some of
 * them return are only for further edits. The fake catalogue answers from what a test registered
 * beforehand, and the recorder keeps unknown references for later checks. engineSql wires all of
 * these together for a single expression.
 */
#pragma once

#include "userreport/definitions/repquery.h"
#include "userreport/sql/columncatalogue.h"
#include "userreport/sql/exprtranslator.h"
#include "userreport/sql/reportdialect.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <memory>

namespace userreporttest {

// A column catalogue held in memory; counts its look-ups.
class FakeCatalogue : public userreport::ColumnCatalogue
{
public:
    void add(const QString &viewId, const QString &cname, const QString &ename)
    {
        columns[{ viewId, cname }] = ename;
    }
    std::optional<QString> columnName(const QString &viewId, const QString &cname) override
    {
        // Counted before the search, so a miss counts as well. hasColumn does not touch the
        // counter.
        ++lookups;
        const auto it = columns.constFind({ viewId, cname });
        if (it == columns.constEnd())
            return std::nullopt;
        return *it;
    }
    bool hasColumn(const QString &viewId, const QString &column) override
    {
        // The map is keyed by cname, but here the stored ename is wanted, so every entry is
        // scanned. The view id must match exactly; only the column ignores case.
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            if (it.key().first == viewId && it.value().compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    QMap<QPair<QString, QString>, QString> columns;
    int lookups = 0;
};

class RecordingMessages : public userreport::TranslationMessages
{
public:
    // References are kept in order of arrival, and a repeated one is listed again.
    void unknownReference(const QString &reference) override { shown << reference; }
    QStringList shown;
};

inline userreport::TRepView *addView(userreport::TRepQuery &q, const QString &alias, const QString &viewId)
{
    auto v = std::make_unique<userreport::TRepView>();
    v->Alias = alias;
    v->View_Id = viewId;
    v->View_Name = alias;
    return q.Views.add(std::move(v));
}

// view1 and view2 are view aliases, not View_Ids, and joinOn is still untranslated expression
// text. Nothing here checks that the views exist, so tests can build faulty joins.
inline void addRelation(userreport::TRepQuery &q, const QString &view1, const QString &view2,
    const QString &kind, const QString &joinOn)
{
    auto r = std::make_unique<userreport::TRepRelation>();
    r->View1 = view1;
    r->View2 = view2;
    r->JoinType = kind;
    r->JoinOn = joinOn;
    q.Relations.add(std::move(r));
}

// outputName fills both CName and OutputName, so sort keys and references find the field by the
// same word. An empty aggregate makes it a plain column.
inline userreport::TRepField *addField(userreport::TRepQuery &q, const QString &viewAlias,
    const QString &ename, const QString &aggregate, const QString &outputName)
{
    auto f = std::make_unique<userreport::TRepField>();
    f->View_Alias = viewAlias;
    f->CName = outputName;
    f->EName = ename;
    f->AggeRate = aggregate;
    f->OutputName = outputName;
    return q.Fields.add(std::move(f));
}

inline userreport::TRepParameter *addParameter(
    userreport::TRepQuery &q, const QString &name, const QString &type, const QString &value)
{
    auto p = std::make_unique<userreport::TRepParameter>();
    p->Name = name;
    p->DataType = type;
    p->Value = value;
    return q.Parameters.add(std::move(p));
}

inline void addSortKey(userreport::TRepQuery &q, const QString &viewAlias, const QString &cname,
    const QString &ename, const QString &order)
{
    auto k = std::make_unique<userreport::TRePurchaseOrderField>();
    k->View_Alias = viewAlias;
    k->CName = cname;
    k->EName = ename;
    k->Order = order;
    q.OrderFields.add(std::move(k));
}

// User-defined output fields 字段0 ... 字段(count-1), each `text(next)` around a
// reference to the next, the last around `last`.
template<typename Text>
void addFieldChain(userreport::TRepQuery &q, int count, const QString &last, const Text &text)
{
    // With count 3, 字段0 wraps [查询结果.字段1], 字段1 wraps [查询结果.字段2] and 字段2 wraps last. A count of 0
    // adds nothing.
    for (int k = 0; k < count; ++k)
        addField(q, userreport::UserFieldAlias,
            text(k + 1 < count ? QStringLiteral("[查询结果.字段%1]").arg(k + 1) : last), QString(),
            QStringLiteral("字段%1").arg(k));
}

// The demo book's sale views as a report sees them: bills (a), their lines (b)
// and commodities (c), lines inner-joined to bills and left-joined to commodities.
inline void addSaleViews(userreport::TRepQuery &q)
{
    addView(q, QStringLiteral("销售单"), QStringLiteral("PosComputerBill"));
    addView(q, QStringLiteral("销售明细"), QStringLiteral("PosComputerBillDetail"));
    addView(q, QStringLiteral("商品"), QStringLiteral("Commodity"));
    addRelation(q, QStringLiteral("销售明细"), QStringLiteral("销售单"), QStringLiteral("内联"),
        QStringLiteral("[销售明细.单号]=[销售单.单号]"));
    addRelation(q, QStringLiteral("销售明细"), QStringLiteral("商品"), QStringLiteral("左联"),
        QStringLiteral("[销售明细.商品]=[商品.商品]"));
}

// An expression over one view T, whose columns a, b, c, m, n, t, x and "like"
// are of no kind the catalogue knows, as the engine's dialect writes it (test
// literals for parameters).
inline QString engineSql(platform::Engine engine, const QString &text)
{
    FakeCatalogue catalogue;
    // Local to the call, so unknown references are dropped and a caller sees only the returned
    // text.
    RecordingMessages messages;
    userreport::TRepQuery q;
    addView(q, QStringLiteral("表"), QStringLiteral("T"));
    // Each column is registered under its own name, so the translated text shows the same word
    // that the expression used.
    for (const char *column : { "a", "b", "c", "m", "n", "t", "x", "like" })
        catalogue.add(QStringLiteral("T"), QString::fromUtf8(column), QString::fromUtf8(column));
    userreport::ExpressionTranslator translator(catalogue, messages, userreport::ReportDialect::forEngine(engine));
    return translator.TranslateExpression(&q, text, false);
}

} // namespace userreporttest
