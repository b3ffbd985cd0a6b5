// A five-view report (bills, lines, commodities, their types, cashiers) with
// joins, grouping and a filter on totals over 100,000 sale lines: generating
// the statement, and generating and running it read-only, each against the
// same statement written by hand and run on the book's own connection.
// SQLite always; PostgreSQL too when TAVOR_TEST_PG names a server.

#include "bench/support/benchsupport.h"
#include "bench/support/temporarybook.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/schemarunner.h"
#include "tests/userreport/sqlfakes.h"
#include "userreport/sql/columncatalogue.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportrunner.h"
#include "userreport/sql/sqlgenerator.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QSqlQuery>

#include <cmath>
#include <limits>
#include <memory>

using namespace platform;
using namespace userreport;
using namespace userreporttest;

namespace {

// Fills a sales book with bills whose amounts follow simple integer formulas, builds a report
// definition over it, and times hand-written SQL against SQL generated from that definition.
// makeBench prepares the book, the report and the generator in that order; the benchmark bodies
// then fetch that state through bench. Both benchmarks that run a query pass their rows to
// resultDiffers, which rebuilds the expected groups from the formulas in fillSales, so the two
// must change together. The statement and defineReport must also keep the same four columns in the
// same order, since the check reads them by position.
const int kLines = benchsupport::scaled(100000);
constexpr int kLinesPerBill = 5;

// The left joins keep a line whose commodity, type or cashier has no match, under a null name.
// "order by 3" sorts on the third selected column, the sum.
const char *const kHandWritten
    = "select t.Name, o.OperatorName, sum(l.amount), count(l.amount) "
      "from PosComputerBill b join PosComputerBillDetail l on l.bilLevelCode = b.bilLevelCode "
      "left join Commodity c on c.CommodityID = l.Commodityid "
      "left join CommodityType t on t.CommodityTypeID = c.CommodityTypeID "
      "left join Operator o on o.OperatorID = b.OperatorID "
      "where b.billtime >= :since "
      "group by t.Name, o.OperatorName having sum(l.amount) > 100 order by 3 desc";

// Members are destroyed in reverse order, so the generator goes before the messages, runner and
// catalogue it was built from, and the book goes last. Keep book first: the catalogue and the
// runner are made from its database.
struct Bench
{
    explicit Bench(Engine engine)
        : book(engine, QStringLiteral("tavorbench_report"), QStringLiteral("accountbook"))
    {
    }

