// Filling the sheet of a report with two groups, sums and 20 formula cells per
// row from 10,000 and 100,000 result rows: the time per row must not grow with
// the number of rows. Measured against writing the same values straight into
// the sheet, one entry per cell and one row copy per result row. A second
// report reads a field of another window's dataset in a quarter of its cells.

#include "bench/support/benchsupport.h"
#include "platform/db/field.h"
#include "platform/db/memdataset.h"
#include "tests/userreport/reportenginefixture.h"
#include "userreport/viewer/reputils.h"

#include <QApplication>
#include <QCryptographicHash>

#include <cmath>
#include <functional>
#include <vector>

using namespace userreport;

namespace {

constexpr int Formulas = 20;
constexpr int Stores = 5;
constexpr int Kinds = 40;

std::vector<MemoryResultCursor::Column> columns()
{
    return { { QStringLiteral("Field0"), ResultColumnType::Text }, { QStringLiteral("Field1"), ResultColumnType::Text },
        { QStringLiteral("Field2"), ResultColumnType::Text }, { QStringLiteral("Field3"), ResultColumnType::Other },
        { QStringLiteral("Field4"), ResultColumnType::Other } };
}

// Quantity and price of result row i.
double quantity(int i)
{
    return double(1 + i % 7);
}

double price(int i)
{
    return 0.25 * (1 + i % 40);
}

// Rows sorted by store and kind, as the report's ORDER BY gives them.
void fill(MemoryResultCursor &rows, int count)
{
    for (int i = 0; i < count; ++i) {
        const int store = i * Stores / count;
        const int kind = (i * Stores * Kinds / count) % Kinds;
        rows.appendRow({ FormulaValue(QStringLiteral("门店%1").arg(store)), FormulaValue(QStringLiteral("类别%1").arg(kind)),
            FormulaValue(QStringLiteral("商品%1").arg(i)), FormulaValue(quantity(i)), FormulaValue(price(i)) });
    }
}

// The result row a sheet row shows (-1 for a title, header or footer).
using RowOf = std::function<int(const platform::TF1Book &book, int row)>;

// Whether the sheet shows every result row once, with the quantity, price and amount of
// that row in columns 2 to 4, and the quantities of all rows in the total (the template's
// second column is the sheet's first).
bool everyRowFilled(const platform::TF1Book &book, int count, const RowOf &rowOf)
{
    std::vector<bool> seen(size_t(count), false);
    int found = 0;
    double total = 0;
    bool totalShown = false;
    for (int r = 1; r <= book.LastRow(); ++r) {
        if (book.TextRC(r, 1) == QStringLiteral("合计")) {
            totalShown = true;
            total = book.NumberRC(r, 2);
            continue;
        }
        const int i = rowOf(book, r);
        if (i < 0)
            continue;
        if (i >= count || seen[size_t(i)])
            return false;
        seen[size_t(i)] = true;
        ++found;
        if (book.NumberRC(r, 2) != quantity(i) || book.NumberRC(r, 3) != price(i)
            || std::abs(book.NumberRC(r, 4) - quantity(i) * price(i)) > 1e-9)
            return false;
    }
    double quantities = 0;
    for (int i = 0; i < count; ++i)
        quantities += quantity(i);
    return found == count && totalShown && total == quantities;
}

const QStringList rowFormulas = {
    QStringLiteral("{[商品]}"), QStringLiteral("{[数量]}"), QStringLiteral("{[单价]}"), QStringLiteral("{[数量] * [单价]}"),
    QStringLiteral("{ROUND([数量] * [单价] * 1.13, 2)}"), QStringLiteral("{IF([数量] > 3, '多', '少')}"),
    QStringLiteral("{COPY([商品], 1, 4)}"), QStringLiteral("{[门店] + '/' + [类别]}"), QStringLiteral("{LENGTH([商品])}"),
    QStringLiteral("{UPPERCASE([商品])}"), QStringLiteral("{[数量] MOD 3}"), QStringLiteral("{INT([单价])}"),
    QStringLiteral("{FORMATFLOAT('0.00', [单价])}"), QStringLiteral("{MAXNUM([数量], 4)}"), QStringLiteral("{ABS(-[数量])}"),
    QStringLiteral("{[数量] >= 2}"), QStringLiteral("{TRIM(' ' + [类别] + ' ')}"), QStringLiteral("{POS('品', [商品])}"),
    QStringLiteral("{SUBSTRING([商品], 3, 4)}"), QStringLiteral("{([数量] + 1) * ([单价] - 0.1)}"),
};

ReportTemplate reportTemplate()
{
    userreporttest::TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("销售明细"));
    t.cell(2, 2, QStringLiteral("{'门店:' + [门店]}"));
    t.cell(3, 2, QStringLiteral("{'类别:' + [类别]}"));
    for (int c = 0; c < Formulas; ++c)
        t.cell(4, 2 + c, rowFormulas[c]);
    t.cell(5, 2, QStringLiteral("类别小计")).cell(5, 3, QStringLiteral("{SUM([数量])}"));
    t.cell(5, 4, QStringLiteral("{SUM([数量] * [单价])}")).cell(5, 5, QStringLiteral("{COUNT([商品])}"));
    t.cell(6, 2, QStringLiteral("门店小计")).cell(6, 3, QStringLiteral("{SUM([数量])}"));
    t.cell(6, 4, QStringLiteral("{SUM([数量] * [单价])}")).cell(6, 5, QStringLiteral("{AVG([单价])}"));
    t.cell(7, 2, QStringLiteral("合计")).cell(7, 3, QStringLiteral("{SUM([数量])}"));
    t.cell(7, 4, QStringLiteral("{SUM([数量] * [单价])}")).cell(7, 5, QStringLiteral("{MAX([单价])}"));
    t.band(1, 1).band(4, 4).band(7, 7);
    t.band(2, 2, true, false, QStringLiteral("[门店]")).band(6, 6);
    t.band(3, 3, true, false, QStringLiteral("[类别]")).band(5, 5);
    return t.build();
}

