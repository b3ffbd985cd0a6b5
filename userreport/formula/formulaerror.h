#pragma once

#include "platform/exception.h"

namespace userreport {

// A formula that cannot be read: unbalanced parentheses, too many arguments,
// more pending operands than the evaluator holds. The message is "公式错误:"
// followed by the text being read.
class EFormulaError : public platform::Exception
{
public:
    explicit EFormulaError(const QString &text)
        : Exception(QStringLiteral("公式错误:") + text)
    {
    }
};

// A call of a name the function library does not hold: a column of zeros
// would read as "nothing sold", so the cell fails and says which name.
class EUnknownFunction : public EFormulaError
{
public:
    explicit EUnknownFunction(const QString &name)
        : EFormulaError(QStringLiteral("未知的函数 %1").arg(name))
        , m_name(name)
    {
    }
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

} // namespace userreport
