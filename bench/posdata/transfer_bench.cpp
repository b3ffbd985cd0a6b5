// Base-data download of 50,000 commodities with 100,000 units into the local
// SQLite database, beside a plain prepared-insert copy of the same rows in one
// transaction; the download's peak memory at 100,000 and 1,000,000 catalogue rows,
// each measured in a process of its own; and the upload of 2,000 off-line bills of 5
// lines each; the upload of 500 and 5,000 cash movements, a quarter of them already in a book
// holding four times as many older ones (half of those from a restored copy of the register's
// database, which no key of the book's rows keeps from being sent twice). Every value uploaded is read back from the book
// against the one written: each line's unit, rate and prices, each movement's identity.
// Arg 0: the account book on SQLite; arg 1: on PostgreSQL (when TAVOR_TEST_PG is set).

#include "pos/data/basedatadownload.h"
#include "pos/data/billuid.h"
#include "pos/data/billupload.h"
#include "pos/data/cashuid.h"
#include "pos/data/posglobals.h"

#include "bench/support/benchsupport.h"
#include "bench/support/rowcheck.h"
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
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace platform;

namespace {

using benchsupport::movementIn;
using benchsupport::movementOut;
using benchsupport::tenThousandths;

const int kCommodities = benchsupport::scaled(50000);
constexpr int kUnitsPerCommodity = 2;
const int kBills = benchsupport::scaled(2000);
constexpr int kLinesPerBill = 5;

// The register's local database and the account book it downloads from and uploads to.
struct Fixture
{
    explicit Fixture(Engine engine)
        : local(Engine::SQLite, QStringLiteral("TavorPos"), QStringLiteral("tavorpos"))
        // Named, one name per engine: the upload numbers a movement not numbered yet from the
        // book's counter, found by name.
        , book(engine, QStringLiteral("tavorbench_book"), QStringLiteral("accountbook"),
              QStringLiteral("TransferBenchBook%1").arg(int(engine)))
    {
    }

    benchsupport::TemporaryBook local;
    benchsupport::TemporaryBook book;
    QPair<qint64, int> catalogue; // commodities, units of each
};

benchsupport::PerEngine<Fixture> fixtures([](Engine engine) { return std::make_unique<Fixture>(engine); });

// `commodities` commodities of `unitsPerCommodity` units each, made by the engine itself:
// prices of four decimals, names outside GBK, empty, NULL and code-like texts.
void fillCatalogue(Database &book, qint64 commodities, int unitsPerCommodity)
{
    const QString numbers = QStringLiteral("with recursive c(n) as (select 1 union all select n + 1 from c where n < :last) ");
    book.StartTransaction();
    book.execSQL(QStringLiteral("delete from CommodityUnit"));
    book.execSQL(QStringLiteral("delete from Commodity"));
    book.execSQL(QStringLiteral("insert into Commodity (CommodityID, Code, Abbreviation, Name, Kind, Closed, "
                                "CostMeansTypeID, Factory, Spec, StorePlace, PYASSIST) ")
                     + numbers
                     + QStringLiteral("select n, 'G' || (1000000 + n), '品' || n, '货品名称' || n || case when n % 7 = 0 "
                                      "then '𠀋' else '' end, 3, 'F', 1, '本厂', case when n % 5 = 0 then null else "
                                      "'500ml' end, 'A-1', 'KL' from c"),
                 {{QStringLiteral("last"), commodities}});
    // Unit n belongs to commodity (n - 1) / units + 1; the first of each is a bottle, the rest are cases of 12.
    book.execSQL(QStringLiteral("insert into CommodityUnit (UnitID, CommodityID, UnitName, SPrice, BarCode, Rate, "
                                "WeightCode, VipPrice) ")
                     + numbers
                     + QStringLiteral("select n, (n - 1) / :units + 1, case when (n - 1) % :units = 0 then '瓶' else '箱' end, "
                                      "(case when (n - 1) % :units = 0 then 25000 else 265000 end + (n % 1000) * 137) / 10000.0, "
                                      "'69' || (100000000000 + n), case when (n - 1) % :units = 0 then 1 else 12 end, "
                                      "case n % 3 when 0 then null when 1 then '' else '0' || (n % 100) end, "
                                      "(case when (n - 1) % :units = 0 then 23000 else 243000 end + (n % 997) * 61) / 10000.0 "
                                      "from c"),
                 {{QStringLiteral("last"), commodities * unitsPerCommodity}, {QStringLiteral("units"), unitsPerCommodity}});
    book.Commit();
}

// Rows of a table, -1 when it cannot be read.
int rowCount(Database &db, const char *table)
{
    QSqlQuery q(db.connection());
    return q.exec(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))) && q.next() ? q.value(0).toInt() : -1;
}

