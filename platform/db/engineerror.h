#pragma once

#include "platform/exception.h"

#include <QList>
#include <QString>

class QSqlError;

namespace platform {

// Error codes the programs translate into their own texts. The values are the
// old engine's, so code written against them keeps its tables.
constexpr int DBIERR_KEYDELETED = 0x2204;        // by-key update/delete found no row: changed or deleted meanwhile
constexpr int DBIERR_KEYVIOL = 0x2601;           // unique or primary key violated
constexpr int DBIERR_REQDERR = 0x2604;           // a required (NOT NULL) field is empty
constexpr int DBIERR_MASTERMISSING = 0x2605;     // foreign key points at no master row
constexpr int DBIERR_DETAILSEXIST = 0x2606;      // master row still has detail rows
constexpr int DBIERR_DEADLOCK = 0x280F;          // deadlock, busy or lock time-out
constexpr int DBIERR_RECCHANGED = 0x2813;        // another user changed the record
constexpr int DBIERR_RECDELETED = 0x2814;        // another user deleted the record
constexpr int DBIERR_UNKNOWNSQL = 0x3303;        // anything else; the server's own text is the second entry
// This layer's own codes for the two connection failures the login dialogs tell apart.
constexpr int DBIERR_LOGINREFUSED = 0x3F01;
constexpr int DBIERR_SERVERUNREACHABLE = 0x3F02;
constexpr int DBIERR_NOFREECONNECTION = 0x3F03; // the server is at its connection limit

// The database engine's failure: a stack of (code, text) entries, the first one
// the engine's classification, the following ones the server's own words.
class EDBEngineError : public Exception
{
public:
    struct Entry
    {
        int errorCode = 0;
        QString message;
    };

    enum class Engine { SQLite, PostgreSQL };

    explicit EDBEngineError(const QList<Entry> &entries);
    EDBEngineError(int errorCode, const QString &message, const QString &serverText = QString());
    ~EDBEngineError() override;

    int errorCount() const { return m_entries.size(); }
    // Entry i (0 = top of the stack). Out of range gives an empty entry, never a crash.
    Entry errors(int i) const;
    // Code of the first entry, 0 when there is none.
    int errorCode() const;

    bool isLoginRefused() const { return errorCode() == DBIERR_LOGINREFUSED; }
    bool isServerUnreachable() const { return errorCode() == DBIERR_SERVERUNREACHABLE; }

    // Classify a raw engine failure. `statement` is the SQL that failed (may be
    // empty); it tells a missing master (insert) from existing details (delete).
    static EDBEngineError fromSqlite(int extendedCode, const QString &serverText, const QString &statement = {});
    static EDBEngineError fromPostgres(const QString &sqlState, const QString &serverText,
                                       const QString &statement = {});
    static EDBEngineError fromSqlError(Engine engine, const QSqlError &error, const QString &statement = {});
    // A failed connection attempt: login refused, server unreachable, or anything else.
    static EDBEngineError fromConnectError(Engine engine, const QSqlError &error);

    // First-entry texts; the login ones carry the phrases start-up code looks for.
    static QString standardText(int errorCode);

private:
    QList<Entry> m_entries;
};

} // namespace platform
