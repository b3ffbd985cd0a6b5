#pragma once

// The pieces the report expression dialog inserts at the caret, and the line
// breaks of the text it hands back. Each piece carries its own blanks so two
// insertions never run together; operators come from the wizard's
// `operatorPiece`, which frames them the same way.

#include <QString>

namespace userreport {

// " [name] ": an output field of the current result row.
QString reportFieldPiece(const QString &outputName);
// " 报表参数值('name') ".
QString reportParameterPiece(const QString &parameterName);
// " name(arguments) ": the name as the catalogue spells it, the argument list as given.
QString reportFunctionPiece(const QString &functionName, const QString &arguments);

// Expressions keep CR LF between lines (the band format turns them into 0x02);
// Qt's editors hold LF. A lone CR or LF becomes one break as well.
QString expressionToEditorText(const QString &expression);
QString editorTextToExpression(const QString &editorText);

} // namespace userreport
