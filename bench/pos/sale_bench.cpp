// Scan to line on a catalogue of 100,000 commodities (look-up, line added,
// totals refreshed, no window) on SQLite and, with TAVOR_TEST_PG, PostgreSQL,
// each fresh from a bulk load (no statistics) and analysed; the catalogue query
// alone is the baseline. Saving a 20-line bill on the account book. Each
// reports p50 and p99 of the single runs in microseconds.

#include "pos/frontend/sale/billsaving.h"
#include "pos/frontend/sale/salecontroller.h"

#include "pos/data/billcode.h"
#include "pos/data/localprocedures.h"
#include "pos/data/posglobals.h"

#include "corelink/units.h"
#include "platform/db/database.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include "bench/support/benchsupport.h"
#include "bench/support/rowcheck.h"
#include "bench/support/temporarybook.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace {

const int kCommodities = benchsupport::scaled(100000);

class QuietHost : public posfront::SaleHost
{
public:
    void runElsewhere(int) override {}
};

class NoKeys : public posfront::KeyTable
{
public:
    std::optional<int> functionForKey(int) override { return std::nullopt; }
};

// The account book or the register's own database, of its schema.
std::unique_ptr<benchsupport::TemporaryBook> saleDatabase(platform::Engine engine, const QString &alias,
                                                          const QString &schema)
{
    const QString name = QStringLiteral("bench_sale_%1").arg(schema);
    return std::make_unique<benchsupport::TemporaryBook>(engine, name, schema, alias);
}

QString commodityCode(int i)
{
    return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Units per base unit of commodity i's unit: the price per base unit is the unit's price
// divided by it, exact in ten-thousandths for every price here.
int catalogueRate(int i)
{
    static const int rates[] = { 1, 2, 4, 5 };
    return rates[i % 4];
}

// One statement per table, the numbers made by the engine. On PostgreSQL
// autovacuum is kept off these tables, so "fresh" stays without statistics.
void fillCatalogue(platform::Database &db)
{
    if (db.engine() == platform::Engine::PostgreSQL) {
        for (const char *table : { "Commodity", "CommodityUnit", "CommodityDiscountountDetail" })
            db.execSQL(QStringLiteral("alter table %1 set (autovacuum_enabled = false)").arg(QLatin1String(table)));
    }
    const QString numbers = db.engine() == platform::Engine::PostgreSQL
        ? QStringLiteral("select generate_series(1, %1) as i").arg(kCommodities)
        : QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) select i from n").arg(kCommodities);
    const QString pad = db.engine() == platform::Engine::PostgreSQL ? QStringLiteral("lpad(cast(i as text), 6, '0')")
                                                                      : QStringLiteral("substr('000000' || i, -6, 6)");
    db.execSQL(QStringLiteral("insert into Commodity (CommodityID, Code, Abbreviation, Name, Closed, CostMeansTypeID, Factory, Spec, StorePlace) "
                              "select i, 'C' || %1, 'Abbr' || i, 'Commodity ' || i, 'F', 1, 'Maker' || (i %% 7), 'Spec' || (i %% 11), "
                              "'A' || (i %% 13) from (%2) s")
                   .arg(pad, numbers).replace(QStringLiteral("%%"), QStringLiteral("%")));
    db.execSQL(QStringLiteral("insert into CommodityUnit (UnitID, CommodityID, UnitName, Rate, BarCode, SPrice) "
                              "select i, i, 'pc' || (i %% 4), case i %% 4 when 0 then 1 when 1 then 2 when 2 then 4 else 5 end, "
                              "'69' || %1, 1 + (i %% 500) * 0.25 from (%2) s")
                   .arg(pad, numbers).replace(QStringLiteral("%%"), QStringLiteral("%")));
}

void report(benchmark::State &state, std::vector<double> &us)
{
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, size_t(double(us.size()) * 0.99))];
}

// Each engine, with the catalogue as a bulk load leaves it (analysed 0) and
// after ANALYZE (analysed 1).
void enginesAndStatistics(benchmark::internal::Benchmark *b)
{
    b->ArgNames({ "engine", "analysed" });
    benchsupport::enginesAndSizes(b, { 0, 1 });
}

// The price of commodity i as fillCatalogue writes it, in cents.
qint64 catalogueCents(int i)
{
    return 100 + (i % 500) * 25;
}

// A number held in a double, in ten-thousandths.
qint64 tenThousandths(double v)
{
    return std::llround(v * 10000);
}

