// Translating a report expression: calls nested 10 to 100,000 deep around a
// column (beyond the depth or length bound: the refusal), flat sums of 10
// to 30,000 terms, and whole reports whose output fields name the next
// field many times (within the length bound, or its refusal). Each pass compares the SQL (or the refusal) with the one
// built here; the counter nsPerChar shows the growth (linear: the same figure
// at every size), and peakMiB the memory.

#include "bench/support/benchsupport.h"
#include "platform/exception.h"
#include "tests/userreport/sqlfakes.h"
#include "userreport/sql/exprtranslator.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/sqlgenerator.h"
#include "userreport/sql/sqllexer.h"

using namespace userreport;
using namespace userreporttest;

namespace {

struct Setup
{
    Setup()
    {
        addView(report, QStringLiteral("商品"), QStringLiteral("Commodity"));
        report.assignSqlAliases();
        catalogue.add(QStringLiteral("Commodity"), QStringLiteral("数量"), QStringLiteral("Qty"));
    }
    TRepQuery report;
    FakeCatalogue catalogue;
    RecordingMessages messages;
};

const ReportDialect &dialectOf(const benchmark::State &state)
{
    return ReportDialect::forEngine(state.range(0) == 0 ? platform::Engine::SQLite : platform::Engine::PostgreSQL);
}

void translate(benchmark::State &state, const QString &text, const QString &expected)
{
    Setup s;
    ExpressionTranslator translator(s.catalogue, s.messages, dialectOf(state));
    benchsupport::resetPeakMemory();
    for (auto _ : state) {
        QString got;
        try {
            got = translator.TranslateExpression(&s.report, text, false);
        } catch (const platform::Exception &e) {
            got = e.message();
        }
        if (!benchsupport::did(state, got == expected, qPrintable(QStringLiteral("got %1…").arg(got.left(120)))))
            break;
    }
    state.counters["chars"] = double(text.size());
    state.counters["nsPerChar"] = benchmark::Counter(double(text.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peakMiB"] = benchsupport::peakResidentMiB();
}

// ABS( ... ABS([商品.数量]) ... ) `depth` deep.
void BM_NestedCalls(benchmark::State &state)
{
    const int depth = int(state.range(1));
    const QString text = QStringLiteral("ABS(").repeated(depth) + QStringLiteral("[商品.数量]") + QStringLiteral(")").repeated(depth);
    QString expected;
    if (text.size() > MostExpressionLength)
        expected = QStringLiteral("表达式太长(%1个字符),最多%2个字符").arg(text.size()).arg(MostExpressionLength);
    // Each call is two levels (the call and its argument), the text and the column one each.
    else if (2 * depth + 2 > MostExpressionDepth)
        expected = QStringLiteral("表达式嵌套太深,最多%1层").arg(MostExpressionDepth);
    else if (state.range(0) == 0) // SQLite takes ABS's number as it is
        expected = QStringLiteral("ABS(").repeated(depth - 1) + QStringLiteral("ABS(NumberOf(a.Qty))")
            + QStringLiteral(")").repeated(depth - 1);
    else
        expected = QStringLiteral("ABS(NumberOf(").repeated(depth) + QStringLiteral("a.Qty") + QStringLiteral("))").repeated(depth);
    translate(state, text, expected);
}

// [商品.数量]+1+1... with `terms` ones.
void BM_FlatSum(benchmark::State &state)
{
    const int terms = int(state.range(1));
    const QString text = QStringLiteral("[商品.数量]") + QStringLiteral("+1").repeated(terms);
    translate(state, text, QStringLiteral("a.Qty") + QStringLiteral("+1").repeated(terms));
}

// `fields` user fields, each naming the next `references` times, the last the
// column; the whole statement built. The first field holds references^fields
// copies of the column: past the length, the refusal.
void BM_FieldsNamingTheNext(benchmark::State &state)
{
    const int fields = int(state.range(1));
    const int references = int(state.range(2));
    Setup s;
    addFieldChain(s.report, fields, QStringLiteral("[商品.数量]"),
        [references](const QString &next) { return QStringList(references, next).join(QLatin1Char('+')); });
    qint64 copies = 0; // of the column in the select list
    for (qint64 k = 1, level = references; k <= fields && copies <= MostStatementLength; ++k, level *= references)
        copies += level;
    const bool fits = copies * 8 < MostStatementLength;
    SqlGenerator generator(s.catalogue, s.messages, dialectOf(state));
    qsizetype written = 0;
    for (auto _ : state) {
        QString got;
        try {
            got = generator.BuildQueryText(&s.report);
        } catch (const platform::Exception &e) {
            got = e.message();
        }
        written = got.size();
        const bool right = fits ? got.count(QStringLiteral("a.Qty")) == copies
                                : got == QStringLiteral("报表语句太长,写出的 SQL 超过%1个字符").arg(MostStatementLength);
        if (!benchsupport::did(state, right, qPrintable(QStringLiteral("got %1…").arg(got.left(120)))))
            break;
    }
    state.counters["written"] = double(written);
    state.counters["peakMiB"] = benchsupport::peakResidentMiB();
}

void fieldSizes(benchmark::internal::Benchmark *b)
{
    for (int engine = 0; engine < 2; ++engine)
        for (const auto &[fields, references] : { std::pair { 2, 100 }, { 4, 10 }, { 4, 100 }, { 6, 3 }, { 14, 4 }, { 16, 1 } })
            b->Args({ engine, fields, references });
}

void nestedSizes(benchmark::internal::Benchmark *b)
{
    for (int engine = 0; engine < 2; ++engine)
        for (int depth : { 10, 100, 127, 128, 1000, 10000, 100000 })
            b->Args({ engine, depth });
}

void flatSizes(benchmark::internal::Benchmark *b)
{
    for (int engine = 0; engine < 2; ++engine)
        for (int terms : { 10, 100, 1000, 10000, 30000 })
            b->Args({ engine, terms });
}

BENCHMARK(BM_NestedCalls)->Apply(nestedSizes)->Unit(benchmark::kMicrosecond)->Apply(benchsupport::twoPassesWhenSmoke);
BENCHMARK(BM_FieldsNamingTheNext)->Apply(fieldSizes)->Unit(benchmark::kMicrosecond)->Apply(benchsupport::twoPassesWhenSmoke);
BENCHMARK(BM_FlatSum)->Apply(flatSizes)->Unit(benchmark::kMicrosecond)->Apply(benchsupport::twoPassesWhenSmoke);

} // namespace
