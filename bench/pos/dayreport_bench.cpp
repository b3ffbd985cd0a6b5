// The cashier's day report while on line, over a register database holding a day's bills and
// cash movements of which the account book holds every other one too (sent, the local copy
// still here): each local record is looked up on the server, so it counts once. Measured at
// two sizes to show how that cost grows, beside the same report read from the register's
// database alone (no look-ups), which it is measured against. And the same day with 4,500 bills
// made without identity waiting on the register besides, half of them booked already under
// other codes by older releases' uploads (without identity, or with one from values), against
// the same day without them: each is looked for among its till's bills at its moment.
// Args: engine of the account book (0 SQLite, 1 PostgreSQL when TAVOR_TEST_PG is set), bills.

#include "pos/data/billonserver.h"
#include "pos/frontend/sale/dayreport.h"

#include "bench/support/benchsupport.h"
#include "bench/support/temporarybook.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <array>
#include <memory>
#include <vector>

using corelink::Currency;
using namespace platform;

namespace {

// Cash movements (a quarter as many as bills) and bound amounts by the benchmarks' one rule.
using benchsupport::movementIn;
using benchsupport::movementOut;
using benchsupport::movementUid;
using benchsupport::tenThousandths;

const QDate kDay(2026, 12, 16);
constexpr int kCashier = 7;

// Bill b: a return every tenth, an older bill without identity every fourth (the server tells
// it by its till, amount, time and line), paid by cash, cheque or card in turn.
QString billCode(int b)
{
    return QStringLiteral("2612160100%1").arg(b, 10, 10, QLatin1Char('0'));
}
int returnTag(int b)
{
    return b % 10 == 0 ? 2 : 1;
}
qint64 billAmount(int b) // ten-thousandths
{
    return 12345 + (b % 97) * 10013;
}
int payType(int b)
{
    return 1 + b % 3;
}
QVariant billUid(int b)
{
    return b % 4 == 0 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("bill-%1").arg(b));
}
QDateTime billTime(int b)
{
    return QDateTime(kDay, benchsupport::ownTime(b));
}

void addBill(Database &db, int b)
{
    const QString code = billCode(b);
    db.execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, filialeid, StoreID, billtime, "
                              "OperatorID, classid, returntag, Discountount, amount, VIPID, BillUid) values "
                              "(:c, 0, 1, 1, 1, :t, :o, 1, :r, 1, :a, 0, :u)"),
               {{QStringLiteral("c"), code}, {QStringLiteral("t"), billTime(b)}, {QStringLiteral("o"), kCashier},
                {QStringLiteral("r"), returnTag(b)}, {QStringLiteral("a"), tenThousandths(billAmount(b))},
                {QStringLiteral("u"), billUid(b)}});
    db.execSQL(QStringLiteral("insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, UnitID, UnitQty, "
                              "UnitPrice, amount, price, Discountount) values (0, :c, 1, :g, 1, 1, :p, 1, :p, 1)"),
               {{QStringLiteral("c"), code}, {QStringLiteral("g"), 1 + b % 50}, {QStringLiteral("p"), tenThousandths(billAmount(b))}});
    db.execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid) values (0, :c, 1, :a, :t)"),
               {{QStringLiteral("c"), code}, {QStringLiteral("a"), tenThousandths(billAmount(b))}, {QStringLiteral("t"), payType(b)}});
}

void addMovement(Database &db, int m)
{
    db.execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, outcash, OperatorID, Operator, CashUid) values "
                              "(0, :t, :i, :o, :c, '收款员', :u)"),
               {{QStringLiteral("t"), billTime(m)}, {QStringLiteral("i"), tenThousandths(movementIn(m))},
                {QStringLiteral("o"), tenThousandths(movementOut(m))}, {QStringLiteral("c"), kCashier}, {QStringLiteral("u"), movementUid(m)}});
}

