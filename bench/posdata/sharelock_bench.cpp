// Saves of N registers at once (1, 8, 32), each on its own connection and
// thread: the account book's share lock taken as every save takes it, then the
// bill (header, 3 lines, a payment) written in one transaction. Reports saves
// per second, the longest wait for the share lock and the tries a busy book or
// a slow connection made again; every saved bill is read
// back, every row and column against what was saved. Compare each figure with
// the N = 1 run of the same engine.
// Args: engine (0 SQLite, 1 PostgreSQL with TAVOR_TEST_PG), registers.

#include "corelink/exclusivelock.h"

#include "bench/support/benchsupport.h"
#include "bench/support/rowcheck.h"
#include "bench/support/temporarybook.h"
#include "platform/db/database.h"
#include "platform/db/engineerror.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <atomic>
#include <barrier>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Measures how saving scales when several registers work against one account book at once. Each
// register is a thread with its own two connections, one to the book of locks and one to the
// account book; for each bill it takes the share, then saves. The main thread and the registers
// meet at one barrier twice a pass, first to start and then to finish, and between passes the main
// thread alone reads back what was written. Bills are computed from pass, register and number, so
// the check makes them again instead of being handed them. Retry counts, the first failure and the
// pass number are shared, kept in step by atomics, a mutex and the barrier.
constexpr int kBook = 1;
constexpr int kLines = 3;
const int kBillsEach = benchsupport::smoke() ? 2 : 20;

// The lock rows live in one book and the bills in another, so taking the share and saving a bill
// are separate transactions on separate connections.
struct Fixture
{
    explicit Fixture(Engine engine)
        : concourse(engine, QStringLiteral("tavorbench_locks"), QStringLiteral("dataconcourse"))
        , book(engine, QStringLiteral("tavorbench_saves"), QStringLiteral("accountbook"))
    {
    }
    benchsupport::TemporaryBook concourse;
    benchsupport::TemporaryBook book;
};

// A busy book (SQLite's one writer kept past its busy time-out by a loaded machine) is load,
// not a fault: the till tries again, as a cashier would, and the tries are counted. Bounded, so
// a book that never frees fails the pass instead of hanging it.
template<typename Work>
auto againWhileBusy(std::atomic<qint64> &retries, Work &&work)
{
    QElapsedTimer since;
    since.start();
    for (;;) {
        try {
            // `work` may run several times, so it must leave nothing behind when it throws:
            // saveBill rolls back first. Returning the call directly also serves work that returns
            // nothing.
            return work();
        } catch (const platform::EDBEngineError &e) {
            // Other engine errors leave at once. The ten minutes are looked at only after a failed
            // try, so a try under way is not cut short.
            if (e.errorCode() != platform::DBIERR_DEADLOCK || since.elapsed() > 600000)
                throw;
            ++retries;
        }
    }
}

// A connection the loaded machine could not make within its time-out is load too: tried again
// for up to two minutes and counted. A refused login fails at once.
std::unique_ptr<Database> openWhileSlow(std::atomic<qint64> &retries, const benchsupport::TemporaryBook &b)
{
    QElapsedTimer since;
    since.start();
    for (;;) {
        try {
            // A new Database for each try; the one whose Open threw is destroyed on the way to the
            // handler.
            auto db = std::make_unique<Database>();
            db->setEndpoint(b.endpoint());
            db->Params().setValue(QStringLiteral("DATABASE NAME"), b.name());
            db->Open();
            return db;
        } catch (const platform::EDBEngineError &e) {
            if ((e.errorCode() != platform::DBIERR_SERVERUNREACHABLE && e.errorCode() != platform::DBIERR_NOFREECONNECTION)
                || since.elapsed() > 120000)
                throw;
            ++retries;
        }
    }
}

benchsupport::PerEngine<Fixture> fixtures([](Engine engine) { return std::make_unique<Fixture>(engine); });

// One bill as it is saved, amounts in ten-thousandths.
struct Bill
{
    QString code;
    int till = 0;
    int operatorId = 0;
    QDateTime time;
    // Quantities and prices are both scaled by 10000, so their product is scaled twice and
    // lineAmount divides once. Integer division cuts the rest: 12500 * 12382 / 10000 gives 15477,
    // that is 1.5477.
    qint64 lineQty[kLines] {};
    qint64 linePrice[kLines] {};
    int lineCommodity[kLines] {};

