/*
 * Sets up the surroundings the register's data tests run in and clears them away again. SetUp puts
 * a temporary home and settings root, a fake host and a scripted answerer in place through
 * process-wide setters, and RegisterBase adds the server settings and databases; TearDown undoes
 * this, so the order of steps in both matters. Databases are made by createFromSchema and
 * createLocal and reached through book, concourse and openLocal. registerRows and putRegisterRows
 * carry a register's sales rows from one database to another.
 */
#include "posdatatest.h"

#include "platform/db/dbtest_engines.h"

#include "pos/data/posglobals.h"

#include "corelink/edition.h"
#include "corelink/globals.h"
#include "corelink/regsettings.h"
#include "platform/db/schemarunner.h"
#include "platform/settings/inifile.h"
#include "platform/settings/paths.h"
#include "platform/settings/registry.h"
#include "support/scratchbook.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUrl>

namespace posdatatest {

using namespace platform;

// Counts the switch and then runs the base class's version, so a test can check that it happened
// while its effects still take place.
void FakeHost::switchToStandAlone()
{
    ++switchedOffline;
    PosHost::switchToStandAlone();
}

// The count goes up even with no callback set, so a test also notices dialogs it did not plan for.
// The dialog is not executed here, only handed to the callback.
int FakeHost::execDialog(QDialog &dialog)
{
    ++dialogs;
    return onDialog ? onDialog(dialog) : QDialog::Rejected;
}

// Keeps the order of the calls and leaves out requests of other kinds, so a test can compare the
// whole list at once.
QStringList boxTexts(const ScriptedAnswerer &answers)
{
    QStringList texts;
    for (const DialogRequest &r : answers.calls()) {
        if (r.kind == DialogKind::MessageBox)
            texts << r.text;
    }
    return texts;
}

namespace {

// Program home and settings root under one temporary directory.
QString setUpDirs(std::unique_ptr<QTemporaryDir> &dir)
{
    dir = std::make_unique<QTemporaryDir>();
    const QString home = dir->filePath(QStringLiteral("home"));
    const QString settings = dir->filePath(QStringLiteral("settings"));
    QDir().mkpath(home);
    QDir().mkpath(settings);
    setProgramHome(home);
    setSettingsRoot(settings);
    // Runs after both roots are set, so anything the reset looks up by path or setting belongs to
    // this test's directory.
    posdata::resetPosGlobals();
    return home;
}

// ADD_FAILURE does not abort, so after an unplanned box the code under test runs on and the test
// still fails with the box's text.
void reportUnexpected(ScriptedAnswerer &answers)
{
    answers.setOnUnexpected([](const QString &what) { ADD_FAILURE() << "unexpected dialog: " << what.toStdString(); });
}

} // namespace

void PosEnvironment::SetUp()
{
    m_home = setUpDirs(m_dir);
    m_units = std::make_unique<corelink::UnitScope>();
    // setPosHost hands back the host it replaces; TearDown needs it to put the old one back.
    m_previousHost = posdata::setPosHost(&host);
    reportUnexpected(answers);
    m_guard = std::make_unique<DialogAnswererGuard>(&answers);
}

void PosEnvironment::TearDown()
{
    // The answerer and the host are members of this fixture, so the process-wide references to
    // them must be gone before the object is destroyed.
    m_guard.reset();
    posdata::setPosHost(m_previousHost);
    m_units.reset();
    setProgramHome(QString());
    setSettingsRoot(QString());
}

// Starts like PosEnvironment, then writes the settings a register finds its servers by, then makes
// three databases on the server. The register's local database is not made here: a test calls
// createLocal or lets a start-up create it. engine() is virtual, so it can be asked here but not
// in the base constructor, where the derived answer is not available yet.
void RegisterBase::SetUp()
{
    m_home = setUpDirs(m_dir);
    m_units = std::make_unique<corelink::UnitScope>();
    m_previousHost = posdata::setPosHost(&host);
    reportUnexpected(answers);
    m_guard = std::make_unique<DialogAnswererGuard>(&answers);

    IniFile servers(QStringLiteral("Servers.ini"));
    if (isSQLite()) {
        m_serverEndpoint.engine = Engine::SQLite;
        m_serverEndpoint.directory = m_dir->filePath(QStringLiteral("server"));
        m_localEndpoint.engine = Engine::SQLite;
        // Server and local files lie in different directories, which keeps the two sides apart
        // although both are plain SQLite.
        m_localEndpoint.directory = QDir(m_home).filePath(QStringLiteral("Data"));
        servers.WriteString(QStringLiteral("Servers"), QStringLiteral("BOOKSERVER"),
                            QStringLiteral("sqlite:") + m_serverEndpoint.directory);
        corelink::asSQLLogin = QStringLiteral("sa");
        corelink::asSQLPassword.clear();
    } else {
        // One cluster serves every test process: each test has its own database names.
        static QAtomicInteger<int> counter{0};
        // Process id and counter together: the first test of process 4711 gets "t4711_0_" and the
        // next one "t4711_1_", so neither parallel processes nor successive tests meet in the
        // cluster.
        const QString tag = QStringLiteral("t%1_%2_").arg(QCoreApplication::applicationPid())
                                .arg(counter.fetchAndAddRelaxed(1));
        // createFromSchema, book and concourse are given names built on this prefix, so it must be
        // final before any of them is used.
        names.prefix = tag + corelink::GetDBPrefix();
        names.local = tag + QStringLiteral("TavorPos");
        m_serverEndpoint = dbtest::postgresEndpoint();
        // Both sides share one cluster here; only the database names tell server and local apart.
        m_localEndpoint = m_serverEndpoint;
        const QString url = qEnvironmentVariable("TAVOR_TEST_PG");
        servers.WriteString(QStringLiteral("Servers"), QStringLiteral("BOOKSERVER"), url);
        // The register's own server needs an alias of its own, because the registry value written
        // below names it as LOCALPG.
        servers.WriteString(QStringLiteral("Servers"), QStringLiteral("LOCALPG"), url);
        Registry reg(HKEY_LOCAL_MACHINE);
        reg.OpenKey(QStringLiteral("\\SOFTWARE\\Vantrel"), true);
        reg.WriteString(QStringLiteral("PosFrontSQLName"), QStringLiteral("LOCALPG"));
        // The login goes into the registry as well as the globals, so code that reads either one
        // gets the same account.
        corelink::WriteWordToReg(m_serverEndpoint.user, QStringLiteral("SQLLogin"));
        corelink::WriteWordToReg(m_serverEndpoint.password, QStringLiteral("SQLPassword"));
        corelink::asSQLLogin = m_serverEndpoint.user;
        corelink::asSQLPassword = m_serverEndpoint.password;
    }
    posdata::asServerName = QStringLiteral("BOOKSERVER");

    createFromSchema(names.prefix + QStringLiteral("DataConcourse"), QStringLiteral("dataconcourse"));
    createFromSchema(names.prefix + QStringLiteral("Sample1"), QStringLiteral("accountbook"));
    createFromSchema(names.prefix + QStringLiteral("UserReg"), QStringLiteral("userreg"));
}

void RegisterBase::createFromSchema(const QString &database, const QString &schema)
{
    const QString root = SchemaRunner::defaultRoot();
    // The common demo file, then the engine's own additions.
    const QString engine = isSQLite() ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
    QStringList demo;
    for (const QString &file : {QStringLiteral("%1/demo/%2.sql").arg(root, schema),
                                QStringLiteral("%1/demo/%2-%3.sql").arg(root, schema, engine)}) {
        // A schema without additions for the engine simply has no second file, and the missing
        // name is left out.
        if (QFileInfo::exists(file))
            demo << file;
    }
    // Every test starts from the same databases: copies of ones made once per test program.
    testsupport::createSeeded(m_serverEndpoint, database, root, schema, demo);
    // PostgreSQL databases outlive the test and must be dropped by name; SQLite's files vanish
    // with the temporary directory.
    if (!isSQLite())
        m_created << database;
}

// No demo files are passed here, unlike createFromSchema.
void RegisterBase::createLocal()
{
    SchemaRunner::createDatabase(m_localEndpoint, names.local, SchemaRunner::defaultRoot(), QStringLiteral("tavorpos"));
}

void RegisterBase::TearDown()
{
    // The server connections go first, because PostgreSQL refuses to drop a database that still
    // has sessions on it.
    m_book.reset();
    m_concourse.reset();
    m_guard.reset();
    posdata::setPosHost(m_previousHost);
    if (!isSQLite()) {
        // Listed even for a test that never called createLocal, since a start-up may have made the
        // database without this fixture knowing.
        m_created << names.local;
        for (const QString &name : m_created) {
            // Caught for each name, so one failed drop is reported but neither keeps the other
            // databases alive nor skips the restoring below.
            try {
                Database::dropDatabase(m_serverEndpoint, name);
            } catch (const std::exception &e) {
                ADD_FAILURE() << "dropping " << name.toStdString() << ": " << e.what();
            }
        }
    }
    m_units.reset();
    setProgramHome(QString());
    setSettingsRoot(QString());
}

// Opened at the first call and kept until TearDown, so later calls share one connection and the
// reference must not be used after the test.
Database &RegisterBase::book()
{
    if (!m_book) {
        m_book = std::make_unique<Database>();
        m_book->setEndpoint(m_serverEndpoint);
        m_book->Params().setValue(QStringLiteral("DATABASE NAME"), names.prefix + QStringLiteral("Sample1"));
        m_book->Open();
    }
    return *m_book;
}

Database &RegisterBase::concourse()
{
    if (!m_concourse) {
        m_concourse = std::make_unique<Database>();
        m_concourse->setEndpoint(m_serverEndpoint);
        m_concourse->Params().setValue(QStringLiteral("DATABASE NAME"), names.prefix + QStringLiteral("DataConcourse"));
        m_concourse->Open();
    }
    return *m_concourse;
}

// Each call makes a new connection owned by the caller, who must release it before TearDown drops
// the database.
std::unique_ptr<Database> RegisterBase::openLocal()
{
    auto db = std::make_unique<Database>();
    db->setEndpoint(m_localEndpoint);
    db->Params().setValue(QStringLiteral("DATABASE NAME"), names.local);
    db->Open();
    return db;
}

std::unique_ptr<posdata::TDtMdStartUp> RegisterBase::startUp(bool online)
{
    // A global, set before the object is built so that its constructor already sees the wanted
    // mode.
    posdata::bOnline = online;
    return std::make_unique<posdata::TDtMdStartUp>(names);
}

void RegisterBase::storeGuid(const QString &guid)
{
    Registry reg(HKEY_LOCAL_MACHINE);
    reg.OpenKey(QStringLiteral("\\Software\\Vantrel\\TavorPos\\SystemSet"), true);
    reg.WriteString(QStringLiteral("GUID"), guid);
}

QString RegisterBase::storedGuid()
{
    Registry reg(HKEY_LOCAL_MACHINE);
    reg.OpenKey(QStringLiteral("\\Software\\Vantrel\\TavorPos\\SystemSet"), true);
    return reg.ReadString(QStringLiteral("GUID"));
}

void RegisterBase::setIni(const QString &key, const QString &value)
{
    IniFile(posdata::setIniFileName()).WriteString(QStringLiteral("set"), key, value);
}

QString RegisterBase::setIniValue(const QString &key)
{
    return IniFile(posdata::setIniFileName()).ReadString(QStringLiteral("set"), key, QString());
}

// The amounts agree: one line of 1 at 3.5 and one payment of 3.5 make up the header's 3.5. Callers
// pass positive tags for bills that wait to be sent and negative ones for hung bills.
void RegisterBase::addLocalBill(Database &local, const QString &code, int returnTag)
{
    local.execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, billtime, OperatorID, "
                                 "classid, returntag, amount) values (:c, 0, 1, :t, 1, 1, :r, 3.5)"),
                  {{QStringLiteral("c"), code},
                   {QStringLiteral("t"), QDateTime(QDate(2024, 1, 15), QTime(10, 0))},
                   {QStringLiteral("r"), returnTag}});
    local.execSQL(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, UnitPrice) "
                                 "values (:c, 1, 1, 1, 3.5)"),
                  {{QStringLiteral("c"), code}});
    local.execSQL(QStringLiteral("insert into MoneyDetail (bilLevelCode, ItemNO, amount, Paytypeid) values (:c, 1, 3.5, 1)"),
                  {{QStringLiteral("c"), code}});
}

