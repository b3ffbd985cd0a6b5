#pragma once

// Reports are stored in code page 936 (GBK), as the old program wrote them. A
// character without a form there would be written as '?' and come back as
// another text (a LIKE '%®%' that selects other rows): it is refused instead.

#include <QByteArray>
#include <QString>

namespace userreport {

// The first character of `text` that GBK cannot hold, or an empty text.
QString unstorableCharacter(const QString &text);

// "字符“®”(U+00AE)不能保存" with what it is part of.
QString unstorableText(const QString &what, const QString &character);

// The GBK bytes of `text`; raises EReportRefused naming the first character
// that GBK cannot hold, and what it is part of.
QByteArray storedGbk(const QString &text, const QString &what);

} // namespace userreport
