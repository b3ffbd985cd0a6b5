#pragma once

#include "corelink/userreg.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Publishing this server's public address in the central registration
// database under the operator's account. The page that tells the address is
// fetched (from an http or https address only) and the database written off
// the window thread, each with a time limit, so registers are answered
// meanwhile; an address that could not be found out never replaces the one
// stored. Going away waits only a short while for a database that does not
// answer: a vanished registration database cannot hold up the server's end.

namespace server {

enum class RegistrationOutcome {
    Registered,     // the account matched and the fetched address is stored
    AddressKept,    // the account matched; no valid address came, the stored one stays
    UnknownAccount, // no such account, or the password is wrong: nothing written
    NotConfigured,  // no registration database set up on this machine
    Failed,         // the database could not be reached or refused a statement
    TimedOut,       // the database did not answer in time
};

struct RegistrationResult
{
    RegistrationOutcome outcome = RegistrationOutcome::Failed;
    QString address; // the address written (Registered only)
    QString error;   // what failed (Failed, TimedOut)
};

// The address in the page's body: the text between "<body>" and "</body>",
// trimmed, when it is one IPv4 or IPv6 address a register could reach (not
// unspecified, broadcast or multicast); given in its canonical form.
std::optional<QString> addressFromPage(const QByteArray &page);

constexpr int DefaultRegistrationDatabaseTimeoutMs = 30000;

// The database step, on the calling thread: checks the account (name and
// password trimmed) and, when it matches and an address is given, stores the
// address and the date for it. A lock held elsewhere or a statement running
// longer than `limitMs` ends it as Failed; errors come back so, never raised.
RegistrationResult writeRegistration(const corelink::UserRegSettings &settings, const QString &name,
    const QString &password, const std::optional<QString> &address, const QDate &today,
    int limitMs = DefaultRegistrationDatabaseTimeoutMs);

// One registration at a time: fetch the page, then the database step on a
// worker thread. On a matching account the account (untrimmed, the password
// protected) is saved to Sets.ini. `finished` comes once per started run.
class AddressRegistration : public QObject
{
    Q_OBJECT
public:
    explicit AddressRegistration(QObject *parent = nullptr);
    ~AddressRegistration() override;

    // Time limits of the page request and of the database step, and how long the
    // destructor waits for a database step still running (after that the step ends
    // on its own, within its limits, and its answer goes nowhere).
    void setPageTimeoutMs(int ms) { m_pageTimeoutMs = ms; }
    void setDatabaseTimeoutMs(int ms) { m_databaseTimeoutMs = ms; }
    void setShutdownWaitMs(int ms) { m_shutdownWaitMs = ms; }
    // Runs on the database step's thread before the step (tests hold the step there).
    std::function<void()> BeforeDatabaseStep;
    // Largest page taken; a longer one counts as no address.
    static constexpr qint64 MaxPageBytes = 64 * 1024;

    // Waits up to `waitMs` for the database steps of every registration of the
    // process to end and joins them: the program calls it before it ends, so no
    // step outlives it. False when one still runs.
    static bool joinDatabaseSteps(int waitMs);

    bool busy() const { return m_busy; }
    // False (and nothing starts) while a run is going on.
    bool start(const QString &name, const QString &password);

signals:
    void finished(const server::RegistrationResult &result);

private:
    void pageDone();
    void writeAccount(const std::optional<QString> &address);
    void complete(const RegistrationResult &result);

    struct DatabaseStep;

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_databaseTimer;
    // Shared with the database step's thread, which may outlive this object.
    std::shared_ptr<DatabaseStep> m_step;
    int m_pageTimeoutMs = 15000;
    int m_databaseTimeoutMs = DefaultRegistrationDatabaseTimeoutMs;
    int m_shutdownWaitMs = 2000;
    bool m_busy = false;
    bool m_reported = false;
    QString m_name;
    QString m_password;
    corelink::UserRegSettings m_settings;
};

} // namespace server

Q_DECLARE_METATYPE(server::RegistrationResult)
