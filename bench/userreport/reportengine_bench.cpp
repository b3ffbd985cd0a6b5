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

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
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

// The quantity and price of result row i in ten-thousandths.
qint64 qtyOf(int i)
{
    return (1 + i % 7) * 10000;
}

qint64 priceOf(int i)
{
    return 2500 * (1 + i % 40);
}

// Row i's store and kind, rows sorted by them.
int storeOf(int i, int count)
{
    return int(qint64(i) * Stores / count);
}

int kindOf(int i, int count)
{
    return int((qint64(i) * Stores * Kinds / count) % Kinds);
}

// Rows sorted by store and kind, as the report's ORDER BY gives them.
void fill(MemoryResultCursor &rows, int count)
{
    for (int i = 0; i < count; ++i) {
        rows.appendRow({ FormulaValue(QStringLiteral("门店%1").arg(storeOf(i, count))),
            FormulaValue(QStringLiteral("类别%1").arg(kindOf(i, count))), FormulaValue(QStringLiteral("商品%1").arg(i)),
            FormulaValue(double(qtyOf(i)) / 10000), FormulaValue(double(priceOf(i)) / 10000) });
    }
}

// A cell as a formula of result row i fills it: a text as shown, or a number in
// ten-thousandths (made from integers, so the expectation never passes through a double).
struct Want
{
    bool number;
    qint64 tenThousandths;
    QString text;
    qint64 divisor = 1; // an average: tenThousandths / divisor
};

Want number(qint64 tenThousandths)
{
    return { true, tenThousandths, {} };
}

Want average(qint64 tenThousandths, qint64 n)
{
    return { true, tenThousandths, {}, n };
}

Want whole(qint64 n)
{
    return number(n * 10000);
}

Want text(const QString &t)
{
    return { false, 0, t };
}

// A sheet row as the report shows it: what it is (named in a difference) and its cells
// from the sheet's first column; every column after them is empty.
struct SheetRow
{
    QString what;
    std::vector<Want> cells;
};

// Positive ten-thousandths rounded to the cent, half away from zero.
qint64 toCent(qint64 tenThousandths)
{
    return (tenThousandths + 50) / 100 * 100;
}

// Every formula of rowFormulas on result row i of `count`. Texts count GBK bytes, as
// the report language does: a Chinese character is two. INT and ROUND take halves away from
// zero; a comparison gives 1 or 0.
std::vector<Want> rowCells(int i, int count)
{
    const qint64 q = qtyOf(i);
    const qint64 p = priceOf(i);
    const QString goods = QStringLiteral("商品%1").arg(i);
    const QString digits = QString::number(i);
    const QString kind = QStringLiteral("类别%1").arg(kindOf(i, count));
    return { text(goods), number(q), number(p), number(q * p / 10000), number(toCent(q * p / 10000 * 113 / 100)),
        text(q > 30000 ? QStringLiteral("多") : QStringLiteral("少")), text(QStringLiteral("品") + digits),
        text(QStringLiteral("门店%1/").arg(storeOf(i, count)) + kind), whole(4 + digits.size()), text(goods),
        whole(q / 10000 % 3), whole((p + 5000) / 10000), text(QStringLiteral("%1.%2").arg(p / 10000).arg(p % 10000 / 100, 2, 10, QLatin1Char('0'))),
        number(std::max<qint64>(q, 40000)), number(q), whole(q >= 20000 ? 1 : 0), text(kind),
        whole(3), text(QStringLiteral("品") + digits.left(2)), number((q + 10000) * (p - 1000) / 10000) };
}

// The same with the shop window read in every fourth formula (dottedTemplate()).
std::vector<Want> dottedRowCells(int i, int count)
{
    std::vector<Want> cells = rowCells(i, count);
    cells[0] = text(QStringLiteral("康宁药房"));
    cells[4] = text(QStringLiteral("西湖区/门店%1").arg(storeOf(i, count)));
    cells[8] = text(QStringLiteral("0571-1234"));
    cells[12] = text(QStringLiteral("康宁"));
    cells[16] = text(QStringLiteral("商品%1@康宁药房").arg(i));
    return cells;
}

using CellsOf = std::vector<Want> (*)(int i, int count);

