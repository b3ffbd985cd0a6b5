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

} // namespace userreport