using benchsupport::Expected;

// Where the local database's catalogue differs from the one fillCatalogue wrote, every row
// and column of it (made here from the same integers, not read from the book); empty when
// it is the same.
QString catalogueDiffers(Database &local, qint64 commodities, int unitsPerCommodity)
{
    std::vector<benchsupport::ExpectedRow> goods;
    for (qint64 n = 1; n <= commodities; ++n)
        goods.push_back({Expected::integer(n), Expected::text(QStringLiteral("G%1").arg(1000000 + n)),
                         Expected::text(QStringLiteral("品%1").arg(n)),
                         Expected::text(QStringLiteral("货品名称%1").arg(n) + (n % 7 == 0 ? QStringLiteral("𠀋") : QString())),
                         Expected::integer(3), Expected::text(QStringLiteral("F")), Expected::integer(1),
                         Expected::text(QStringLiteral("本厂")),
                         n % 5 == 0 ? Expected::null() : Expected::text(QStringLiteral("500ml")),
                         Expected::text(QStringLiteral("A-1")), Expected::text(QStringLiteral("KL"))});
    QString wrong = benchsupport::rowsDiffer(local, QStringLiteral("select CommodityID, Code, Abbreviation, Name, Kind, Closed, "
                                                                   "CostMeansTypeID, Factory, Spec, StorePlace, PYASSIST "
                                                                   "from Commodity order by CommodityID"),
                                             goods);
    if (!wrong.isEmpty())
        return QStringLiteral("Commodity: ") + wrong;
    std::vector<benchsupport::ExpectedRow> units;
    for (qint64 n = 1; n <= commodities * unitsPerCommodity; ++n) {
        const bool bottle = (n - 1) % unitsPerCommodity == 0;
        const Expected weightCode = n % 3 == 0 ? Expected::null()
            : n % 3 == 1                       ? Expected::text(QString())
                                               : Expected::text(QStringLiteral("0%1").arg(n % 100));
        units.push_back({Expected::integer(n), Expected::integer((n - 1) / unitsPerCommodity + 1),
                         Expected::text(bottle ? QStringLiteral("瓶") : QStringLiteral("箱")),
                         Expected::decimal((bottle ? 25000 : 265000) + (n % 1000) * 137),
                         Expected::text(QStringLiteral("69%1").arg(100000000000 + n)),
                         Expected::decimal(bottle ? 10000 : 120000), weightCode,
                         Expected::decimal((bottle ? 23000 : 243000) + (n % 997) * 61)});
    }
    wrong = benchsupport::rowsDiffer(local, QStringLiteral("select UnitID, CommodityID, UnitName, SPrice, BarCode, Rate, "
                                                           "WeightCode, VipPrice from CommodityUnit order by UnitID"),
                                     units);
    return wrong.isEmpty() ? QString() : QStringLiteral("CommodityUnit: ") + wrong;
}

// Ends the benchmark with `wrong` as its error when it is not empty.
bool agrees(benchmark::State &state, const QString &wrong)
{
    return benchsupport::did(state, wrong.isEmpty(), wrong.toUtf8().constData());
}

