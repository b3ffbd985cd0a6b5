#include "server/addressregistration.h"

#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "server/serverlog.h"
#include "server/serversettings.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace server {

namespace {

// The longest text form of an address (IPv6 with an IPv4 tail).
constexpr int kMaxAddressLength = 45;

// The page is a web page: other schemes (data:, file:, qrc:) would let the settings
// supply an address that no outside server told.
bool isWebPage(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
            || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0);
}

// The threads of the database steps, process-wide; ended ones are joined as new ones start.
class StepThreads
{
public:
    // Never destroyed: a registration's step may still be joined while statics go.
    static StepThreads &instance()
    {
        static auto *threads = new StepThreads;
        return *threads;
    }

    void start(std::function<void()> work)
    {
        const std::lock_guard lock(m_mutex);
        reapEnded();
        auto ended = std::make_shared<bool>(false);
        m_threads.push_back({ std::thread([this, work = std::move(work), ended] {
                                 work();
                                 {
                                     const std::lock_guard lock(m_mutex);
                                     *ended = true;
                                 }
                                 m_ended.notify_all();
                             }),
            ended });
    }

    bool joinAll(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        const bool all = m_ended.wait_for(lock, wait, [this] {
            return std::all_of(m_threads.begin(), m_threads.end(), [](const Entry &e) { return *e.ended; });
        });
        reapEnded();
        return all;
    }

private:
    struct Entry
    {
        std::thread thread;
        std::shared_ptr<bool> ended;
    };
    // Under the lock. An ended thread is past its last use of the lock, so joining waits for nothing.
    void reapEnded()
    {
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (*it->ended) {
                it->thread.join();
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::list<Entry> m_threads;
};

} // namespace

std::optional<QString> addressFromPage(const QByteArray &page)
{
    const QByteArray open("<body>");
    const int a = page.indexOf(open);
    const int b = a < 0 ? -1 : page.indexOf("</body>", a + open.size());
    if (b < 0)
        return std::nullopt;
    const QString text = QString::fromLatin1(page.mid(a + open.size(), b - a - open.size())).trimmed();
    if (text.isEmpty() || text.size() > kMaxAddressLength)
        return std::nullopt;
    QHostAddress address;
    if (!address.setAddress(text) || !address.scopeId().isEmpty())
        return std::nullopt;
    if (address.isNull() || address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6
        || address.isBroadcast() || address.isMulticast())
        return std::nullopt;
    return address.toString();
}

RegistrationResult writeRegistration(const corelink::UserRegSettings &settings, const QString &name,
    const QString &password, const std::optional<QString> &address, const QDate &today, int limitMs)
{
    RegistrationResult result;
    if (settings.server.isEmpty()) {
        result.outcome = RegistrationOutcome::NotConfigured;
        return result;
    }
    try {
        platform::Database db;
        corelink::setUserRegTarget(db, settings);
        // A row locked by someone else or a statement that runs on must not hold the step
        // (and the program's end, which waits for it) beyond its limit.
        limitMs = std::max(1, limitMs);
        db.Params().setValue(QStringLiteral("LOCK TIMEOUT"), QString::number(limitMs));
        db.Open();
        if (db.engine() == platform::Engine::PostgreSQL)
            db.execSQL(QStringLiteral("set statement_timeout = %1").arg(limitMs));
        const QString account = name.trimmed();
        if (!corelink::matchUserRegAccount(db, account, password.trimmed())) {
            result.outcome = RegistrationOutcome::UnknownAccount;
        } else if (!address) {
            result.outcome = RegistrationOutcome::AddressKept;
        } else {
            // The password was checked above; the row is the account's.
            db.execSQL(QStringLiteral("update UserReg set sIP = :ip, lastlogindate = :day where username = :name"),
                { { QStringLiteral("ip"), *address }, { QStringLiteral("day"), today.toString(QStringLiteral("yyyy-MM-dd")) },
                    { QStringLiteral("name"), account } });
            result.outcome = RegistrationOutcome::Registered;
            result.address = *address;
        }
        db.Close();
    } catch (const std::exception &e) {
        result.outcome = RegistrationOutcome::Failed;
        result.error = platform::exceptionMessage(e);
    }
    return result;
}

// What the database step's thread shares with its registration: whether it is still
// running, and the registration to report to while that exists.
struct AddressRegistration::DatabaseStep
{
    std::mutex mutex;
    std::condition_variable ended;
    bool running = false;
    AddressRegistration *owner = nullptr;
};

AddressRegistration::AddressRegistration(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_databaseTimer(new QTimer(this))
    , m_step(std::make_shared<DatabaseStep>())
{
    qRegisterMetaType<server::RegistrationResult>();
    m_step->owner = this;
    m_databaseTimer->setSingleShot(true);
    connect(m_databaseTimer, &QTimer::timeout, this, [this] {
        RegistrationResult result;
        result.outcome = RegistrationOutcome::TimedOut;
        result.error = QStringLiteral("the registration database did not answer in time");
        complete(result);
    });
}

AddressRegistration::~AddressRegistration()
{
    // Not pageDone: nothing new may start while this goes.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    std::unique_lock lock(m_step->mutex);
    if (!m_step->ended.wait_for(lock, std::chrono::milliseconds(m_shutdownWaitMs), [this] { return !m_step->running; }))
        qCWarning(lcServer) << "the registration database has not answered; its step is left to end by itself";
    // From here on the step reports to nobody; the lock keeps it from posting meanwhile.
    m_step->owner = nullptr;
}

bool AddressRegistration::start(const QString &name, const QString &password)
{
    if (m_busy)
        return false;
    m_busy = true;
    m_reported = false;
    m_name = name;
    m_password = password;
    m_settings = corelink::readUserRegSettings();
    ServerSettings settings;
    const QUrl page = settings.addressPage();
    if (m_settings.server.isEmpty()) {
        // Nothing to write to: say so after the caller has connected.
        QTimer::singleShot(0, this, [this] {
            RegistrationResult result;
            result.outcome = RegistrationOutcome::NotConfigured;
            complete(result);
        });
        return true;
    }
    if (!isWebPage(page)) {
        if (!page.isEmpty())
            qCWarning(lcServer) << "the address page is no http or https address; the registered address is kept";
        QTimer::singleShot(0, this, [this] { writeAccount(std::nullopt); });
        return true;
    }
    QNetworkRequest request(page);
    request.setRawHeader("Accept", "text/html, */*");
    request.setTransferTimeout(m_pageTimeoutMs);
    m_reply = m_network->get(request);
    // The transfer time-out only counts silence: a page that drips a byte now and
    // then must not keep the run busy for days, so the whole fetch has the same limit.
    QTimer::singleShot(m_pageTimeoutMs, m_reply, &QNetworkReply::abort);
    // A page far longer than an address is not what we asked for: stop reading it.
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > MaxPageBytes && m_reply)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &AddressRegistration::pageDone);
    return true;
}

