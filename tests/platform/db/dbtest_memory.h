#pragma once

// Small in-memory datasets for the dataset and data-link tests.

#include "platform/db/memdataset.h"

#include <QDate>
#include <initializer_list>

namespace dbtest {

struct ItemRow
{
    const char *code;
    const char *name;
    int qty;
    double price;
};

// Fields: Code (required), Name, Qty, Price (currency), Day (date); opened with the rows given.
inline void openItems(platform::MemDataSet &ds, std::initializer_list<ItemRow> rows)
{
    using namespace platform;
    ds.addField(QStringLiteral("Code"), ftString, 10)->setRequired(true);
    ds.addField(QStringLiteral("Name"), ftString, 30);
    ds.addField(QStringLiteral("Qty"), ftInteger);
    ds.addField(QStringLiteral("Price"), ftCurrency);
    ds.addField(QStringLiteral("Day"), ftDate);
    ds.CreateDataSet();
    for (const ItemRow &r : rows)
        ds.AppendRecord({ QString::fromUtf8(r.code), QString::fromUtf8(r.name), r.qty, r.price });
    ds.First();
}

// The Code column from the first row to the last, in the current order.
inline QStringList codes(platform::DataSet &ds)
{
    QStringList out;
    const auto bm = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName(QStringLiteral("Code"))->AsString();
    if (ds.BookmarkValid(bm))
        ds.GotoBookmark(bm);
    return out;
}

} // namespace dbtest
