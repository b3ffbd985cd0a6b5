// Base-data download of 50,000 commodities with 100,000 units into the local
// SQLite database, beside a plain prepared-insert copy of the same rows in one
// transaction; the download's peak memory at 100,000 and 1,000,000 catalogue rows,
// each measured in a process of its own; and the upload of 2,000 off-line bills of 5
// lines each.
// Arg 0: the account book on SQLite; arg 1: on PostgreSQL (when TAVOR_TEST_PG is set).

#include "pos/data/basedatadownload.h"
#include "pos/data/billupload.h"
#include "pos/data/posglobals.h"

#include "bench/support/benchsupport.h"
#include "bench/support/temporarybook.h"
#include "platform/db/database.h"
#include "platform/db/serverresolver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

using namespace platform;

namespace {

const int kCommodities = benchsupport::scaled(50000);
constexpr int kUnitsPerCommodity = 2;
const int kBills = benchsupport::scaled(2000);
constexpr int kLinesPerBill = 5;

// The register's local database and the account book it downloads from and uploads to.
struct Fixture
{
    explicit Fixture(Engine engine)
        : local(Engine::SQLite, QStringLiteral("TavorPos"), QStringLiteral("tavorpos"))
        , book(engine, QStringLiteral("tavorbench_book"), QStringLiteral("accountbook"))
    {
    }

    benchsupport::TemporaryBook local;
    benchsupport::TemporaryBook book;
    QPair<qint64, int> catalogue; // commodities, units of each
};

benchsupport::PerEngine<Fixture> fixtures([](Engine engine) { return std::make_unique<Fixture>(engine); });

// `commodities` commodities of `unitsPerCommodity` units each, made by the engine itself.
void fillCatalogue(Database &book, qint64 commodities, int unitsPerCommodity)
{
    const QString numbers = QStringLiteral("with recursive c(n) as (select 1 union all select n + 1 from c where n < :last) ");
    book.StartTransaction();
    book.execSQL(QStringLiteral("delete from CommodityUnit"));
    book.execSQL(QStringLiteral("delete from Commodity"));
    book.execSQL(QStringLiteral("insert into Commodity (CommodityID, Code, Abbreviation, Name, Kind, Closed, "
                                "CostMeansTypeID, Factory, Spec, StorePlace, PYASSIST) ")
                     + numbers
                     + QStringLiteral("select n, 'G' || (1000000 + n), '品' || n, '货品名称' || n, 3, 'F', 1, '本厂', "
                                      "'500ml', 'A-1', 'KL' from c"),
                 {{QStringLiteral("last"), commodities}});
    // Unit n belongs to commodity (n - 1) / units + 1; the first of each is a bottle, the rest are cases of 12.
    book.execSQL(QStringLiteral("insert into CommodityUnit (UnitID, CommodityID, UnitName, SPrice, BarCode, Rate, "
                                "WeightCode, VipPrice) ")
                     + numbers
                     + QStringLiteral("select n, (n - 1) / :units + 1, case when (n - 1) % :units = 0 then '瓶' else '箱' end, "
                                      "case when (n - 1) % :units = 0 then 2.5 else 26.5 end, '69' || (100000000000 + n), "
                                      "case when (n - 1) % :units = 0 then 1 else 12 end, null, "
                                      "case when (n - 1) % :units = 0 then 2.3 else 24.3 end from c"),
                 {{QStringLiteral("last"), commodities * unitsPerCommodity}, {QStringLiteral("units"), unitsPerCommodity}});
    book.Commit();
}

// Rows of a table, -1 when it cannot be read.
int rowCount(Database &db, const char *table)
{
    QSqlQuery q(db.connection());
    return q.exec(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))) && q.next() ? q.value(0).toInt() : -1;
}

