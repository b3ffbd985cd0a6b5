// Publishing the server's address: the page on a loopback HTTP server, the
// registration database on SQLite, the account kept in Sets.ini.

#include "serverfixture.h"

#include "corelink/userreg.h"
#include "platform/db/dbtest_engines.h"
#include "platform/db/schemarunner.h"
#include "platform/settings/dataprotection.h"
#include "platform/settings/inifile.h"
#include "platform/ui/dialoganswerer.h"
#include "server/addressregistration.h"
#include "server/forms/dnsfrm.h"
#include "server/forms/vtserverform.h"
#include "server/serverpublic.h"
#include "server/serverservice.h"
#include "server/serversettings.h"
#include "components/widgets/tscharedit.h"
#include "support/scratchbook.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <atomic>

using namespace servertest;

namespace {

// The public-address page: answers every request with the given body, never
// answers at all (a page that hangs, until released), or sends its body a byte at a
// time, each well within the silence time-out (a page that drips).
class AddressPage
{
public:
    explicit AddressPage(QByteArray body, int status = 200)
        : m_body(std::move(body))
        , m_status(status)
    {
        // Port 0 lets the system pick a free port, so several pages can listen at once without a
        // clash. url() reads the number back, so it holds only after this call.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces, so the bytes are gathered until the blank
                    // line that ends the header. The buffer is shared by all connections and not
                    // cleared, so use a new page for each request that is to be checked.
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    // The socket stays open without a byte sent, so the client sees a server that
                    // accepted the connection and then went silent.
                    if (m_hang)
                        m_held << socket;
                    else
                        answer(socket);
                });
            }
        });
    }
    void hang() { m_hang = true; }
    // A hanging page answers at last.
    void release()
    {
        // Cleared first, so that requests arriving from now on are answered at once. The exchange
        // empties the list, which keeps a second release() from answering a socket twice. The null
        // check skips sockets deleted while they were held.
        m_hang = false;
        for (const QPointer<QTcpSocket> &socket : std::exchange(m_held, {})) {
            if (socket)
                answer(socket);
        }
    }
    void drip() { m_drip = true; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/GetLocalIP.asp").arg(m_server.serverPort()); }
    const QByteArray &request() const { return m_request; }

private:
    void answer(QTcpSocket *socket)
    {
        if (m_drip) {
            // The header promises 60000 bytes, but the timer sends one every 50 ms, which would
            // take 3000 seconds. A client that only watches for silence would not give up; it
            // needs a limit on the whole fetch. This branch ignores the status given to the
            // constructor.
            socket->write("HTTP/1.1 200 X\r\nContent-Type: text/html\r\nContent-Length: 60000\r\n\r\n");
            // The socket owns the timer, so the dripping ends when the socket is deleted.
            auto *timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
            timer->start(50);
            return;
        }
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nContent-Type: text/html\r\n"
            + "Content-Length: " + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
        // Closes only after the pending bytes are sent, so the body written above is not cut
        // short.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_body;
    int m_status;
    bool m_hang = false;
    bool m_drip = false;
    QByteArray m_request;
    // Connections waiting for release(), as guarded pointers because a socket may be deleted
    // before that.
    QList<QPointer<QTcpSocket>> m_held;
};

QByteArray pageWith(const QByteArray &address)
{
    return "<html><head></head><body>\r\n" + address + "\r\n</body></html>";
}

// A server home and a registration database with the demo account
// (tavorsoft / plumcrest, address 127.0.0.1), on the engine of the parameter.
class RegistrationTest : public ::testing::TestWithParam<platform::Engine>
{
protected:
    void SetUp() override
    {
        // A box nobody scripted fails the test instead of waiting for a click that never comes.
        m_noDialogs.setOnUnexpected([](const QString &what) { ADD_FAILURE() << "unexpected dialog: " << what.toStdString(); });
        // The guard refers to m_noDialogs, which is declared before it and is therefore destroyed
        // after it.
        m_noDialogsGuard = std::make_unique<platform::DialogAnswererGuard>(&m_noDialogs);
        // The folder belongs to this one test, so an account saved by one test is not found by the
        // next.
        server::SetServerDirectories(m_home.path());
        const QString root = platform::SchemaRunner::defaultRoot();
        // Twelve hex digits of a fresh UUID make a name of 17 characters, so that runs sharing one
        // PostgreSQL server do not meet in the same database.
        m_book = std::make_unique<testsupport::ScratchBook>(GetParam(),
            QStringLiteral("treg_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)), root,
            QStringLiteral("userreg"));
        m_endpoint = m_book->endpoint();
        m_name = m_book->name();
        // REGSERVER is only an alias: the entry written to Servers.ini below says where it leads,
        // so both places must use the same word. The user and empty password set here stay in
        // force for SQLite; PostgreSQL replaces them.
        corelink::UserRegSettings settings{ QStringLiteral("REGSERVER"), m_name, QStringLiteral("sa"), QString() };
        QString target = QStringLiteral("sqlite:") + m_endpoint.directory;
        if (GetParam() == platform::Engine::PostgreSQL) {
            target = qEnvironmentVariable("TAVOR_TEST_PG");
            settings.user = m_endpoint.user;
            settings.password = m_endpoint.password;
        }
        platform::IniFile(QStringLiteral("Servers.ini"))
            .WriteString(QStringLiteral("Servers"), QStringLiteral("REGSERVER"), target);
        platform::SchemaRunner::runScriptFile(m_book->db(), root + QStringLiteral("/demo/userreg.sql"));
        corelink::writeUserRegSettings(settings);
    }
    void TearDown() override
    {
        // The book is null if SetUp ended before making it. drop() hands back an error text, and
        // an empty one means the database is gone.
        if (const QString failed = m_book ? m_book->drop() : QString(); !failed.isEmpty())
            ADD_FAILURE() << failed.toStdString();
    }

    // Every call makes a connection of its own, so a test sees what was really committed and can
    // hold a transaction beside the registration's connection.
    std::unique_ptr<platform::Database> open() const
    {
        auto db = std::make_unique<platform::Database>();
        db->setEndpoint(m_endpoint);
        db->Params().setValue(QStringLiteral("DATABASE NAME"), m_name);
        db->Open();
        return db;
    }

    // Gives the stored address and the last login date as text, or two empty strings if the
    // account does not exist.
    QPair<QString, QString> row(const QString &account) const
    {
        const auto db = open();
        QSqlQuery q = db->run(QStringLiteral("select sIP, lastlogindate from UserReg where username = :n"),
            { { QStringLiteral("n"), account } });
        const auto result = q.next() ? qMakePair(q.value(0).toString(), q.value(1).toString()) : QPair<QString, QString>();
        // The values are copied out before this, because finish() gives up the result set.
        q.finish();
        return result;
    }

    // Goes straight to the file that ServerSettings names, past its setters, so a test can plant
    // values such as an unprotected password.
    void setNetInfo(const QString &key, const QString &value)
    {
        platform::IniFile(server::ServerSettings().fileName()).WriteString(QStringLiteral("NetInfo"), key, value);
    }
    QString netInfo(const QString &key)
    {
        // The default tells a key that was never written from one stored as an empty text.
        return platform::IniFile(server::ServerSettings().fileName()).ReadString(QStringLiteral("NetInfo"), key, QStringLiteral("<none>"));
    }

    // Runs one registration from start to finish while the event loop turns, which also lets an
    // AddressPage on this same thread answer. If no result arrives, the failed wait marks the test
    // and a default result comes back, so callers need not check for it.
    server::RegistrationResult registerOnce(const QString &name, const QString &password, int pageTimeoutMs = 15000)
    {
        server::AddressRegistration registration;
        registration.setPageTimeoutMs(pageTimeoutMs);
        // Listens before start(), so a result reported at once is counted too.
        QSignalSpy finished(&registration, &server::AddressRegistration::finished);
        EXPECT_TRUE(registration.start(name, password));
        EXPECT_TRUE(waitUntil([&] { return finished.size() == 1; }));
        return finished.isEmpty() ? server::RegistrationResult{} : finished.first().first().value<server::RegistrationResult>();
    }

    QTemporaryDir m_home;
    std::unique_ptr<testsupport::ScratchBook> m_book;
    platform::Endpoint m_endpoint;
    QString m_name;
    platform::ScriptedAnswerer m_noDialogs;
    std::unique_ptr<platform::DialogAnswererGuard> m_noDialogsGuard;
};

TEST(AddressFromPage, OnlyOneReachableAddressBetweenTheBodyTagsCounts)
{
    struct Case
    {
        QByteArray page;
        // No value means the page must be refused.
        std::optional<QString> address;
    };
    // Three pages are accepted, and the IPv6 one comes back in lower case: 2001:DB8::1 becomes
    // 2001:db8::1. The others fail for text after the address, for markup, for unspecified,
    // broadcast, multicast or link-local addresses, for an empty body, or for body tags that are
    // absent, reversed or unclosed.
    const Case cases[] = {
        { pageWith("203.0.113.7"), QStringLiteral("203.0.113.7") },
        { "<body>203.0.113.7</body>", QStringLiteral("203.0.113.7") }, // no line breaks: nothing cut off
        { pageWith("2001:DB8::1"), QStringLiteral("2001:db8::1") },
        { pageWith("203.0.113.7; rm -rf /"), std::nullopt },
        { pageWith("<script>x</script>"), std::nullopt },
        { pageWith("0.0.0.0"), std::nullopt },
        { pageWith("255.255.255.255"), std::nullopt },
        { pageWith("224.0.0.1"), std::nullopt },
        { pageWith("fe80::1%eth0"), std::nullopt },
        { pageWith(""), std::nullopt },
        { "203.0.113.7", std::nullopt },
        { "</body>203.0.113.7<body>", std::nullopt },
        { "<body>203.0.113.7", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        EXPECT_EQ(server::addressFromPage(c.page), c.address);
    }
}

TEST_P(RegistrationTest, TheFetchedAddressIsStoredAndTheAccountSavedProtected)
{
    AddressPage page(pageWith("203.0.113.7"));
    setNetInfo(QStringLiteral("AddressPage"), page.url());

    // The blanks around the name are deliberate: the look-up has to drop them, while the saved
    // account has to keep them.
    const server::RegistrationResult result = registerOnce(QStringLiteral(" tavorsoft "), QStringLiteral("plumcrest"));

    EXPECT_EQ(result.outcome, server::RegistrationOutcome::Registered) << result.error.toStdString();
    EXPECT_TRUE(page.request().startsWith("GET /GetLocalIP.asp "));
    EXPECT_TRUE(page.request().contains("Accept: text/html, */*\r\n"));
    // The date column is written in the same step as the address, as ISO text for today.
    EXPECT_EQ(row(QStringLiteral("tavorsoft")),
        qMakePair(QStringLiteral("203.0.113.7"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    // The look-up used the trimmed name; Sets.ini keeps what was typed.
    EXPECT_EQ(netInfo(QStringLiteral("Name")), QStringLiteral(" tavorsoft "));
    EXPECT_TRUE(platform::isProtectedText(netInfo(QStringLiteral("Pws"))));
    // Checked apart from the marker test above, since a text could carry the mark of protection
    // and still show the password.
    EXPECT_FALSE(netInfo(QStringLiteral("Pws")).contains(QStringLiteral("plumcrest")));
    EXPECT_EQ(server::ServerSettings().registrationPassword(), QStringLiteral("plumcrest"));
    // Qt keeps the group rights in 0x0070 and the rights of others in 0x0007, so the mask 0x0077
    // must give 0: nobody but the owner may read or write the file that holds the account.
    EXPECT_EQ(QFileInfo(server::ServerSettings().fileName()).permissions() & 0x0077, 0);
}

TEST_P(RegistrationTest, AFailedOrDubiousFetchKeepsTheStoredAddress)
{
    struct Case
    {
        const char *what;
        QByteArray body;
        int status;
        bool hang;
        bool drip = false;
    };
    const Case cases[] = {
        { "server error", pageWith("203.0.113.9"), 500, false },
        { "not an address", pageWith("my.evil.host"), 200, false },
        { "no body", "203.0.113.9", 200, false },
        { "too long", pageWith(QByteArray(server::AddressRegistration::MaxPageBytes + 10, ' ') + "203.0.113.9"), 200, false },
        { "hangs", pageWith("203.0.113.9"), 200, true },
        { "drips", pageWith("203.0.113.9"), 200, false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AddressPage page(c.body, c.status);
        if (c.hang)
            page.hang();
        if (c.drip)
            page.drip();
        setNetInfo(QStringLiteral("AddressPage"), page.url());
        // At 300 ms the dripping page has sent only about six bytes of its body, and the silence
        // between two of them is never near the limit, so this case ends only by the limit on the
        // whole fetch.
        const server::RegistrationResult result = registerOnce(QStringLiteral("tavorsoft"), QStringLiteral("plumcrest"), 300);
        EXPECT_EQ(result.outcome, server::RegistrationOutcome::AddressKept) << result.error.toStdString();
        // The date must stay as well: a kept address means the row is not touched, not that the
        // old address is written again with today's date.
        EXPECT_EQ(row(QStringLiteral("tavorsoft")), qMakePair(QStringLiteral("127.0.0.1"), QStringLiteral("2024-01-01")));
    }
    // Unreachable page, no page set at all, and addresses that are no web page: only
    // an outside http or https server may tell the address.
    QTemporaryDir files;
    // The file holds a page that would pass the parser, so the file URL can fail only because of
    // its scheme. The data URL below carries a good address for the same reason.
    QFile local(QDir(files.path()).filePath(QStringLiteral("GetLocalIP.asp")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(pageWith("203.0.113.9"));
    // Closing flushes the page to disk before its URL is tried.
    local.close();
    for (const QString &url : { QStringLiteral("http://127.0.0.1:1/GetLocalIP.asp"), QString(),
             QStringLiteral("data:text/html,<body>203.0.113.9</body>"), QUrl::fromLocalFile(local.fileName()).toString(),
             QStringLiteral("qrc:/GetLocalIP.asp"), QStringLiteral("ftp://127.0.0.1/GetLocalIP.asp"),
             QStringLiteral("GetLocalIP.asp") }) {
        SCOPED_TRACE(url.toStdString());
        setNetInfo(QStringLiteral("AddressPage"), url);
        EXPECT_EQ(registerOnce(QStringLiteral("tavorsoft"), QStringLiteral("plumcrest")).outcome,
            server::RegistrationOutcome::AddressKept);
    }
    EXPECT_EQ(row(QStringLiteral("tavorsoft")).first, QStringLiteral("127.0.0.1"));
}

TEST_P(RegistrationTest, AWrongAccountWritesAndSavesNothing)
{
    AddressPage page(pageWith("203.0.113.7"));
    setNetInfo(QStringLiteral("AddressPage"), page.url());
    setNetInfo(QStringLiteral("Name"), QStringLiteral("before"));

    // A right name with a wrong password, an unknown name with a right password, and a text that
    // would turn the condition into username = 'x' or '1'='1', true for every row, if it were
    // pasted into the statement instead of bound.
    for (const auto &[name, password] : { qMakePair(QStringLiteral("tavorsoft"), QStringLiteral("wrong")),
             qMakePair(QStringLiteral("nobody"), QStringLiteral("plumcrest")),
             qMakePair(QStringLiteral("x' or '1'='1"), QStringLiteral("x' or '1'='1")) }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(registerOnce(name, password).outcome, server::RegistrationOutcome::UnknownAccount);
    }
    EXPECT_EQ(row(QStringLiteral("tavorsoft")).first, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(netInfo(QStringLiteral("Name")), QStringLiteral("before"));
    EXPECT_EQ(netInfo(QStringLiteral("Pws")), QStringLiteral("<none>"));
}

TEST_P(RegistrationTest, WithoutARegistrationDatabaseNothingIsTried)
{
    // Empty settings replace the ones SetUp wrote, although the database itself is still there.
    corelink::writeUserRegSettings({});
    EXPECT_EQ(registerOnce(QStringLiteral("tavorsoft"), QStringLiteral("plumcrest")).outcome,
        server::RegistrationOutcome::NotConfigured);
}

TEST_P(RegistrationTest, ADatabaseThatDoesNotAnswerInTimeIsReportedOnce)
{
    // The database step is held past the limit, and answers once the time-out was reported.
    QSemaphore released;
    server::AddressRegistration registration;
    registration.setDatabaseTimeoutMs(1);
    // The step runs on another thread, since this one keeps turning its event loop meanwhile. The
    // 60-second cap keeps a failed test from hanging for good.
    registration.BeforeDatabaseStep = [&] { released.tryAcquire(1, 60000); };
    QSignalSpy finished(&registration, &server::AddressRegistration::finished);
    ASSERT_TRUE(registration.start(QStringLiteral("tavorsoft"), QStringLiteral("plumcrest")));
    // Kept in a variable and asserted only after release(): leaving the test here would destroy
    // the registration while its step is still held.
    const bool reported = waitUntil([&] { return finished.size() == 1; });
    // The late answer is not reported again, and no second run overlaps the first.
    EXPECT_TRUE(registration.busy());
    EXPECT_FALSE(registration.start(QStringLiteral("tavorsoft"), QStringLiteral("plumcrest")));
    released.release();
    ASSERT_TRUE(reported);
    EXPECT_EQ(finished.first().first().value<server::RegistrationResult>().outcome, server::RegistrationOutcome::TimedOut);
    // busy() ends with the step itself, not with the time-out report, so this waits for the late
    // answer.
    ASSERT_TRUE(waitUntil([&] { return !registration.busy(); }, 60000));
    // Delivers a report the step may have queued, so that a second one would be in the count
    // below.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.size(), 1);
}

// A registration database that stops answering must not hold up the server's end: the
// registration goes after a short wait, and the step that answers later reports to nobody.
TEST_P(RegistrationTest, GoingAwayWaitsOnlyAShortWhileForTheDatabase)
{
    AddressPage page(pageWith("203.0.113.7"));
    setNetInfo(QStringLiteral("AddressPage"), page.url());
    QSemaphore entered, released;
    // Written on the step's thread and read on this one, hence atomic.
    std::atomic<bool> heldToTheEnd { false };
    auto registration = std::make_unique<server::AddressRegistration>();
    registration->setShutdownWaitMs(100);
    // The hook refers to locals of this test, so the test must not return before the step has
    // ended; the join further down sees to that.
    registration->BeforeDatabaseStep = [&] {
        entered.release();
        // Long enough for any shutdown; a destructor that waits for the step sees it end here.
        heldToTheEnd = !released.tryAcquire(1, 20000);
    };
    ASSERT_TRUE(registration->start(QStringLiteral("tavorsoft"), QStringLiteral("plumcrest")));
    // Looks at the count without taking it. Once it is 1, the page has been fetched and the step
    // is inside the hook, so the destructor below meets a running step.
    ASSERT_TRUE(waitUntil([&] { return entered.available() == 1; }));

    registration.reset();
    // The program's end joins the step: it does not count it ended while it runs.
    EXPECT_FALSE(server::AddressRegistration::joinDatabaseSteps(0));
    released.release();
    // A destructor that waited for the step would return only after the 20 seconds had run out and
    // set the flag. With the 100 ms wait, release() comes first and it stays false.
    EXPECT_FALSE(heldToTheEnd);
    // The step still runs to its end, with nobody to tell, and is joined once it has.
    ASSERT_TRUE(server::AddressRegistration::joinDatabaseSteps(60000));
    // The write is not called off when its registration goes: the fetched address is stored all
    // the same.
    EXPECT_EQ(row(QStringLiteral("tavorsoft")).first, QStringLiteral("203.0.113.7"));
    // Anything the step posted to the destroyed registration would be delivered here, while the
    // test can still catch it.
    QCoreApplication::processEvents();
}

// A registration row locked by another session (an operator's open transaction) ends
// the step at its limit, as a failure that writes nothing, instead of holding it for
// as long as the lock is held (for ever on PostgreSQL).
TEST_P(RegistrationTest, ARowLockedElsewhereEndsTheStepAtItsLimit)
{
    AddressPage page(pageWith("203.0.113.7"));
    setNetInfo(QStringLiteral("AddressPage"), page.url());
    const auto holder = open();
    holder->StartTransaction();
    holder->execSQL(QStringLiteral("update UserReg set sIP = :ip where username = :n"),
        { { QStringLiteral("ip"), QStringLiteral("198.51.100.1") }, { QStringLiteral("n"), QStringLiteral("tavorsoft") } });

    server::AddressRegistration registration;
    registration.setDatabaseTimeoutMs(300);
    QSignalSpy finished(&registration, &server::AddressRegistration::finished);
    ASSERT_TRUE(registration.start(QStringLiteral("tavorsoft"), QStringLiteral("plumcrest")));
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    const auto outcome = finished.first().first().value<server::RegistrationResult>().outcome;
    // Two limits of the same length race here, the one on waiting for the step and the one inside
    // the step, so either outcome is right.
    EXPECT_TRUE(outcome == server::RegistrationOutcome::TimedOut || outcome == server::RegistrationOutcome::Failed);
    // The step itself ends while the lock is still held.
    const bool ended = waitUntil([&] { return !registration.busy(); }, 60000);
    EXPECT_TRUE(ended);
    // So does the step called directly (only tried when it can end: the lock is this thread's).
    std::optional<server::RegistrationResult> direct;
    if (ended)
        direct = server::writeRegistration(corelink::readUserRegSettings(), QStringLiteral("tavorsoft"),
            QStringLiteral("plumcrest"), QStringLiteral("203.0.113.7"), QDate::currentDate(), 300);
    // The lock goes before the join, because a step still stuck on it could not end otherwise.
    holder->Rollback();
    ASSERT_TRUE(server::AddressRegistration::joinDatabaseSteps(60000));
    if (direct) {
        // Called directly, nobody watches the clock from outside, so only the step's own failure
        // can come back, and it must carry an error text.
        EXPECT_EQ(direct->outcome, server::RegistrationOutcome::Failed);
        EXPECT_FALSE(direct->error.isEmpty());
    }
    EXPECT_EQ(row(QStringLiteral("tavorsoft")).first, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(netInfo(QStringLiteral("Pws")), QStringLiteral("<none>"));
}

TEST_P(RegistrationTest, AnOldPlainPasswordIsUsedAndWrittenBackProtected)
{
    setNetInfo(QStringLiteral("Name"), QStringLiteral("tavorsoft"));
    // Planted as plain text; the assertion below shows that such a value is still read as it
    // stands.
    setNetInfo(QStringLiteral("Pws"), QStringLiteral("plumcrest"));
    ASSERT_EQ(server::ServerSettings().registrationPassword(), QStringLiteral("plumcrest"));

    // Built after the account is written, because the dialog has filled its fields by the time its
    // constructor returns.
    server::TDnsFrm dialog;
    EXPECT_EQ(dialog.edt_Name->text(), QStringLiteral("tavorsoft"));
    EXPECT_EQ(dialog.edt_Pwd->text(), QStringLiteral("plumcrest"));
    QSignalSpy finished(&dialog.registration(), &server::AddressRegistration::finished);
    dialog.btn_Enter->click();
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(platform::isProtectedText(netInfo(QStringLiteral("Pws"))));
    EXPECT_EQ(server::ServerSettings().registrationPassword(), QStringLiteral("plumcrest"));
}

TEST_P(RegistrationTest, TheDialogTellsAboutAnUnknownAccount)
{
    // Takes over from the fixture's answerer, which would fail the test at the box this one
    // expects.
    platform::ScriptedAnswerer answerer;
    platform::DialogAnswererGuard guard(&answerer);
    server::TDnsFrm dialog;
    // No account stored: the dialog offers the default account name.
    EXPECT_EQ(dialog.edt_Name->text(), QStringLiteral("tavorsoft"));
    dialog.edt_Pwd->setText(QStringLiteral("wrong"));
    dialog.show();
    if (const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR"); !dir.isEmpty())
        dialog.grab().save(QDir(dir).filePath(QStringLiteral("dnsfrm.png")));
    QSignalSpy finished(&dialog.registration(), &server::AddressRegistration::finished);
    // Scripted before the click, so the answer is ready when the box opens during the wait.
    answerer.answerButton(platform::IDOK);
    dialog.btn_Enter->click();
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_EQ(answerer.calls().first().text,
        QStringLiteral("你输入的用户不存在,或密码不正确,请到 当地代理商 注册一用户"));
}

// The window registers at start and keeps answering registers while the page hangs.
TEST_P(RegistrationTest, TheServerAnswersRegistersWhileTheRegistrationWaits)
{
    corelink::UnitScope units;
    // The server's own database is SQLite on every run; the test parameter changes only the
    // registration database.
    ServerHome home(platform::Engine::SQLite);
    server::SetServerDirectories(home.path());
    AddressPage page(pageWith("203.0.113.7"), 500);
    page.hang();
    // Page and account must be in place before the window is built, since its constructor already
    // starts the registration.
    home.setNetInfo(QStringLiteral("AddressPage"), page.url());
    home.setNetInfo(QStringLiteral("Name"), QStringLiteral("tavorsoft"));
    home.setNetInfo(QStringLiteral("Pws"), QStringLiteral("plumcrest"));
    platform::ScriptedAnswerer answerer;
    platform::DialogAnswererGuard guard(&answerer);

    server::TVTServerForm form;
    ASSERT_TRUE(form.service().running());
    ASSERT_TRUE(form.registration().busy());
    // The repetition is not armed while the first run is still open; it starts when that run ends,
    // as checked further down.
    EXPECT_FALSE(form.TimerRegistVPN->isActive());

    RawRegister reg(QStringLiteral("127.0.0.1"), home.port());
    reg.sendText(QStringLiteral("0;"));
    ASSERT_TRUE(waitUntil([&] { return !reg.frames().isEmpty(); }));
    EXPECT_TRUE(reg.frames().first().startsWith("0;"));
    // Still busy after the register has its answer, which proves that the reply came during the
    // fetch and not after it.
    EXPECT_TRUE(form.registration().busy());

    // The page answers at last, with a server error: the stored address stays and the
    // repetition starts. (The page's own time limit: AFailedOrDubiousFetchKeepsTheStoredAddress.)
    page.release();
    ASSERT_TRUE(waitUntil([&] { return !form.registration().busy(); }, 60000));
    EXPECT_TRUE(form.TimerRegistVPN->isActive());
    // 600000 ms, so the next try comes ten minutes later, even though this one failed.
    EXPECT_EQ(form.TimerRegistVPN->interval(), 600000);
    EXPECT_EQ(row(QStringLiteral("tavorsoft")).first, QStringLiteral("127.0.0.1"));
    // A failed run started by the window shows no box, unlike one started from the dialog with a
    // wrong account.
    EXPECT_TRUE(answerer.calls().isEmpty());
}

// Runs the parameterised tests above on the test engines; the plain tests before and after it do
// not depend on it.
TAVOR_ENGINE_TEST_SUITE(RegistrationTest);

TEST(RegistrationWindow, WithoutAnAccountNameNothingRunsAtStart)
{
    // This home gets no account name here, so the window must neither start a run nor arm the
    // repetition.
    ServerWindowHome window;
    server::TVTServerForm form;
    EXPECT_FALSE(form.registration().busy());
    EXPECT_FALSE(form.TimerRegistVPN->isActive());
}

} // namespace
