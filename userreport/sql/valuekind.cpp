#include "userreport/sql/valuekind.h"

#include "userreport/sql/sqlfunctioncatalogue.h"
#include "userreport/sql/sqllexer.h"

namespace userreport {

ValueKind columnValueKind(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text:
        return ValueKind::Text;
    case ColumnKind::Date:
        return ValueKind::Date;
    case ColumnKind::DateTime:
        return ValueKind::DateTime;
    default:
        return ValueKind::Unknown;
    }
}

ValueKind declaredValueKind(const QString &dataType)
{
    if (dataType == QStringLiteral("字符") || dataType == QStringLiteral("备注"))
        return ValueKind::Text;
    if (dataType == QStringLiteral("日期"))
        return ValueKind::Date;
    if (dataType == QStringLiteral("整数") || dataType == QStringLiteral("实数"))
        return ValueKind::Number;
    return ValueKind::Unknown;
}

ValueKind commonKind(const QList<ValueKind> &branches)
{
    ValueKind common = ValueKind::Unknown;
    for (ValueKind k : branches) {
        if (k == ValueKind::Text)
            return ValueKind::Text;
        if (k == ValueKind::Unknown || k == common)
            continue;
        if (common == ValueKind::Unknown)
            common = k;
        else if (isDateKind(common) && isDateKind(k))
            common = ValueKind::DateTime;
        else
            return ValueKind::Unknown;
    }
    return common;
}

ValueKind callKind(const QString &name, const QList<ValueKind> &arguments)
{
    if (const SqlFunctionEntry *entry = SqlFunctionCatalogue::findCalled(name)) {
        switch (entry->Gives) {
        case ArgumentKind::Text:
            return ValueKind::Text;
        case ArgumentKind::Number:
        case ArgumentKind::Count:
            return ValueKind::Number;
        case ArgumentKind::Date:
            return ValueKind::DateTime;
        case ArgumentKind::AsIs:
            break;
        }
    }
    if (sameWord(name, "NULLIF"))
        return arguments.isEmpty() ? ValueKind::Unknown : arguments.front();
    if (sameWord(name, "ISNULL") || sameWord(name, "COALESCE") || sameWord(name, "MAX") || sameWord(name, "MIN"))
        return commonKind(arguments);
    if (sameWord(name, "SUM") || sameWord(name, "AVG") || sameWord(name, "COUNT"))
        return ValueKind::Number;
    return ValueKind::Unknown;
}

} // namespace userreport
