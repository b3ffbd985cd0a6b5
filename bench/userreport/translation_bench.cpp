// Translating a report expression: calls nested 10 to 100,000 deep around a
// column (beyond the depth or length bound: the refusal), flat sums of 10
// to 30,000 terms (past the written depth: the refusal), and whole reports
// whose output fields name the next field many times (within the length and
// written depth bounds, or their refusal), with a parameter or without. Each pass compares the SQL (or the refusal) with the one built
// here; the counter nsPerChar shows the growth (linear: the same figure at
// every size), and peakMiB the memory.

#include "bench/support/benchsupport.h"
#include "platform/exception.h"
#include "tests/userreport/sqlfakes.h"
#include "userreport/sql/exprtranslator.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/sqlgenerator.h"
#include "userreport/sql/exprbounds.h"
#include "userreport/sql/exprbounds.h"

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

const QString TooDeep = QStringLiteral("报表语句写出的 SQL 嵌套太深,最多%1层").arg(MostWrittenDepth);

// Whether a flat chain of `operands` is past the written depth: an operand is
// one level, each operator one more to the engines; fields named inline join
// their chains into one.
bool pastWrittenDepth(qsizetype operands)
{
    return operands > MostWrittenDepth;
}

// [商品.数量]+1+1... with `terms` ones.
void BM_FlatSum(benchmark::State &state)
{
    const int terms = int(state.range(1));
    const QString text = QStringLiteral("[商品.数量]") + QStringLiteral("+1").repeated(terms);
    translate(state, text, pastWrittenDepth(terms + 1) ? TooDeep : QStringLiteral("a.Qty") + QStringLiteral("+1").repeated(terms));
}

// The statement BuildQueryText (BuildQuerySQL with a parameter) writes for
// user fields whose column k holds `columns[k]`, over Commodity alone, built
// here as the generator is documented to write it.
QString statementOf(const QStringList &columns, bool postgres)
{
    QString sql = QStringLiteral("Select \r\n");
    QString order;
    for (qsizetype k = 0; k < columns.size(); ++k) {
        const QString name = QStringLiteral("Field%1").arg(k);
        sql += (k == 0 ? QStringLiteral("    ") : QStringLiteral(", \r\n    ")) + columns[k] + QLatin1Char(' ') + name;
        order += (k == 0 ? QStringLiteral("    ") : QStringLiteral(", ")) + name
            + (postgres ? QStringLiteral(" NULLS FIRST") : QString());
    }
    return sql + QStringLiteral("\r\n From \r\n    Commodity a\r\n Order by ") + order;
}

const QString TooLong = QStringLiteral("报表语句太长,写出的 SQL 超过%1个字符").arg(MostStatementLength);