// Waiting bill w (from 1), made without identity, of the cashier's till at a moment no other
// bill has, paid in cash; the account book holds every second one under another code (its
// upload renumbered it), without identity (w % 4 == 2) or with a name-based one from its values
// (w % 4 == 0).
QString waitingCode(int w)
{
    return QStringLiteral("2612160200%1").arg(w, 10, 10, QLatin1Char('0'));
}
QString waitingCodeThere(int w)
{
    return QStringLiteral("2612160300%1").arg(w, 10, 10, QLatin1Char('0'));
}
bool waitingBooked(int w)
{
    return w % 2 == 0;
}
qint64 waitingAmount(int w)
{
    return 20000 + (w % 89) * 10007;
}
QDateTime waitingTime(int w)
{
    return QDateTime(kDay, benchsupport::ownTime(1000000 + w));
}
int waitingBills()
{
    return benchsupport::smoke() ? 90 : benchsupport::scaled(4500);
}

void addWaitingBill(Database &db, int w, bool server)
{
    const QString code = server ? waitingCodeThere(w) : waitingCode(w);
    const QVariant uid = server && w % 4 == 0
        ? QVariant(QUuid::createUuidV5(QUuid(QStringLiteral("b3a0e7d2-4c19-4f86-a5d1-7e2c90f4b618")), waitingCode(w)).toString(QUuid::WithoutBraces))
        : QVariant(QMetaType(QMetaType::QString));
    db.execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, filialeid, StoreID, billtime, "
                              "OperatorID, classid, returntag, Discountount, amount, VIPID, BillUid) values "
                              "(:c, 0, 1, 1, 1, :t, :o, 1, 1, 1, :a, 0, :u)"),
               {{QStringLiteral("c"), code}, {QStringLiteral("t"), waitingTime(w)}, {QStringLiteral("o"), kCashier},
                {QStringLiteral("a"), tenThousandths(waitingAmount(w))}, {QStringLiteral("u"), uid}});
    db.execSQL(QStringLiteral("insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, UnitID, UnitQty, "
                              "UnitPrice, amount, price, Discountount) values (0, :c, 1, :g, 1, 1, :p, 1, :p, 1)"),
               {{QStringLiteral("c"), code}, {QStringLiteral("g"), 1 + w % 50}, {QStringLiteral("p"), tenThousandths(waitingAmount(w))}});
    db.execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid) values (0, :c, 1, :a, 1)"),
               {{QStringLiteral("c"), code}, {QStringLiteral("a"), tenThousandths(waitingAmount(w))}});
}

// The figures the report must give: every bill and movement once, from the integers above.
std::array<Currency, posfront::DayFigureCount> expectedFigures(int bills, int waiting)
{
    std::array<Currency, posfront::DayFigureCount> f {};
    for (int w = 1; w <= waiting; ++w)
        for (const posfront::DayFigure figure : {posfront::dfSales, posfront::dfGathering, posfront::dfCash})
            f[figure] += Currency::fromRaw(waitingAmount(w));
    for (int b = 1; b <= bills; ++b) {
        const Currency amount = Currency::fromRaw(returnTag(b) == 1 ? billAmount(b) : -billAmount(b));
        f[posfront::dfSales] += amount;
        f[posfront::dfGathering] += amount;
        f[payType(b) == 1 ? posfront::dfCash : payType(b) == 2 ? posfront::dfCheque : posfront::dfCredit] += amount;
    }
    for (int m = 1; m <= bills / 4; ++m) {
        f[posfront::dfInCash] += Currency::fromRaw(movementIn(m));
        f[posfront::dfOutCash] += Currency::fromRaw(movementOut(m));
    }
    return f;
}

// The register's database holds every record of the day, the account book every even one;
// with `waiting`, the waiting bills besides.
struct Fixture
{
    Fixture(Engine engine, bool withWaiting)
        : local(Engine::SQLite, QStringLiteral("TavorPos"), QStringLiteral("tavorpos"))
        , book(engine, withWaiting ? QStringLiteral("tavorbench_dayreport_waiting") : QStringLiteral("tavorbench_dayreport"),
              QStringLiteral("accountbook"))
        , waiting(withWaiting ? waitingBills() : 0)
    {
    }

