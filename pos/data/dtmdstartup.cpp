/*
 * Brings up the register's databases during construction and leaves the outcome in started(). The
 * queries are bound first, then ConnectDatabases runs the network or the stand-alone attempt, and
 * options, key help and sales period are read only after that succeeds. Both attempts create the
 * local database when it is absent. Once the account book is known, its GUID is compared with the
 * one in the registry, which ties local data to one book. QrySelDataSet's current row is that book
 * until its values are copied into globals. Failures travel as exceptions or through the failed
 * flag.
 */
#include "pos/data/dtmdstartup.h"

#include "pos/data/forms/frmselectaccountbooks.h"
#include "pos/data/localprocedures.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"
#include "pos/data/poshost.h"
#include "pos/data/serveraliases.h"
#include "pos/data/forms/setdbuserpftfrm.h"

#include "corelink/bookindexes.h"
#include "corelink/edition.h"
#include "corelink/globals.h"
#include "corelink/regsettings.h"
#include "platform/db/engineerror.h"
#include "platform/db/schemarunner.h"
#include "platform/settings/inifile.h"
#include "platform/settings/paths.h"
#include "platform/settings/registry.h"
#include "platform/text/conversion.h"
#include "platform/ui/messagebox.h"

#include <QDebug>
#include <QDir>
#include <QFile>