// Fills `count` generated rows through the report engine with `style`, once per iteration;
// `rowOf` finds the result rows in the sheet.
void fillThroughEngine(benchmark::State &state, const ReportTemplate &style, const RowOf &rowOf)
{
    benchsupport::baseline(state, "BM_RawSheetFill");
    const int count = int(state.range(0));
    userreporttest::FixtureRunner runner(columns());
    fill(runner.rows, count);
    TRepQuery definition = userreporttest::definitionWithOutputs(
        { QStringLiteral("门店"), QStringLiteral("类别"), QStringLiteral("商品"), QStringLiteral("数量"), QStringLiteral("单价") });
    QByteArray sheet;
    {
        // One untimed pass, as the baseline takes: each timed pass meets a grown heap.
        platform::TF1Book book;
        TTSReport report(definition, runner, style, book);
        report.Generate();
    }
    for (auto _ : state) {
        platform::TF1Book book;
        TTSReport report(definition, runner, style, book);
        const bool generated = report.Generate();
        if (!benchsupport::did(state, generated, report.failure().toUtf8().constData()))
            break;
        state.PauseTiming();
        const bool filled = everyRowFilled(book, count, rowOf);
        sheet = book.SaveToBytes(platform::F1FileFormulaOne);
        state.ResumeTiming();
        if (!benchsupport::did(state, filled, "the sheet does not show each result row's values once"))
            break;
    }
    // A change that makes the engine faster must leave what it writes as it was: compare this
    // figure between builds (exact in --benchmark_format=json).
    state.counters["sheet hash"]
        = double(QCryptographicHash::hash(sheet, QCryptographicHash::Sha256).left(6).toHex().toLongLong(nullptr, 16));
    state.counters["rows/s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReportEngineFill(benchmark::State &state)
{
    // Column 1 names the goods of the row: 商品<i>.
    fillThroughEngine(state, reportTemplate(), [](const platform::TF1Book &book, int row) {
        const QString name = book.TextRC(row, 1);
        return name.startsWith(QStringLiteral("商品")) ? name.mid(2).toInt() : -1;
    });
    // 20 content cells and two group conditions per row.
    state.counters["evaluations/s"] = benchmark::Counter(
        double(state.range(0)) * (Formulas + 2) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Another window's dataset the report reads by a dotted name: frmShop.qryShop.
class ShopWindow
{
public:
    ShopWindow()
    {
        m_window.setObjectName(QStringLiteral("frmShop"));
        for (const char *name : { "ShopName", "Region", "Phone" })
            m_shop.addField(QString::fromLatin1(name), platform::ftString, 40);
        m_shop.Open();
        m_shop.Append();
        m_shop.FieldByName(QStringLiteral("ShopName"))->setValue(QStringLiteral("康宁药房"));
        m_shop.FieldByName(QStringLiteral("Region"))->setValue(QStringLiteral("西湖区"));
        m_shop.FieldByName(QStringLiteral("Phone"))->setValue(QStringLiteral("0571-1234"));
        m_shop.Post();
        new DataSetComponent(m_shop, QStringLiteral("qryShop"), &m_window);
        RegisterGlobalComponent(&m_window);
    }
    ~ShopWindow() { UnregisterGlobalComponent(&m_window); }

private:
    platform::MemDataSet m_shop;
    QObject m_window;
};

// One group over the store, 20 content cells of which five read the shop window.
ReportTemplate dottedTemplate()
{
    userreporttest::TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("{[frmShop.qryShop.ShopName] + '销售明细'}"));
    t.cell(2, 2, QStringLiteral("{'门店:' + [门店]}"));
    const QStringList dotted = { QStringLiteral("{[frmShop.qryShop.ShopName]}"),
        QStringLiteral("{[frmShop.qryShop.Region] + '/' + [门店]}"), QStringLiteral("{[frmShop.qryShop.Phone]}"),
        QStringLiteral("{COPY([frmShop.qryShop.ShopName], 1, 4)}"),
        QStringLiteral("{[商品] + '@' + [frmShop.qryShop.ShopName]}") };
    for (int c = 0; c < Formulas; ++c)
        t.cell(3, 2 + c, c % 4 == 0 ? dotted[c / 4] : rowFormulas[c]);
    t.cell(4, 2, QStringLiteral("门店小计")).cell(4, 3, QStringLiteral("{SUM([数量])}"));
    t.cell(4, 4, QStringLiteral("{SUM([数量] * [单价])}")).cell(4, 5, QStringLiteral("{[frmShop.qryShop.Phone]}"));
    t.cell(5, 2, QStringLiteral("合计")).cell(5, 3, QStringLiteral("{SUM([数量])}"));
    t.band(1, 1).band(3, 3).band(5, 5);
    t.band(2, 2, true, false, QStringLiteral("[门店]")).band(4, 4);
    return t.build();
}

void BM_ReportEngineDottedFill(benchmark::State &state)
{
    ShopWindow shop;
    // Column 1 names the shop, column 17 the goods and the shop: 商品<i>@康宁药房.
    fillThroughEngine(state, dottedTemplate(), [](const platform::TF1Book &book, int row) {
        const QString goods = book.TextRC(row, 17);
        return book.TextRC(row, 1) == QStringLiteral("康宁药房") && goods.endsWith(QStringLiteral("@康宁药房"))
            ? goods.section(u'@', 0, 0).mid(2).toInt()
            : -1;
    });
}

// The same rows written straight into the sheet: 20 entries and one row copy per result row.
void BM_RawSheetFill(benchmark::State &state)
{
    const int count = int(state.range(0));
    MemoryResultCursor rows(columns());
    fill(rows, count);
    auto rawFill = [&](platform::TF1Book &book) {
        book.InsertSheets(2, 1);
        int out = 1;
        for (rows.first(); !rows.eof(); rows.next()) {
            for (int c = 0; c < Formulas; ++c)
                book.SetEntrySRC(1, 1, 2 + c, rows.value(c % rows.columnCount()).toText());
            book.CopyRangeEx(2, out, -1, out, -1, book.SS(), 1, 1, -1, 1, -1);
            ++out;
        }
        book.SetSheet(2); // the rows were copied to the second sheet
    };
    {
        // One untimed pass, as the engine's fill takes.
        platform::TF1Book book;
        rawFill(book);
    }
    for (auto _ : state) {
        platform::TF1Book book;
        rawFill(book);
        if (!benchsupport::did(state, book.LastRow() >= count, "the sheet holds fewer rows than the result"))
            break;
    }
    state.counters["rows/s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void rowCounts(benchmark::internal::Benchmark *b)
{
    if (benchsupport::smoke()) {
        b->Arg(500);
        return;
    }
    b->Arg(10000)->Arg(100000);
}

BENCHMARK(BM_ReportEngineFill)->Apply(rowCounts)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(2));
BENCHMARK(BM_ReportEngineDottedFill)
    ->Arg(benchsupport::smoke() ? 500 : 10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(2));
BENCHMARK(BM_RawSheetFill)->Apply(rowCounts)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(2));

} // namespace