// What a line is expected to hold, every field the scan stores.
struct ExpectedLine
{
    int sequence;
    int commodity;
    QString code, name, unitName, batch, factory, spec, storePlace;
    int unit;
    qint64 rate, qty, unitPrice, basePrice; // ten-thousandths
};

// Where `l` differs from `e`, the first field; empty when it holds every one.
QString lineDiffers(const posfront::SaleLine &l, const ExpectedLine &e)
{
    const auto number = [](const char *field, qint64 had, qint64 want) {
        return had == want ? QString()
                           : QStringLiteral("%1 %2, not %3")
                                 .arg(QLatin1String(field), benchsupport::fourDecimals(had), benchsupport::fourDecimals(want));
    };
    const auto integer = [](const char *field, qint64 had, qint64 want) {
        return had == want ? QString() : QStringLiteral("%1 %2, not %3").arg(QLatin1String(field)).arg(had).arg(want);
    };
    const auto text = [](const char *field, const QString &had, const QString &want) {
        return had == want ? QString() : QStringLiteral("%1 '%2', not '%3'").arg(QLatin1String(field), had, want);
    };
    for (const QString &wrong : { integer("SEQU", l.SEQU, e.sequence), integer("COMMODITYID", l.COMMODITYID, e.commodity),
             text("CODE", l.CODE, e.code), text("NAME", l.NAME, e.name), integer("UNITID", l.UNITID, e.unit),
             number("UNITRATE", tenThousandths(l.UNITRATE), e.rate), text("UNITNAME", l.UNITNAME, e.unitName),
             number("UNITQTY", tenThousandths(l.UNITQTY), e.qty), number("UNITPRICE", tenThousandths(l.UNITPRICE), e.unitPrice),
             number("QUANTITY", tenThousandths(l.QUANTITY), e.qty * e.rate / 10000),
             number("SPRICE", tenThousandths(l.SPRICE), e.basePrice), number("DiscountOUNT", tenThousandths(l.DiscountOUNT), 10000),
             text("BATCHCODE", l.BATCHCODE, e.batch), text("Factory", l.Factory, e.factory), text("Spec", l.Spec, e.spec),
             text("StorePlace", l.StorePlace, e.storePlace), text("TRADEMARK", l.TRADEMARK, QString()),
             text("APPROVALNO", l.APPROVALNO, QString()), text("PHYSICTYPE", l.PHYSICTYPE, QString()) })
        if (!wrong.isEmpty())
            return QStringLiteral("line %1: %2").arg(l.SEQU).arg(wrong);
    return {};
}

// Line `sequence` as a scan of commodity i of the catalogue makes it.
ExpectedLine catalogueLine(int i, int sequence)
{
    const qint64 price = catalogueCents(i) * 100;
    return { sequence, i, commodityCode(i),
        posdata::bPosClientCommodityName ? QStringLiteral("Commodity %1").arg(i) : QStringLiteral("Abbr%1").arg(i),
        QStringLiteral("pc%1").arg(i % 4), QString(), QStringLiteral("Maker%1").arg(i % 7), QStringLiteral("Spec%1").arg(i % 11),
        QStringLiteral("A%1").arg(i % 13), i, catalogueRate(i) * 10000, 10000, price, price / catalogueRate(i) };
}

