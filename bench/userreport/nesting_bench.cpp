// A user field of report functions nested 1 to 6 deep, over a column the
// translator knows the kind of and over an expression it does not, printed
// over 2,000 goods: the statement's size (counter statementBytes) and the
// time, against the plain column. Every row's value is checked against one
// computed here from the row's integers.
// SQLite always; PostgreSQL too when TAVOR_TEST_PG names a server.

#include "bench/support/benchsupport.h"
#include "bench/support/temporarybook.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "tests/userreport/sqlfakes.h"
#include "userreport/sql/columncatalogue.h"
#include "userreport/sql/reportrunner.h"
#include "platform/text/simplecase.h"
#include "userreport/sql/sqlgenerator.h"

#include <QSqlQuery>

#include <cmath>
#include <memory>

using namespace platform;
using namespace userreport;
using namespace userreporttest;

namespace {

const int kGoods = benchsupport::scaled(2000);

// A name with blanks around and inside, mixed case, beyond ASCII: " Äb 12 çD ".
QString nameOf(int id)
{
    return QStringLiteral(" Äb %1 çD ").arg(id);
}
// The price: a negative amount with four decimals.
qint64 priceOf(int id)
{
    return -(id * 12345 % 9999999);
}

struct Bench
{
    explicit Bench(Engine engine)
        : book(engine, QStringLiteral("tavorbench_nesting"), QStringLiteral("accountbook"))
    {
        Database &db = book.db();
        db.StartTransaction();
        QSqlQuery add(db.connection());
        add.prepare(QStringLiteral("insert into Commodity (CommodityID, Code, Name, APrice) values (?, ?, ?, ?)"));
        for (int id = 1; id <= kGoods; ++id) {
            add.addBindValue(id);
            add.addBindValue(QStringLiteral("N%1").arg(id, 6, 10, QLatin1Char('0')));
            add.addBindValue(nameOf(id));
            add.addBindValue(double(priceOf(id)) / 10000);
            add.exec();
        }
        add.finish();
        db.Commit();
        catalogue = std::make_unique<DatabaseColumnCatalogue>(db);
        runner = std::make_unique<ReportStatementRunner>(db);
        generator = std::make_unique<SqlGenerator>(*catalogue, messages, runner->dialect());
    }

    benchsupport::TemporaryBook book;
    std::unique_ptr<DatabaseColumnCatalogue> catalogue;
    std::unique_ptr<ReportStatementRunner> runner;
    RecordingMessages messages;
    std::unique_ptr<SqlGenerator> generator;
};

benchsupport::PerEngine<Bench> benches([](Engine engine) { return std::make_unique<Bench>(engine); });

// The functions of a chain, innermost first; % is the call before.
const char *const kTextChain[] = { "RTRIM(%)", "LTRIM(%)", "REPLACE(%,' ','')", "UPPER(%)", "LOWER(%)", "UPPER(%)" };
const char *const kNumberChain[] = { "ABS(%)", "POWER(%,1)", "ROUND(%,2)", "ABS(%)", "POWER(%,1)", "ROUND(%,2)" };

// Arguments: engine, then chain * 100 + unknown kind * 10 + depth (0: the plain column).
struct Shape
{
    bool number;
    bool unknownKind;
    int depth;
};
Shape shapeOf(const benchmark::State &state)
{
    const int64_t s = state.range(1);
    return { s / 100 == 1, (s / 10) % 10 == 1, int(s % 10) };
}

QString expressionOf(const Shape &shape)
{
    const QString column = shape.number ? QStringLiteral("[商品.APrice]") : QStringLiteral("[商品.Name]");
    // CASE hides the column's kind from the translator.
    QString sql = shape.unknownKind ? QStringLiteral("CASE WHEN 1=1 THEN %1 END").arg(column) : column;
    for (int d = 0; d < shape.depth; ++d)
        sql = QString::fromLatin1(shape.number ? kNumberChain[d] : kTextChain[d]).replace(QLatin1Char('%'), sql);
    return sql;
}

// The value the chain gives for `id`, made here.
QString expectedText(int id, int depth)
{
    QString v = nameOf(id);
    for (int d = 0; d < depth; ++d) {
        switch (d) {
        case 0:
            while (v.endsWith(u' '))
                v.chop(1);
            break;
        case 1:
            while (v.startsWith(u' '))
                v.remove(0, 1);
            break;
        case 2:
            v.remove(u' ');
            break;
        default:
            v = d == 4 ? platform::simpleLower(v) : platform::simpleUpper(v);
        }
    }
    return v;
}
qint64 expectedTenThousandths(int id, int depth)
{
    qint64 v = priceOf(id);
    if (depth >= 1)
        v = std::abs(v);
    if (depth >= 3) // half away from zero at the cent
        v = (v + 50) / 100 * 100;
    return v;
}

void run(benchmark::State &state, const Shape &shape)
{
    Bench &b = benches.get(state);
    TRepQuery report;
    addView(report, QStringLiteral("商品"), QStringLiteral("Commodity"));
    addField(report, QStringLiteral("商品"), QStringLiteral("CommodityID"), QString(), QStringLiteral("商品"));
    addField(report, UserFieldAlias, expressionOf(shape), QString(), QStringLiteral("值"));
    addSortKey(report, QStringLiteral("查询结果"), QStringLiteral("商品"), QString(), QStringLiteral("升序"));
    const ReportStatement sql = b.generator->BuildQuerySQL(&report);
    state.counters["statementBytes"] = double(sql.sql.toUtf8().size());
    for (auto _ : state) {
        Query q;
        b.runner->open(q, sql);
        state.PauseTiming();
        QString wrong;
        int id = 0;
        for (q.First(); !q.Eof() && wrong.isEmpty(); q.Next()) {
            ++id;
            if (q.Fields(0)->AsInteger() != id)
                wrong = QStringLiteral("row %1 holds good %2").arg(id).arg(q.Fields(0)->AsInteger());
            else if (shape.number
                && std::llround(q.Fields(1)->AsFloat() * 10000) != expectedTenThousandths(id, shape.depth))
                wrong = QStringLiteral("good %1: %2").arg(id).arg(q.Fields(1)->AsString());
            else if (!shape.number && q.Fields(1)->AsString() != expectedText(id, shape.depth))
                wrong = QStringLiteral("good %1: %2").arg(id).arg(q.Fields(1)->AsString());
        }
        if (wrong.isEmpty() && id != kGoods)
            wrong = QStringLiteral("%1 rows, not %2").arg(id).arg(kGoods);
        state.ResumeTiming();
        if (!benchsupport::did(state, wrong.isEmpty(), wrong.toUtf8().constData()))
            break;
    }
    state.SetItemsProcessed(state.iterations() * kGoods);
}

void BM_PlainColumn(benchmark::State &state)
{
    Shape shape = shapeOf(state);
    shape.depth = 0;
    run(state, shape);
}

void BM_NestedField(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_PlainColumn");
    run(state, shapeOf(state));
}

void shapes(benchmark::internal::Benchmark *b)
{
    std::vector<int64_t> all;
    for (int chain = 0; chain < 2; ++chain)
        for (int unknown = 0; unknown < 2; ++unknown)
            for (int depth = 1; depth <= 6; ++depth)
                all.push_back(chain * 100 + unknown * 10 + depth);
    benchsupport::enginesAndSizes(b, all);
}

BENCHMARK(BM_PlainColumn)->Apply(shapes)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);
BENCHMARK(BM_NestedField)->Apply(shapes)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);

} // namespace
