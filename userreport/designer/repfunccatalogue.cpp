/*
 * Serves the picker from a catalogue it only reads: the root's text lists all entries, another
 * node's text filters them by class, and a chosen name leads back to its entry, which can then be
 * copied out.
 */
#include "userreport/designer/repfunccatalogue.h"

#include <algorithm>

namespace userreport {

QString allFunctionsClass()
{
    return QStringLiteral("所有函数");
}

const QStringList &functionClassNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList names = {
        QStringLiteral("报表函数"),
        QStringLiteral("统计函数"),
        QStringLiteral("字符函数"),
        QStringLiteral("日期函数"),
        QStringLiteral("数学函数"),
        QStringLiteral("其他函数"),
        QStringLiteral("系统函数"),
        QStringLiteral("进货管理"),
        QStringLiteral("销售管理"),
        QStringLiteral("仓库管理"),
        QStringLiteral("现金银行"),
        QStringLiteral("账务系统"),
        QStringLiteral("固定资产"),
        QStringLiteral("工资核算"),
    };
    return names;
}

QStringList functionNamesForClass(const TKvFunctionLibrary &catalogue, const QString &node)
{
    // An entry whose class matches no node's text is listed under the root alone.
    const bool all = node == allFunctionsClass();
    QStringList names;
    for (int i = 0; i < catalogue.Count(); ++i) {
        const TRepFunction &f = catalogue.Function(i);
        if (all || f.Class_Name == node)
            names.append(f.Function_Name);
    }
    // Names such as "Sum" and "SUM" compare equal here; an unstable sort could swap them.
    std::stable_sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

const TRepFunction *functionByName(const TKvFunctionLibrary &catalogue, const QString &name)
{
    const int index = catalogue.IndexOf(name);
    // The pointer leads into the catalogue and holds only while the entry stays there;
    // copyFunction gives one that outlives it.
    return index < 0 ? nullptr : &catalogue.Function(index);
}

std::unique_ptr<TRepFunction> copyFunction(const TRepFunction &entry)
{
    return std::make_unique<TRepFunction>(entry);
}

} // namespace userreport
