// The server's database chain on a new home: the sample book's print styles are
// loaded on the first run, and a first run that failed on them is made good by
// the next start rather than skipped; a book made before the later indexes gets them.

#include "serverfixture.h"

#include "platform/db/dbtest_engines.h"

#include "corelink/bookindexes.h"
#include "corelink/regsettings.h"
#include "platform/exception.h"
#include "server/accountbooksdb.h"
#include "server/serverpublic.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>

#include <atomic>
#include <future>
#include <thread>

using namespace servertest;

namespace {

class FirstRunPrintStyles : public ::testing::TestWithParam<platform::Engine>
{
protected:
    void SetUp() override
    {
        boxes.setAutoConfirm(true);
        home = std::make_unique<ServerHome>(GetParam());
        if (GetParam() == platform::Engine::PostgreSQL) {
            const platform::Endpoint pg = dbtest::postgresEndpoint();
            corelink::WriteWordToReg(pg.user, QStringLiteral("SQLLogin"));
            corelink::WriteWordToReg(pg.password, QStringLiteral("SQLPassword"));
        }
        server::SetServerDirectories(home->path());
        ASSERT_TRUE(QDir(home->path()).mkpath(QStringLiteral("Rpt")));
    }

    // One start of the service's database chain.
    bool start(std::function<void()> fault = {})
    {
        server::AccountBooksDB books;
        books.setDatabasePrefix(home->prefix());
        books.BeforePrintStyles = std::move(fault);
        return books.OpenAccountBooksDB();
    }

    void writeLayout(const QString &name, const QByteArray &bytes)
    {
        QFile file(QDir(home->path()).filePath(QStringLiteral("Rpt/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray storedLayout(int printStyleId)
    {
        auto book = home->open(QStringLiteral("Sample1"));
        QSqlQuery q = book->run(QStringLiteral("select Data from PrintStyle where PrintStyleID=:id"),
            { { QStringLiteral("id"), printStyleId } });
        return q.next() ? q.value(0).toByteArray() : QByteArray("(no row)");
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const platform::DialogRequest &call : boxes.calls())
            texts << call.text;
        return texts;
    }

    corelink::UnitScope units;
    platform::ScriptedAnswerer boxes;
    platform::DialogAnswererGuard guard { &boxes };
    std::unique_ptr<ServerHome> home;
};

TEST_P(FirstRunPrintStyles, AFailedLoadIsRetriedOnTheNextStartAndThenLeftAlone)
{
    ASSERT_FALSE(start([] { throw platform::Exception(QStringLiteral("the disk is full")); }));
    EXPECT_EQ(boxTexts(), (QStringList { QStringLiteral("出错信息为：the disk is full"), QStringLiteral("选择账套数据库失败!") }));
    boxes.clear();

    // The book is there now, with a print style whose layout waits in the Rpt folder.
    home->open(QStringLiteral("Sample1"))->execSQL(QStringLiteral("insert into PrintStyle (PrintStyleID) values (-12)"));
    writeLayout(QStringLiteral("12.Rpt"), "layout of the first run");

    ASSERT_TRUE(start()) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(storedLayout(-12), QByteArray("layout of the first run"));
    EXPECT_TRUE(boxes.calls().isEmpty()) << boxTexts().join(u'\n').toStdString();

    // Loaded once: later starts leave the book's print styles to the shop.
    writeLayout(QStringLiteral("12.Rpt"), "a later file");
    ASSERT_TRUE(start());
    EXPECT_EQ(storedLayout(-12), QByteArray("layout of the first run"));
}

// A book made before the later indexes gets them when the server starts; one whose cash
// movements already share a number starts as well, without the cash key alone.
TEST_P(FirstRunPrintStyles, AnOlderBookIsBroughtUpToDateAtTheStart)
{
    ASSERT_TRUE(start()) << boxTexts().join(u'\n').toStdString();
    const auto book = home->open(QStringLiteral("Sample1"));
    const auto makeOlder = [&] {
        for (const corelink::BookIndex &ix : corelink::laterBookIndexes(book->engine()))
            book->execSQL(QStringLiteral("drop index if exists %1").arg(ix.name));
    };
    makeOlder();
    ASSERT_TRUE(start()) << boxTexts().join(u'\n').toStdString();
    for (const corelink::BookIndex &ix : corelink::laterBookIndexes(book->engine()))
        EXPECT_TRUE(corelink::hasIndex(*book, ix.name)) << ix.name.toStdString();

    makeOlder();
    for (int i = 0; i < 2; ++i)
        book->execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, OperatorID, Operator) "
                                     "values (12, :t, 5, 1, '张丽')"),
            { { QStringLiteral("t"), QDateTime(QDate(2026, 5, 1), QTime(9, i)) } });
    ASSERT_TRUE(start()) << boxTexts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.calls().isEmpty()) << boxTexts().join(u'\n').toStdString();
    EXPECT_FALSE(corelink::hasIndex(*book, QStringLiteral("TurnoverCash_Numbered")));
    EXPECT_TRUE(corelink::hasIndex(*book, QStringLiteral("SaleDetailLine_Commodity")));
}

