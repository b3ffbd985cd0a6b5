#pragma once

// The pieces the expression editors insert at the caret. Each carries its own
// surrounding blanks so consecutive insertions never run together.

#include "platform/db/serverresolver.h"

#include <QString>
#include <QStringList>

namespace userreport {

// " + ", " 并且 ", ...
QString operatorPiece(const QString &caption);
// " [view.field] "
QString fieldPiece(const QString &view, const QString &field);
// " 参数("name") "
QString parameterPiece(const QString &name);
// " " + text, or nothing for an empty text.
QString functionPiece(const QString &callText);
// " 类似 'pattern' " (with " ESCAPE '!' " when asked); empty for a blank
// pattern. The pattern becomes a string literal on every engine: a pattern
// already in single quotes is kept, one in double quotes is requoted, and a
// bare one is quoted with its own quotes doubled.
QString likePiece(const QString &pattern, bool escape);
// The text concatenation operator of the engine a report runs on.
QString concatOperator(platform::Engine engine);
// The operator buttons of the row-condition and SQL-expression editors, in
// their order, with the engine's text concatenation in the fifth place.
QStringList conditionOperators(platform::Engine engine);

} // namespace userreport
