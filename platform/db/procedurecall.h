#pragma once

#include "platform/db/engineerror.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace platform {

// A statement that calls a procedure by name, in the form the programs write:
// "EXEC FetchCodeAndCommodity 1" (the old server's call) or
// "select * from dbo.FetchCommmodityData(:code, :weighed, :today)".
struct ProcedureCall
{
    struct Argument
    {
        QString text;   // as written
        QString marker; // the parameter name of a `:name` argument, else empty
        QVariant value; // a literal's value (NULL for the NULL literal)
        bool isLiteral = false;
    };

    bool exec = false;  // written as EXEC/EXECUTE
    QString name;       // as written, owner prefix dropped
    QString qualified;  // as written, owner prefix kept ("dbo.X")
    QList<Argument> arguments;

    // The whole statement must be the call (a trailing ";" is allowed), as `engine`
    // reads its text; null otherwise.
    static std::optional<ProcedureCall> parse(const QString &sql, EDBEngineError::Engine engine);
    // "select * from <name>(<arguments>)", the form an engine with SQL functions runs.
    QString selectStatement() const;
};

// Statements keep the old owner prefix ("dbo.Accountstate", "dbo.CriterionTruncateCurrency(x)").
// SQLite has no owners, so every "dbo." goes; PostgreSQL holds the procedures and functions in
// schema dbo but the tables in public, so only the prefix before a table goes there.
QString dropOwnerPrefix(EDBEngineError::Engine engine, const QString &sql);

} // namespace platform
