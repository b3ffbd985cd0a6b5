#pragma once

// Resolves the names report formulas use, the users' output names or the
// result's own column names (Field0, Field1, ...), to columns of the report's
// result, and reads them in the current row. Names are bound once per
// generation and found again by binary search. Dotted names ([查询结果.金额])
// resolve against the report's own result only, never other open data.

#include "userreport/formula/formulavalue.h"
#include "userreport/formula/kvvariables.h"

#include <QString>
#include <map>

namespace userreport {

class ResultCursor;

class TKvDataDictionary
{
public:
    // One entry per output field: "Field" + i to its output name.
    TKvVariables Aliases;

    // True when the name is bound now or was bound before.
    bool FindName(const QString &name, const ResultCursor *result);
    // The bound column's value in the current row; empty when the name is not bound.
    FormulaValue GetValue(const QString &name) const;
    // The column of the result a bound name reads; -1 when the name is not bound.
    int BoundColumn(const QString &name) const;
    // The key of the first alias whose value equals the text, case ignored; else the text.
    QString AliasOf(const QString &text) const;
    // Forgets every binding (a new result is about to be read).
    void ClearBindings() { Cache.clear(); }

private:
    struct TKvCacheDataField
    {
        const ResultCursor *DataSet = nullptr;
        QString FieldName;
        int column = -1;
    };
    struct CaseInsensitiveLess
    {
        bool operator()(const QString &a, const QString &b) const
        {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }
    };
    std::map<QString, TKvCacheDataField, CaseInsensitiveLess> Cache;
};

// A null becomes the empty text in a text column and false in a logical one;
// a number or a date stays null.
FormulaValue GetFieldValue(const ResultCursor &result, int column);
// The text without one pair of surrounding double quotes (a text of just "" stays).
QString Unquote(const QString &text);
// The column the text names (quotes removed, case ignored); -1 when none.
int LookupFieldName(const QString &text, const ResultCursor *result);

} // namespace userreport
