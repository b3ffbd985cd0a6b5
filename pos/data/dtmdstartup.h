#pragma once

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/storedproc.h"
#include "platform/db/table.h"
#include "platform/exception.h"

#include <QString>

namespace posdata {

// A start-up step that cannot go on; the text is for the user.
class EStartUpError : public platform::Exception
{
public:
    using Exception::Exception;
    ~EStartUpError() override;
};

// Database names the module connects: the account books' prefix and the local
// database. The defaults are the system's; a shared test server gives each
// test its own.
struct StartUpNames
{
    StartUpNames();
    QString prefix; // GetDBPrefix()
    QString local;  // "TavorPos"
};

// The default local password when no login is stored: a setting ("DefaultSQLPassword",
// scrambled like the login, under "SOFTWARE\Vantrel"), the shipped value when unset.
QString defaultLocalPassword();

// The register's start-up data module: connects the account-book database
// (DbServer), the list of account books (DbDataSet) and the local database
// (DBLocal), creating the local one from the schema when it is missing; checks
// that the local data belongs to the account book; reads the options, the key
// help and the sales period. The front end's parts it touches go through
// posHost(). Construction runs the whole start-up; a failed connection leaves
// started() false after asking the front end to end the program.
class TDtMdStartUp
{
public:
    explicit TDtMdStartUp(const StartUpNames &names = StartUpNames());
    ~TDtMdStartUp();

    TDtMdStartUp(const TDtMdStartUp &) = delete;
    TDtMdStartUp &operator=(const TDtMdStartUp &) = delete;

    // The connection, options, key help and period check all went through.
    bool started() const { return m_started; }
    const StartUpNames &names() const { return m_names; }

    bool ConnectDatabases();
    // Lets the user pick an account book; the choice stays current in
    // QrySelDataSet. False when the dialog was closed without choosing.
    bool ChooseAccountBook();
    // Network edition: the current account book is the one the local data
    // belongs to, or the local data may go. Raises EStartUpError without a POS book.
    bool CheckAccountBookGUID(const QString &storedGuid);
    bool ClearLocalData();
    void ReadPosOptions();
    void LoadKeyHelp();
    bool ReadLocalVersion();
    // FETCHRECORDCOUNT of a kind (0 any waiting, 1 bills to upload, 2 hung bills); -1 after an error.
    int FetchRecordCount(int kind);

    platform::Database DbServer;
    platform::Database DbDataSet;
    platform::Database DBLocal;
    platform::Database DbLocalTemp;
    platform::Database DBMaster;

    platform::Query QrySelDataSet;
    platform::Query QueryTemp;
    platform::Query QryLocalAccountBook;
    platform::Query QryKey;
    platform::Table AServerTable;
    platform::StoredProc SPHangedDelete;
    platform::StoredProc SPFetchRecordCount;

private:
    void setUpComponents();
    void attemptNetwork(const QString &storedGuid, bool &failed);
    // False when the stand-alone register has no POS account book.
    bool attemptStandAlone(const QString &storedGuid, bool &failed);
    void openLocal(const QString &databaseName);
    bool localDatabaseExists();
    void restoreLocalDatabase();
    void removeComputerNoFile();
    void writeStoredGuid(const QString &registryKey, const QString &guid);
    void takeAccountBookRow();
    bool accountBookEnabled();

    StartUpNames m_names;
    bool m_started = false;
};

} // namespace posdata