    qint64 lineAmount(int i) const { return lineQty[i] * linePrice[i] / 10000; }
    // Adds lines already cut to four decimals, so the total equals the sum of its line amounts.
    // Register 0, bill 1: 15477 + 27875 + 40287 = 83639, or 8.3639.
    qint64 amount() const
    {
        qint64 sum = 0;
        for (int i = 0; i < kLines; ++i)
            sum += lineAmount(i);
        return sum;
    }
};

// Distinct in every column for each pass, till and bill; prices with four decimals.
Bill billFor(int pass, int till, int n)
{
    Bill b;
    // Pass 3, register 7, bill 12 gives S000003T007N0012. The zero padding makes text order the
    // same as number order, which the check relies on when it compares rows sorted by code.
    b.code = QStringLiteral("S%1T%2N%3").arg(pass, 6, 10, QLatin1Char('0')).arg(till, 3, 10, QLatin1Char('0')).arg(n, 4, 10, QLatin1Char('0'));
    b.till = 100 + till;
    b.operatorId = 1 + (pass + n) % 7;
    // Day from the bill, minute from the register, milliseconds from the pass: the same bill falls
    // on 13 December at 08:07:12.003. A column that lost its milliseconds would show in the check.
    b.time = QDateTime(QDate(2026, 12, 1).addDays(n % 28), QTime(8, 0).addSecs(till * 60 + n).addMSecs(pass % 1000));
    for (int i = 0; i < kLines; ++i) {
        b.lineCommodity[i] = 1 + (till * 31 + n * 7 + i) % 997;
        b.lineQty[i] = 10000 * (1 + i) + (n % 3) * 2500; // 1, 1.25, 1.5 ...
        b.linePrice[i] = 12345 + 101 * till + 37 * n + 7 * i; // 1.2345 ...
    }
    return b;
}

QVariant money(qint64 tenThousandths)
{
    // Bound as text with exactly four decimals, 83639 as "8.3639", while the check expects the
    // same integer.
    return QString::number(double(tenThousandths) / 10000.0, 'f', 4);
}

void saveBill(Database &book, const Bill &b)
{
    // Outside the try: if starting fails there is no transaction of this bill to roll back.
    book.StartTransaction();
    try {
        book.execSQL(QStringLiteral("insert into PosComputerBill (billid, bilLevelCode, ComputerNoid, StoreID, filialeid, billtime, "
                                    "OperatorID, classid, returntag, amount, VIPID) values (0, :c, :till, 1, 1, :t, :op, 1, 1, :a, 0)"),
            { { QStringLiteral("c"), b.code }, { QStringLiteral("till"), b.till }, { QStringLiteral("t"), b.time },
                { QStringLiteral("op"), b.operatorId }, { QStringLiteral("a"), money(b.amount()) } });
        for (int i = 0; i < kLines; ++i)
            book.execSQL(QStringLiteral("insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, UnitID, UnitQty, "
                                        "UnitPrice, amount, price) values (0, :c, :i, :com, :com, :q, :p, :q, :p)"),
                { { QStringLiteral("c"), b.code }, { QStringLiteral("i"), i + 1 }, { QStringLiteral("com"), b.lineCommodity[i] },
                    { QStringLiteral("q"), money(b.lineQty[i]) }, { QStringLiteral("p"), money(b.linePrice[i]) } });
        book.execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid, card) "
                                    "values (0, :c, 1, :a, 1, :card)"),
            { { QStringLiteral("c"), b.code }, { QStringLiteral("a"), money(b.amount()) }, { QStringLiteral("card"), b.code.right(6) } });
        book.Commit();
    } catch (...) {
        // The failure may have ended the transaction already, so it is rolled back only when still
        // open. The error then goes on to the caller, where againWhileBusy decides whether to save
        // the bill again.
        if (book.InTransaction())
            book.Rollback();
        throw;
    }
}

using benchsupport::Expected;