void scanToLine(benchmark::State &state, bool queryOnly)
{
    const platform::Engine engine = benchsupport::engineOf(state);
    corelink::UnitScope units;
    posdata::registerLocalProcedures();
    const auto local = saleDatabase(engine, posdata::dbLocalAlias(), QStringLiteral("tavorpos"));
    fillCatalogue(local->db());
    if (state.range(1) == 1)
        local->db().execSQL(QStringLiteral("ANALYZE"));
    posdata::bOnline = false;
    QuietHost host;
    NoKeys keys;
    posfront::SaleController controller(host, keys);
    controller.lookup.local = &local->db();
    // A register sells under a bill code; without one every scan is refused before the look-up.
    const QString savedCode = posdata::asBillCode;
    posdata::asBillCode = QStringLiteral("00100100120261215001");
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(1, kCommodities);
    std::vector<double> us;
    QElapsedTimer clock;
    qint64 dueCents = 0; // the bill's amount due, summed here from the catalogue's prices
    for (auto _ : state) {
        const int picked = pick(random);
        const QString code = commodityCode(picked);
        clock.start();
        if (queryOnly) {
            const posdata::SqlCall call = posdata::FetchCommmodityDataCall(engine, code, QStringLiteral("F"), QDate::currentDate());
            QSqlQuery q = posdata::runSqlCall(local->db(), call);
            const bool found = q.next() && q.value(QStringLiteral("CommodityCode")).toString() == code
                && std::llround(q.value(QStringLiteral("UnitPRICE")).toDouble() * 100) == catalogueCents(picked);
            if (!benchsupport::did(state, found, "the catalogue query did not find the scanned commodity at its price"))
                break;
        } else {
            const size_t lines = controller.bill.lines.size();
            controller.EnterCommodity(code);
            // One line more, holding the commodity scanned as the catalogue has it (its price
            // per base unit too), and the amount due grown by its price.
            dueCents += catalogueCents(picked);
            const QString wrong = controller.bill.lines.size() != lines + 1
                ? QStringLiteral("the scan of %1 made %2 lines of %3").arg(code).arg(controller.bill.lines.size()).arg(lines)
                : lineDiffers(controller.bill.lines.back(), catalogueLine(picked, int(lines) + 1));
            const bool due = controller.bill.dAmountDue == corelink::Currency::fromRaw(dueCents * 100);
            if (!benchsupport::did(state, wrong.isEmpty() && due,
                    (wrong.isEmpty() ? QStringLiteral("the amount due is not the sum of the scanned prices") : wrong)
                        .toUtf8()
                        .constData()))
                break;
        }
        us.push_back(double(clock.nsecsElapsed()) / 1000.0);
        if (controller.bill.lines.size() >= 90) {
            state.PauseTiming();
            controller.bill.reset();
            dueCents = 0;
            state.ResumeTiming();
        }
    }
    posdata::asBillCode = savedCode;
    report(state, us);
}

// The catalogue query alone: the yardstick of scan to line.
void BM_CatalogueQuery(benchmark::State &state)
{
    scanToLine(state, true);
}
void BM_ScanToLine(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_CatalogueQuery");
    scanToLine(state, false);
}
BENCHMARK(BM_CatalogueQuery)->Apply(enginesAndStatistics)->Unit(benchmark::kMicrosecond)->Iterations(benchsupport::iterations(3000));
BENCHMARK(BM_ScanToLine)->Apply(enginesAndStatistics)->Unit(benchmark::kMicrosecond)->Iterations(benchsupport::iterations(3000));

// Line i (from 1) of the saved bill: its own commodity, unit, rate, quantity, price (in cents)
// and batch code (code-like: leading zeros). Every line has one: a line without is written NULL
// on SQLite but '' on PostgreSQL (the sale binds an empty text), so the two books differ there.
constexpr int kSavedLines = 20;

int savedCommodity(int i)
{
    return 100 + 3 * i;
}

int savedUnit(int i)
{
    return 1000 + 7 * i;
}

int savedRate(int i)
{
    return catalogueRate(i);
}

int savedQty(int i)
{
    return 1 + i % 3;
}

qint64 linePriceCents(int i)
{
    return 125 + 35 * i;
}

QString savedBatch(int i)
{
    return QStringLiteral("0%1").arg(i, 3, 10, QLatin1Char('0'));
}

QString savedCode(int i)
{
    return QStringLiteral("S%1").arg(savedCommodity(i), 5, 10, QLatin1Char('0'));
}

// The saved bill's commodities in the register's catalogue, kept in batches.
void fillSavedCatalogue(platform::Database &db)
{
    for (int i = 1; i <= kSavedLines; ++i) {
        db.execSQL(QStringLiteral("insert into Commodity (CommodityID, Code, Abbreviation, Name, Closed, CostMeansTypeID, Factory, "
                                  "Spec, StorePlace) values (:id, :code, :abbr, :name, 'F', 2, :maker, :spec, :place)"),
            { { QStringLiteral("id"), savedCommodity(i) }, { QStringLiteral("code"), savedCode(i) },
                { QStringLiteral("abbr"), QStringLiteral("简%1").arg(i) }, { QStringLiteral("name"), QStringLiteral("品%1").arg(i) },
                { QStringLiteral("maker"), QStringLiteral("厂%1").arg(i) }, { QStringLiteral("spec"), QStringLiteral("%1ml").arg(i) },
                { QStringLiteral("place"), QStringLiteral("B%1").arg(i) } });
        db.execSQL(QStringLiteral("insert into CommodityUnit (UnitID, CommodityID, UnitName, Rate, BarCode, SPrice) "
                                  "values (:unit, :id, :name, :rate, :bar, :price)"),
            { { QStringLiteral("unit"), savedUnit(i) }, { QStringLiteral("id"), savedCommodity(i) },
                { QStringLiteral("name"), QStringLiteral("盒%1").arg(i) }, { QStringLiteral("rate"), savedRate(i) },
                { QStringLiteral("bar"), QStringLiteral("70%1").arg(i, 6, 10, QLatin1Char('0')) },
                { QStringLiteral("price"), double(linePriceCents(i)) / 100 } });
    }
}