// Whether the pass left the benchmarks' catalogue in the local database, every row and column
// (read outside the timing); the benchmark ends with the first difference when not.
bool catalogueArrived(benchmark::State &state, Database &local)
{
    state.PauseTiming();
    const QString wrong = catalogueDiffers(local, kCommodities, kUnitsPerCommodity);
    state.ResumeTiming();
    return agrees(state, wrong);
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
        if (!catalogueArrived(state, f.local.db()))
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
        bool inserted = true;
        for (const auto &copy : copies) {
            QSqlQuery source(book);
            source.setForwardOnly(true);
            source.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
            source.exec(copy.first);
            QSqlQuery insert(local);
            insert.prepare(copy.second);
            const int columns = source.record().count();
            while (inserted && source.next()) {
                for (int i = 0; i < columns; ++i)
                    insert.bindValue(i, source.value(i));
                inserted = insert.exec();
            }
            if (!inserted)
                break;
        }
        local.commit();
        if (!benchsupport::did(state, inserted, "insert failed"))
            break;
        if (!catalogueArrived(state, f.local.db()))
            break;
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
            QStringList({ QString::number(state.range(0)), f.book.endpoint().directory, f.book.name(),
                          f.local.endpoint().directory, QString::number(rows / 2) })
                .join(u'\n'));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--benchmark_filter=^BM_DownloadInOwnProcess(/|$)"), QStringLiteral("--benchmark_format=json") });
        const bool ran = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        const QJsonArray runs = QJsonDocument::fromJson(child.readAllStandardOutput()).object().value(QStringLiteral("benchmarks")).toArray();
        const QJsonObject run = runs.isEmpty() ? QJsonObject() : runs.first().toObject();
        if (!benchsupport::did(state, ran && !run.isEmpty(), "the download process failed"))
            break;
        // The figure is the download's when the child downloaded the whole catalogue and held more for it.
        const bool whole = run.value(QStringLiteral("catalogue_right")).toDouble() == 1;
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
// holds the engine (0, 1), the book's directory and name, the local database's directory and
// the catalogue's commodities (of one unit each).
void BM_DownloadInOwnProcess(benchmark::State &state)
{
    const QStringList where = qEnvironmentVariable("TAVOR_BENCH_DOWNLOAD_INTO").split(u'\n');
    if (!benchsupport::did(state, where.size() == 5,
                           "TAVOR_BENCH_DOWNLOAD_INTO is not engine, book directory, name, local directory, commodities"))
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
    const QString wrong = catalogueDiffers(local, where[4].toLongLong(), 1);
    if (!wrong.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(wrong));
    state.counters["catalogue_right"] = wrong.isEmpty() ? 1 : 0;
}

// Only in the process BM_DownloadPeakMemory starts.
[[maybe_unused]] const auto *downloadInOwnProcess = qEnvironmentVariableIsEmpty("TAVOR_BENCH_DOWNLOAD_INTO")
    ? nullptr
    : benchmark::RegisterBenchmark("BM_DownloadInOwnProcess", BM_DownloadInOwnProcess)
          ->Iterations(benchsupport::iterations(1))
          ->Unit(benchmark::kMillisecond);

// Off-line bill b (from 1), as a till keeps them: its code, identity (random, or none on a
// bill made before bills carried one), time (to the millisecond), cashier, shift, member and
// discount; line i (from 1) with its own commodity, a unit of its own rate (base units in the
// unit), a quantity and price of four decimals, a discount and a batch (NULL, empty, code-like
// and outside GBK); one or two payments. No two lines of a bill share a rate, so lines whose
// rates changed places differ in their base quantity and price, not in any sum.
QString offlineCode(int b)
{
    return QStringLiteral("2401150100101001%1").arg(b, 4, 10, QLatin1Char('0'));
}

QDateTime offlineTime(int b)
{
    return QDateTime(QDate(2026, 3, 9), QTime(9, 0)).addMSecs(qint64(b) * 61001);
}

bool offlineWithoutUid(int b)
{
    return b % 4 == 0;
}

// In ten-thousandths, as every amount here.
qint64 offlineBillDiscount(int b)
{
    return b % 6 == 0 ? 9800 : 10000;
}

int offlineCommodity(int b, int i)
{
    return (b * 7 + i) % 1000 + 1;
}