RegisterRows registerRows(platform::Database &db)
{
    RegisterRows rows;
    // Headers come before lines and payments, and putRegisterRows inserts in the same order.
    for (const char *table : { "PosComputerBill", "PosComputerBillDetail", "MoneyDetail", "TurnoverCash" }) {
        QList<QSqlRecord> records;
        QSqlQuery q = db.run(QStringLiteral("select * from %1").arg(QLatin1String(table)));
        while (q.next())
            records << q.record();
        rows.append({ QString::fromLatin1(table), records });
    }
    return rows;
}

void putRegisterRows(platform::Database &db, const RegisterRows &rows)
{
    for (const auto &[table, records] : rows) {
        for (const QSqlRecord &r : records) {
            QStringList columns;
            platform::BoundValues values;
            for (int i = 0; i < r.count(); ++i) {
                columns << r.fieldName(i);
                values.push_back({ r.fieldName(i), r.value(i) });
            }
            // Columns a and b give "(a,b) values (:a,:b)". The target must have every column of
            // the source row under the same name, and rows it already holds stay.
            db.execSQL(QStringLiteral("insert into %1 (%2) values (:%3)").arg(table, columns.join(u','), columns.join(QStringLiteral(",:"))),
                values);
        }
    }
}

} // namespace posdatatest
