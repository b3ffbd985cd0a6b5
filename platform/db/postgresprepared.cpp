/*
 * Runs one SQL text repeatedly on a PostgreSQL connection, through server-side prepared forms
 * where it can. The constructor rewrites markers to numbered parameters; formFor finds or prepares
 * a form for the types of a row's values, and exec runs it at once while send only queues it. Past
 * the form limit both send the text itself with the value types. Prepared forms live in the
 * session that made them, so an object must stay with one connection.
 */
#include "platform/db/postgresprepared.h"

#include "platform/db/postgreswire.h"
#include "platform/db/sqlscan.h"

#include <QAtomicInteger>
#include <QSqlRecord>
#include <cstdlib>

namespace platform {

namespace {

// A column that takes NULLs and numbers alternately needs two forms; more than this many
// means values of ever other types, which run unprepared rather than fill the server.
constexpr size_t kMaxForms = 8;

QByteArray newFormName()
{
    // Shared by the whole process and atomic, so two statements do not get the same name even from
    // different threads; the first name ends in 1.
    static QAtomicInteger<quint64> next { 1 };
    return QByteArrayLiteral("tavor_w") + QByteArray::number(next.fetchAndAddRelaxed(1));
}

} // namespace

PostgresPrepared::PostgresPrepared(const QString &sql)
{
    int number = 0;
    // A repeated name gets a new number each time: `:p + :p` becomes `$1 + $2`, and m_names holds
    // p twice.
    m_text = sqlscan::replaceMarkers(sql, Engine::PostgreSQL, [&](const QString &name) {
        m_names << name;
        return QLatin1Char('$') + QString::number(++number);
    }).toUtf8();
}

QList<QByteArray> PostgresPrepared::forms() const
{
    QList<QByteArray> names;
    for (const Form &f : m_forms)
        names << f.name;
    return names;
}

const PostgresPrepared::Form *PostgresPrepared::formFor(
    PGconn *conn, const PostgresValues &values, const QString &shown)
{
    const int n = values.count();
    for (const Form &f : m_forms) {
        bool fits = true;
        for (int i = 0; i < n && fits; ++i)
            fits = f.types[size_t(i)] == values.types()[i] || values.isNull(i);
        if (fits)
            return &f;
    }
    if (m_forms.size() >= kMaxForms)
        return nullptr;
    Form form { std::vector<Oid>(values.types(), values.types() + n), newFormName() };
    PGresult *result = PQprepare(conn, form.name.constData(), m_text.constData(), n, form.types.data());
    // Throws on failure before push_back, so m_forms lists only forms the server has accepted.
    checkPostgresResult(conn, result, shown);
    PQclear(result);
    m_forms.push_back(std::move(form));
    return &m_forms.back();
}

bool PostgresPrepared::send(PGconn *conn, const Form *form, const PostgresValues &values) const
{
    return (form ? PQsendQueryPrepared(conn, form->name.constData(), values.count(), values.data(), values.lengths(),
                       values.formats(), 0)
                 : PQsendQueryParams(conn, m_text.constData(), values.count(), values.types(), values.data(),
                       values.lengths(), values.formats(), 0))
        == 1;
}

int PostgresPrepared::exec(
    const QSqlDatabase &connection, const QVariantList &values, QVariantList *returned, const QString &shown)
{
    PGconn *conn = requirePostgresHandle(connection);
    const PostgresValues bound(values);
    const Form *form = formFor(conn, bound, shown);
    PGresult *result = form ? PQexecPrepared(conn, form->name.constData(), bound.count(), bound.data(),
                           bound.lengths(), bound.formats(), 0)
                            : PQexecParams(conn, m_text.constData(), bound.count(), bound.types(),
                                bound.data(), bound.lengths(), bound.formats(), 0);
    checkPostgresResult(conn, result, shown);
    // The count string lives inside the result, so it is read before PQclear or postgresRows gets
    // the result. "3" gives 3; an empty string, for a command that counts no rows, gives -1.
    const char *count = PQcmdTuples(result);
    const int affected = count && *count ? std::atoi(count) : -1;
    if (!returned) {
        PQclear(result);
        return affected;
    }
    // Cleared first, so a statement that gives back no row leaves an empty list.
    returned->clear();
    QSqlQuery rows = postgresRows(connection, result);
    if (rows.isSelect() && rows.next()) {
        const int columns = rows.record().count();
        for (int c = 0; c < columns; ++c)
            returned->append(rows.value(c));
    }
    return affected;
}

} // namespace platform