int offlineRate(int b, int i)
{
    static const int rates[kLinesPerBill] = {1, 12, 6, 24, 2};
    return rates[(b + i) % kLinesPerBill];
}

qint64 offlineQty(int b, int i)
{
    return (1 + (b + i) % 3) * 10000 + (b % 7) * 3;
}

// The price of one base unit; the unit's is `rate` times it.
qint64 offlineBasePrice(int b, int i)
{
    return 12345 + 4500 * i + (b % 10) * 13;
}

qint64 offlineUnitPrice(int b, int i)
{
    return offlineBasePrice(b, i) * offlineRate(b, i);
}

qint64 offlineLineDiscount(int b, int i)
{
    static const qint64 discounts[kLinesPerBill] = {10000, 9500, 8800, 10000, 9250};
    return discounts[(b * 3 + i) % kLinesPerBill];
}

QVariant offlineBatch(int b, int i)
{
    switch ((b + 2 * i) % 5) {
    case 0:
        return QVariant(QMetaType(QMetaType::QString));
    case 1:
        return QStringLiteral("");
    case 2:
        return QStringLiteral("B%1-%2").arg(b).arg(i);
    case 3:
        return QStringLiteral("批𠀋%1").arg(b);
    default:
        return QStringLiteral("x';--%1").arg(b % 100);
    }
}

// Each line at its quantity, unit price and discount, rounded to the ten-thousandth.
qint64 offlineAmount(int b)
{
    qint64 amount = 0;
    for (int i = 1; i <= kLinesPerBill; ++i)
        amount += (offlineQty(b, i) * offlineUnitPrice(b, i) * offlineLineDiscount(b, i) + 50000000) / 100000000;
    return amount * offlineBillDiscount(b) / 10000;
}

struct OfflinePayment
{
    qint64 amount;
    int type;
    QVariant card;
};

// Cash and stored value on every third bill; a cheque (one without number) or a card on the rest.
std::vector<OfflinePayment> offlinePayments(int b)
{
    const qint64 amount = offlineAmount(b);
    const QVariant none(QMetaType(QMetaType::QString));
    if (b % 3 == 0) {
        const qint64 cash = 10000 + b % 100;
        return {{cash, 1, none}, {amount - cash, 4, QStringLiteral("卡𠀋%1").arg(b)}};
    }
    if (b % 3 == 1)
        return {{amount, 2, b % 7 == 1 ? QStringLiteral("") : QStringLiteral("00%1").arg(b)}};
    return {{amount, 3, QStringLiteral("6222%1").arg(b, 8, 10, QLatin1Char('0'))}};
}

