// Preparing and paginating a grouped report with sums, and rendering it to
// PDF, for 1,000 to 10,000 detail rows: the time per page must not grow with
// the number of rows. And grouping many rows into many groups: 10,000 and
// 100,000 rows in 10,000 groups take time in proportion to the rows, measured
// against the same rows prepared without groups.

#include "bench/support/benchsupport.h"
#include "components/report/layoutbuilder.h"
#include "components/report/reportstyle.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"
#include "tests/components/report/preparedpages.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace report;

namespace {

constexpr int Groups = 20;

QString groupName(int group)
{
    return QStringLiteral("组%1").arg(group, 2, 10, QLatin1Char('0'));
}

// Row i: 商品i in group i % groups, so every group's rows are spread over the whole dataset.
struct GroupedReport
{
    platform::MemDataSet rows;
    platform::DataSource source { &rows };
    TVantrelReportStyle engine;

    GroupedReport(int count, int groups, bool grouped, int tablesPerPage)
    {
        rows.addField(QStringLiteral("GRP"), platform::ftString, 20);
        rows.addField(QStringLiteral("NAME"), platform::ftString, 40);
        rows.addField(QStringLiteral("UNITQTY"), platform::ftFloat);
        rows.addField(QStringLiteral("UNITPRICE"), platform::ftFloat);
        rows.addField(QStringLiteral("MoneySum"), platform::ftFloat);
        rows.CreateDataSet();
        for (int i = 0; i < count; ++i) {
            const double qty = 1 + i % 7;
            const double price = 0.25 * (1 + i % 40);
            rows.AppendRecord({ groupName(i % groups), QStringLiteral("商品%1").arg(i), qty, price, qty * price });
        }
        rows.First();

        LayoutBuilder b(794, 1123, 38, 2100, 2970); // A4 at 96 dpi
        b.tablePerPage(tablesPerPage);
        b.line(QStringLiteral("标题"), { textCell(QStringLiteral("销售明细"), 718, 1) });
        b.line(QStringLiteral("页首"), { textCell(QStringLiteral("品名"), 318), textCell(QStringLiteral("数量"), 100, 2),
                                           textCell(QStringLiteral("单价"), 100, 2), textCell(QStringLiteral("金额"), 100, 2),
                                           textCell(QStringLiteral("核算"), 100, 2) });
        if (grouped)
            b.line(QStringLiteral("组首"), { fieldCell(QStringLiteral("D.GRP"), 718) });
        b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 318),
                                           fieldCell(QStringLiteral("D.UNITQTY"), 100, 2),
                                           fieldCell(QStringLiteral("D.UNITPRICE"), 100, 2),
                                           fieldCell(QStringLiteral("D.MoneySum"), 100, 2),
                                           sumCell(QStringLiteral("D.UNITQTY*D.UNITPRICE"), 100) });
        if (grouped)
            b.line(QStringLiteral("组尾"), { textCell(QStringLiteral("小计"), 618), sumCell(QStringLiteral("求和(D.MoneySum)"), 100) });
        b.line(QStringLiteral("页尾"), { varCell(QStringLiteral("PAGECOUNT"), 718, 1) });
        b.line(QStringLiteral("总结"), { textCell(QStringLiteral("合计"), 618), sumCell(QStringLiteral("求和(D.MoneySum)"), 100) });
        engine.setLayout(b.take());
        engine.SetDataSource(&source);
    }
};

// The amount of row i in cents.
qint64 rowCents(int i)
{
    return qint64(1 + i % 7) * 25 * (1 + i % 40);
}

