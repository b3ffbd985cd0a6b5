#include "corelink/exclusivelock.h"
#include "platform/db/database.h"
#include "schemadb.h"

#include <QSqlQuery>
#include <QStringList>
#include <atomic>
#include <barrier>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace corelink;
using platform::Database;

namespace {

constexpr int kBook = 1;
const QString kA = QStringLiteral("10.0.0.1");
const QString kB = QStringLiteral("10.0.0.2");

class ExclusiveLockTest : public corelinktest::SchemaDbTest
{
protected:
    QString programSchema() const override { return QStringLiteral("dataconcourse"); }

    // A row as another program would have left it: the flags named are "True", the rest "False".
    void putRow(const QString &computer, int book, const QList<LockKind> &held)
    {
        exec(QStringLiteral("insert into ExclusiveLock (COMPUTERNOIP, AccountbooksID, ACCSHARE) values (:c, "
                            ":b, 'False')"),
            { { QStringLiteral("c"), computer }, { QStringLiteral("b"), book } });
        for (LockKind k : held)
            exec(QStringLiteral("update ExclusiveLock set %1 = 'True' where COMPUTERNOIP = :c")
                     .arg(lockColumn(k)),
                { { QStringLiteral("c"), computer } });
    }

    LockResult take(const QString &computer, LockKind kind, const LockWaitPolicy &wait = {})
    {
        return ExclusiveLockStore(db()).tryTake(
            computer, kBook, kind, ExclusiveLockStore::standardRule(kind), wait);
    }

    // The kinds a computer's row holds, by column name; empty when it has no row.
    QStringList held(const QString &computer)
    {
        const auto row = ExclusiveLockStore(db()).rowOf(computer);
        QStringList out;
        if (!row)
            return out;
        for (int i = 0; i < kLockKindCount; ++i) {
            if (row->holds(LockKind(i)))
                out << lockColumn(LockKind(i));
        }
        return out;
    }

    int rowCount() { return scalar(QStringLiteral("select count(*) from ExclusiveLock")).toInt(); }

    // A connection of another computer, made on the thread that uses it.
    std::unique_ptr<Database> ownConnection(const QString &lockTimeoutMs = {})
    {
        auto conn = std::make_unique<Database>();
        conn->setEndpoint(endpoint());
        conn->Params().setValue(QStringLiteral("DATABASE NAME"), databaseName());
        if (!lockTimeoutMs.isEmpty())
            conn->Params().setValue(QStringLiteral("LOCK TIMEOUT"), lockTimeoutMs);
        conn->Open();
        return conn;
    }

    // Computer `prefix`N asks for kindOf(N), each on a connection and thread of its own, all at
    // the same moment (with `oneAddress`, all as computer `prefix`: registers sharing a
    // computer). The number of locks taken; -1 when a take failed, each failure's error
    // reported with the computer that met it.
    int takeAtOnce(int computers, const QString &prefix, const std::function<LockKind(int)> &kindOf, bool oneAddress = false)
    {
        std::atomic<int> winners { 0 };
        std::atomic<int> failures { 0 };
        std::vector<std::string> errors(static_cast<size_t>(computers));
        std::barrier start(computers);
        std::vector<std::thread> threads;
        for (int i = 0; i < computers; ++i) {
            threads.emplace_back([&, i] {
                bool arrived = false;
                try {
                    const auto conn = ownConnection(QStringLiteral("30000"));
                    ExclusiveLockStore store(*conn);
                    arrived = true;
                    start.arrive_and_wait();
                    const LockKind kind = kindOf(i);
                    const QString computer = oneAddress ? prefix : prefix + QString::number(i);
                    if (store.tryTake(computer, kBook, kind, ExclusiveLockStore::standardRule(kind)).taken)
                        ++winners;
                } catch (const std::exception &e) {
                    ++failures;
                    errors[size_t(i)] = e.what();
                    if (!arrived)
                        start.arrive_and_drop();
                } catch (...) {
                    ++failures;
                    errors[size_t(i)] = "not a std::exception";
                    if (!arrived)
                        start.arrive_and_drop();
                }
            });
        }
        for (auto &t : threads)
            t.join();
        for (int i = 0; i < computers; ++i) {
            if (!errors[size_t(i)].empty()) {
                ADD_FAILURE() << "computer " << i << " could not take its lock: " << errors[size_t(i)];
            }
        }
        return failures > 0 ? -1 : winners.load();
    }