// Writes the off-line bills; the identities the bills were made with, by bill (null: none).
std::vector<QVariant> addOfflineBills(Database &local)
{
    std::vector<QVariant> uids(size_t(kBills) + 1);
    local.StartTransaction();
    for (int b = 1; b <= kBills; ++b) {
        const QString code = offlineCode(b);
        uids[size_t(b)] = offlineWithoutUid(b) ? QVariant(QMetaType(QMetaType::QString)) : QVariant(posdata::newRecordUid());
        local.execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, filialeid, StoreID, "
                                     "billtime, OperatorID, classid, returntag, Discountount, amount, VIPID, BillUid) values "
                                     "(:c, 0, 1, 1, 1, :t, :o, :k, 1, :d, :a, :v, :u)"),
                      {{QStringLiteral("c"), code}, {QStringLiteral("t"), offlineTime(b)},
                       {QStringLiteral("o"), 1 + b % 3}, {QStringLiteral("k"), 1 + b % 2},
                       {QStringLiteral("d"), tenThousandths(offlineBillDiscount(b))},
                       {QStringLiteral("a"), tenThousandths(offlineAmount(b))}, {QStringLiteral("v"), b % 5 == 0 ? b : 0},
                       {QStringLiteral("u"), uids[size_t(b)]}});
        for (int i = 1; i <= kLinesPerBill; ++i)
            local.execSQL(QStringLiteral("insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, "
                                         "UnitID, UnitQty, UnitPrice, amount, price, Discountount, BatchCode) values "
                                         "(0, :c, :i, :g, :u, :q, :p, :a, :bp, :d, :bc)"),
                          {{QStringLiteral("c"), code}, {QStringLiteral("i"), i},
                           {QStringLiteral("g"), offlineCommodity(b, i)}, {QStringLiteral("u"), 2 * offlineCommodity(b, i)},
                           {QStringLiteral("q"), tenThousandths(offlineQty(b, i))},
                           {QStringLiteral("p"), tenThousandths(offlineUnitPrice(b, i))},
                           {QStringLiteral("a"), tenThousandths(offlineQty(b, i) * offlineRate(b, i))},
                           {QStringLiteral("bp"), tenThousandths(offlineBasePrice(b, i))},
                           {QStringLiteral("d"), tenThousandths(offlineLineDiscount(b, i))},
                           {QStringLiteral("bc"), offlineBatch(b, i)}});
        const std::vector<OfflinePayment> payments = offlinePayments(b);
        for (size_t p = 0; p < payments.size(); ++p)
            local.execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid, card) values "
                                         "(0, :c, :n, :a, :t, :k)"),
                          {{QStringLiteral("c"), code}, {QStringLiteral("n"), int(p) + 1},
                           {QStringLiteral("a"), tenThousandths(payments[p].amount)},
                           {QStringLiteral("t"), payments[p].type}, {QStringLiteral("k"), payments[p].card}});
    }
    local.Commit();
    return uids;
}

// The identity bill b has from its values when it was made without one, written out here from
// the rule the register documents (docs/posdata-identity.md), not taken from the register: a
// name-based UUID (version 5) in the bills' namespace of "till|date T time to the
// millisecond|amount|lines", amounts in ten-thousandths, each line "number:commodity:quantity:
// unit price" in line order, joined by ';'. No code: an upload may change it.
QString offlineValuesIdentity(int b)
{
    QStringList lines;
    for (int i = 1; i <= kLinesPerBill; ++i)
        lines << QStringLiteral("%1:%2:%3:%4").arg(i).arg(offlineCommodity(b, i)).arg(offlineQty(b, i)).arg(offlineUnitPrice(b, i));
    const QString what = QStringLiteral("1|") + offlineTime(b).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QLatin1Char('|')
        + QString::number(offlineAmount(b)) + QLatin1Char('|') + lines.join(u';');
    return QUuid::createUuidV5(QUuid(QStringLiteral("4e8a1f6c-93d2-4b57-8c0e-d61a5f27b3c9")), what).toString(QUuid::WithoutBraces);
}

constexpr int kUploadFiliale = 3;
constexpr int kUploadStore = 2;