    benchsupport::TemporaryBook book;
    std::unique_ptr<DatabaseColumnCatalogue> catalogue;
    std::unique_ptr<ReportStatementRunner> runner;
    RecordingMessages messages;
    std::unique_ptr<SqlGenerator> generator;
    TRepQuery report;
};

// The order of the addField calls is the column order that resultDiffers relies on: type, cashier,
// sum, count. The relations and fields name views that must already be added, so addSaleViews
// comes first.
void defineReport(TRepQuery &q)
{
    addSaleViews(q);
    addView(q, QStringLiteral("类别"), QStringLiteral("CommodityType"));
    addView(q, QStringLiteral("收银员"), QStringLiteral("Operator"));
    addRelation(q, QStringLiteral("商品"), QStringLiteral("类别"), QStringLiteral("左联"),
        QStringLiteral("[商品.CommodityTypeID]=[类别.CommodityTypeID]"));
    addRelation(q, QStringLiteral("销售单"), QStringLiteral("收银员"), QStringLiteral("左联"),
        QStringLiteral("[销售单.收银员]=[收银员.OperatorID]"));
    addField(q, QStringLiteral("类别"), QStringLiteral("Name"), QString(), QStringLiteral("类别"));
    addField(
        q, QStringLiteral("收银员"), QStringLiteral("OperatorName"), QString(), QStringLiteral("收银员"));
    addField(q, QStringLiteral("销售明细"), QStringLiteral("amount"), QStringLiteral("合计"),
        QStringLiteral("金额"));
    addField(q, QStringLiteral("销售明细"), QStringLiteral("amount"), QStringLiteral("计数"),
        QStringLiteral("笔数"));
    addParameter(q, QStringLiteral("起始日期"), QStringLiteral("日期"), QStringLiteral("01/01/2024"));
    q.WhereText = QStringLiteral(" [销售单.时间] >= 参数(\"起始日期\")");
    // Refers to the output column titled 金额, which is the summed amount, so it limits groups and
    // not single lines; it matches the "having" of the hand-written statement.
    q.FilterText = QStringLiteral(" [查询结果.金额] > 100");
    addSortKey(q, QStringLiteral("查询结果"), QStringLiteral("金额"), QString(), QStringLiteral("降序"));
}

// Writes the bills and their lines in one transaction through two prepared statements. Values are
// bound by position, so the addBindValue calls must follow the order of the question marks.
void fillSales(Database &db)
{
    db.StartTransaction();
    QSqlQuery bill(db.connection());
    bill.prepare(
        QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, "
                       "classid, returntag, amount) values (?, 1, ?, ?, 1, 1, 0)"));
    QSqlQuery line(db.connection());
    line.prepare(
        QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, Commodityid, UnitQty, UnitPrice, "
                       "amount) values (?, ?, 1, ?, ?)"));
    for (int b = 0; b < kLines / kLinesPerBill; ++b) {
        const QString code = QStringLiteral("R%1").arg(b, 8, 10, QLatin1Char('0'));
        bill.addBindValue(code);
        // Days stop at 28 so that each month, February included, has the date: b = 13 gives
        // 2024-02-14. The earliest is January 1 at 10:00, so the report's start date excludes none
        // of these bills.
        bill.addBindValue(QStringLiteral("2024-%1-%2 10:00:00.000")
                              .arg(1 + b % 12, 2, 10, QLatin1Char('0'))
                              .arg(1 + b % 28, 2, 10, QLatin1Char('0')));
        bill.addBindValue(1 + b % 4);
        bill.exec();
        for (int l = 0; l < kLinesPerBill; ++l) {
            // A whole number from 1 to 50: b = 7, l = 3 gives 1 + 52 % 50 = 3. The quantity is 1,
            // so the same value is bound as unit price and as amount.
            const double price = 1 + (b * 7 + l) % 50;
            line.addBindValue(code);
            line.addBindValue(1 + (b + l) % 14);
            line.addBindValue(price);
            line.addBindValue(price);
            line.exec();
        }
    }
    bill.finish();
    line.finish();
    db.Commit();
}

// The demo script runs before the report is used because it supplies the commodity, type and
// cashier names. The generator comes after the catalogue and the runner, and takes its dialect
// from the runner that will execute its statements.
std::unique_ptr<Bench> makeBench(Engine engine)
{
    auto b = std::make_unique<Bench>(engine);
    const QString demo = QDir(SchemaRunner::defaultRoot()).filePath(QStringLiteral("demo/accountbook.sql"));
    SchemaRunner::runScriptFile(b->book.db(), demo);
    fillSales(b->book.db());
    b->catalogue = std::make_unique<DatabaseColumnCatalogue>(b->book.db());
    b->runner = std::make_unique<ReportStatementRunner>(b->book.db());
    b->generator = std::make_unique<SqlGenerator>(*b->catalogue, b->messages, b->runner->dialect());
    defineReport(b->report);
    return b;
}

benchsupport::PerEngine<Bench> benches(makeBench);