// Whether the local database holds the catalogue: its commodities and all their units, each
// unit of its commodity at the prices and rate fillCatalogue gave it (summed here from those
// figures, not read back from the book).
bool catalogueArrived(Database &local, qint64 commodities, int unitsPerCommodity)
{
    const qint64 units = commodities * unitsPerCommodity;
    const qint64 cases = units - commodities; // the units after the first of each commodity
    const auto cents = [&](const char *expression) {
        return benchsupport::sumCents(local, QLatin1String(expression), QStringLiteral("CommodityUnit"));
    };
    const QString ownCommodity = QStringLiteral("CommodityUnit where CommodityID = (UnitID - 1) / %1 + 1").arg(unitsPerCommodity);
    return rowCount(local, "Commodity") == commodities && rowCount(local, "CommodityUnit") == units
        && benchsupport::sumCents(local, QStringLiteral("1"), ownCommodity) == units * 100
        && cents("SPrice") == commodities * 250 + cases * 2650 && cents("VipPrice") == commodities * 230 + cases * 2430
        && cents("Rate") == (commodities + cases * 12) * 100;
}

// The book's catalogue as a benchmark wants it, refilled when another left it otherwise.
Fixture &catalogue(Engine engine, qint64 commodities = kCommodities, int unitsPerCommodity = kUnitsPerCommodity)
{
    Fixture &f = fixtures.get(engine);
    const QPair<qint64, int> wanted(commodities, unitsPerCommodity);
    if (f.catalogue != wanted) {
        fillCatalogue(f.book.db(), commodities, unitsPerCommodity);
        f.catalogue = wanted;
    }
    return f;
}

void BM_DownloadBaseData(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_PlainPreparedCopy");
    Fixture &f = catalogue(benchsupport::engineOf(state));
    for (auto _ : state) {
        posdata::TBaseDataDownload download(f.book.db(), f.local.db());
        download.AccType = 2;
        if (!benchsupport::did(state, download.DownloadBaseData(false), "download failed"))
            break;
        state.PauseTiming();
        const bool arrived = catalogueArrived(f.local.db(), kCommodities, kUnitsPerCommodity);
        state.ResumeTiming();
        if (!benchsupport::did(state, arrived, "the local database does not hold every commodity and unit at its prices"))
            break;
    }
    state.SetItemsProcessed(state.iterations() * kCommodities * (1 + kUnitsPerCommodity));
}

// The yardstick: the same two tables emptied and copied with one prepared
// insert each, raw values, one local transaction.
void BM_PlainPreparedCopy(benchmark::State &state)
{
    Fixture &f = catalogue(benchsupport::engineOf(state));
    const QList<QPair<QString, QString>> copies = {
        {QStringLiteral("select CommodityID,Code,Abbreviation,name,kind,Closed,CostMeansTypeID,Factory,Spec,StorePlace,"
                        "PYASSIST from commodity"),
         QStringLiteral("insert into Commodity (CommodityID,Code,Abbreviation,name,kind,Closed,CostMeansTypeID,Factory,"
                        "Spec,StorePlace,PYASSIST) values (?,?,?,?,?,?,?,?,?,?,?)")},
        {QStringLiteral("select UnitID,CommodityID,UnitName,SPrice,BarCode,Rate,WeightCode,VipPrice from CommodityUnit"),
         QStringLiteral("insert into CommodityUnit (UnitID,CommodityID,UnitName,SPrice,BarCode,Rate,WeightCode,VipPrice) "
                        "values (?,?,?,?,?,?,?,?)")}};
    for (auto _ : state) {
        QSqlDatabase local = f.local.db().connection();
        QSqlDatabase book = f.book.db().connection();
        local.transaction();
        QSqlQuery(local).exec(QStringLiteral("delete from CommodityUnit"));
        QSqlQuery(local).exec(QStringLiteral("delete from Commodity"));
        for (const auto &copy : copies) {
            QSqlQuery source(book);
            source.setForwardOnly(true);
            source.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
            source.exec(copy.first);
            QSqlQuery insert(local);
            insert.prepare(copy.second);
            const int columns = source.record().count();
            bool inserted = true;
            while (inserted && source.next()) {
                for (int i = 0; i < columns; ++i)
                    insert.bindValue(i, source.value(i));
                inserted = insert.exec();
            }
            if (!benchsupport::did(state, inserted, "insert failed"))
                break;
        }
        local.commit();
    }
    state.SetItemsProcessed(state.iterations() * kCommodities * (1 + kUnitsPerCommodity));
}

