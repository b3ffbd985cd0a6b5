/*
 * Turns errors of the SQLite and PostgreSQL drivers into one set of DBIERR_ codes. fromSqlError
 * takes a failed statement and hands it to fromSqlite or fromPostgres; fromConnectError takes a
 * failed connect and sorts it by its own checks. Native codes are used where they decide the case,
 * and message text helps where a code is missing or too coarse. What nothing recognises stays
 * DBIERR_UNKNOWNSQL. The result is returned, not thrown, so the caller has to throw it.
 */
#include "platform/db/engineerror.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>

namespace platform {

namespace {

QString joinedMessage(const QList<EDBEngineError::Entry> &entries)
{
    QStringList parts;
    for (const auto &e : entries) {
        // Entries without a text would leave blank lines in the exception's message.
        if (!e.message.isEmpty())
            parts << e.message;
    }
    return parts.join(QLatin1Char('\n'));
}

// First keyword of the statement, upper-cased; skips blanks and SQL comments.
QString leadingVerb(const QString &statement)
{
    // Dot matches line breaks too, so a block comment may span lines, and its lazy .*? stops at
    // the first end mark. A line comment followed by "delete from t" gives DELETE; a statement
    // that starts with a bracket gives an empty string.
    static const QRegularExpression re(QStringLiteral(R"(^(?:\s+|--[^\n]*\n?|/\*.*?\*/)*([A-Za-z]+))"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(statement);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

bool containsAny(const QString &text, std::initializer_list<const char *> needles)
{
    for (const char *n : needles) {
        if (text.contains(QLatin1String(n), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A role at its connection limit is named too ("too many connections for role"), but its
// login is right: taking that for a wrong password would have it changed.
bool textSaysLoginRefused(const QString &text)
{
    // Both halves must hold. The text too many connections for role "x" contains role " and passes
    // the first list, but the second turns it down.
    return containsAny(text, {"password authentication failed", "authentication failed", "no pg_hba.conf entry",
                              "role \"", "no password supplied", "permission denied to connect"})
        && !containsAny(text, {"database \"", "too many connections"});
}

bool textSaysUnreachable(const QString &text)
{
    // "no such file or directory" is here because a local PostgreSQL connection goes through a
    // socket file, which is absent when no server runs.
    return containsAny(text, {"connection refused", "could not connect", "could not translate host name",
                              "timeout expired", "no such file or directory", "network is unreachable",
                              "no route to host", "server closed the connection", "no connection to the server",
                              "connection is bad", "terminating connection", "connection not open"});
}

// The server takes no more sessions (its max_connections, or a role's or database's limit):
// nothing is wrong with the login or the network, the shop has run out of connections.
bool saysNoFreeConnection(const QString &sqlState, const QString &text)
{
    // 53300 is PostgreSQL's state for too many connections. The text is searched as well because a
    // failed connect can arrive without a state.
    return sqlState == QLatin1String("53300")
        || containsAny(text, {"too many clients", "too many connections", "remaining connection slots are reserved"});
}

QString serverTextOf(const QSqlError &error)
{
    // The database's own words come first; the driver's are used only when those are blank. If
    // both are blank the result is empty, and the exception then gets a single entry.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text;
}

} // namespace

EDBEngineError::EDBEngineError(const QList<Entry> &entries)
    : Exception(joinedMessage(entries))
    , m_entries(entries)
{
}

// Both entries carry the same code, and the standard text comes first. A key violation with the
// server text "UNIQUE constraint failed: t.id" therefore has a message of two lines, "Key
// violation." and the server's.
EDBEngineError::EDBEngineError(int errorCode, const QString &message, const QString &serverText)
    : EDBEngineError(serverText.isEmpty() ? QList<Entry>{{errorCode, message}}
                                          : QList<Entry>{{errorCode, message}, {errorCode, serverText}})
{
}

EDBEngineError::~EDBEngineError() = default;

EDBEngineError::Entry EDBEngineError::errors(int i) const
{
    // An index out of range gives a default entry instead of an exception.
    if (i < 0 || i >= m_entries.size())
        return {};
    return m_entries.at(i);
}

int EDBEngineError::errorCode() const
{
    // The first entry decides; 0 means there are no entries at all.
    return m_entries.isEmpty() ? 0 : m_entries.first().errorCode;
}

QString EDBEngineError::standardText(int errorCode)
{
    switch (errorCode) {
    case DBIERR_KEYDELETED:
        return QStringLiteral("Record or key deleted.");
    case DBIERR_KEYVIOL:
        return QStringLiteral("Key violation.");
    case DBIERR_REQDERR:
        return QStringLiteral("Field value required.");
    case DBIERR_MASTERMISSING:
        return QStringLiteral("Master record missing.");
    case DBIERR_DETAILSEXIST:
        return QStringLiteral("Master has detail records. Cannot delete or modify.");
    case DBIERR_DEADLOCK:
        return QStringLiteral("Deadlock or lock time-out: the record is in use by another transaction.");
    case DBIERR_RECCHANGED:
        return QStringLiteral("Couldn't perform the edit because another user changed the record.");
    case DBIERR_RECDELETED:
        return QStringLiteral("Couldn't perform the edit because another user deleted the record.");
    case DBIERR_LOGINREFUSED:
        return QStringLiteral("Login refused: invalid user name or password.");
    case DBIERR_SERVERUNREACHABLE:
        return QStringLiteral("Cannot locate or connect to the database server.");
    case DBIERR_NOFREECONNECTION:
        return QStringLiteral("the database server has no free connection");
    default:
        return QStringLiteral("General SQL error.");
    }
}

// An extended code holds the primary code in its low byte. The constraint codes all share 19 there
// (1555 = 6 * 256 + 19), so they are told apart by the full number first. For the rest the low
// byte is enough: 261, a form of SQLITE_BUSY, gives 5 and so DBIERR_DEADLOCK.
EDBEngineError EDBEngineError::fromSqlite(int extendedCode, const QString &serverText, const QString &statement)
{
    int code = DBIERR_UNKNOWNSQL;
    switch (extendedCode) {
    case 1555: // SQLITE_CONSTRAINT_PRIMARYKEY
    case 2067: // SQLITE_CONSTRAINT_UNIQUE
    case 2579: // SQLITE_CONSTRAINT_ROWID
        code = DBIERR_KEYVIOL;
        break;
    case 1299: // SQLITE_CONSTRAINT_NOTNULL
        code = DBIERR_REQDERR;
        break;
    case 787: // SQLITE_CONSTRAINT_FOREIGNKEY: SQLite says the same for both directions
        // A delete can break a foreign key only by leaving detail rows behind, so the verb settles
        // that direction; other statements are reported as lacking their master.
        code = leadingVerb(statement) == QLatin1String("DELETE") ? DBIERR_DETAILSEXIST : DBIERR_MASTERMISSING;
        break;
    default:
        switch (extendedCode & 0xff) {
        case 5: // SQLITE_BUSY and its extended forms
        case 6: // SQLITE_LOCKED
            code = DBIERR_DEADLOCK;
            break;
        case 14: // SQLITE_CANTOPEN: the data directory is not there
            code = DBIERR_SERVERUNREACHABLE;
            break;
        default:
            break;
        }
    }
    return EDBEngineError(code, standardText(code), serverText);
}

// The first match wins. Text is searched for an unreachable server only when the state is empty,
// so an error with a state of its own is not reclassified because its message happens to contain
// "connection refused".
EDBEngineError EDBEngineError::fromPostgres(const QString &sqlState, const QString &serverText,
                                            const QString &statement)
{
    int code = DBIERR_UNKNOWNSQL;
    const QString verb = leadingVerb(statement);
    // States of class 23 are broken constraints: 23505 is a duplicate key, 23502 a null in a
    // required column, 23503 a foreign key.
    if (sqlState == QLatin1String("23505")) {
        code = DBIERR_KEYVIOL;
    } else if (sqlState == QLatin1String("23502")) {
        code = DBIERR_REQDERR;
    } else if (sqlState == QLatin1String("23503")) {
        // The server words the two directions differently; the verb decides when it is a delete.
        const bool parentSide = verb == QLatin1String("DELETE")
            || serverText.contains(QLatin1String("is still referenced"))
            || serverText.contains(QLatin1String("update or delete on table"));
        // A text with "update or delete on table" speaks of the master's side and gives
        // DBIERR_DETAILSEXIST, even when the verb is UPDATE. "insert or update on table" matches
        // neither phrase and gives DBIERR_MASTERMISSING.
        code = parentSide ? DBIERR_DETAILSEXIST : DBIERR_MASTERMISSING;
    } else if (sqlState == QLatin1String("40P01") || sqlState == QLatin1String("40001")
               || sqlState == QLatin1String("55P03")) {
        // Deadlock, serialization failure and lock not available share one code, the same one
        // SQLite's busy and locked states get.
        code = DBIERR_DEADLOCK;
    } else if (saysNoFreeConnection(sqlState, serverText)) {
        code = DBIERR_NOFREECONNECTION;
    } else if (sqlState == QLatin1String("28P01") || sqlState == QLatin1String("28000")) {
        code = DBIERR_LOGINREFUSED;
    } else if (sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01")
               || sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03")) {
        // Class 08 is connection failures; the 57P states are a server that is shutting down, has
        // crashed or is not yet accepting connections.
        code = DBIERR_SERVERUNREACHABLE;
    } else if (sqlState.isEmpty() && textSaysUnreachable(serverText)) {
        // A dropped connection reaches us without a state, only as text.
        code = DBIERR_SERVERUNREACHABLE;
    }
    return EDBEngineError(code, standardText(code), serverText);
}

EDBEngineError EDBEngineError::fromSqlError(Engine engine, const QSqlError &error, const QString &statement)
{
    const QString text = serverTextOf(error);
    if (engine == Engine::SQLite) {
        bool ok = false;
        const int native = error.nativeErrorCode().toInt(&ok);
        // A native code that is not a number is passed on as 1, SQLite's general error, which ends
        // as DBIERR_UNKNOWNSQL.
        return fromSqlite(ok ? native : 1, text, statement);
    }
    return fromPostgres(error.nativeErrorCode().trimmed(), text, statement);
}

EDBEngineError EDBEngineError::fromConnectError(Engine engine, const QSqlError &error)
{
    const QString text = serverTextOf(error);
    int code = DBIERR_UNKNOWNSQL;
    if (engine == Engine::PostgreSQL) {
        const QString state = error.nativeErrorCode().trimmed();
        // The order of these tests matters. A full server comes first because its message may also
        // name a role. Login comes before reachability, so a text with both "could not connect"
        // and "password authentication failed" counts as a refused login.
        if (saysNoFreeConnection(state, text))
            code = DBIERR_NOFREECONNECTION;
        else if (state == QLatin1String("28P01") || state == QLatin1String("28000") || textSaysLoginRefused(text))
            code = DBIERR_LOGINREFUSED;
        else if (state.startsWith(QLatin1String("08")) || textSaysUnreachable(text))
            code = DBIERR_SERVERUNREACHABLE;
    } else {
        bool ok = false;
        const int native = error.nativeErrorCode().toInt(&ok);
        // The low byte 14 is SQLITE_CANTOPEN, and masking takes in its extended forms too: 526 is
        // 2 * 256 + 14. For a file database this is the counterpart of a server that cannot be
        // reached.
        if ((ok && (native & 0xff) == 14) || textSaysUnreachable(text))
            code = DBIERR_SERVERUNREACHABLE;
    }
    return EDBEngineError(code, standardText(code), text);
}

} // namespace platform
