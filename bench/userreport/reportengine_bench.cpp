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

// The result row a sheet row shows (-1 for a title, header or footer).
using RowOf = std::function<int(const platform::TF1Book &book, int row)>;

// A cell as a formula of result row i fills it: a text as shown, or a number in
// ten-thousandths (made from integers, so the expectation never passes through a double).
struct Want
{
    bool number;
    qint64 tenThousandths;
    QString text;
};

Want number(qint64 tenThousandths)
{
    return { true, tenThousandths, {} };
}

Want whole(qint64 n)
{
    return number(n * 10000);
}

Want text(const QString &t)
{
    return { false, 0, t };
}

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

// Where sheet row `row` differs from the cells of result row i (the template's second column
// is the sheet's first); empty when it shows every one.
QString rowDiffers(const platform::TF1Book &book, int row, int i, const std::vector<Want> &cells)
{
    for (int c = 0; c < int(cells.size()); ++c) {
        const Want &want = cells[size_t(c)];
        const int col = 1 + c;
        if (want.number) {
            const double had = book.NumberRC(row, col) * 10000;
            if (book.TypeRC(row, col) != book.TypeRC(row, 2) || std::llround(had) != want.tenThousandths
                || std::abs(had - double(want.tenThousandths)) > 1e-6)
                return QStringLiteral("row %1 (result row %2) column %3 holds '%4', not %5")
                    .arg(row)
                    .arg(i)
                    .arg(col)
                    .arg(book.TextRC(row, col))
                    .arg(double(want.tenThousandths) / 10000);
        } else if (book.TextRC(row, col) != want.text) {
            return QStringLiteral("row %1 (result row %2) column %3 shows '%4', not '%5'")
                .arg(row)
                .arg(i)
                .arg(col)
                .arg(book.TextRC(row, col), want.text);
        }
    }
    return {};
}

// Where the sheet differs from every result row shown once, each formula column as
// `cellsOf` makes it, and the quantities of all rows in the total; empty when it agrees.
QString sheetDiffers(const platform::TF1Book &book, int count, const RowOf &rowOf, CellsOf cellsOf)
{
    std::vector<bool> seen(size_t(count), false);
    int found = 0;
    qint64 total = -1;
    for (int r = 1; r <= book.LastRow(); ++r) {
        if (book.TextRC(r, 1) == QStringLiteral("合计")) {
            total = std::llround(book.NumberRC(r, 2) * 10000);
            continue;
        }
        const int i = rowOf(book, r);
        if (i < 0)
            continue;
        if (i >= count || seen[size_t(i)])
            return QStringLiteral("row %1 shows result row %2 again").arg(r).arg(i);
        seen[size_t(i)] = true;
        ++found;
        const QString wrong = rowDiffers(book, r, i, cellsOf(i, count));
        if (!wrong.isEmpty())
            return wrong;
    }
    qint64 quantities = 0;
    for (int i = 0; i < count; ++i)
        quantities += qtyOf(i);
    if (found != count)
        return QStringLiteral("the sheet shows %1 of %2 result rows").arg(found).arg(count);
    if (total < 0)
        return QStringLiteral("the sheet shows no total row");
    return total == quantities ? QString()
                               : QStringLiteral("the total shows %1, not the quantities' sum %2")
                                     .arg(double(total) / 10000)
                                     .arg(double(quantities) / 10000);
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
// `rowOf` finds the result rows in the sheet, `cellsOf` gives what each shows.
void fillThroughEngine(benchmark::State &state, const ReportTemplate &style, const RowOf &rowOf, CellsOf cellsOf)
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
        const QString wrong = sheetDiffers(book, count, rowOf, cellsOf);
        state.ResumeTiming();
        if (!benchsupport::did(state, wrong.isEmpty(), wrong.toUtf8().constData()))
            break;
    }
    state.counters["rows/s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReportEngineFill(benchmark::State &state)
{
    // Column 1 names the goods of the row: 商品<i>.
    fillThroughEngine(state, reportTemplate(), [](const platform::TF1Book &book, int row) {
        const QString name = book.TextRC(row, 1);
        return name.startsWith(QStringLiteral("商品")) ? name.mid(2).toInt() : -1;
    }, rowCells);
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
    }, dottedRowCells);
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