// The download's memory as the catalogue grows: `rows` catalogue rows (as many units as
// commodities). peak_MiB is the most the process held above what it held before the download;
// read a batch at a time, the source keeps it about the same at both sizes, where a result
// read whole grew with the catalogue. The download runs in a process of its own (this program
// again, running BM_DownloadInOwnProcess): in this one the heap earlier benchmarks grew would
// hold it, and the figure would be theirs. Arg 1: catalogue rows.
void BM_DownloadPeakMemory(benchmark::State &state)
{
    const qint64 rows = state.range(1);
    Fixture &f = catalogue(benchsupport::engineOf(state), rows / 2, 1);
    double peak = 0;
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVOR_BENCH_DOWNLOAD_INTO"),
            QStringList({ QString::number(state.range(0)), f.book.endpoint().directory, f.book.name(), f.local.endpoint().directory })
                .join(u'\n'));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--benchmark_filter=^BM_DownloadInOwnProcess(/|$)"), QStringLiteral("--benchmark_format=json") });
        const bool ran = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        const QJsonArray runs = QJsonDocument::fromJson(child.readAllStandardOutput()).object().value(QStringLiteral("benchmarks")).toArray();
        const QJsonObject run = runs.isEmpty() ? QJsonObject() : runs.first().toObject();
        if (!benchsupport::did(state, ran && !run.isEmpty(), "the download process failed"))
            break;
        // The figure is the download's when the child downloaded the whole catalogue and held more for it.
        const bool whole = run.value(QStringLiteral("commodities")).toDouble() == double(rows / 2)
            && run.value(QStringLiteral("units")).toDouble() == double(rows / 2);
        const double childPeak = run.value(QStringLiteral("peak_MiB")).toDouble();
        if (!benchsupport::did(state, whole && childPeak > 0, "the download process did not download the catalogue"))
            break;
        peak = std::max(peak, childPeak);
    }
    state.counters["rows"] = double(rows);
    state.counters["peak_MiB"] = peak;
    state.SetItemsProcessed(state.iterations() * rows);
}

// The download alone, in the process BM_DownloadPeakMemory starts: TAVOR_BENCH_DOWNLOAD_INTO
// holds the engine (0, 1), the book's directory and name and the local database's directory.
void BM_DownloadInOwnProcess(benchmark::State &state)
{
    const QStringList where = qEnvironmentVariable("TAVOR_BENCH_DOWNLOAD_INTO").split(u'\n');
    if (!benchsupport::did(state, where.size() == 4, "TAVOR_BENCH_DOWNLOAD_INTO is not engine, book directory, name, local directory"))
        return;
    Endpoint bookAt;
    if (where[0] == QStringLiteral("1"))
        bookAt = ServerResolver().resolve(qEnvironmentVariable("TAVOR_TEST_PG"));
    bookAt.directory = where[1];
    Database book;
    book.setEndpoint(bookAt);
    book.Params().setValue(QStringLiteral("DATABASE NAME"), where[2]);
    book.Open();
    Endpoint localAt;
    localAt.directory = where[3];
    Database local;
    local.setEndpoint(localAt);
    local.Params().setValue(QStringLiteral("DATABASE NAME"), QStringLiteral("TavorPos"));
    local.Open();
    double peak = 0;
    for (auto _ : state) {
        const double before = benchsupport::residentMiB();
        benchsupport::resetPeakMemory();
        // From the server, as the register runs it: the source read inside its transaction.
        posdata::TBaseDataDownload download(book, local);
        download.AccType = 2;
        download.IsComputerEnabled = [] { return true; };
        if (!benchsupport::did(state, download.DownloadBaseData(true), "download failed"))
            break;
        peak = std::max(peak, benchsupport::peakResidentMiB() - before);
    }
    state.counters["peak_MiB"] = peak;
    state.counters["commodities"] = rowCount(local, "Commodity");
    state.counters["units"] = rowCount(local, "CommodityUnit");
}

