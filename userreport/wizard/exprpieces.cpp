/*
 * Builds the text fragments an expression is put together from: operators, field and parameter
 * references, function calls and like patterns. Separating spaces are part of the pieces, so
 * neighbours do not run together, and the operator list takes its concatenation sign from
 * concatOperator.
 */
#include "userreport/wizard/exprpieces.h"

namespace userreport {

QString operatorPiece(const QString &caption)
{
    return QLatin1Char(' ') + caption + QLatin1Char(' ');
}

QString fieldPiece(const QString &view, const QString &field)
{
    return QStringLiteral(" [") + view + QLatin1Char('.') + field + QStringLiteral("] ");
}

QString parameterPiece(const QString &name)
{
    return QStringLiteral(" 参数(\"") + name + QStringLiteral("\") ");
}

QString functionPiece(const QString &callText)
{
    return callText.isEmpty() ? QString() : QLatin1Char(' ') + callText;
}

QString likePiece(const QString &pattern, bool escape)
{
    if (pattern.trimmed().isEmpty())
        return QString();
    QString literal;
    const QString p = pattern.trimmed();
    // A text already in single quotes is taken as a finished literal. The length test keeps a lone
    // quote from counting as both ends; it is doubled and wrapped below instead, giving ''''.
    if (p.size() >= 2 && p.startsWith(u'\'') && p.endsWith(u'\'')) {
        literal = p;
    } else {
        QString body = p;
        if (body.size() >= 2 && body.startsWith(u'"') && body.endsWith(u'"'))
            body = body.mid(1, body.size() - 2);
        // A double-quoted text is a name to both engines, not a string.
        literal
            = QLatin1Char('\'') + body.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    QString out = QStringLiteral(" 类似 ") + literal + QLatin1Char(' ');
    // The pattern itself passes through without added escapes; this clause just declares ! as the
    // escape mark.
    if (escape)
        out += QStringLiteral(" ESCAPE '!' ");
    return out;
}

QString concatOperator(platform::Engine engine)
{
    // The old server joined texts with "+"; both engines we run on read "||"
    // as concatenation (and "+" as a number sum).
    switch (engine) {
    case platform::Engine::SQLite:
    case platform::Engine::PostgreSQL:
        return QStringLiteral("||");
    }
    // Reached just for a value outside the enumerators handled above.
    return QStringLiteral("||");
}

QStringList conditionOperators(platform::Engine engine)
{
    return { QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/"),
        concatOperator(engine), QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),
        QStringLiteral("<"), QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("("),
        QStringLiteral(")"), QStringLiteral("并且"), QStringLiteral("或者"), QStringLiteral("非"),
        QStringLiteral("是空值"), QStringLiteral("非空值") };
}

} // namespace userreport
