/*
 * Wraps names and arguments in report expression syntax for insertion, and converts line breaks
 * between the stored expression and the editor in both directions.
 */
#include "userreport/designer/reportexprpieces.h"

namespace userreport {

QString reportFieldPiece(const QString &outputName)
{
    return QStringLiteral(" [") + outputName + QStringLiteral("] ");
}

QString reportParameterPiece(const QString &parameterName)
{
    return QStringLiteral(" 报表参数值('") + parameterName + QStringLiteral("') ");
}

QString reportFunctionPiece(const QString &functionName, const QString &arguments)
{
    return QLatin1Char(' ') + functionName + QLatin1Char('(') + arguments + QStringLiteral(") ");
}

QString expressionToEditorText(const QString &expression)
{
    QString text = expression;
    // The pair must go first: with the lone CR replaced before it, one CR LF would become two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString editorTextToExpression(const QString &editorText)
{
    // Reducing every break to LF first keeps an existing CR LF from growing to CR CR LF when LF is
    // widened below.
    QString text = expressionToEditorText(editorText);
    // QPlainTextEdit may hand back paragraph or line separators.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace userreport