void AddressRegistration::pageDone()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    std::optional<QString> address;
    if (reply->error() == QNetworkReply::NoError) {
        const QByteArray body = reply->read(MaxPageBytes + 1);
        if (body.size() <= MaxPageBytes)
            address = addressFromPage(body);
        if (!address)
            qCWarning(lcServer) << "the address page gave no usable address; the registered address is kept";
    } else {
        qCWarning(lcServer) << "the address page could not be fetched:" << reply->errorString()
                            << "; the registered address is kept";
    }
    writeAccount(address);
}

void AddressRegistration::writeAccount(const std::optional<QString> &address)
{
    m_databaseTimer->start(m_databaseTimeoutMs);
    // No new run starts before this one's answer is in (start() refuses while busy),
    // so the answer is always this run's, even one that comes after the time-out.
    {
        const std::lock_guard lock(m_step->mutex);
        m_step->running = true;
    }
    // Not a pool the destructor would have to join: the program joins the steps before it ends.
    StepThreads::instance().start([step = m_step, before = BeforeDatabaseStep, settings = m_settings, name = m_name,
                                      password = m_password, address, today = QDate::currentDate(),
                                      limitMs = m_databaseTimeoutMs] {
        if (before)
            before();
        const RegistrationResult result = writeRegistration(settings, name, password, address, today, limitMs);
        const std::lock_guard lock(step->mutex);
        step->running = false;
        // Posted under the lock: the owner cannot go away in between, and an event
        // for an owner gone before it is delivered is dropped with the owner.
        if (AddressRegistration *owner = step->owner)
            QMetaObject::invokeMethod(owner, [owner, result] { owner->complete(result); }, Qt::QueuedConnection);
        step->ended.notify_all();
    });
}

bool AddressRegistration::joinDatabaseSteps(int waitMs)
{
    return StepThreads::instance().joinAll(std::chrono::milliseconds(waitMs));
}

void AddressRegistration::complete(const RegistrationResult &result)
{
    m_databaseTimer->stop();
    if (result.outcome != RegistrationOutcome::TimedOut)
        m_busy = false;
    if (m_reported)
        return;
    m_reported = true;
    if (result.outcome == RegistrationOutcome::Registered || result.outcome == RegistrationOutcome::AddressKept) {
        try {
            ServerSettings().setRegistrationAccount(m_name, m_password);
        } catch (const std::exception &e) {
            RegistrationResult failed = result;
            failed.outcome = RegistrationOutcome::Failed;
            failed.error = platform::exceptionMessage(e);
            emit finished(failed);
            return;
        }
    }
    emit finished(result);
}

} // namespace server