    void fill(int n)
    {
        if (bills == n)
            return;
        for (Database *db : {&local.db(), &book.db()}) {
            db->StartTransaction();
            for (const char *table : {"MoneyDetail", "PosComputerBillDetail", "PosComputerBill", "TurnoverCash"})
                db->execSQL(QStringLiteral("delete from ") + QLatin1String(table));
            for (int b = 1; b <= n; ++b)
                if (db == &local.db() || b % 2 == 0)
                    addBill(*db, b);
            for (int m = 1; m <= n / 4; ++m)
                if (db == &local.db() || m % 2 == 0)
                    addMovement(*db, m);
            for (int w = 1; w <= waiting; ++w)
                if (db == &local.db() || waitingBooked(w))
                    addWaitingBill(*db, w, db == &book.db());
            db->Commit();
        }
        bills = n;
    }

    benchsupport::TemporaryBook local;
    benchsupport::TemporaryBook book;
    const int waiting;
    int bills = -1;
};

benchsupport::PerEngine<Fixture> fixtures([](Engine engine) { return std::make_unique<Fixture>(engine, false); });
benchsupport::PerEngine<Fixture> withWaiting([](Engine engine) { return std::make_unique<Fixture>(engine, true); });

// Empty when every figure is the expected one; else the first that is not.
QString figuresDiffer(const posfront::DayReport &report, int bills, int waiting)
{
    if (!report.errors.isEmpty())
        return report.errors.join(u'\n');
    const auto expected = expectedFigures(bills, waiting);
    for (int f = 0; f < posfront::DayFigureCount; ++f) {
        if (!report.figures[f] || *report.figures[f] != expected[size_t(f)])
            return QStringLiteral("%1 %2, not %3")
                .arg(posfront::DayFigureCaption(f), posfront::DayFigureText(report.figures[f]), posfront::DayFigureText(expected[size_t(f)]));
    }
    return {};
}

// Empty when the book is found holding exactly the waiting bills it was given.
QString waitingFoundDiffer(Fixture &f)
{
    QStringList wrong;
    for (int w = 1; w <= f.waiting; ++w)
        if (posdata::serverHoldsLocalBill(f.book.db(), f.local.db(), waitingCode(w)) != waitingBooked(w))
            wrong << waitingCode(w);
    return wrong.isEmpty() ? QString() : QStringLiteral("found wrongly: ") + wrong.mid(0, 5).join(u' ');
}

void run(benchmark::State &state, bool onLine, benchsupport::PerEngine<Fixture> &fixture = fixtures)
{
    Fixture &f = fixture.get(state);
    const int bills = int(state.range(1));
    f.fill(bills);
    const QString foundWrongly = waitingFoundDiffer(f);
    if (!benchsupport::did(state, foundWrongly.isEmpty(), qPrintable(foundWrongly)))
        return;
    for (auto _ : state) {
        const posfront::DayReport report
            = posfront::ComputeDayReport(onLine ? &f.book.db() : nullptr, &f.local.db(), kCashier, kDay);
        state.PauseTiming();
        const QString wrong = figuresDiffer(report, bills, f.waiting);
        state.ResumeTiming();
        if (!benchsupport::did(state, wrong.isEmpty(), qPrintable(wrong)))
            break;
    }
    state.counters["bills"] = bills;
    state.counters["movements"] = bills / 4;
    state.counters["waiting"] = f.waiting;
    state.SetItemsProcessed(state.iterations() * bills);
}

void BM_DayReportOnLine(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_DayReportLocalOnly");
    run(state, true);
}

void BM_DayReportLocalOnly(benchmark::State &state)
{
    run(state, false);
}

void BM_DayReportWithWaitingBills(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_DayReportOnLine");
    run(state, true, withWaiting);
}

void sizes(benchmark::internal::Benchmark *b)
{
    // Ten times the records: the look-ups' share grows as the records do, nothing faster.
    benchsupport::enginesAndSizes(b, benchsupport::smoke() ? std::vector<int64_t> {40, 80} : std::vector<int64_t> {200, 2000});
}

} // namespace

BENCHMARK(BM_DayReportLocalOnly)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(5));
BENCHMARK(BM_DayReportOnLine)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(5));
BENCHMARK(BM_DayReportWithWaitingBills)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(5));
