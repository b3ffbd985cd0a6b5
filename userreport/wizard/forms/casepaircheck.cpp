/*
 * Decides whether a CASE pair may close, checking the value before the result; whitespace alone
 * counts as blank.
 */
#include "userreport/wizard/forms/casepaircheck.h"

namespace userreport {

QString casePairMessage(const QString &value, const QString &result)
{
    if (value.trimmed().isEmpty())
        return QStringLiteral("条件值不能为空!");
    if (result.trimmed().isEmpty())
        return QStringLiteral("返回值不能为空!");
    return QString();
}

} // namespace userreport
