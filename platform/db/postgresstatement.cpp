/*
 * Sends one statement with its values to PostgreSQL and hands the rows back as a QSqlQuery. The
 * statement first loses its owner prefixes, then postgresMarkers numbers the `:name` markers and
 * lists their names by number; that list fixes the order in which the bound values are looked up,
 * typed and sent. The result is checked before it becomes rows, so a failed one throws instead.
 */
#include "platform/db/postgresstatement.h"

#include "platform/db/postgreswire.h"
#include "platform/db/procedurecall.h"
#include "platform/db/sqlscan.h"

#include <algorithm>

namespace platform {

QSqlQuery runPostgresStatement(const Database &db, const QString &statement, const BoundValues &params)
{
    const QSqlDatabase connection = db.connection();
    PGconn *conn = requirePostgresHandle(connection);
    const QString sql = dropOwnerPrefix(Engine::PostgreSQL, statement);
    QStringList names;
    const QByteArray text = postgresMarkers(sql, &names).toUtf8();

    QVariantList ordered;
    ordered.reserve(names.size());
    for (const QString &name : std::as_const(names)) {
        auto it = std::find_if(params.cbegin(), params.cend(), [&](const QPair<QString, QVariant> &p) {
            return p.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == params.cend())
            throw EDBEngineError(DBIERR_UNKNOWNSQL, EDBEngineError::standardText(DBIERR_UNKNOWNSQL),
                                 QStringLiteral("No value for parameter '%1'").arg(name));
        ordered.append(it->second);
    }
    const PostgresValues values(ordered);
    // The unnamed statement of the extended protocol: one Parse, which the server
    // refuses for a text of more than one statement.
    PGresult *result = PQexecParams(conn, text.constData(), values.count(), values.types(), values.data(),
                                    values.lengths(), values.formats(), 0);
    checkPostgresResult(conn, result, statement);
    return postgresRows(connection, result);
}

QString postgresMarkers(const QString &sql, QStringList *names)
{
    // Names compare without regard to case, so `:a + :b + :A` becomes `$1 + $2 + $1` and `names`
    // holds a and b. `number` counts from 0, the server's markers from 1.
    return sqlscan::replaceMarkers(sql, Engine::PostgreSQL, [names](const QString &name) {
        qsizetype number = -1;
        for (qsizetype k = 0; k < names->size(); ++k)
            if (names->at(k).compare(name, Qt::CaseInsensitive) == 0)
                number = k;
        if (number < 0) {
            names->append(name);
            number = names->size() - 1;
        }
        return QLatin1Char('$') + QString::number(number + 1);
    });
}

} // namespace platform
