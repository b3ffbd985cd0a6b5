#include "platform/db/storedproc.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlRecord>

#include <map>

namespace platform {

namespace {

QMutex &procMutex()
{
    static QMutex m;
    return m;
}

struct Registered
{
    StoredProc::Procedure procedure;
    std::optional<Engine> onlyOn;
};

std::map<QString, Registered> &procedures()
{
    static std::map<QString, Registered> p;
    return p;
}

QString bareParamName(const QString &name)
{
    return name.startsWith(QLatin1Char('@')) ? name.mid(1) : name;
}

bool isOutput(const TParam &p)
{
    return p.ParamType() == ptOutput || p.ParamType() == ptInputOutput || p.ParamType() == ptResult;
}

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
    QMutexLocker lock(&procMutex());
    procedures()[normalizedName(name).toUpper()] = Registered{procedure, onlyOn};
}

bool StoredProc::isRegistered(const QString &name)
{
    QMutexLocker lock(&procMutex());
    return procedures().count(normalizedName(name).toUpper()) > 0;
}

Database *StoredProc::database() const
{
    if (m_database)
        return m_database;
    return m_databaseName.isEmpty() ? nullptr : Database::find(m_databaseName);
}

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
    Procedure procedure;
    {
        QMutexLocker lock(&procMutex());
        auto it = procedures().find(name.toUpper());
        if (it != procedures().end() && (!it->second.onlyOn || *it->second.onlyOn == db->engine()))
            procedure = it->second.procedure;
    }
    if (procedure) {
        procedure(*db, m_params);
        return;
    }
    execSqlFunction(*db, name);
}

void StoredProc::execSqlFunction(Database &db, const QString &name)
{
    // The name goes into the statement text, so it must be a plain identifier.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ident.match(name).hasMatch())
        throw notFound(m_name);

    QStringList markers;
    BoundValues values;
    for (int i = 0; i < m_params.Count(); ++i) {
        const TParam &p = m_params.Items(i);
        if (!isInput(p))
            continue;
        markers << QStringLiteral(":p%1").arg(values.size());
        values.append({QStringLiteral("p%1").arg(values.size()), p.bindValue()});
    }
    const bool sqlite = db.engine() == Engine::SQLite;
    if (sqlite && !Database::hasFunction(name))
        throw notFound(m_name);
    // A registered scalar on SQLite yields one value; an SQL function on PostgreSQL a row.
    const QString sql = sqlite ? QStringLiteral("select %1(%2)").arg(name, markers.join(QLatin1Char(',')))
                               : QStringLiteral("select * from %1(%2)").arg(name, markers.join(QLatin1Char(',')));
    QSqlQuery q = db.run(sql, values);
    if (!q.next())
        return;
    const QSqlRecord rec = q.record();
    QList<int> filled;
    for (int c = 0; c < rec.count(); ++c) {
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
            if (p.ParamType() == ptResult || p.ParamType() == ptOutput) {
                p.setValue(q.value(0));
                break;
            }
        }
    }
}

} // namespace platform