// Where the book's bills, lines and payments differ from the off-line bills (made with `uids`),
// every row and column of them; empty when they are the same.
QString uploadDiffers(Database &book, const std::vector<QVariant> &uids)
{
    std::vector<benchsupport::ExpectedRow> bills, lines, payments;
    for (int b = 1; b <= kBills; ++b) {
        const Expected code = Expected::text(offlineCode(b));
        bills.push_back({code, Expected::integer(0), Expected::integer(1), Expected::integer(kUploadFiliale),
                         Expected::integer(kUploadStore), Expected::dateTime(offlineTime(b)), Expected::integer(1 + b % 3),
                         Expected::integer(1 + b % 2), Expected::integer(1), Expected::decimal(offlineBillDiscount(b)),
                         Expected::decimal(offlineAmount(b)), Expected::integer(b % 5 == 0 ? b : 0),
                         Expected::text(QStringLiteral("F")),
                         // A bill made without an identity goes with the one its values give.
                         Expected::text(uids[size_t(b)].isNull() ? offlineValuesIdentity(b) : uids[size_t(b)].toString())});
        for (int i = 1; i <= kLinesPerBill; ++i)
            lines.push_back({code, Expected::integer(i), Expected::integer(offlineCommodity(b, i)),
                             Expected::integer(2 * offlineCommodity(b, i)), Expected::decimal(offlineQty(b, i)),
                             Expected::decimal(offlineUnitPrice(b, i)), Expected::decimal(offlineQty(b, i) * offlineRate(b, i)),
                             Expected::decimal(offlineBasePrice(b, i)), Expected::decimal(offlineLineDiscount(b, i)),
                             Expected::textOrNull(offlineBatch(b, i))});
        const std::vector<OfflinePayment> paid = offlinePayments(b);
        for (size_t p = 0; p < paid.size(); ++p)
            payments.push_back({code, Expected::integer(qint64(p) + 1), Expected::decimal(paid[p].amount),
                                Expected::integer(paid[p].type), Expected::textOrNull(paid[p].card)});
    }
    return benchsupport::tablesDiffer(
        book,
        {{"PosComputerBill", "select bilLevelCode, billid, ComputerNoid, filialeid, StoreID, billtime, OperatorID, classid, "
          "returntag, Discountount, amount, VIPID, flag, BillUid from PosComputerBill order by bilLevelCode",
          bills},
         {"PosComputerBillDetail", "select bilLevelCode, itemno, Commodityid, UnitID, UnitQty, UnitPrice, amount, price, "
          "Discountount, BatchCode from PosComputerBillDetail order by bilLevelCode, itemno",
          lines},
         {"MoneyDetail", "select bilLevelCode, ItemNO, amount, Paytypeid, card from MoneyDetail order by bilLevelCode, ItemNO",
          payments}});
}

void BM_UploadLocalData(benchmark::State &state)
{
    Fixture &f = fixtures.get(state);
    posdata::bOnline = true;
    for (auto _ : state) {
        state.PauseTiming();
        f.book.db().execSQL(QStringLiteral("delete from PosComputerBill"));
        const std::vector<QVariant> uids = addOfflineBills(f.local.db());
        state.ResumeTiming();
        posdata::TBillUpload upload(f.book.db(), f.local.db());
        upload.FilialeID = kUploadFiliale;
        upload.StoreID = kUploadStore;
        upload.LockAccountBook = [] { return true; };
        const bool done = upload.UploadLocalData();
        if (!agrees(state, done && upload.billsSent() == kBills ? QString()
                              : QStringLiteral("upload failed (%1 of %2 bills sent): %3").arg(upload.billsSent()).arg(kBills).arg(upload.stopReason())))
            break;
        state.PauseTiming();
        // Every bill, line and payment is on the server as the till had it, and none is left on the register.
        QString wrong = uploadDiffers(f.book.db(), uids);
        for (const char *table : {"PosComputerBill", "PosComputerBillDetail", "MoneyDetail"})
            if (wrong.isEmpty() && rowCount(f.local.db(), table) != 0)
                wrong = QStringLiteral("the register still holds rows of ") + QLatin1String(table);
        state.ResumeTiming();
        if (!agrees(state, wrong))
            break;
    }
    state.counters["bills"] = kBills;
    state.counters["lines"] = kBills * kLinesPerBill;
    state.SetItemsProcessed(state.iterations() * kBills);
}

// Movement m of the cash upload, numbered m when it was saved off line, with the amounts of
// benchsupport::movementIn and movementOut, a cashier and a cashier's name (empty, NULL,
// code-like and outside GBK among them); every fourth already in the book (sent before, its
// local copy still here). Its identity is made one of three ways: none (made before movements
// carried one), random, or from its values (given by an earlier upload that stopped).
enum class Identity { None, Random, FromValues };

// Every this many a movement the book holds already.
constexpr int kSentBefore = 4;

Identity identityOf(int m)
{
    return m % 3 == 0 ? Identity::None : m % 3 == 1 ? Identity::Random : Identity::FromValues;
}

// Of the movements the book holds, every other one is here as a restored copy of the register's
// database has it: not numbered yet (id 0), so no key of the book's row keeps it from being sent
// twice; only the upload's reading of what the book holds does.
bool restoredCopy(int m)
{
    return m % kSentBefore == 0 && (m / kSentBefore) % 2 == 1;
}