    // A waiting policy that never sleeps: each pause counts as `step` ms and runs `onPause`.
    static LockWaitPolicy noSleep(int budget, int step, std::function<void()> onPause = {})
    {
        LockWaitPolicy p;
        p.budgetMs = budget;
        p.pause = [step, onPause] {
            if (onPause)
                onPause();
            return step;
        };
        return p;
    }
};

TEST_P(ExclusiveLockTest, EachKindIsRefusedByTheFlagsOfAnotherComputer)
{
    struct Case
    {
        LockKind kind;
        QList<LockKind> otherHolds;
        const char *refusal; // empty: granted
    };
    const Case cases[] = {
        { LockKind::AccShare, { LockKind::AccLock }, "帐套已被锁定，请稍后再试!" },
        { LockKind::AccShare, { LockKind::BillLock, LockKind::CredLock }, "" },
        { LockKind::AccLock, { LockKind::AccLock }, "帐套已被锁定，请稍后再试!" },
        { LockKind::AccLock, { LockKind::AccShare }, "帐套正在被使用，请稍后再试!" },
        { LockKind::CredShare, { LockKind::CredLock }, "帐务系统已被锁定，请稍后再试!" },
        { LockKind::CredShare, { LockKind::CredShare }, "" },
        { LockKind::CredLock, { LockKind::CredShare }, "帐务系统正在被使用，请稍后再试!" },
        { LockKind::CredLock, { LockKind::AssetLock }, "固定资产系统正在被使用，请稍后再试!" },
        { LockKind::CredLock, { LockKind::CredLock, LockKind::CredShare }, "帐务系统已被锁定，请稍后再试!" },
        { LockKind::AssetLock, { LockKind::AssetLock }, "固定资产系统已被锁定，请稍后再试!" },
        { LockKind::SubInitLock, { LockKind::SubInitLock }, "科目初始化已被锁定，请稍后再试!" },
        { LockKind::CwInitLock, { LockKind::CwInitLock }, "帐务初始化已被锁定，请稍后再试!" },
        { LockKind::AssetInitLock, { LockKind::AssetInitLock }, "固定资产初始化已被锁定，请稍后再试!" },
        { LockKind::CredWLock, { LockKind::CredLock }, "帐务系统已被锁定，请稍后再试!" },
        { LockKind::SubLock, { LockKind::SubLock }, "其他用户正在保存科目，请稍后再试!" },
        { LockKind::SubLock, { LockKind::PrintStyleLock }, "" },
        { LockKind::PrintStyleLock, { LockKind::PrintStyleLock }, "其他用户正在保存报表，请稍后再试!" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(lockColumn(c.kind).toStdString() + " against "
            + QString::number(c.otherHolds.size()).toStdString());
        exec(QStringLiteral("delete from ExclusiveLock"));
        putRow(kB, kBook, c.otherHolds);
        const LockResult r = take(kA, c.kind, noSleep(0, 1));
        const QString expected = QString::fromUtf8(c.refusal);
        EXPECT_EQ(r.taken, expected.isEmpty());
        EXPECT_EQ(r.refusal, expected);
        // A refusal writes nothing.
        if (!r.taken)
            EXPECT_EQ(rowCount(), 1);
    }
}

TEST_P(ExclusiveLockTest, FlagsOfAnotherBookDoNotConflict)
{
    putRow(kB, 2, { LockKind::AccLock, LockKind::SubLock });
    EXPECT_TRUE(take(kA, LockKind::AccShare).taken);
    EXPECT_TRUE(take(kA, LockKind::AccLock).taken);
    EXPECT_TRUE(take(kA, LockKind::SubLock).taken);
}

TEST_P(ExclusiveLockTest, OwnFlagsCountAsConflicts)
{
    ASSERT_TRUE(take(kA, LockKind::AccShare).taken);
    ASSERT_TRUE(take(kA, LockKind::CredLock).taken);
    EXPECT_EQ(held(kA), (QStringList { "ACCSHARE", "CREDLOCK", "ASSETLOCK" }));
    EXPECT_EQ(take(kA, LockKind::CredLock).refusal, QStringLiteral("帐务系统已被锁定，请稍后再试!"));
}

TEST_P(ExclusiveLockTest, ExclusiveBookLockNeedsTheBookToItself)
{
    ASSERT_TRUE(take(kA, LockKind::AccShare).taken);
    EXPECT_TRUE(take(kA, LockKind::AccLock).taken);
    ExclusiveLockStore(db()).release(kA, LockKind::AccLock);

    ASSERT_TRUE(take(kB, LockKind::AccShare).taken);
    EXPECT_EQ(take(kA, LockKind::AccLock).refusal, QStringLiteral("帐套正在被使用，请稍后再试!"));
    // Without a row of its own a computer still may not lock a book another one uses.
    ExclusiveLockStore(db()).release(kA, LockKind::AccShare);
    EXPECT_EQ(take(kA, LockKind::AccLock).refusal, QStringLiteral("帐套正在被使用，请稍后再试!"));
    EXPECT_TRUE(held(kA).isEmpty());
}

// Taking or giving up the share starts the computer over: a flag left from
// before (a crash in the middle of a save, another book) would refuse others.
TEST_P(ExclusiveLockTest, ShareTakenOrReleasedLeavesNoOtherFlagBehind)
{
    struct Case
    {
        QList<LockKind> held; // by this computer before
        int book;
    };
    const Case cases[] = {
        { { LockKind::SubLock }, kBook },
        { { LockKind::BillLock }, kBook },
        { { LockKind::CredLock, LockKind::AssetLock }, kBook },
        { { LockKind::PrintStyleLock, LockKind::SubInitLock }, kBook },
        { { LockKind::AccShare, LockKind::CredWLock }, kBook },
        { { LockKind::SubLock }, 7 },
    };
    for (const bool taking : { true, false }) {
        for (const Case &c : cases) {
            SCOPED_TRACE((taking ? "take " : "release ") + lockColumn(c.held.first()).toStdString() + " book "
                + std::to_string(c.book));
            exec(QStringLiteral("delete from ExclusiveLock"));
            putRow(kA, c.book, c.held);
            if (taking) {
                ASSERT_TRUE(take(kA, LockKind::AccShare).taken);
                EXPECT_EQ(held(kA), QStringList { "ACCSHARE" });
                EXPECT_EQ(ExclusiveLockStore(db()).rowOf(kA)->book, kBook);
            } else {
                EXPECT_TRUE(ExclusiveLockStore(db()).release(kA, LockKind::AccShare));
                EXPECT_EQ(rowCount(), 0);
            }
            // What it held before is free for another computer.
            for (LockKind k : c.held) {
                if (k != LockKind::AccShare && k != LockKind::AssetLock)
                    EXPECT_TRUE(take(kB, k, noSleep(0, 1)).taken) << lockColumn(k).toStdString();
            }
        }
    }
}

TEST_P(ExclusiveLockTest, ReleaseClearsWhatItNames)
{
    ExclusiveLockStore store(db());
    ASSERT_TRUE(take(kA, LockKind::AccShare).taken);
    ASSERT_TRUE(take(kA, LockKind::CredLock).taken);
    ASSERT_TRUE(take(kA, LockKind::BillLock).taken);

    EXPECT_TRUE(store.release(kA, LockKind::CredLock));
    EXPECT_EQ(held(kA), (QStringList { "ACCSHARE", "BILLLOCK" }));
    EXPECT_TRUE(store.release(kA, LockKind::AccShare));
    EXPECT_EQ(rowCount(), 0);
    EXPECT_FALSE(store.release(kA, LockKind::BillLock));

    // A row made by a lock taken without the share goes when that lock does.
    ASSERT_TRUE(take(kA, LockKind::SubLock).taken);
    EXPECT_TRUE(store.release(kA, LockKind::SubLock));
    EXPECT_EQ(rowCount(), 0);
}

TEST_P(ExclusiveLockTest, AComputerThatIsGoneLosesEveryLockOthersKeepTheirs)
{
    ExclusiveLockStore store(db());
    putRow(kA, kBook, { LockKind::AccShare, LockKind::CredLock, LockKind::BillLock });
    putRow(kB, kBook, { LockKind::AccShare });

    EXPECT_EQ(store.releaseAllOf(kA), 1);
    EXPECT_TRUE(held(kA).isEmpty());
    EXPECT_EQ(held(kB), QStringList { "ACCSHARE" });
    EXPECT_EQ(store.releaseAllOf(kA), 0);
    // What it held is free again for others.
    EXPECT_TRUE(take(kB, LockKind::CredLock).taken);

    store.clearAll();
    EXPECT_EQ(rowCount(), 0);
    EXPECT_FALSE(db().InTransaction());
}

TEST_P(ExclusiveLockTest, ReleaseInsideTheCallersTransactionFollowsItsOutcome)
{
    ExclusiveLockStore store(db());
    putRow(kA, kBook, { LockKind::BillLock });

    // Outside a transaction it refuses and deletes nothing.
    EXPECT_THROW(store.releaseAllOfInTransaction(kA), platform::Exception);
    EXPECT_EQ(rowCount(), 1);

    db().StartTransaction();
    EXPECT_EQ(store.releaseAllOfInTransaction(kA), 1);
    EXPECT_TRUE(db().InTransaction());
    db().Rollback();
    EXPECT_EQ(held(kA), QStringList { "BILLLOCK" });

    db().StartTransaction();
    store.releaseAllOfInTransaction(kA);
    db().Commit();
    EXPECT_EQ(rowCount(), 0);
}

TEST_P(ExclusiveLockTest, ALockTakenWithoutARowIsOnRecord)
{
    ASSERT_TRUE(take(kA, LockKind::SubLock).taken);
    EXPECT_EQ(held(kA), QStringList { "SUBLOCK" });
    EXPECT_EQ(take(kB, LockKind::SubLock).refusal, QStringLiteral("其他用户正在保存科目，请稍后再试!"));
}

TEST_P(ExclusiveLockTest, WaitingLockIsTakenOnceTheHolderLetsGo)
{
    putRow(kB, kBook, { LockKind::AccShare, LockKind::BillLock });
    int pauses = 0;
    bool inTransactionWhilePausing = false;
    const LockResult r = take(kA, LockKind::BillLock, noSleep(10001, 50, [&] {
        ++pauses;
        inTransactionWhilePausing = inTransactionWhilePausing || db().InTransaction();
        if (pauses == 2) {
            auto other = openAnother();
            ExclusiveLockStore(*other).release(kB, LockKind::BillLock);
        }
    }));
    EXPECT_TRUE(r.taken);
    EXPECT_EQ(pauses, 2);
    EXPECT_FALSE(inTransactionWhilePausing);
    EXPECT_EQ(held(kA), QStringList { "BILLLOCK" });
}

TEST_P(ExclusiveLockTest, WaitingGivesUpAtTheBudget)
{
    putRow(kB, kBook, { LockKind::CredWLock });
    struct Case
    {
        LockKind kind;
        LockKind heldByOther;
        const char *text;
    };
    const Case cases[] = {
        { LockKind::CredWLock, LockKind::CredWLock, "其他用户正在保存凭证，请稍后再试!" },
        { LockKind::BillLock, LockKind::BillLock, "其他用户正在保存单据，请稍后再试!" },
    };
    for (const Case &c : cases) {
        exec(QStringLiteral("delete from ExclusiveLock"));
        putRow(kB, kBook, { c.heldByOther });
        int pauses = 0;
        const LockResult r = take(kA, c.kind, noSleep(10001, 1000, [&] { ++pauses; }));
        EXPECT_FALSE(r.taken);
        EXPECT_EQ(r.refusal, QString::fromUtf8(c.text));
        // 11 pauses of 1000 ms reach 10001 ms.
        EXPECT_EQ(pauses, 11);
        EXPECT_TRUE(held(kA).isEmpty());
    }
}

TEST_P(ExclusiveLockTest, KindNamesIgnoreCase)
{
    EXPECT_EQ(lockKindFromName(QStringLiteral("billlock")), LockKind::BillLock);
    EXPECT_EQ(lockKindFromName(QStringLiteral("PrintStyleLock")), LockKind::PrintStyleLock);
    EXPECT_EQ(lockKindFromName(QStringLiteral("BILL")), std::nullopt);
    EXPECT_EQ(lockKindFromName(QString()), std::nullopt);
}

// Several computers, each on its own connection and thread, ask at the same moment.
TEST_P(ExclusiveLockTest, ExactlyOneOfManyComputersWinsARace)
{
    constexpr int kComputers = 6;
    const LockKind kinds[] = { LockKind::SubLock, LockKind::AccLock, LockKind::CredLock };
    for (LockKind kind : kinds) {
        SCOPED_TRACE(lockColumn(kind).toStdString());
        exec(QStringLiteral("delete from ExclusiveLock"));
        EXPECT_EQ(takeAtOnce(kComputers, QStringLiteral("10.0.1."), [kind](int) { return kind; }), 1);
        EXPECT_EQ(
            scalar(
                QStringLiteral("select count(*) from ExclusiveLock where %1 = 'True'").arg(lockColumn(kind)))
                .toInt(),
            1);
    }
}

// Several registers on one computer take a share at the same moment, with no row yet or
// with a row that must be written afresh (a flag left on it): every take succeeds, and one row
// holding what the share leaves stands. Before, the later takes met the first one's row (a
// duplicate key on PostgreSQL) and their sales were refused.
TEST_P(ExclusiveLockTest, SharesTakenAtOnceFromOneAddressAllSucceed)
{
    constexpr int kRegisters = 8;
    const struct
    {
        const char *name;
        LockKind kind;
        QList<LockKind> left;
        bool row;
        QStringList held;
    } cases[] = {
        { "book share, no row yet", LockKind::AccShare, {}, false, { "ACCSHARE" } },
        { "book share, a flag left on its row", LockKind::AccShare, { LockKind::BillLock }, true, { "ACCSHARE" } },
        { "ledger share, no row yet", LockKind::CredShare, {}, false, { "CREDSHARE" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 3; ++round) {
            exec(QStringLiteral("delete from ExclusiveLock"));
            if (c.row)
                putRow(kA, kBook, c.left);
            EXPECT_EQ(takeAtOnce(kRegisters, kA, [&](int) { return c.kind; }, true), kRegisters);
            EXPECT_EQ(rowCount(), 1);
            EXPECT_EQ(held(kA), c.held);
        }
    }
}

// One computer is inside its take, table lock held, while another takes the
// share: other shares go by, an exclusive holder keeps it out until it ends.
TEST_P(ExclusiveLockTest, SharesPassEachOtherOnlyAnExclusiveHolderKeepsThemOut)
{
    struct Case
    {
        const char *name;
        LockKind holderTakes;
        bool takerHasItsRow; // a till's every save after its first
        bool takerGetsIt;
    };
    const Case cases[] = {
        { "share beside a share, row kept", LockKind::AccShare, true, true },
        { "share beside a share, first save", LockKind::AccShare, false, true },
        { "share beside a voucher share", LockKind::CredShare, true, true },
        { "share behind the exclusive lock", LockKind::AccLock, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SQLite has one writer at a time: a share that must write its row waits there.
        if (isSQLite() && !c.takerHasItsRow && c.takerGetsIt)
            continue;
        exec(QStringLiteral("delete from ExclusiveLock"));
        if (c.takerHasItsRow)
            ASSERT_TRUE(take(kA, LockKind::AccShare).taken);
        std::promise<void> holding;
        std::promise<void> letGo;
        std::future<void> letGoSignal = letGo.get_future();
        LockResult holderGot;
        std::thread holder([&] {
            bool signalled = false;
            try {
                const auto conn = ownConnection();
                ExclusiveLockStore store(*conn);
                store.afterTableLock = [&] {
                    if (signalled)
                        return;
                    signalled = true;
                    holding.set_value();
                    // Bounded, so a taker that waits on this one fails instead of hanging the test.
                    letGoSignal.wait_for(std::chrono::seconds(20));
                };
                holderGot = store.tryTake(kB, kBook, c.holderTakes, ExclusiveLockStore::standardRule(c.holderTakes));
            } catch (const std::exception &e) {
                if (!signalled)
                    holding.set_value();
                holderGot.refusal = QStringLiteral("failed: ") + QString::fromUtf8(e.what());
            } catch (...) {
                if (!signalled)
                    holding.set_value();
                holderGot.refusal = QStringLiteral("failed, not with a std::exception");
            }
        });
        holding.get_future().wait();
        LockResult takerGot;
        bool takerFailed = false;
        std::string takerError;
        if (c.takerGetsIt) {
            // Taken while the other computer is still inside its take.
            try {
                takerGot = take(kA, LockKind::AccShare);
            } catch (const std::exception &e) {
                takerFailed = true;
                ADD_FAILURE() << "the share waited on the other one: " << e.what();
            }
            letGo.set_value();
        } else {
            std::thread taker([&] {
                try {
                    takerGot = take(kA, LockKind::AccShare);
                } catch (const std::exception &e) {
                    takerFailed = true;
                    takerError = e.what();
                } catch (...) {
                    takerFailed = true;
                    takerError = "not a std::exception";
                }
            });
            if (!isSQLite()) {
                // It is seen waiting on the table lock before the holder ends.
                auto other = openAnother();
                bool waiting = false;
                for (int i = 0; i < 2000 && !waiting; ++i) {
                    QSqlQuery q = other->run(QStringLiteral(
                        "select count(*) from pg_stat_activity where datname = current_database() "
                        "and wait_event_type = 'Lock'"));
                    waiting = q.next() && q.value(0).toInt() > 0;
                    if (!waiting)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                EXPECT_TRUE(waiting);
            }
            letGo.set_value();
            taker.join();
        }
        holder.join();
        EXPECT_TRUE(holderGot.taken) << holderGot.refusal.toStdString();
        EXPECT_FALSE(takerFailed) << takerError;
        EXPECT_EQ(takerGot.taken, c.takerGetsIt);
        if (!c.takerGetsIt)
            EXPECT_EQ(takerGot.refusal, QStringLiteral("帐套已被锁定，请稍后再试!"));
        EXPECT_EQ(held(kA), c.takerGetsIt ? QStringList { "ACCSHARE" } : QStringList {});
    }
}

// Shares and one exclusive taker at once: the exclusive lock is never held
// while another computer's share stands, whoever came first.
TEST_P(ExclusiveLockTest, NoShareStandsBesideTheExclusiveLock)
{
    constexpr int kTakers = 6;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        exec(QStringLiteral("delete from ExclusiveLock"));
        EXPECT_NE(takeAtOnce(kTakers, QStringLiteral("10.0.2."),
                      [round](int i) { return i == round ? LockKind::AccLock : LockKind::AccShare; }),
            -1);
        const int exclusive = scalar(QStringLiteral("select count(*) from ExclusiveLock where ACCLOCK = 'True'")).toInt();
        const int rows = rowCount();
        if (exclusive > 0)
            EXPECT_EQ(rows, 1);
        else
            EXPECT_EQ(rows, kTakers - 1);
    }
}

TAVOR_ENGINE_TEST_SUITE(ExclusiveLockTest);

} // namespace