// Line i of the saved bill as its scan makes it.
ExpectedLine savedLine(int i)
{
    const qint64 price = linePriceCents(i) * 100;
    return { i, savedCommodity(i), savedCode(i),
        posdata::bPosClientCommodityName ? QStringLiteral("品%1").arg(i) : QStringLiteral("简%1").arg(i),
        QStringLiteral("盒%1").arg(i), savedBatch(i), QStringLiteral("厂%1").arg(i), QStringLiteral("%1ml").arg(i),
        QStringLiteral("B%1").arg(i), savedUnit(i), savedRate(i) * 10000, savedQty(i) * 10000, price, price / savedRate(i) };
}

// The batch of each saved line, by its commodity.
class SavedBatches : public posfront::CommodityPicker
{
public:
    int chooseRow(const QList<QSqlRecord> &) override { return -1; }
    QString chooseBatch(int commodityId, int, bool) override
    {
        for (int i = 1; i <= kSavedLines; ++i)
            if (savedCommodity(i) == commodityId)
                return savedBatch(i);
        return {};
    }
    void notFound() override {}
};

// The bill of kSavedLines lines, each scanned at its quantity; empty with why when a scan
// does not store the line expected.
QString scanSavedBill(platform::Database &local, posfront::OpenBill &bill)
{
    fillSavedCatalogue(local);
    QuietHost host;
    NoKeys keys;
    SavedBatches batches;
    posfront::SaleController controller(host, keys);
    controller.lookup.local = &local;
    controller.lookup.picker = &batches;
    for (int i = 1; i <= kSavedLines; ++i) {
        controller.bill.dQuantity = savedQty(i);
        controller.EnterCommodity(savedCode(i));
        if (controller.bill.lines.size() != size_t(i))
            return QStringLiteral("the scan of %1 made no line").arg(savedCode(i));
        const QString wrong = lineDiffers(controller.bill.lines.back(), savedLine(i));
        if (!wrong.isEmpty())
            return wrong;
    }
    bill = controller.bill;
    return {};
}

// Bill `serial` of the run: a time of its own, to the millisecond.
QDateTime savedTime(int serial)
{
    return QDateTime(QDate(2026, 3, 9), QTime(10, 0)).addMSecs(qint64(serial) * 1001);
}

// Paid by card; the rest by cheque (a cash payment has no card, written NULL on SQLite and ''
// on PostgreSQL, as a line without a batch code).
constexpr qint64 kCardCents = 1000;

using benchsupport::Expected;

// Where the book's copy of the bill saved under `who` differs from the bill, every column
// of its row, its lines and its payments (made here from the integers above); empty when
// it is the same.
QString savedBillDiffers(const platform::Database &book, const posfront::BillIdentity &who, const QString &uid, int serial,
                         qint64 billCents)
{
    const platform::BoundValues code { { QStringLiteral("c"), who.billCode } };
    const Expected billCode = Expected::text(who.billCode);
    QString wrong = benchsupport::rowsDiffer(book,
        QStringLiteral("select bilLevelCode, billid, ComputerNoid, StoreID, filialeid, billtime, OperatorID, classid, "
                       "returntag, Discountount, amount, VIPID, BillUid from PosComputerBill where bilLevelCode = :c"),
        { { billCode, Expected::integer(0), Expected::integer(who.computerNoId), Expected::integer(who.storeId),
            Expected::integer(who.filialeId), Expected::dateTime(savedTime(serial)), Expected::integer(who.operatorId),
            Expected::integer(who.classId), Expected::integer(1), Expected::decimal(10000), Expected::decimal(billCents * 100),
            Expected::integer(0), Expected::text(uid) } },
        code);
    if (!wrong.isEmpty())
        return QStringLiteral("PosComputerBill: ") + wrong;
    // Each line as its scan stored it: the quantity in base units (amount) and the price per
    // base unit (price) too.
    std::vector<benchsupport::ExpectedRow> lines;
    for (int i = 1; i <= kSavedLines; ++i) {
        const ExpectedLine e = savedLine(i);
        lines.push_back({ billCode, Expected::integer(i), Expected::integer(e.commodity), Expected::integer(e.unit),
            Expected::decimal(e.qty), Expected::decimal(e.unitPrice), Expected::decimal(e.qty * e.rate / 10000),
            Expected::decimal(e.basePrice), Expected::decimal(10000), Expected::text(e.batch) });
    }
    wrong = benchsupport::rowsDiffer(book,
        QStringLiteral("select bilLevelCode, itemno, Commodityid, UnitID, UnitQty, UnitPrice, amount, price, Discountount, "
                       "BatchCode from PosComputerBillDetail where bilLevelCode = :c order by itemno"),
        lines, code);
    if (!wrong.isEmpty())
        return QStringLiteral("PosComputerBillDetail: ") + wrong;
    wrong = benchsupport::rowsDiffer(book,
        QStringLiteral("select bilLevelCode, ItemNO, amount, Paytypeid, card from MoneyDetail where bilLevelCode = :c "
                       "order by ItemNO"),
        { { billCode, Expected::integer(1), Expected::decimal((billCents - kCardCents) * 100), Expected::integer(posfront::ptCheque),
              Expected::text(QStringLiteral("000731")) },
            { billCode, Expected::integer(2), Expected::decimal(kCardCents * 100), Expected::integer(posfront::ptCreditCard),
                Expected::text(QStringLiteral("6222020000000042")) } },
        code);
    return wrong.isEmpty() ? QString() : QStringLiteral("MoneyDetail: ") + wrong;
}