// Where a result differs from the groups fillSales's lines make (type, cashier, the sum and
// count of the amounts, only sums above 100, largest first), summed here from the integers the
// lines were made of; the names come from the book's demo rows. Empty when it is the same.
QString resultDiffers(const Database &db, Query &q)
{
    // A commodity without a type gets an empty name here, and value() below gives the same for an
    // id not found, so both fall into one group, as the left joins put them under one null name.
    QHash<int, QString> typeOf;
    for (QSqlQuery c = db.run(QStringLiteral("select c.CommodityID, t.Name from Commodity c left join CommodityType t "
                                             "on t.CommodityTypeID = c.CommodityTypeID"));
         c.next();)
        typeOf.insert(c.value(0).toInt(), c.value(1).toString());
    QHash<int, QString> cashier;
    for (QSqlQuery o = db.run(QStringLiteral("select OperatorID, OperatorName from Operator")); o.next();)
        cashier.insert(o.value(0).toInt(), o.value(1).toString());
    // Keyed by names and not ids, because the statement groups by names: two types sharing a name
    // make one group.
    QMap<QPair<QString, QString>, QPair<qint64, qint64>> groups; // (type, cashier) -> (sum, count)
    for (int b = 0; b < kLines / kLinesPerBill; ++b)
        for (int l = 0; l < kLinesPerBill; ++l) {
            auto &g = groups[{ typeOf.value(1 + (b + l) % 14), cashier.value(1 + b % 4) }];
            g.first += 1 + (b * 7 + l) % 50;
            ++g.second;
        }
    // erase returns the following entry, so the loop advances just once either way. A group
    // summing to exactly 100 is dropped, as in the statement.
    for (auto it = groups.begin(); it != groups.end();)
        it = it.value().first > 100 ? std::next(it) : groups.erase(it);
    // Checked before the rows, which read columns 0 to 3.
    if (q.FieldCount() != 4)
        return QStringLiteral("the result has %1 columns, not 4").arg(q.FieldCount());
    int rows = 0;
    // The largest value lets the first row pass the order check; later rows may equal the previous
    // sum, since ties have no set order.
    qint64 previous = std::numeric_limits<qint64>::max();
    for (q.First(); !q.Eof(); q.Next(), ++rows) {
        const QPair<QString, QString> key(q.Fields(0)->AsString(), q.Fields(1)->AsString());
        // Compared in ten-thousandths, so 350 becomes 3500000 and floating-point noise is rounded
        // away while a difference of 0.0001 still shows.
        const qint64 sum = std::llround(q.Fields(2)->AsFloat() * 10000);
        const qint64 count = q.Fields(3)->AsInteger();
        const auto want = groups.constFind(key);
        if (want == groups.constEnd() || sum != want->first * 10000 || count != want->second || sum > previous)
            return QStringLiteral("row %1 [%2|%3|%4|%5] is no group of the lines in its place")
                .arg(rows + 1)
                .arg(key.first, key.second)
                .arg(double(sum) / 10000)
                .arg(count);
        previous = sum;
    }
    // Rows that all matched may still be too few; an empty result is caught here too.
    if (rows != groups.size())
        return QStringLiteral("%1 rows, %2 groups").arg(rows).arg(groups.size());
    return {};
}

// The timer is paused because the check runs two lookups of its own and walks all the lines again.
// Callers leave their loop when this returns false.
bool rightResult(benchmark::State &state, const Database &db, Query &q)
{
    state.PauseTiming();
    const QString wrong = resultDiffers(db, q);
    state.ResumeTiming();
    return benchsupport::did(state, wrong.isEmpty(), wrong.toUtf8().constData());
}

Bench &bench(const benchmark::State &state)
{
    return benches.get(state);
}

void BM_HandWrittenQuery(benchmark::State &state)
{
    Bench &b = bench(state);
    for (auto _ : state) {
        Query q(&b.book.db());
        q.setSQL(QString::fromLatin1(kHandWritten));
        // The same day as the report's 起始日期 parameter, so both statements select the same bills.
        q.ParamByName(QStringLiteral("since")).setValue(QDate(2024, 1, 1));
        q.Open();
        if (!rightResult(state, b.book.db(), q))
            break;
    }
}
BENCHMARK(BM_HandWrittenQuery)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);

void BM_ReportGenerate(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_HandWrittenQuery");
    Bench &b = bench(state);
    for (auto _ : state)
        if (!benchsupport::did(state, !b.generator->BuildQuerySQL(&b.report).sql.isEmpty(), "no statement was made"))
            break;
}
BENCHMARK(BM_ReportGenerate)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);

void BM_ReportGenerateAndRun(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_HandWrittenQuery");
    Bench &b = bench(state);
    for (auto _ : state) {
        // Made without a connection, unlike the hand-written case; the runner opens it. The
        // statement is generated anew in each pass, so the time covers both steps.
        Query q;
        b.runner->open(q, b.generator->BuildQuerySQL(&b.report));
        if (!rightResult(state, b.book.db(), q))
            break;
    }
}
BENCHMARK(BM_ReportGenerateAndRun)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);

} // namespace