// Every bill of the pass, every row and column, as saved, and nothing else of the pass; each
// register holding its share. Empty when all hold, else the first difference.
QString checkPass(const Database &book, const Database &concourse, int pass, int registers)
{
    std::vector<benchsupport::ExpectedRow> bills, lines, payments;
    // Codes sort by register, then bill: the order they are made in here.
    for (int till = 0; till < registers; ++till) {
        for (int n = 0; n < kBillsEach; ++n) {
            const Bill b = billFor(pass, till, n);
            const Expected code = Expected::text(b.code);
            // Values stand in the order of the columns selected below, with billid last; a column
            // moved in one must move in the other.
            bills.push_back({ code, Expected::integer(b.till), Expected::integer(1), Expected::integer(1),
                Expected::dateTime(b.time), Expected::integer(b.operatorId), Expected::integer(1), Expected::integer(1),
                Expected::decimal(b.amount()), Expected::integer(0), Expected::integer(0) });
            for (int i = 0; i < kLines; ++i)
                lines.push_back({ code, Expected::integer(i + 1), Expected::integer(b.lineCommodity[i]),
                    Expected::integer(b.lineCommodity[i]), Expected::decimal(b.lineQty[i]), Expected::decimal(b.linePrice[i]),
                    Expected::decimal(b.lineQty[i]), Expected::decimal(b.linePrice[i]), Expected::integer(0) });
            payments.push_back({ code, Expected::integer(1), Expected::decimal(b.amount()), Expected::integer(1),
                Expected::text(b.code.right(6)), Expected::integer(0) });
        }
    }
    // Only %1 is replaced; the last % stays as the wildcard of `like`. Pass 3 gives S000003T%,
    // which leaves out the bills earlier passes left in the book.
    const BoundValues ofPass { { QStringLiteral("p"), QStringLiteral("S%1T%").arg(pass, 6, 10, QLatin1Char('0')) } };
    const QString wrong = benchsupport::tablesDiffer(book,
        { { "PosComputerBill", "select bilLevelCode, ComputerNoid, StoreID, filialeid, billtime, OperatorID, classid, returntag, "
              "amount, VIPID, billid from PosComputerBill where bilLevelCode like :p order by bilLevelCode", bills },
            { "PosComputerBillDetail", "select bilLevelCode, itemno, Commodityid, UnitID, UnitQty, UnitPrice, amount, price, billid "
              "from PosComputerBillDetail where bilLevelCode like :p order by bilLevelCode, itemno", lines },
            { "MoneyDetail", "select bilLevelCode, ItemNO, amount, Paytypeid, card, billid from MoneyDetail "
              "where bilLevelCode like :p order by bilLevelCode, ItemNO", payments } },
        ofPass);
    if (!wrong.isEmpty())
        return wrong;
    // Each register holds its share, and nothing else.
    for (int till = 0; till < registers; ++till) {
        // The store wants a Database it may change, hence the cast; only rowOf is called on it.
        // The name must be built just as the register's thread builds its own.
        const std::optional<corelink::LockRow> row = corelink::ExclusiveLockStore(const_cast<Database &>(concourse))
                                                         .rowOf(QStringLiteral("10.9.0.%1").arg(till));
        if (!row)
            return QStringLiteral("register %1 holds no lock row").arg(till);
        // No register gives its share up after a save, so it must still be there once the pass is
        // over.
        if (row->book != kBook || !row->holds(corelink::LockKind::AccShare) || row->holds(corelink::LockKind::AccLock))
            return QStringLiteral("register %1 holds book %2%3%4, not book %5's share alone")
                .arg(till)
                .arg(row->book)
                .arg(row->holds(corelink::LockKind::AccShare) ? QStringLiteral(" with its share") : QStringLiteral(" without its share"))
                .arg(row->holds(corelink::LockKind::AccLock) ? QStringLiteral(" and its exclusive lock") : QString())
                .arg(kBook);
    }
    return {};
}