QString centsText(qint64 cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// Whether the prepared pages print every row once, under the header of its own group (in
// the order the groups first appear, each group's rows in dataset order), each group's
// subtotal and the total of all rows.
bool printsEveryRowInItsGroup(TVantrelReportStyle &engine, int count, int groups)
{
    int group = groups > 0 ? -1 : 0;
    int expected = 0; // the next row of the group
    int printed = 0;
    qint64 groupCents = 0;
    qint64 totalCents = 0;
    bool total = false;
    const auto groupClosed = [&] { return group < 0 || expected >= count || expected % groups != group; };
    for (const QStringList &page : reporttest::preparedPages(engine)) {
        for (const QString &line : page) {
            if (groups > 0 && line == groupName(group + 1)) {
                if (!groupClosed())
                    return false;
                ++group;
                expected = group;
                groupCents = 0;
            } else if (line.startsWith(QStringLiteral("商品"))) {
                const int i = line.section(u'|', 0, 0).mid(2).toInt();
                if (i != expected || line.section(u'|', 4, 4) != centsText(rowCents(i)) || (groups > 0 && group < 0))
                    return false;
                expected += groups > 0 ? groups : 1;
                groupCents += rowCents(i);
                totalCents += rowCents(i);
                ++printed;
            } else if (line.startsWith(QStringLiteral("小计|"))) {
                if (line != QStringLiteral("小计|") + centsText(groupCents) || !groupClosed())
                    return false;
            } else if (line.startsWith(QStringLiteral("合计|"))) {
                total = line == QStringLiteral("合计|") + centsText(totalCents);
            }
        }
    }
    return printed == count && engine.rowCount() == count && total && group == (groups > 0 ? groups - 1 : 0);
}

// The same, false when the pages cannot be read (a job that left none).
bool preparedEveryRowInItsGroup(TVantrelReportStyle &engine, int count, int groups)
{
    try {
        return printsEveryRowInItsGroup(engine, count, groups);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the prepared pages cannot be read: %s\n", e.what());
        return false;
    }
}

// The smoke run only shows the benchmark still works: the smallest report.
void prepareRows(benchmark::internal::Benchmark *b)
{
    for (int n : { 1000, 2000, 5000, 10000 })
        if (n == 1000 || !benchsupport::smoke())
            b->Arg(n);
}

void printRows(benchmark::internal::Benchmark *b)
{
    for (int n : { 1000, 10000 })
        if (n == 1000 || !benchsupport::smoke())
            b->Arg(n);
}

// The pages the grouped report of 20 groups takes (a table a page): two and more a group.
int expectedPages(int rows)
{
    static const std::map<int, int> pages = { { 1000, 40 }, { 2000, 60 }, { 5000, 160 }, { 10000, 300 } };
    const auto at = pages.find(rows);
    return at == pages.end() ? -1 : at->second;
}

void perPage(benchmark::State &state, int pages)
{
    state.counters["pages"] = pages;
    state.counters["per_page"]
        = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PrepareGroupedReport(benchmark::State &state)
{
    const int count = int(state.range(0));
    GroupedReport report(count, Groups, true, 1);
    for (auto _ : state) {
        report.engine.prepareJob(false);
        state.PauseTiming();
        // Every pass: a job that stops early must not go by as a fast one.
        const bool right = report.engine.pageCounter() == expectedPages(count) && preparedEveryRowInItsGroup(report.engine, count, Groups);
        report.engine.DeleteAllTempFiles();
        state.ResumeTiming();
        const std::string why = "the " + std::to_string(report.engine.pageCounter())
            + " pages do not hold every row once in its group, on the pages expected";
        if (!benchsupport::did(state, right, why.c_str()))
            break;
    }
    perPage(state, report.engine.pageCounter());
}
BENCHMARK(BM_PrepareGroupedReport)->Apply(prepareRows)->Unit(benchmark::kMillisecond);

// The pages of a PDF file, as its page objects.
int pdfPages(const QString &path)
{
    QFile pdf(path);
    if (!pdf.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(pdf.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

void BM_PrintGroupedReportToPdf(benchmark::State &state)
{
    const int count = int(state.range(0));
    GroupedReport report(count, Groups, true, 1);
    QTemporaryDir dir;
    report.engine.setPdfFileName(dir.filePath(QStringLiteral("report.pdf")));
    report.engine.ChoosePages = [](int, int &, int &) { return true; };
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        QFile::remove(pdf);
        report.engine.Print();
        state.PauseTiming();
        const int pages = expectedPages(count);
        const bool right = report.engine.pageCounter() == pages && report.engine.rowCount() == count && pdfPages(pdf) == pages;
        state.ResumeTiming();
        if (!benchsupport::did(state, right, "the PDF does not hold the pages and rows expected"))
            break;
    }
    perPage(state, report.engine.pageCounter());
}
BENCHMARK(BM_PrintGroupedReportToPdf)->Apply(printRows)->Unit(benchmark::kMillisecond);

// Many rows in many groups, the groups flowing on over the pages; or the same rows without
// the group lines. Args: rows, groups.
void prepareMany(benchmark::State &state, bool grouped)
{
    const int count = int(state.range(0));
    const int groups = grouped ? int(state.range(1)) : 0;
    GroupedReport report(count, int(state.range(1)), grouped, 1000000);
    for (auto _ : state) {
        report.engine.prepareJob(false);
        state.PauseTiming();
        const bool right = preparedEveryRowInItsGroup(report.engine, count, groups);
        report.engine.DeleteAllTempFiles();
        state.ResumeTiming();
        if (!benchsupport::did(state, right, "the pages do not hold every row once in its group"))
            break;
    }
    state.counters["pages"] = report.engine.pageCounter();
    state.counters["per_row"]
        = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PrepareManyGroups(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_PrepareUngroupedRows");
    prepareMany(state, true);
}

void BM_PrepareUngroupedRows(benchmark::State &state)
{
    prepareMany(state, false);
}

void manyGroups(benchmark::internal::Benchmark *b)
{
    for (int rows : { benchsupport::scaled(10000), benchsupport::scaled(100000) })
        b->Args({ rows, benchsupport::scaled(10000) });
}
// Two passes in the smoke run too: a later job must do the work the first did.
BENCHMARK(BM_PrepareManyGroups)->Apply(manyGroups)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PrepareUngroupedRows)->Apply(manyGroups)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