// Only in the process BM_DownloadPeakMemory starts.
[[maybe_unused]] const auto *downloadInOwnProcess = qEnvironmentVariableIsEmpty("TAVOR_BENCH_DOWNLOAD_INTO")
    ? nullptr
    : benchmark::RegisterBenchmark("BM_DownloadInOwnProcess", BM_DownloadInOwnProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

// Line i of each off-line bill: one unit at its own price, in cents; the bill's amount is their sum.
qint64 offlineLineCents(int i)
{
    return 150 + 45 * i;
}

qint64 offlineBillCents()
{
    qint64 cents = 0;
    for (int i = 1; i <= kLinesPerBill; ++i)
        cents += offlineLineCents(i);
    return cents;
}

void addOfflineBills(Database &local)
{
    local.StartTransaction();
    const QDateTime sold(QDate::currentDate(), QTime(9, 0));
    for (int b = 1; b <= kBills; ++b) {
        const QString code = QStringLiteral("2401150100101001%1").arg(b, 4, 10, QLatin1Char('0'));
        local.execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, filialeid, StoreID, "
                                     "billtime, OperatorID, classid, returntag, Discountount, amount, VIPID) values "
                                     "(:c, 0, 1, 1, 1, :t, 1, 1, 1, 1, :a, 0)"),
                      {{QStringLiteral("c"), code}, {QStringLiteral("t"), sold.addSecs(b)},
                       {QStringLiteral("a"), double(offlineBillCents()) / 100}});
        for (int i = 1; i <= kLinesPerBill; ++i)
            local.execSQL(QStringLiteral("insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, "
                                         "UnitID, UnitQty, UnitPrice, amount, price, Discountount) values "
                                         "(0, :c, :i, :i, :i, 1, :p, 1, :p, 1)"),
                          {{QStringLiteral("c"), code}, {QStringLiteral("i"), i},
                           {QStringLiteral("p"), double(offlineLineCents(i)) / 100}});
        local.execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid) values "
                                     "(0, :c, 1, :a, 1)"),
                      {{QStringLiteral("c"), code}, {QStringLiteral("a"), double(offlineBillCents()) / 100}});
    }
    local.Commit();
}

void BM_UploadLocalData(benchmark::State &state)
{
    Fixture &f = fixtures.get(state);
    posdata::bOnline = true;
    for (auto _ : state) {
        state.PauseTiming();
        f.book.db().execSQL(QStringLiteral("delete from PosComputerBill"));
        addOfflineBills(f.local.db());
        state.ResumeTiming();
        posdata::TBillUpload upload(f.book.db(), f.local.db());
        upload.FilialeID = 1;
        upload.StoreID = 1;
        upload.LockAccountBook = [] { return true; };
        if (!benchsupport::did(state, upload.UploadLocalData() && upload.billsSent() == kBills, "upload failed"))
            break;
        state.PauseTiming();
        // Every bill, line and payment is on the server at its amount, and none is left on the register.
        const auto count = rowCount;
        const auto cents = [&](const char *expression, const char *table) {
            return benchsupport::sumCents(f.book.db(), QLatin1String(expression), QLatin1String(table));
        };
        const qint64 all = kBills * offlineBillCents();
        const bool arrived = count(f.book.db(), "PosComputerBill") == kBills
            && count(f.book.db(), "PosComputerBillDetail") == kBills * kLinesPerBill
            && count(f.book.db(), "MoneyDetail") == kBills && count(f.local.db(), "PosComputerBill") == 0
            && count(f.local.db(), "PosComputerBillDetail") == 0 && cents("amount", "PosComputerBill") == all
            && cents("UnitQty * UnitPrice", "PosComputerBillDetail") == all
            && cents("amount * price", "PosComputerBillDetail") == all && cents("amount", "MoneyDetail") == all;
        state.ResumeTiming();
        if (!benchsupport::did(state, arrived, "the server does not hold every bill, line and payment once at its amount"))
            break;
    }
    state.counters["bills"] = kBills;
    state.counters["lines"] = kBills * kLinesPerBill;
    state.SetItemsProcessed(state.iterations() * kBills);
}

} // namespace

BENCHMARK(BM_DownloadBaseData)
    ->Apply(benchsupport::engines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(3));
BENCHMARK(BM_PlainPreparedCopy)
    ->Apply(benchsupport::engines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(3));
BENCHMARK(BM_DownloadPeakMemory)
    ->Apply([](benchmark::internal::Benchmark *b) {
        benchsupport::enginesAndSizes(b, {benchsupport::scaled(100000), benchsupport::scaled(1000000)});
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(1));
BENCHMARK(BM_UploadLocalData)
    ->Apply(benchsupport::engines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(3))
    ->UseRealTime();