// Where sheet row `row` differs from `want`; empty when it shows every cell.
QString rowDiffers(const platform::TF1Book &book, int row, const SheetRow &want)
{
    for (int col = 1; col <= Formulas; ++col) {
        const Want cell = col <= int(want.cells.size()) ? want.cells[size_t(col - 1)] : text(QString());
        bool right = true;
        if (cell.number) {
            const double had = book.NumberRC(row, col) * 10000;
            const double expected = double(cell.tenThousandths) / double(cell.divisor);
            right = book.TypeRC(row, col) == book.TypeRC(row, 2) && std::abs(had - expected) <= 1e-6
                && (cell.divisor != 1 || std::llround(had) == cell.tenThousandths);
        } else {
            right = book.TextRC(row, col) == cell.text;
        }
        if (!right)
            return QStringLiteral("row %1 (%2) column %3 shows '%4', not '%5'")
                .arg(row)
                .arg(want.what)
                .arg(col)
                .arg(book.TextRC(row, col),
                    cell.number ? QString::number(double(cell.tenThousandths) / double(cell.divisor) / 10000, 'g', 12) : cell.text);
    }
    return {};
}

using SheetOf = std::vector<SheetRow> (*)(int count);

// Where the sheet differs from the rows `sheetOf` expects, in their order, every cell of
// every row (titles, group headers, subtotals and the total too); empty when it agrees.
QString sheetDiffers(const platform::TF1Book &book, int count, SheetOf sheetOf)
{
    const std::vector<SheetRow> rows = sheetOf(count);
    for (int r = 1; r <= std::min(book.LastRow(), int(rows.size())); ++r) {
        const QString wrong = rowDiffers(book, r, rows[size_t(r - 1)]);
        if (!wrong.isEmpty())
            return wrong;
    }
    if (book.LastRow() != int(rows.size()))
        return QStringLiteral("the sheet has %1 rows, not %2").arg(book.LastRow()).arg(rows.size());
    return {};
}

// The sums of a run of result rows, in ten-thousandths.
struct Sums
{
    qint64 quantity = 0;
    qint64 amount = 0;
    qint64 prices = 0;
    qint64 maxPrice = 0;
    qint64 rows = 0;

    void add(int i)
    {
        quantity += qtyOf(i);
        amount += qtyOf(i) * priceOf(i) / 10000;
        prices += priceOf(i);
        maxPrice = std::max(maxPrice, priceOf(i));
        ++rows;
    }
};

// The rows grouped by store (and by kind within a store, when `kinds`), as the report's
// bands show them: `detail` makes a result row's cells, the others each group's rows.
struct Layout
{
    bool kinds;
    std::function<SheetRow(int store)> storeHeader;
    std::function<SheetRow(int store, int kind)> kindHeader;
    std::function<SheetRow(const Sums &)> kindFooter;
    std::function<SheetRow(const Sums &)> storeFooter;
    std::function<SheetRow(const Sums &)> total;
};

std::vector<SheetRow> laidOut(int count, const SheetRow &title, CellsOf cellsOf, const Layout &layout)
{
    std::vector<SheetRow> rows { title };
    Sums all, store, kind;
    for (int i = 0; i < count; ++i) {
        const bool newStore = i == 0 || storeOf(i, count) != storeOf(i - 1, count);
        const bool newKind = newStore || kindOf(i, count) != kindOf(i - 1, count);
        if (i > 0 && layout.kinds && newKind)
            rows.push_back(layout.kindFooter(std::exchange(kind, {})));
        if (i > 0 && newStore)
            rows.push_back(layout.storeFooter(std::exchange(store, {})));
        if (newStore)
            rows.push_back(layout.storeHeader(storeOf(i, count)));
        if (layout.kinds && newKind)
            rows.push_back(layout.kindHeader(storeOf(i, count), kindOf(i, count)));
        rows.push_back({ QStringLiteral("result row %1").arg(i), cellsOf(i, count) });
        all.add(i);
        store.add(i);
        kind.add(i);
    }
    if (layout.kinds)
        rows.push_back(layout.kindFooter(kind));
    rows.push_back(layout.storeFooter(store));
    rows.push_back(layout.total(all));
    return rows;
}