// `fields` user fields, each naming the next `references` times, the last the
// column (and, with `parameter`, a parameter after it); the whole statement
// built. The first field holds references^fields copies of the column: past
// the length, the refusal. Each pass compares the statement with the one
// built here; written/s shows the growth.
void BM_FieldsNamingTheNext(benchmark::State &state)
{
    const int fields = int(state.range(1));
    const int references = int(state.range(2));
    const bool parameter = state.range(3) != 0;
    Setup s;
    if (parameter)
        addParameter(s.report, QStringLiteral("p"), QStringLiteral("整数"), QStringLiteral("7"));
    const QString last = QStringList(references, QStringLiteral("[商品.数量]")).join(QLatin1Char('+'))
        + (parameter ? QStringLiteral("+参数(\"p\")") : QString());
    addFieldChain(s.report, fields, last, [references, &last](const QString &next) {
        return next == last ? next : QStringList(references, next).join(QLatin1Char('+'));
    });
    // Each field as written where it is named (its marker the first bound), the
    // last one as its own column too (a marker of its own).
    const QString lastSql = QStringList(references, QStringLiteral("a.Qty")).join(QLatin1Char('+'));
    const auto lastWritten = [&](int marker) {
        return lastSql + (parameter ? QStringLiteral("+:ReportParam%1").arg(marker) : QString());
    };
    qint64 length = lastWritten(1).size(); // of the first column
    for (int k = fields - 2; k >= 0 && length <= MostStatementLength; --k)
        length = length * references + references - 1;
    // Each field's sum is written inline into the next: the first column is
    // one chain of every operand, too deep long before it is too long.
    qint64 operands = references + (parameter ? 1 : 0);
    for (int k = fields - 2; k >= 0 && !pastWrittenDepth(operands); --k)
        operands *= references;
    QString expected = pastWrittenDepth(operands) ? TooDeep : TooLong;
    if (!pastWrittenDepth(operands) && length <= MostStatementLength) {
        QStringList columns(fields);
        columns[fields - 1] = lastWritten(1);
        for (int k = fields - 2; k >= 0; --k)
            columns[k] = QStringList(references, columns[k + 1]).join(QLatin1Char('+'));
        columns[fields - 1] = lastWritten(fields == 1 ? 1 : 2);
        const QString whole = statementOf(columns, state.range(0) != 0);
        if (pastWrittenDepth(columns[0].count(QLatin1Char('+')) + 1))
            expected = TooDeep;
        else if (whole.size() <= MostStatementLength)
            expected = whole;
    }
    SqlGenerator generator(s.catalogue, s.messages, dialectOf(state));
    benchsupport::resetPeakMemory();
    qsizetype written = 0;
    for (auto _ : state) {
        QString got;
        try {
            got = parameter ? generator.BuildQuerySQL(&s.report).sql : generator.BuildQueryText(&s.report);
        } catch (const platform::Exception &e) {
            got = e.message();
        }
        written = got.size();
        if (!benchsupport::did(state, got == expected, qPrintable(QStringLiteral("got %1…").arg(got.left(120)))))
            break;
    }
    state.counters["written"] = double(written);
    state.counters["peakMiB"] = benchsupport::peakResidentMiB();
}

// Three fields a, b, c: a names b and b names c 16,000 times each in a
// COALESCE (each text within its 65,536 characters; a sum would be refused
// for its depth first), c the column. Written whole it would be 10^9
// characters; the pass compares the refusal.
void BM_ThreeFieldsOf16kReferences(benchmark::State &state)
{
    Setup s;
    const QString times = QStringLiteral("COALESCE(") + QStringList(16000, QStringLiteral("[%1]")).join(QLatin1Char(',')) + QLatin1Char(')');
    addField(s.report, UserFieldAlias, times.arg(QStringLiteral("b")), QString(), QStringLiteral("a"));
    addField(s.report, UserFieldAlias, times.arg(QStringLiteral("c")), QString(), QStringLiteral("b"));
    addField(s.report, UserFieldAlias, QStringLiteral("[商品.数量]"), QString(), QStringLiteral("c"));
    SqlGenerator generator(s.catalogue, s.messages, dialectOf(state));
    benchsupport::resetPeakMemory();
    for (auto _ : state) {
        QString got;
        try {
            got = generator.BuildQuerySQL(&s.report).sql;
        } catch (const platform::Exception &e) {
            got = e.message();
        }
        if (!benchsupport::did(state, got == TooLong, qPrintable(QStringLiteral("got %1…").arg(got.left(120)))))
            break;
    }
    state.counters["peakMiB"] = benchsupport::peakResidentMiB();
}

void fieldSizes(benchmark::internal::Benchmark *b)
{
    for (int engine = 0; engine < 2; ++engine)
        for (const int parameter : { 0, 1 })
            for (const auto &[fields, references] : { std::pair { 2, 100 }, { 4, 10 }, { 4, 100 }, { 6, 3 }, { 14, 4 }, { 16, 1 }, { 40, 1 } })
                b->Args({ engine, fields, references, parameter });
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
        for (int terms : { 10, 100, 900, 1000, 10000, 30000 })
            b->Args({ engine, terms });
}

BENCHMARK(BM_NestedCalls)->Apply(nestedSizes)->Unit(benchmark::kMicrosecond)->Apply(benchsupport::twoPassesWhenSmoke);
BENCHMARK(BM_FieldsNamingTheNext)->Apply(fieldSizes)->Unit(benchmark::kMicrosecond)->Apply(benchsupport::twoPassesWhenSmoke);
BENCHMARK(BM_ThreeFieldsOf16kReferences)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);
BENCHMARK(BM_FlatSum)->Apply(flatSizes)->Unit(benchmark::kMicrosecond)->Apply(benchsupport::twoPassesWhenSmoke);

} // namespace
