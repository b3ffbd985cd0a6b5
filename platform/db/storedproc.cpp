/*
 * Keeps a process-wide table of C++ procedures and runs procedures by name, through that table or
 * as an SQL function. ExecProc() looks the name up for the database's engine; a match is called
 * with the object's own parameters, otherwise execSqlFunction() builds a select, binds the inputs
 * and copies the returned row into the output parameters. callRegistered() serves calls written as
 * statements, turning their arguments into a fresh parameter list first. The table is shared by
 * all threads and guarded by one mutex, so registration must come before the first call that
 * relies on it.
 */
#include "platform/db/storedproc.h"

#include "platform/db/procedurecall.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlRecord>

#include <map>

namespace platform {

namespace {

// A function-local static is built on first use, so static initialisers elsewhere can register
// procedures whatever order they run in. The same holds for procedures().
QMutex &procMutex()
{
    static QMutex m;
    return m;
}

// Registration fills exactly one of the two callables. Callers test `rows` first and take
// `procedure` when it is empty.
struct Registered
{
    StoredProc::Procedure procedure;
    StoredProc::RowProcedure rows; // set instead of `procedure` for a row procedure
    QStringList inputNames;
    std::optional<Engine> onlyOn;
};

std::map<QString, Registered> &procedures()
{
    static std::map<QString, Registered> p;
    return p;
}

// The procedure registered under `name` for `engine`, if any.
std::optional<Registered> registeredFor(const QString &name, Engine engine)
{
    // The entry is returned as a copy, so the lock ends here and the procedure runs without it. A
    // procedure may therefore register or call others without deadlocking on this non-recursive
    // mutex.
    QMutexLocker lock(&procMutex());
    auto it = procedures().find(StoredProc::normalizedName(name).toUpper());
    // An entry limited to another engine counts as absent, which sends ExecProc() on to the SQL
    // function of that name.
    if (it == procedures().end() || (it->second.onlyOn && *it->second.onlyOn != engine))
        return std::nullopt;
    return it->second;
}

QString bareParamName(const QString &name)
{
    return name.startsWith(QLatin1Char('@')) ? name.mid(1) : name;
}

// ptInputOutput passes both this test and isInput(), so such a parameter is sent and also filled
// from the returned row.
bool isOutput(const TParam &p)
{
    return p.ParamType() == ptOutput || p.ParamType() == ptInputOutput || p.ParamType() == ptResult;
}

// A parameter whose type was not set is treated as an input.
bool isInput(const TParam &p)
{
    return p.ParamType() == ptInput || p.ParamType() == ptInputOutput || p.ParamType() == ptUnknown;
}

EDBEngineError notFound(const QString &name)
{
    return EDBEngineError(DBIERR_UNKNOWNSQL, EDBEngineError::standardText(DBIERR_UNKNOWNSQL),
                          QStringLiteral("Stored procedure '%1' not found").arg(name));
}

} // namespace

// Trims first, so that the prefix is recognised behind leading blanks: " dbo.FetchKeyValue;1"
// becomes "dbo.FetchKeyValue;1", then "FetchKeyValue;1", then "FetchKeyValue". Letter case is
// kept; lookups in the table upper-case the result themselves.
QString StoredProc::normalizedName(const QString &name)
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        n = n.mid(4);
    // Old names could carry a version suffix (";1").
    n = n.section(QLatin1Char(';'), 0, 0);
    return n;
}

void StoredProc::registerProcedure(const QString &name, const Procedure &procedure, std::optional<Engine> onlyOn)
{
    registerProcedure(name, QStringList(), procedure, onlyOn);
}

void StoredProc::registerProcedure(const QString &name, const QStringList &inputNames, const Procedure &procedure,
                                   std::optional<Engine> onlyOn)
{
    QMutexLocker lock(&procMutex());
    // There is one entry per name, whatever the engine: registering a name again replaces the
    // earlier entry, even one limited to a different engine.
    procedures()[normalizedName(name).toUpper()] = Registered{procedure, {}, inputNames, onlyOn};
}

void StoredProc::registerRowProcedure(const QString &name, const QStringList &inputNames,
                                      const RowProcedure &procedure, std::optional<Engine> onlyOn)
{
    QMutexLocker lock(&procMutex());
    procedures()[normalizedName(name).toUpper()] = Registered{{}, procedure, inputNames, onlyOn};
}

