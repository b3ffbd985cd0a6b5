#pragma once

// The report parameters as the condition step and the parameter picker edit
// them: every change goes to the definition at once.

#include "userreport/definitions/repquery.h"

#include <QStringList>

namespace userreport {

inline const QStringList ParameterDataTypes = { QStringLiteral("字符"), QStringLiteral("整数"),
    QStringLiteral("实数"), QStringLiteral("日期"), QStringLiteral("逻辑") };

inline const QString ParameterNameRefusedText = QStringLiteral("参数名称中不能有双引号、右括号、换行或控制字符!");

class ParameterList
{
public:
    explicit ParameterList(TRepQuery &query)
        : m_query(query)
    {
    }

    // Raise "参数已存在!" for a name the definition holds (Latin letter case ignored),
    // and ParameterNameRefusedText for a name a reference or the stored line cannot carry.
    void AddParameter(const QString &name, const QString &dataType, const QString &description);
    void EditParameter(int i, const QString &name, const QString &dataType, const QString &description);
    void DeleteParameter(int i);
    // "name  (type)" for the label above the description.
    static QString caption(const TRepParameter &p);

private:
    int find(const QString &name) const;
    TRepQuery &m_query;
};

} // namespace userreport