void BM_SaveBill20Lines(benchmark::State &state)
{
    const platform::Engine engine = benchsupport::engineOf(state);
    corelink::UnitScope units;
    posdata::registerLocalProcedures();
    const auto server = saleDatabase(engine, posdata::dbServerAlias(), QStringLiteral("accountbook"));
    const auto local = saleDatabase(engine, posdata::dbLocalAlias(), QStringLiteral("tavorpos"));
    posfront::OpenBill bill;
    posdata::bOnline = false; // the lines come from the register's own catalogue
    const QString savedBillCode = posdata::asBillCode;
    posdata::asBillCode = QStringLiteral("00100100120261215001");
    const QString scanned = scanSavedBill(local->db(), bill);
    posdata::asBillCode = savedBillCode;
    posdata::bOnline = true;
    qint64 billCents = 0; // the bill's amount, summed here from the prices
    for (int i = 1; i <= kSavedLines; ++i)
        billCents += savedQty(i) * linePriceCents(i);
    if (!benchsupport::did(state, scanned.isEmpty(), scanned.toUtf8().constData()))
        return;
    if (!benchsupport::did(state, bill.dAmountDue == corelink::Currency::fromRaw(billCents * 100),
            "the scanned bill's amount due is not the sum of its lines"))
        return;
    bill.payments.push_back({ 1, posfront::ptCheque, QStringLiteral("000731"),
        bill.dAmountDue - corelink::Currency::fromRaw(kCardCents * 100), 0 });
    bill.payments.push_back({ 2, posfront::ptCreditCard, QStringLiteral("6222020000000042"),
        corelink::Currency::fromRaw(kCardCents * 100), 0 });
    posfront::BillStore store;
    store.server = &server->db();
    store.local = &local->db();
    posfront::BillIdentity who { QString(), 2, 3, 4, 5, 6, 0 };
    std::vector<double> us;
    QElapsedTimer clock;
    int serial = 0;
    for (auto _ : state) {
        // A bill of its own each pass: its code, identity and time.
        ++serial;
        who.serial = serial % 9999 + 1;
        who.billCode = QStringLiteral("B%1").arg(serial, 19, 10, QLatin1Char('0'));
        bill.billUid = posdata::newRecordUid();
        bill.dtBillTime = savedTime(serial);
        clock.start();
        const posfront::SaveResult saved = posfront::SaveBill(bill, who, store, false);
        us.push_back(double(clock.nsecsElapsed()) / 1000.0);
        // A failed server save goes off line and saves locally: that is not the work named.
        if (!benchsupport::did(state, saved == posfront::SaveResult::Saved && posdata::bOnline,
                "the bill was not saved on the account book"))
            break;
        state.PauseTiming();
        const QString wrong = savedBillDiffers(server->db(), who, bill.billUid, serial, billCents);
        state.ResumeTiming();
        if (!benchsupport::did(state, wrong.isEmpty(), wrong.toUtf8().constData()))
            break;
    }
    report(state, us);
}

BENCHMARK(BM_SaveBill20Lines)->Apply(benchsupport::engines)->Unit(benchmark::kMicrosecond)->Iterations(benchsupport::iterations(300));

} // namespace