// And of those made without an identity of their own, the book holds every other one under a
// random identity, as the release before numbered a movement when it sent it.
bool numberedAtRandomThere(int m)
{
    return m % kSentBefore == 0 && identityOf(m) != Identity::Random && (m / (2 * kSentBefore)) % 2 == 1;
}

QDateTime movementTime(int m)
{
    return QDateTime(QDate(2026, 12, 16).addDays(m / 2000), benchsupport::ownTime(m));
}

int movementCashier(int m)
{
    return 1 + m % 3;
}

QVariant movementCashierName(int m)
{
    switch (m % 5) {
    case 0:
        return QStringLiteral("收款员%1").arg(m % 7);
    case 1:
        return QStringLiteral("");
    case 2:
        return QVariant(QMetaType(QMetaType::QString));
    case 3:
        return QStringLiteral("𠀋员%1").arg(m % 11);
    default:
        return QStringLiteral("O'B;--%1").arg(m % 13);
    }
}

// The identity a movement's values give it, as every copy of it has it.
QString valuesIdentity(int m)
{
    posdata::CashMovement movement;
    movement.operatorId = movementCashier(m);
    movement.time = movementTime(m);
    movement.in = corelink::Currency::fromRaw(movementIn(m));
    movement.out = corelink::Currency::fromRaw(movementOut(m));
    return posdata::identityFromValues(movement);
}

// The identities of movements 1..movements (index m; null: none): as the register saved
// them, and as the book holds those it holds already.
struct MovementIdentities
{
    std::vector<QVariant> here;
    std::vector<QVariant> there;
};

MovementIdentities movementIdentities(int movements)
{
    MovementIdentities uids { std::vector<QVariant>(size_t(movements) + 1), {} };
    for (int m = 1; m <= movements; ++m) {
        switch (identityOf(m)) {
        case Identity::None:
            uids.here[size_t(m)] = QVariant(QMetaType(QMetaType::QString));
            break;
        case Identity::Random:
            uids.here[size_t(m)] = posdata::newRecordUid();
            break;
        case Identity::FromValues:
            uids.here[size_t(m)] = valuesIdentity(m);
            break;
        }
    }
    uids.there = uids.here;
    for (int m = kSentBefore; m <= movements; m += kSentBefore) {
        if (numberedAtRandomThere(m))
            uids.there[size_t(m)] = posdata::newRecordUid();
    }
    return uids;
}

// Every `every`th movement with `uids`; `registerCopy`: as the register's database holds them
// (a restored copy's not numbered yet).
void addMovements(Database &db, const std::vector<QVariant> &uids, int every, bool registerCopy)
{
    db.StartTransaction();
    for (int m = every; m < int(uids.size()); m += every)
        db.execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, outcash, OperatorID, Operator, CashUid) "
                                  "values (:m, :t, :i, :o, :c, :n, :u)"),
                   {{QStringLiteral("m"), registerCopy && restoredCopy(m) ? 0 : m}, {QStringLiteral("t"), movementTime(m)},
                    {QStringLiteral("i"), tenThousandths(movementIn(m))}, {QStringLiteral("o"), tenThousandths(movementOut(m))},
                    {QStringLiteral("c"), movementCashier(m)}, {QStringLiteral("n"), movementCashierName(m)},
                    {QStringLiteral("u"), uids[size_t(m)]}});
    db.Commit();
}

// A book's history: four times as many movements of the month before, sent by older registers
// without identity, which the upload must not read once per movement it sends.
QDateTime olderMovementTime(int k)
{
    return QDateTime(QDate(2026, 11, 1), QTime(8, 0)).addSecs(k * 97);
}

void addOlderMovements(Database &book, int older)
{
    book.StartTransaction();
    book.execSQL(QStringLiteral("delete from TurnoverCash"));
    for (int k = 1; k <= older; ++k)
        book.execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, outcash, OperatorID, Operator) "
                                    "values (:k, :t, 10, 0, :c, '收款员')"),
                     {{QStringLiteral("k"), 1000000 + k}, {QStringLiteral("t"), olderMovementTime(k)}, {QStringLiteral("c"), 1 + k % 3}});
    book.Commit();
}

