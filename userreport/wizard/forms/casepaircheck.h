#pragma once

// The CASE builder's pair dialog without its window.

#include <QString>

namespace userreport {

// "条件值不能为空!" or "返回值不能为空!" for a blank value; empty when the pair may close.
QString casePairMessage(const QString &value, const QString &result);

} // namespace userreport