namespace posdata {

EStartUpError::~EStartUpError() = default;

namespace {

// Why the database server could not be reached, in the server's or the library's own words; a
// connection the host was too busy to answer within the connect limit is named as that.
QString unreachableWhy(const platform::EDBEngineError &e)
{
    // The timeout is recognised by its wording in the message, in either case of letters, and the
    // original words are kept behind the explanation.
    const QString said = engineWords(e);
    if (said.contains(QLatin1String("timeout expired"), Qt::CaseInsensitive))
        return QStringLiteral("数据库服务器在连接时限内没有应答（服务器可能过忙）：") + said;
    return said;
}

const QString kNetworkKey = QStringLiteral("\\Software\\Vantrel\\TavorPos\\SystemSet");
const QString kStandAloneKey = QStringLiteral("\\Software\\Vantrel\\TavorPos\\Single");
const QString kVantrelKey = QStringLiteral("\\SOFTWARE\\Vantrel");
const QString kMaster = QStringLiteral("Master");

// Each edition keeps its GUID under its own key, so a start in one does not overwrite the book
// remembered by the other.
QString storedGuidKey()
{
    return corelink::IsNetWork() ? kNetworkKey : kStandAloneKey;
}

QString fieldText(const platform::DataSet &ds, const QString &name)
{
    return ds.FieldByName(name)->AsString();
}

} // namespace

StartUpNames::StartUpNames()
    : prefix(corelink::GetDBPrefix())
    , local(QStringLiteral("TavorPos"))
{
}

QString defaultLocalPassword()
{
    const QString stored = corelink::ReadWordFromReg(QStringLiteral("DefaultSQLPassword"));
    return stored.isEmpty() ? QStringLiteral("mopel") : stored;
}

// The order matters: the queries need their databases before ConnectDatabases uses them, and the
// options and key help need open connections. An early return leaves m_started false.
TDtMdStartUp::TDtMdStartUp(const StartUpNames &names)
    : DbServer(dbServerAlias())
    , DbDataSet(dbDataSetAlias())
    , DBLocal(dbLocalAlias())
    , DbLocalTemp(QStringLiteral("DbLocalTemp"))
    , DBMaster(QStringLiteral("DBMaster"))
    , m_names(names)
{
    registerLocalProcedures();
    setUpComponents();
    if (!ConnectDatabases())
        return;
    posHost().clearKeyHelp();
    ReadPosOptions();
    LoadKeyHelp();
    // A register that cannot place today in the sales period must not sell;
    // CheckPosPeriod has said why, and the exit code tells a script it failed.
    if (!CheckPosPeriod())
        posHost().exitProcess(1);
    m_started = true;
}

TDtMdStartUp::~TDtMdStartUp()
{
    // An exception leaving a destructor would end the process at once, so a failed close is
    // reported here and the program is asked to end.
    try {
        DBLocal.Close();
        if (bOnline)
            DbServer.Close();
    } catch (const std::exception &) {
        PosMessageBox(QStringLiteral("不能断开与服务器的连接"), 2);
        posHost().terminateApplication();
    }
}

void TDtMdStartUp::setUpComponents()
{
    // DbLocalTemp is left out because ConnectDatabases gives it an SQLite endpoint instead.
    for (platform::Database *db : {&DbServer, &DbDataSet, &DBLocal, &DBMaster})
        db->DriverName = QStringLiteral("MSSQL");
    QrySelDataSet.setDatabase(&DbDataSet);
    // Only books flagged for the POS and not deleted. ChooseAccountBook replaces this statement
    // with a wider one, and the new text then stays on the query.
    QrySelDataSet.setSQL(QStringLiteral("select AccountBooksID,AccountBooksName,POTransferFlag,GUID\n"
                                        "  from Accountbooks where  PoTransferFlag='T'  And DELFLAG='F'"));
    QueryTemp.setDatabase(&DBLocal);
    QryLocalAccountBook.setDatabase(&DBLocal);
    QryKey.setDatabase(&DBLocal);
    QryKey.setSQL(QStringLiteral("select keyorder,functionAbbreviation,keydef from keysetting order by keyorder"));
    AServerTable.setDatabase(&DbServer);
    SPHangedDelete.setDatabase(&DBLocal);
    SPHangedDelete.setStoredProcName(QStringLiteral("HANGEDDELETE"));
    SPHangedDelete.Params().CreateParam(platform::ftInteger, QStringLiteral("Result"), platform::ptResult);
    SPFetchRecordCount.setDatabase(&DBLocal);
    SPFetchRecordCount.setStoredProcName(QStringLiteral("FETCHRECORDCOUNT"));
    // These names must match the ones FetchRecordCount sets and reads: @FLT takes the kind,
    // @TOTALCOUNT brings back the count.
    SPFetchRecordCount.Params().CreateParam(platform::ftInteger, QStringLiteral("@FLT"), platform::ptInput);
    SPFetchRecordCount.Params().CreateParam(platform::ftInteger, QStringLiteral("@TOTALCOUNT"), platform::ptOutput);
}

// Gathers server names and logins, then tries to connect in a loop. Only a refused login goes
// round again; success leaves by break, and other failures set failed or return false.
bool TDtMdStartUp::ConnectDatabases()
{
    const bool network = corelink::IsNetWork();
    QString storedGuid;
    {
        platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
        reg.OpenKey(storedGuidKey(), true);
        storedGuid = reg.ReadString(QStringLiteral("GUID"));
        reg.OpenKey(kVantrelKey, true);
        asLocalServer = reg.ReadString(QStringLiteral("PosFrontSQLName"));
    }
    // In SQL Server a single dot names the default instance on this machine.
    if (asLocalServer.isEmpty())
        asLocalServer = QStringLiteral(".");
    asSQLLoginPFR = corelink::ReadWordFromReg(QStringLiteral("SQLLogin"));
    asSQLPasswordPFR = corelink::ReadWordFromReg(QStringLiteral("SQLPassword"));
    // Login and password are replaced as a pair: without a stored login, a stored password is not
    // used either.
    if (asSQLLoginPFR.isEmpty()) {
        asSQLLoginPFR = QStringLiteral("Sa");
        asSQLPasswordPFR = defaultLocalPassword();
    }
    // Stand-alone, the account books live on the local server too, so the server name and login
    // used for them are the local ones.
    if (!network) {
        asServerName = asLocalServer;
        corelink::asSQLLogin = asSQLLoginPFR;
        corelink::asSQLPassword = asSQLPasswordPFR;
    }

    // The attempts also set this without throwing, for example when the account book is not
    // enabled, so it is tested after the loop even on the normal way out.
    bool failed = false;
    for (;;) {
        // Not reached on the first pass, since the login was given a default above. It is empty
        // only after a refused login cleared it.
        if (asSQLLoginPFR.isEmpty()) {
            TSetDBUserPFTFrm dialog(DBMaster);
            posHost().execDialog(dialog);
            if (!dialog.LoginSucceeded()) {
                posHost().terminateApplication();
                return false;
            }
        }
        try {
            DbServer.Params().setValue(QStringLiteral("USER NAME"), corelink::asSQLLogin);
            DbServer.Params().setValue(QStringLiteral("PASSWORD"), corelink::asSQLPassword);
            // Closed before the new login is set, because an open connection would go on with the
            // old one.
            if (DbDataSet.Connected())
                DbDataSet.Close();
            DbDataSet.Params().setValue(QStringLiteral("USER NAME"), corelink::asSQLLogin);
            DbDataSet.Params().setValue(QStringLiteral("PASSWORD"), corelink::asSQLPassword);
            if (DBLocal.Connected())
                DBLocal.Close();
            DBLocal.Params().setValue(QStringLiteral("USER NAME"), asSQLLoginPFR);
            DBLocal.Params().setValue(QStringLiteral("PASSWORD"), asSQLPasswordPFR);
            // Set up on the first pass only; a retry after a refused login finds it open and keeps
            // its endpoint.
            if (!DbLocalTemp.Connected()) {
                // Table files beside the program: opened, otherwise unused.
                platform::Endpoint files;
                files.engine = platform::Engine::SQLite;
                files.directory = QDir::cleanPath(exeDir());
                DbLocalTemp.setEndpoint(files);
                DbLocalTemp.Params().setValue(QStringLiteral("PATH"), files.directory);
            }
            DbLocalTemp.Open();

            if (network) {
                // A refused login or an unreachable server on the account-book side does not come
                // out of this call, as attemptNetwork handles it and goes off line. What reaches
                // the handlers below concerns the local databases.
                attemptNetwork(storedGuid, failed);
            } else if (!attemptStandAlone(storedGuid, failed)) {
                // False means that no POS account book is set. The user has been told, so the
                // connection ends here without another message.
                return false;
            }
            break;
        } catch (const platform::EDBEngineError &e) {
            // Told apart by the engine's codes, not by the words of its message.
            if (e.isLoginRefused()) {
                PosMessageBox(QStringLiteral("SQL SERVER 用户名 或 密码可能更改，请重新设置。"), 2);
                // The empty login is the signal that makes the next pass open the login dialog.
                asSQLLoginPFR.clear();
                continue;
            }
            PosMessageBox(e.isServerUnreachable() ? QStringLiteral("SQL SERVER没用启动或者不可用!\n") + unreachableWhy(e) : e.message(), 2);
            failed = true;
            // EStartUpError is not an engine error and lands in the handler after this one, which
            // shows its text as it is.
            break;
        } catch (const platform::Exception &e) {
            PosMessageBox(e.message(), 2);
            failed = true;
            break;
        }
    }
    if (failed) {
        posHost().freeSaleWindow();
        posHost().terminateApplication();
        return false;
    }
    return true;
}

// Moves DBLocal from its present database, often Master, to the named one.
void TDtMdStartUp::openLocal(const QString &databaseName)
{
    if (DBLocal.Connected())
        DBLocal.Close();
    setDatabaseTarget(DBLocal, asLocalServer, databaseName, asSQLLoginPFR, asSQLPasswordPFR);
    DBLocal.Open();
    // A database made before bills and cash movements carried their identities gains them;
    // until then its records are saved without one and compared as before.
    const corelink::BookUpgrade done = corelink::bringBookUpToDate(DBLocal, corelink::kRegisterSchema);
    // Only logged: a database that could not be brought up to date does not stop the start.
    if (!done.failed.isEmpty() || !done.waiting.isEmpty())
        qWarning().noquote() << "the register's database is not up to date:"
                             << (done.failed + done.waiting).join(QStringLiteral("; "));
}

// Looks on the server DBLocal points at, so its target must be set before this is called. The same
// holds for restoreLocalDatabase.
bool TDtMdStartUp::localDatabaseExists()
{
    return platform::Database::databaseExists(DBLocal.endpoint(), m_names.local);
}

void TDtMdStartUp::restoreLocalDatabase()
{
    // The shipped empty local database is the schema.
    platform::SchemaRunner::createDatabase(DBLocal.endpoint(), m_names.local, platform::SchemaRunner::defaultRoot(),
                                           QStringLiteral("tavorpos"));
}

void TDtMdStartUp::removeComputerNoFile()
{
    // The name is appended directly, so exeDir() has to end with a separator. A file that is not
    // there is no error, as the result of remove is ignored.
    QFile::remove(exeDir() + QStringLiteral("COMPUTERNO.Dat"));
}

void TDtMdStartUp::writeStoredGuid(const QString &registryKey, const QString &guid)
{
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    reg.OpenKey(registryKey, true);
    reg.WriteString(QStringLiteral("GUID"), guid);
}

// Needs QrySelDataSet open on the row of the chosen book, so it must run before that query is
// closed.
void TDtMdStartUp::takeAccountBookRow()
{
    iAccountBooksID = QrySelDataSet.FieldByName(QStringLiteral("AccountBooksID"))->AsInteger();
    asAccountBooksName = fieldText(QrySelDataSet, QStringLiteral("AccountBooksName"));
    asAccountBooksGUID = fieldText(QrySelDataSet, QStringLiteral("GUID"));
}

// An empty state table counts as not enabled, just like a Status of 0. In both cases the user is
// told and DbServer is closed again.
bool TDtMdStartUp::accountBookEnabled()
{
    AServerTable.Close();
    AServerTable.setTableName(QStringLiteral("dbo.Accountstate"));
    AServerTable.Open();
    const bool enabled = !AServerTable.IsEmpty() && AServerTable.FieldByName(QStringLiteral("Status"))->AsInteger() != 0;
    AServerTable.Close();
    if (!enabled) {
        PosMessageBox(QStringLiteral("POS帐套没有启用!"), 2);
        DbServer.Close();
    }
    return enabled;
}

// Works in two stages. The local database is made ready first, since the register needs it even
// off line; the server side follows only when bOnline is set. There an exception merely clears
// bOnline, while failed ends the whole start.
void TDtMdStartUp::attemptNetwork(const QString &storedGuid, bool &failed)
{
    if (!DBLocal.Connected()) {
        // Master is opened first because the register's own database may not exist yet and could
        // not be connected to.
        setDatabaseTarget(DBLocal, asLocalServer, kMaster, asSQLLoginPFR, asSQLPasswordPFR);
        DBLocal.Open();
    }
    if (!localDatabaseExists())
        restoreLocalDatabase();
    openLocal(m_names.local);
    if (!bOnline)
        return;

    // From here a failure only takes the register off line.
    try {
        // The account-book dialog appears only when the ini value is exactly "true"; otherwise the
        // first row of the POS books is taken.
        const platform::IniFile setIni(setIniFileName());
        const bool chooseBook =
            setIni.ReadString(QStringLiteral("set"), QStringLiteral("bNeedSelAccount"), QStringLiteral("false"))
            == QLatin1String("true");
        setDatabaseTarget(DbDataSet, asServerName, m_names.prefix + QStringLiteral("DataConcourse"),
                          corelink::asSQLLogin, corelink::asSQLPassword);
        DbDataSet.Open();
        if (chooseBook && !ChooseAccountBook()) {
            // Closed without a choice: no book is taken by default.
            QrySelDataSet.Close();
            failed = true;
            return;
        }
        // Also after a choice: bills of one book must never go into another.
        if (!CheckAccountBookGUID(storedGuid))
            failed = true;
        // The database name is the prefix followed by the book's name: prefix "X_" and book
        // "Shop1" give "X_Shop1".
        setDatabaseTarget(DbServer, asServerName,
                          m_names.prefix + fieldText(QrySelDataSet, QStringLiteral("AccountBooksName")),
                          corelink::asSQLLogin, corelink::asSQLPassword);
        DbServer.Open();
        if (!accountBookEnabled()) {
            failed = true;
            return;
        }
        takeAccountBookRow();
        QrySelDataSet.Close();
    } catch (const platform::Exception &e) {
        // The login came from the account-book server, which hands out the one it read at its
        // start: after the shop's passwords changed, only its restart mends every till.
        const auto *engine = dynamic_cast<const platform::EDBEngineError *>(&e);
        const QString mend = engine && engine->isLoginRefused()
            ? QStringLiteral("\nthe database refuses the login the account-book server handed out (%1): when the shop's "
                             "database passwords were changed since the server started (setup-postgres said \"new password "
                             "for ...\"), restart the account-book server, which hands out the login it read at its start")
                  .arg(corelink::asSQLLogin)
            : QString();
        PosMessageBox(QStringLiteral("错误信息为：") + e.message() + mend, 2);
        QrySelDataSet.Close();
        // Later code reads this flag and treats the register as off line; ConnectDatabases still
        // counts the attempt as a success.
        bOnline = false;
    }
}

// Finds the POS book first, then the local database, then the book's own database, all on the
// local server. The result is false only without a POS book; other refusals return true with
// failed set.
bool TDtMdStartUp::attemptStandAlone(const QString &storedGuid, bool &failed)
{
    setDatabaseTarget(DbDataSet, asLocalServer, m_names.prefix + QStringLiteral("DataConcourse"),
                      corelink::asSQLLogin, corelink::asSQLPassword);
    try {
        DbDataSet.Open();
    } catch (const platform::EDBEngineError &e) {
        // Rethrown unchanged so that ConnectDatabases can ask for the login again or name the
        // unreachable server. Any other failure is taken to mean that the book list was never
        // created.
        if (e.isLoginRefused() || e.isServerUnreachable())
            throw;
        throw EStartUpError(QStringLiteral("软件还没有初始化，请先启动一次后台。出错信息为：") + e.message());
    }
    QrySelDataSet.Close();
    QrySelDataSet.Open();
    if (QrySelDataSet.IsEmpty()) {
        PosMessageBox(QStringLiteral("你还没有设置POS 使用的帐套，请在后台的“系统维护”菜单中选择“帐套维护”进行设置！"), 0);
        return false;
    }
    takeAccountBookRow();
    // Unlike the network edition, a different book is simply remembered here: waiting local
    // records are neither counted nor cleared.
    if (storedGuid.isEmpty() || storedGuid != asAccountBooksGUID) {
        writeStoredGuid(kStandAloneKey, asAccountBooksGUID);
        DBLocal.Close();
    }
    setDatabaseTarget(DBLocal, asLocalServer, kMaster, asSQLLoginPFR, asSQLPasswordPFR);
    DBLocal.Open();
    if (!localDatabaseExists()) {
        // Left-over files of an earlier local database would stand in the way.
        const platform::Endpoint ep = DBLocal.endpoint();
        // Done only for SQLite, where a database is a file.
        if (ep.isSQLite())
            platform::Database::dropDatabase(ep, m_names.local);
        restoreLocalDatabase();
    }
    openLocal(m_names.local);
    setDatabaseTarget(DbServer, asLocalServer, m_names.prefix + asAccountBooksName, corelink::asSQLLogin,
                      corelink::asSQLPassword);
    DbServer.Open();
    if (!accountBookEnabled()) {
        failed = true;
        return true;
    }
    if (!ReadLocalVersion())
        failed = true;
    return true;
}

bool TDtMdStartUp::ChooseAccountBook()
{
    // Closed before its statement changes. The list now holds every book not marked deleted,
    // whether or not it is flagged for the POS.
    QrySelDataSet.Close();
    QrySelDataSet.setSQL(QStringLiteral(
        "select AccountBooksID,AccountBooksName,POTransferFlag,GUID,CORPNAME from Accountbooks where DELFLAG='F' "));
    QrySelDataSet.Open();
    TfrmSelectAccountBooks dialog;
    dialog.setAccountBooks(&QrySelDataSet);
    const int result = posHost().execDialog(dialog);
    // The query outlives the dialog, so the link is cut before the dialog is destroyed. The query
    // stays open on the chosen row.
    dialog.setAccountBooks(nullptr);
    return result == QDialog::Accepted;
}

// With stored GUID "A" and book "B", waiting records lead to a question: Yes clears them, No
// refuses the book. With nothing waiting, or no stored GUID, the register moves to the new book
// without asking.
bool TDtMdStartUp::CheckAccountBookGUID(const QString &storedGuid)
{
    // A query already open holds the user's choice; opening it again would lose that row.
    if (!QrySelDataSet.Active())
        QrySelDataSet.Open();
    if (QrySelDataSet.IsEmpty())
        throw EStartUpError(QStringLiteral("没有设置POS帐套!"));
    const QString bookGuid = fieldText(QrySelDataSet, QStringLiteral("GUID"));
    if (!storedGuid.isEmpty() && storedGuid != bookGuid) {
        const int waiting = FetchRecordCount(0);
        // A count that failed cannot vouch that nothing is waiting.
        if (waiting < 0)
            return false;
        if (waiting > 0) {
            if (PosMessageBox(QStringLiteral("帐套已经改变,本地还有没有处理的数据,清除本地数据后再连接服务器.清空当前单据吗?"), 3)
                == platform::IDYES) {
                // The till number file belongs to the book being left, so it goes together with
                // the data.
                removeComputerNoFile();
                openLocal(m_names.local);
                // ClearLocalData stores the new GUID itself, which is why the code below can be
                // skipped.
                return ClearLocalData();
            }
            PosMessageBox(QStringLiteral("请在服务器重新设置回原来的帐套,然后重新启动前台!!"), 0);
            return false;
        }
    }
    if (storedGuid.isEmpty() || storedGuid != bookGuid) {
        removeComputerNoFile();
        if (!localDatabaseExists())
            restoreLocalDatabase();
        openLocal(m_names.local);
        // Written last, so a failure in the steps above leaves the old GUID and the next start
        // checks again.
        writeStoredGuid(kNetworkKey, bookGuid);
    }
    return true;
}

// Bills, cash records, hung bills and base data go in one transaction, so a failure part way
// leaves the old book's records whole.
bool TDtMdStartUp::ClearLocalData()
{
    try {
        DBLocal.StartTransaction();
        for (const char *statement : {"Delete From PosComputerBill", "Delete From PosComputerBillDetail",
                                      "Delete From MoneyDetail", "Delete From TurnoverCash"})
            DBLocal.execSQL(QString::fromLatin1(statement));
        SPHangedDelete.ExecProc();
        for (const char *table : {"Operator", "Commodity", "MAXBILLNO"})
            DBLocal.execSQL(QStringLiteral("Delete From %1").arg(QLatin1String(table)));
        DBLocal.Commit();
    } catch (const std::exception &) {
        // Tested first because the error may have come from StartTransaction itself or from a lost
        // connection.
        if (DBLocal.Connected() && DBLocal.InTransaction())
            DBLocal.Rollback();
        PosMessageBox(QStringLiteral("清除本地数据失败!"), 2);
        return false;
    }
    PosMessageBox(QStringLiteral("成功清除本地数据!"), 0);
    // Only after the commit: storing it earlier would tie uncleared bills to the new book.
    writeStoredGuid(kNetworkKey, fieldText(QrySelDataSet, QStringLiteral("GUID")));
    return true;
}

void TDtMdStartUp::ReadPosOptions()
{
    asWeightPreCode = GetAccountOption(QStringLiteral("WeightPreCode"));
    bPosClientCommodityName = GetAccountOption(QStringLiteral("POSCLIENTCOMMODITYNAME")) == QLatin1String("1");
    const QString weightIsAmount = GetAccountOption(QStringLiteral("WeightIsAmount"));
    // An unset option counts as "0", and both make the flag true; "1" makes it false.
    bWeightIsAmount = weightIsAmount.isEmpty() || weightIsAmount == QLatin1String("0");
    QString accType = GetAccountOption(QStringLiteral("ACCTYPE"));
    // An unset type becomes 1, so StrToInt is not given empty text.
    if (accType.isEmpty())
        accType = QStringLiteral("1");
    iAccType = platform::StrToInt(accType);
}

void TDtMdStartUp::LoadKeyHelp()
{
    PosHost &host = posHost();
    host.clearKeyHelp();
    QryKey.Close();
    QryKey.Open();
    for (QryKey.First(); !QryKey.Eof(); QryKey.Next()) {
        const QString keyDef = fieldText(QryKey, QStringLiteral("keydef"));
        // A single capital letter gets a backslash before it: "A" gives "name:\A", while "112"
        // gives "name: 112".
        const bool letter = keyDef.size() == 1 && keyDef.at(0) >= QLatin1Char('A') && keyDef.at(0) <= QLatin1Char('Z');
        host.addKeyHelp(fieldText(QryKey, QStringLiteral("functionAbbreviation"))
                        + (letter ? QStringLiteral(":\\") : QStringLiteral(": ")) + keyDef);
    }
    if (corelink::IsNetWork()) {
        host.addKeyHelp(QStringLiteral("网络模式:\\103"));
        host.addKeyHelp(QStringLiteral("上传数据:\\104"));
    }
    host.addKeyHelp(QStringLiteral("货品信息:\\106"));
    QryKey.Close();
}

// The versions are read but not compared. The result is true whenever the queries run, and a
// failing one arrives in ConnectDatabases as an exception.
bool TDtMdStartUp::ReadLocalVersion()
{
    platform::Query query;
    query.setSQL(QStringLiteral("Select Version from AccountState"));
    query.setDatabase(&DBLocal);
    query.Open();
    (void)fieldText(query, QStringLiteral("Version"));
    if (bOnline) {
        query.Close();
        query.setDatabase(&DbServer);
        query.Open();
        (void)fieldText(query, QStringLiteral("Version"));
    }
    return true;
}

// The -1 can't be mistaken for a count, and CheckAccountBookGUID refuses to switch books on it.
int TDtMdStartUp::FetchRecordCount(int kind)
{
    // An unknown kind is an error, never a count of the kind asked before.
    if (kind < 0 || kind > 2) {
        PosMessageBox(QStringLiteral("计算本地数据出错！"), 2);
        return -1;
    }
    try {
        SPFetchRecordCount.ParamByName(QStringLiteral("@FLT")).setAsInteger(kind);
        SPFetchRecordCount.ExecProc();
        return SPFetchRecordCount.ParamByName(QStringLiteral("@TOTALCOUNT")).AsInteger();
    } catch (const std::exception &) {
        PosMessageBox(QStringLiteral("计算本地数据出错！"), 2);
        return -1;
    }
}

} // namespace posdata
