#pragma once

// A statement run row after row on one PostgreSQL connection (write-back, copies), prepared on
// the server once per set of value types: each value goes with its type as a read's does, so
// `:p * 2` with 2.25 gives 4.5 (the driver's own prepared form let the server guess an integer),
// and the server parses and plans the statement once, not per row.

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <libpq-fe.h>
#include <vector>

namespace platform {

class PostgresValues;

class PostgresPrepared
{
public:
    // `sql` as the server is to read it (owner prefix dropped); each marker is a parameter of
    // its own, so values follow the markers in order.
    explicit PostgresPrepared(const QString &sql);

    // The marker names, one per marker.
    const QStringList &names() const { return m_names; }

    // Runs with one value per marker and answers the rows affected; `returned`, when given,
    // receives the first row the statement gives back. Throws EDBEngineError naming `shown`.
    int exec(const QSqlDatabase &connection, const QVariantList &values, QVariantList *returned,
        const QString &shown);

    // The server's names of its prepared forms: whoever drops the statement deallocates them.
    QList<QByteArray> forms() const;

    struct Form
    {
        std::vector<Oid> types;
        QByteArray name;
    };
    // A form whose types the values fit (a NULL fits any type), prepared now when there is none,
    // so never while the connection is in pipeline mode. Null: these values run unprepared.
    const Form *formFor(PGconn *conn, const PostgresValues &values, const QString &shown);
    // Queues a run on a connection in pipeline mode under the form formFor gave for the same
    // values. False when libpq refused it (the connection's error says why).
    bool send(PGconn *conn, const Form *form, const PostgresValues &values) const;

private:

    QByteArray m_text;
    QStringList m_names;
    std::vector<Form> m_forms;
};

} // namespace platform
