#pragma once

#include "pos/data/dtmdstartup.h"
#include "pos/data/poshost.h"

#include "corelink/units.h"
#include "platform/db/database.h"
#include "platform/ui/dialoganswerer.h"

#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace posdatatest {

// The process end a start-up asked for, thrown by the fake host.
struct ProcessExit
{
    int code;
};

// Stands in for the sale window and the application.
class FakeHost : public posdata::PosHost
{
public:
    QStringList keyHelp;
    int freedSaleWindow = 0;
    int terminated = 0;
    int switchedOffline = 0;
    int dialogs = 0;
    // Plays the person at a modal dialog; rejects when unset.
    std::function<int(QDialog &)> onDialog;

    void clearKeyHelp() override { keyHelp.clear(); }
    void addKeyHelp(const QString &line) override { keyHelp << line; }
    void freeSaleWindow() override { ++freedSaleWindow; }
    void terminateApplication() override { ++terminated; }
    [[noreturn]] void exitProcess(int code) override { throw ProcessExit{code}; }
    void switchToStandAlone() override;
    int execDialog(QDialog &dialog) override;
};

// A temporary program home and settings root, fresh register globals, an
// installed fake host and a scripted answerer for every box.
class PosEnvironment : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    FakeHost host;
    platform::ScriptedAnswerer answers;
    QString home() const { return m_home; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<platform::DialogAnswererGuard> m_guard;
    std::unique_ptr<corelink::UnitScope> m_units;
    posdata::PosHost *m_previousHost = nullptr;
    QString m_home;
};

// A register with its account-book server, per engine: the four databases
// created from the schema with the demo data, the account-book server and the
// register's own server reachable under aliases, the register's login stored.
class RegisterBase : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    virtual platform::Engine engine() const = 0;
    bool isSQLite() const { return engine() == platform::Engine::SQLite; }
    FakeHost host;
    platform::ScriptedAnswerer answers;
    posdata::StartUpNames names;

    // The account book's and the list's databases on the server, opened on demand.
    platform::Database &book();
    platform::Database &concourse();
    // The register's local database (after a start-up created it).
    std::unique_ptr<platform::Database> openLocal();
    // Creates the local database from the schema, without a start-up.
    void createLocal();
    // A start-up as the front end runs it after the server answered.
    std::unique_ptr<posdata::TDtMdStartUp> startUp(bool online = true);
    // Stores the GUID the local data belongs to.
    void storeGuid(const QString &guid);
    QString storedGuid();
    // Writes a key of "Set.ini" section "set".
    void setIni(const QString &key, const QString &value);
    QString setIniValue(const QString &key);
    // One bill with a line and a payment in the local database; returntag as given.
    void addLocalBill(platform::Database &local, const QString &code, int returnTag);
    // The local database's endpoint.
    platform::Endpoint localEndpoint() const { return m_localEndpoint; }
    platform::Endpoint serverEndpoint() const { return m_serverEndpoint; }
    QString home() const { return m_home; }

    static QString demoGuid() { return QStringLiteral("{6F1C2A3E-5B7D-4C8E-9A10-2B3C4D5E6F70}"); }

private:
    void createFromSchema(const QString &database, const QString &schema);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<platform::DialogAnswererGuard> m_guard;
    std::unique_ptr<corelink::UnitScope> m_units;
    posdata::PosHost *m_previousHost = nullptr;
    QString m_home;
    platform::Endpoint m_serverEndpoint;
    platform::Endpoint m_localEndpoint;
    QStringList m_created; // PostgreSQL databases to drop
    std::unique_ptr<platform::Database> m_book;
    std::unique_ptr<platform::Database> m_concourse;
};

// The same for each engine the database tests run on.
class RegisterTest : public RegisterBase, public testing::WithParamInterface<platform::Engine>
{
protected:
    platform::Engine engine() const override { return GetParam(); }
};

// Texts of the message boxes shown so far.
QStringList boxTexts(const platform::ScriptedAnswerer &answers);

// What a register's database holds of what it sends, table by table, as a backup or a copy of it does.
using RegisterRows = QList<QPair<QString, QList<QSqlRecord>>>;
RegisterRows registerRows(platform::Database &db);
// Writes them into a register's database, as putting the backup back or copying it does.
void putRegisterRows(platform::Database &db, const RegisterRows &rows);

} // namespace posdatatest
