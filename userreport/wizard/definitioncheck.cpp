/*
 * Tests a report definition piece by piece, output names first, then join conditions, then the two
 * filter texts, and returns the first refusal found, so a definition with several mistakes reveals
 * them one at a time.
 */
#include "userreport/wizard/definitioncheck.h"

#include "userreport/sql/reportchecks.h"
#include "userreport/wizard/outputfieldrows.h"

namespace userreport {

QString definitionRefusal(const TRepQuery &query)
{
    const auto refused = [&](const QString &what, const QString &why) {
        return QStringLiteral("报表“%1”的%2有误: %3").arg(query.Name, what, why);
    };
    for (int i = 0; i < query.Fields.count(); ++i) {
        const QString &name = query.Fields[i]->OutputName;
        if (const QString why = OutputNameRefusal(name); !why.isEmpty())
            return refused(QStringLiteral("输出字段“%1”").arg(name), why);
    }
    for (int i = 0; i < query.Relations.count(); ++i)
        if (const QString why = fullWidthMark(query.Relations[i]->JoinOn); !why.isEmpty())
            return refused(QStringLiteral("联接条件"), why);
    if (const QString why = fullWidthMark(query.WhereText); !why.isEmpty())
        return refused(QStringLiteral("查询过滤条件"), why);
    if (const QString why = fullWidthMark(query.FilterText); !why.isEmpty())
        return refused(QStringLiteral("统计结果过滤条件"), why);
    return QString();
}

QString storedDefinitionRefusal(const TRepQuery &query)
{
    const QString refusal = definitionRefusal(query);
    // An accepted definition has to stay an empty string, since that is how acceptance is
    // signalled; the advice is added just to a real refusal.
    return refusal.isEmpty() ? refusal : refusal + QStringLiteral("\n请用“修改”在查询向导中改正。");
}

} // namespace userreport