// A till's open transaction on the cash table (a till hung mid-save keeps it for hours) does not
// hold up the start on a book made before the later indexes: the cash key waits for a later
// try and the start goes on within seconds; the key is made once the till's transaction ended.
TEST_P(FirstRunPrintStyles, AnOlderBookDoesNotHoldTheStartBehindATillsOpenTransaction)
{
    ASSERT_TRUE(start()) << boxTexts().join(u'\n').toStdString();
    const auto book = home->open(QStringLiteral("Sample1"));
    for (const corelink::BookIndex &ix : corelink::laterBookIndexes(book->engine()))
        book->execSQL(QStringLiteral("drop index if exists %1").arg(ix.name));

    const auto till = home->open(QStringLiteral("Sample1"));
    till->StartTransaction();
    till->execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, OperatorID, Operator) "
                                 "values (13, :t, 5, 1, '张丽')"),
        { { QStringLiteral("t"), QDateTime(QDate(2026, 5, 1), QTime(9, 0)) } });
    QElapsedTimer clock;
    clock.start();
    // Before, on PostgreSQL, this did not return while the till's transaction stayed open.
    ASSERT_TRUE(start()) << boxTexts().join(u'\n').toStdString();
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_FALSE(corelink::hasIndex(*book, QStringLiteral("TurnoverCash_Numbered")));
    till->Rollback();

    ASSERT_TRUE(start()) << boxTexts().join(u'\n').toStdString();
    for (const corelink::BookIndex &ix : corelink::laterBookIndexes(book->engine()))
        EXPECT_TRUE(corelink::hasIndex(*book, ix.name)) << ix.name.toStdString();
}

// The start's index build waits on a till's open transaction briefly, and meanwhile other tills
// keep writing to the table. The till holds on for 3.5 s once the build waits: a build that
// waited as long as other statements may (5 s) would outlast it and make the index; one that
// blocked the table would keep a second till's write waiting.
TEST_P(FirstRunPrintStyles, AStartWaitsBrieflyOnATillAndNeverHoldsUpTheOtherTills)
{
    if (GetParam() != platform::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite has one writer at a time; no till writes beside an open one";
    ASSERT_TRUE(start()) << boxTexts().join(u'\n').toStdString();
    const QString cashKey = QStringLiteral("TurnoverCash_Numbered");
    {
        const auto book = home->open(QStringLiteral("Sample1"));
        book->execSQL(QStringLiteral("drop index if exists %1").arg(cashKey));
    }
    const QString bookName = home->prefix() + QStringLiteral("Sample1");
    std::promise<void> tillOpen;
    std::atomic<bool> startDone { false };
    bool sawTheBuildWait = false;
    QString secondTill = QStringLiteral("not tried");
    std::thread tills([&] {
        bool opened = false;
        try {
            const auto till = home->open(QStringLiteral("Sample1"));
            till->StartTransaction();
            till->execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, OperatorID, Operator) "
                                         "values (13, :t, 5, 1, '张丽')"),
                { { QStringLiteral("t"), QDateTime(QDate(2026, 5, 1), QTime(9, 0)) } });
            opened = true;
            tillOpen.set_value();
            const auto watcher = home->open(QStringLiteral("Sample1"));
            QElapsedTimer waiting;
            for (int i = 0; i < 6000 && !startDone; ++i) {
                QSqlQuery q = watcher->run(QStringLiteral("select count(*) from pg_stat_activity where datname = :d "
                                                          "and wait_event_type = 'Lock' and query ilike '%index%'"),
                    { { QStringLiteral("d"), bookName } });
                if (q.next() && q.value(0).toInt() > 0) {
                    waiting.start();
                    sawTheBuildWait = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (sawTheBuildWait) {
                const auto second = home->open(QStringLiteral("Sample1"));
                second->execSQL(QStringLiteral("set lock_timeout = 500"));
                second->StartTransaction();
                try {
                    second->execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, OperatorID, Operator) "
                                                   "values (14, :t, 7, 1, '张丽')"),
                        { { QStringLiteral("t"), QDateTime(QDate(2026, 5, 1), QTime(9, 1)) } });
                    secondTill = QString();
                } catch (const std::exception &e) {
                    secondTill = QString::fromLocal8Bit(e.what());
                }
                second->Rollback();
                const qint64 left = 3500 - waiting.elapsed();
                if (left > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(left));
            }
            till->Rollback();
        } catch (...) {
            if (!opened)
                tillOpen.set_value();
        }
    });
    tillOpen.get_future().wait();
    const bool started = start();
    startDone = true;
    tills.join();
    ASSERT_TRUE(started) << boxTexts().join(u'\n').toStdString();
    EXPECT_TRUE(sawTheBuildWait);
    EXPECT_TRUE(secondTill.isEmpty()) << "a second till's write waited on the start: " << secondTill.toStdString();
    EXPECT_FALSE(corelink::hasIndex(*home->open(QStringLiteral("Sample1")), cashKey))
        << "the start waited on the till as long as it held on";
}

INSTANTIATE_TEST_SUITE_P(Engines, FirstRunPrintStyles, ::testing::ValuesIn(dbtest::engines()), dbtest::engineName);

} // namespace