// Where the book's movements differ from every movement once, saved with `uids`, after the
// book's `older` movements, which stay as they were; empty when they are the same. A movement
// the upload took for new though the book held it shows as a row more.
QString movementsDiffer(Database &book, const MovementIdentities &uids, int older)
{
    std::vector<benchsupport::ExpectedRow> rows;
    for (int m = 1; m < int(uids.here.size()); ++m) {
        // The book's own row of a movement it held stays as it was; one made without identity
        // is sent with the one its values give.
        const QVariant &kept = m % kSentBefore == 0 ? uids.there[size_t(m)] : uids.here[size_t(m)];
        const Expected uid = !kept.isNull() ? Expected::text(kept.toString()) : m % kSentBefore == 0 ? Expected::null()
                                                                                                     : Expected::text(valuesIdentity(m));
        rows.push_back({Expected::integer(m), Expected::dateTime(movementTime(m)), Expected::decimal(movementIn(m)),
                        Expected::decimal(movementOut(m)), Expected::integer(movementCashier(m)),
                        Expected::textOrNull(movementCashierName(m)), uid});
    }
    for (int k = 1; k <= older; ++k)
        rows.push_back({Expected::integer(1000000 + k), Expected::dateTime(olderMovementTime(k)), Expected::decimal(100000),
                        Expected::decimal(0), Expected::integer(1 + k % 3), Expected::text(QStringLiteral("收款员")), Expected::null()});
    return benchsupport::rowsDiffer(book, QStringLiteral("select id, InvoiceDate, incash, outcash, OperatorID, Operator, CashUid "
                                                         "from TurnoverCash order by id"),
                                    rows);
}

void BM_UploadCashMovements(benchmark::State &state)
{
    Fixture &f = fixtures.get(state);
    const int movements = int(state.range(1));
    const int older = 4 * movements;
    posdata::bOnline = true;
    addOlderMovements(f.book.db(), older);
    MovementIdentities uids;
    for (auto _ : state) {
        state.PauseTiming();
        f.book.db().execSQL(QStringLiteral("delete from TurnoverCash where id < 1000000 or id > %1").arg(1000000 + older));
        f.local.db().execSQL(QStringLiteral("delete from TurnoverCash"));
        f.book.db().execSQL(QStringLiteral("delete from PosComputerBill"));
        f.local.db().execSQL(QStringLiteral("delete from PosComputerBill"));
        uids = movementIdentities(movements);
        addMovements(f.local.db(), uids.here, 1, true);
        addMovements(f.book.db(), uids.there, kSentBefore, false);
        state.ResumeTiming();
        posdata::TBillUpload upload(f.book.db(), f.local.db());
        upload.FilialeID = kUploadFiliale;
        upload.StoreID = kUploadStore;
        upload.LockAccountBook = [] { return true; };
        const bool done = upload.UploadLocalData();
        if (!agrees(state, done && upload.cashRowsSent() == movements ? QString()
                              : QStringLiteral("upload failed (%1 sent): %2").arg(upload.cashRowsSent()).arg(upload.stopReason())))
            break;
        state.PauseTiming();
        QString wrong = movementsDiffer(f.book.db(), uids, older);
        if (wrong.isEmpty() && rowCount(f.local.db(), "TurnoverCash") != 0)
            wrong = QStringLiteral("the register still holds movements");
        state.ResumeTiming();
        if (!agrees(state, wrong))
            break;
    }
    state.counters["movements"] = movements;
    state.SetItemsProcessed(state.iterations() * movements);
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
// Ten times the movements: the look-ups before sending grow as the movements do.
BENCHMARK(BM_UploadCashMovements)
    ->Apply([](benchmark::internal::Benchmark *b) {
        benchsupport::enginesAndSizes(b, benchsupport::smoke() ? std::vector<int64_t> {40, 80} : std::vector<int64_t> {500, 5000});
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(3))
    ->UseRealTime();