void BM_SavesAtOnce(benchmark::State &state)
{
    const Engine engine = benchsupport::engineOf(state);
    const int registers = int(state.range(1));
    Fixture &f = fixtures.get(engine);
    // Static, so it counts on through all sizes and engines: a code used twice in one book would
    // mix an earlier run's rows into the check.
    static int pass = 0;

    // One more than the registers, for the main thread: 8 registers make 9 arrivals.
    std::barrier go(registers + 1);
    std::atomic<bool> stop { false };
    std::atomic<int> failures { 0 };
    std::atomic<qint64> busyRetries { 0 };
    std::atomic<qint64> connectRetries { 0 };
    std::mutex failureMutex;
    QString firstFailure;
    // One slot for each register, written by its own thread alone and read after the joins, so it
    // needs no lock.
    std::vector<qint64> longestWaitNs(size_t(registers), 0);
    // A plain int: written before the first barrier of a pass and read by the registers only
    // between the two, so the barrier orders the accesses.
    int thisPass = 0;
    std::vector<std::thread> tills;
    for (int till = 0; till < registers; ++till) {
        // `till` is copied because the loop changes it; the rest is by reference and must outlive
        // the threads, which the joins at the end ensure.
        tills.emplace_back([&, till] {
            auto open = [&](const benchsupport::TemporaryBook &b) { return openWhileSlow(connectRetries, b); };
            std::unique_ptr<Database> concourse;
            std::unique_ptr<Database> book;
            try {
                // Opened in the thread itself, since a Qt SQL connection may be used only by the
                // thread that created it.
                concourse = open(f.concourse);
                book = open(f.book);
            } catch (const std::exception &e) {
                ++failures;
                std::lock_guard lock(failureMutex);
                if (firstFailure.isEmpty())
                    firstFailure = QStringLiteral("register %1 could not connect: %2").arg(till).arg(QString::fromUtf8(e.what()));
            }
            const QString me = QStringLiteral("10.9.0.%1").arg(till);
            const corelink::LockConflictRule rule = corelink::ExclusiveLockStore::standardRule(corelink::LockKind::AccShare);
            for (;;) {
                go.arrive_and_wait();
                // Read straight after the barrier, so a register leaves only at the start of a
                // pass and none is left waiting for it at the second barrier.
                if (stop)
                    break;
                // A register that could not connect does no work but still arrives at both
                // barriers; if it ended instead, the others would wait for ever.
                if (concourse && book) {
                    // Declared outside the try, so that the handler can name the bill and the step
                    // it stopped at.
                    int n = 0;
                    const char *step = "took no share";
                    try {
                        corelink::ExclusiveLockStore store(*concourse);
                        for (; n < kBillsEach; ++n) {
                            step = "took no share";
                            QElapsedTimer waited;
                            // Started before the first try, so the wait includes every retry of a
                            // busy book.
                            waited.start();
                            const corelink::LockResult share = againWhileBusy(busyRetries,
                                [&] { return store.tryTake(me, kBook, corelink::LockKind::AccShare, rule); });
                            longestWaitNs[size_t(till)] = std::max(longestWaitNs[size_t(till)], waited.nsecsElapsed());
                            // A refusal is an answer, not a busy book: it is not tried again, and
                            // it ends this register's pass with its remaining bills unsaved.
                            if (!share.taken)
                                throw std::runtime_error("refused: '" + share.refusal.toStdString() + "'");
                            step = "did not save";
                            againWhileBusy(busyRetries, [&] { saveBill(*book, billFor(thisPass, till, n)); });
                        }
                    } catch (const std::exception &e) {
                        ++failures;
                        std::lock_guard lock(failureMutex);
                        if (firstFailure.isEmpty())
                            firstFailure = QStringLiteral("register %1 %2 for bill %3: %4")
                                               .arg(till)
                                               .arg(QLatin1String(step))
                                               .arg(billFor(thisPass, till, n).code, QString::fromUtf8(e.what()));
                    }
                }
                // Reached after a failure too, as the exception is caught above.
                go.arrive_and_wait();
            }
        });
    }

    qint64 saves = 0;
    double seconds = 0;
    for (auto _ : state) {
        thisPass = ++pass;
        QElapsedTimer clock;
        clock.start();
        go.arrive_and_wait(); // the registers save
        go.arrive_and_wait(); // all are done
        seconds += double(clock.nsecsElapsed()) / 1e9;
        saves += qint64(registers) * kBillsEach;
        state.PauseTiming();
        // A register's own error says more than the missing rows it causes, so it is reported in
        // place of the check. The registers are waiting at the next barrier by now, so nothing is
        // written while the books are read.
        const QString wrong = failures > 0 ? firstFailure : checkPass(f.book.db(), f.concourse.db(), thisPass, registers);
        state.ResumeTiming();
        if (!benchsupport::did(state, wrong.isEmpty(), qPrintable(QStringLiteral("saves went wrong: ") + wrong)))
            break;
    }
    // Set before arriving, so the registers see it on release. They stand at the first barrier
    // here even after a break, since each pass goes through both.
    stop = true;
    go.arrive_and_wait();
    for (std::thread &t : tills)
        t.join();
    qint64 longest = 0;
    for (qint64 ns : longestWaitNs)
        longest = std::max(longest, ns);
    // Passes of 8 registers with 20 bills are 160 saves each; at half a second a pass that is 320
    // per second.
    state.counters["saves_per_s"] = seconds > 0 ? double(saves) / seconds : 0;
    state.counters["longest_lock_wait_ms"] = double(longest) / 1e6;
    state.counters["busy_retries"] = double(busyRetries.load());
    state.counters["connect_retries"] = double(connectRetries.load());
}

// Real time, because the work is done in the registers' threads and the main thread's processor
// time would miss it.
BENCHMARK(BM_SavesAtOnce)
    ->Apply([](benchmark::internal::Benchmark *b) {
        b->ArgNames({ "engine", "registers" });
        benchsupport::enginesAndSizes(b, { 1, 8, 32 });
    })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(5));

} // namespace