// False means only that nothing is registered for this engine, so the caller can try another way.
// Bad arguments and failures inside the procedure are thrown instead.
bool StoredProc::callRegistered(Database &database, const ProcedureCall &call, const BoundValues &params,
                                QSqlQuery *rows)
{
    const std::optional<Registered> reg = registeredFor(call.name, database.engine());
    if (!reg)
        return false;
    TParams inputs;
    for (int i = 0; i < call.arguments.size(); ++i) {
        const ProcedureCall::Argument &a = call.arguments.at(i);
        // Arguments beyond the registered names are numbered by position from 1: with the single
        // name "@TableName", a call with two arguments gets "@TableName" and "@2".
        const QString name = i < reg->inputNames.size() ? reg->inputNames.at(i) : QStringLiteral("@%1").arg(i + 1);
        TParam &p = inputs.CreateParam(ftUnknown, name, ptInput);
        if (!a.marker.isEmpty()) {
            // Markers are compared without regard to case, and the first bound value that matches
            // is taken.
            auto it = std::find_if(params.cbegin(), params.cend(), [&](const QPair<QString, QVariant> &v) {
                return v.first.compare(a.marker, Qt::CaseInsensitive) == 0;
            });
            if (it == params.cend())
                throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(a.marker));
            p.setValue(it->second);
        } else if (a.isLiteral) {
            p.setValue(a.value);
        } else {
            // Only a server that holds the procedure could work out an expression.
            throw EDatabaseError(QStringLiteral("Argument '%1' of %2 must be a value or a parameter").arg(a.text, call.name));
        }
    }
    if (reg->rows) {
        // `inputs` is local, so anything the procedure stores in its parameters is dropped when
        // this call returns; only the rows reach the caller.
        QSqlQuery q = reg->rows(database, inputs);
        // When the caller wants no rows, the select is finished at once so that it does not stay
        // active on the connection.
        if (rows)
            *rows = std::move(q);
        else
            q.finish();
        return true;
    }
    reg->procedure(database, inputs);
    return true;
}

// Ignores the engine limit, so this can be true for a name that callRegistered() declines on a
// given database.
bool StoredProc::isRegistered(const QString &name)
{
    QMutexLocker lock(&procMutex());
    return procedures().count(normalizedName(name).toUpper()) > 0;
}

// A database set by pointer wins over one set by name. With neither, the result is null, which
// ExecProc() turns into an error.
Database *StoredProc::database() const
{
    if (m_database)
        return m_database;
    return m_databaseName.isEmpty() ? nullptr : Database::find(m_databaseName);
}

// Tries the name as given, then compares without the leading '@' and without case, so "@TableName"
// finds "tablename". The reference points into m_params.
TParam &StoredProc::ParamByName(const QString &name)
{
    if (TParam *p = m_params.FindParam(name))
        return *p;
    const QString bare = bareParamName(name);
    for (int i = 0; i < m_params.Count(); ++i) {
        if (bareParamName(m_params.Items(i).Name()).compare(bare, Qt::CaseInsensitive) == 0)
            return m_params.Items(i);
    }
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void StoredProc::ExecProc()
{
    Database *db = database();
    if (!db)
        throw EDatabaseError(QStringLiteral("%1: no database (%2)").arg(m_name, m_databaseName));
    const QString name = normalizedName(m_name);
    // m_params itself is handed over, not a copy, so values the procedure stores there are what
    // the caller reads back with ParamByName().
    if (const std::optional<Registered> reg = registeredFor(name, db->engine())) {
        if (reg->rows)
            reg->rows(*db, m_params).finish(); // called for its output parameters
        else
            reg->procedure(*db, m_params);
        return;
    }
    execSqlFunction(*db, name);
}

void StoredProc::execSqlFunction(Database &db, const QString &name)
{
    // The name goes into the statement text, so it must be a plain identifier.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // A dot fails the pattern as well, so a name with a schema other than "dbo." ends as not
    // found.
    if (!ident.match(name).hasMatch())
        throw notFound(m_name);

    QStringList markers;
    BoundValues values;
    for (int i = 0; i < m_params.Count(); ++i) {
        const TParam &p = m_params.Items(i);
        if (!isInput(p))
            continue;
        // Both texts use the count before the append, so marker and value name agree. Parameters
        // that are not inputs take no number: input, output, input gives ":p0" and ":p1".
        markers << QStringLiteral(":p%1").arg(values.size());
        values.append({QStringLiteral("p%1").arg(values.size()), p.bindValue()});
    }
    const bool sqlite = db.engine() == Engine::SQLite;
    // Checked beforehand so that a missing function is reported as a missing procedure, not as an
    // SQL error.
    if (sqlite && !Database::hasFunction(name))
        throw notFound(m_name);
    // A registered scalar on SQLite yields one value; an SQL function on PostgreSQL a row.
    const QString sql = sqlite ? QStringLiteral("select %1(%2)").arg(name, markers.join(QLatin1Char(',')))
                               : QStringLiteral("select * from %1(%2)").arg(name, markers.join(QLatin1Char(',')));
    QSqlQuery q = db.run(sql, values);
    // Without a row the output parameters keep the values they had.
    if (!q.next())
        return;
    const QSqlRecord rec = q.record();
    QList<int> filled;
    for (int c = 0; c < rec.count(); ++c) {
        // The inner loop does not stop at a match: every output parameter with the column's name
        // gets the value.
        for (int i = 0; i < m_params.Count(); ++i) {
            TParam &p = m_params.Items(i);
            if (isOutput(p) && bareParamName(p.Name()).compare(rec.fieldName(c), Qt::CaseInsensitive) == 0) {
                p.setValue(q.value(c));
                filled << c;
            }
        }
    }
    // A single unnamed value goes to the result (or the only output) parameter.
    if (rec.count() == 1 && filled.isEmpty()) {
        for (int i = 0; i < m_params.Count(); ++i) {
            TParam &p = m_params.Items(i);
            // The first match in list order wins. ptInputOutput is left out here, so such a
            // parameter is filled only by a column of its own name.
            if (p.ParamType() == ptResult || p.ParamType() == ptOutput) {
                p.setValue(q.value(0));
                break;
            }
        }
    }
}

} // namespace platform