const QStringList rowFormulas = {
    QStringLiteral("{[商品]}"), QStringLiteral("{[数量]}"), QStringLiteral("{[单价]}"), QStringLiteral("{[数量] * [单价]}"),
    QStringLiteral("{ROUND([数量] * [单价] * 1.13, 2)}"), QStringLiteral("{IF([数量] > 3, '多', '少')}"),
    QStringLiteral("{COPY([商品], 3, 8)}"), QStringLiteral("{[门店] + '/' + [类别]}"), QStringLiteral("{LENGTH([商品])}"),
    QStringLiteral("{UPPERCASE([商品])}"), QStringLiteral("{[数量] MOD 3}"), QStringLiteral("{INT([单价])}"),
    QStringLiteral("{FORMATFLOAT('0.00', [单价])}"), QStringLiteral("{MAXNUM([数量], 4)}"), QStringLiteral("{ABS(-[数量])}"),
    QStringLiteral("{[数量] >= 2}"), QStringLiteral("{TRIM(' ' + [类别] + ' ')}"), QStringLiteral("{POS('品', [商品])}"),
    QStringLiteral("{SUBSTRING([商品], 3, 4)}"), QStringLiteral("{([数量] + 1) * ([单价] - 0.1)}"),
};

// What reportTemplate() fills the sheet with.
std::vector<SheetRow> reportSheet(int count)
{
    return laidOut(count, { QStringLiteral("the title"), { text(QStringLiteral("销售明细")) } }, rowCells,
        { true,
            [](int store) {
                return SheetRow { QStringLiteral("the header of store %1").arg(store), { text(QStringLiteral("门店:门店%1").arg(store)) } };
            },
            [](int store, int kind) {
                return SheetRow { QStringLiteral("the header of kind %1 of store %2").arg(kind).arg(store),
                    { text(QStringLiteral("类别:类别%1").arg(kind)) } };
            },
            [](const Sums &sums) {
                return SheetRow { QStringLiteral("a kind's subtotal"),
                    { text(QStringLiteral("类别小计")), number(sums.quantity), number(sums.amount), whole(sums.rows) } };
            },
            [](const Sums &sums) {
                return SheetRow { QStringLiteral("a store's subtotal"),
                    { text(QStringLiteral("门店小计")), number(sums.quantity), number(sums.amount), average(sums.prices, sums.rows) } };
            },
            [](const Sums &sums) {
                return SheetRow { QStringLiteral("the total"),
                    { text(QStringLiteral("合计")), number(sums.quantity), number(sums.amount), number(sums.maxPrice) } };
            } });
}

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
// `sheetOf` gives every row the sheet must show.
void fillThroughEngine(benchmark::State &state, const ReportTemplate &style, SheetOf sheetOf)
{
    benchsupport::baseline(state, "BM_RawSheetFill");
    const int count = int(state.range(0));
    userreporttest::FixtureRunner runner(columns());
    fill(runner.rows, count);
    TRepQuery definition = userreporttest::definitionWithOutputs(
        { QStringLiteral("门店"), QStringLiteral("类别"), QStringLiteral("商品"), QStringLiteral("数量"), QStringLiteral("单价") });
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
        const QString wrong = sheetDiffers(book, count, sheetOf);
        state.ResumeTiming();
        if (!benchsupport::did(state, wrong.isEmpty(), wrong.toUtf8().constData()))
            break;
    }
    state.counters["rows/s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReportEngineFill(benchmark::State &state)
{
    fillThroughEngine(state, reportTemplate(), reportSheet);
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
// What dottedTemplate() fills the sheet with.
std::vector<SheetRow> dottedSheet(int count)
{
    return laidOut(count, { QStringLiteral("the title"), { text(QStringLiteral("康宁药房销售明细")) } }, dottedRowCells,
        { false,
            [](int store) {
                return SheetRow { QStringLiteral("the header of store %1").arg(store), { text(QStringLiteral("门店:门店%1").arg(store)) } };
            },
            {}, {},
            [](const Sums &sums) {
                return SheetRow { QStringLiteral("a store's subtotal"),
                    { text(QStringLiteral("门店小计")), number(sums.quantity), number(sums.amount), text(QStringLiteral("0571-1234")) } };
            },
            [](const Sums &sums) {
                return SheetRow { QStringLiteral("the total"), { text(QStringLiteral("合计")), number(sums.quantity) } };
            } });
}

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
    fillThroughEngine(state, dottedTemplate(), dottedSheet);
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
