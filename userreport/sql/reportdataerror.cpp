#include "userreport/sql/reportdataerror.h"

#include "userreport/sql/sqlgenerator.h"

namespace userreport {

namespace {

// What the column's values must be, in the user's words.
QString expectedKind(platform::TFieldType type)
{
    switch (type) {
    case platform::ftSmallint:
    case platform::ftInteger:
    case platform::ftWord:
    case platform::ftLargeint:
    case platform::ftAutoInc:
        return QStringLiteral("整数");
    case platform::ftFloat:
    case platform::ftCurrency:
    case platform::ftBCD:
        return QStringLiteral("数字");
    case platform::ftDate:
    case platform::ftDateTime:
        return QStringLiteral("日期");
    case platform::ftTime:
        return QStringLiteral("时间");
    case platform::ftBoolean:
        return QStringLiteral("逻辑值");
    default:
        return QStringLiteral("该列类型的值");
    }
}

// A value fit for one line of a message: a long text is cut, line breaks and
// other control characters do not break the message.
QString shownValue(const QString &value)
{
    constexpr qsizetype MaxShown = 40;
    QString shown = value.left(MaxShown);
    for (QChar &c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    if (value.size() > MaxShown)
        shown += QStringLiteral("…");
    return shown;
}

} // namespace

QString reportDataErrorText(const platform::EFieldValueError &e, const TRepQuery &query)
{
    QString column = e.fieldName();
    for (int n = 0; n < query.Fields.count(); ++n) {
        if (SqlGenerator::ResultColumnName(n).compare(e.fieldName(), Qt::CaseInsensitive) != 0)
            continue;
        const TRepField &f = *query.Fields[n];
        column = QStringLiteral("“%1”").arg(f.OutputName);
        if (f.View_Alias != UserFieldAlias)
            column += QStringLiteral("(%1.%2)").arg(f.View_Alias, f.CName);
        break;
    }
    return QStringLiteral("报表数据有误: 列%1中的值 '%2' 不是%3")
        .arg(column, shownValue(e.value()), expectedKind(e.fieldType()));
}

} // namespace userreport
