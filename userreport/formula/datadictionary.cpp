#include "userreport/formula/datadictionary.h"

#include "userreport/engine/resultcursor.h"

namespace userreport {

namespace {

// The last point outside double quotes; -1 when none.
int lastPointOutsideQuotes(const QString &name)
{
    bool inQuotes = false;
    int last = -1;
    for (int i = 0; i < name.size(); ++i) {
        if (name[i] == QLatin1Char('"'))
            inQuotes = !inQuotes;
        else if (name[i] == QLatin1Char('.') && !inQuotes)
            last = i;
    }
    return last;
}

} // namespace

QString Unquote(const QString &text)
{
    if (text.size() > 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

int LookupFieldName(const QString &text, const ResultCursor *result)
{
    if (!result)
        return -1;
    const QString wanted = Unquote(text);
    for (int c = 0; c < result->columnCount(); ++c)
        if (result->columnName(c).compare(wanted, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

FormulaValue GetFieldValue(const ResultCursor &result, int column)
{
    FormulaValue v = result.value(column);
    if (!v.isNull() && !v.isEmpty())
        return v; // moved, not copied: every cell reads its columns this way
    switch (result.columnType(column)) {
    case ResultColumnType::Text:
        return FormulaValue(QString());
    case ResultColumnType::Boolean:
        return FormulaValue(false);
    default:
        // A number or a date stays NULL: totals skip it, formatting gives the
        // empty text and the sheet an empty cell, where a 0 would be a value.
        return FormulaValue::null();
    }
}

QString TKvDataDictionary::AliasOf(const QString &text) const
{
    for (int i = 0; i < Aliases.Count(); ++i)
        if (Aliases.GetValue(i).toText().compare(text, Qt::CaseInsensitive) == 0)
            return Aliases.GetName(i);
    return text;
}

bool TKvDataDictionary::FindName(const QString &name, const ResultCursor *result)
{
    if (Cache.count(name))
        return true;
    const int point = lastPointOutsideQuotes(name);
    // A qualified name's field part names an output of this report's own result.
    const QString field = point < 0 ? name : Unquote(name.mid(point + 1));
    // Output names come first: an output called "Field1" is that output, not column Field1.
    const int column = LookupFieldName(AliasOf(field), result);
    if (column < 0)
        return false;
    Cache.emplace(name, TKvCacheDataField{ result, result->columnName(column), column });
    return true;
}

FormulaValue TKvDataDictionary::GetValue(const QString &name) const
{
    const auto it = Cache.find(name);
    if (it == Cache.end())
        return FormulaValue();
    return GetFieldValue(*it->second.DataSet, it->second.column);
}

int TKvDataDictionary::BoundColumn(const QString &name) const
{
    const auto it = Cache.find(name);
    return it == Cache.end() ? -1 : it->second.column;
}

} // namespace userreport
