// Preparing and paginating a grouped report with sums, and rendering it to
// PDF, for 1,000 to 10,000 detail rows: the time per page must not grow with
// the number of rows.

#include "bench/support/benchsupport.h"
#include "components/report/layoutbuilder.h"
#include "components/report/reportstyle.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace report;

namespace {

constexpr int Groups = 20;

struct GroupedReport
{
    platform::MemDataSet rows;
    platform::DataSource source { &rows };
    TVantrelReportStyle engine;

    explicit GroupedReport(int count)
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
            rows.AppendRecord({ QStringLiteral("组%1").arg(i % Groups, 2, 10, QLatin1Char('0')),
                QStringLiteral("商品%1").arg(i), qty, price, qty * price });
        }
        rows.First();

        LayoutBuilder b(794, 1123, 38, 2100, 2970); // A4 at 96 dpi
        b.line(QStringLiteral("标题"), { textCell(QStringLiteral("销售明细"), 718, 1) });
        b.line(QStringLiteral("页首"), { textCell(QStringLiteral("品名"), 318), textCell(QStringLiteral("数量"), 100, 2),
                                           textCell(QStringLiteral("单价"), 100, 2), textCell(QStringLiteral("金额"), 100, 2),
                                           textCell(QStringLiteral("核算"), 100, 2) });
        b.line(QStringLiteral("组首"), { fieldCell(QStringLiteral("D.GRP"), 718) });
        b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 318),
                                           fieldCell(QStringLiteral("D.UNITQTY"), 100, 2),
                                           fieldCell(QStringLiteral("D.UNITPRICE"), 100, 2),
                                           fieldCell(QStringLiteral("D.MoneySum"), 100, 2),
                                           sumCell(QStringLiteral("D.UNITQTY*D.UNITPRICE"), 100) });
        b.line(QStringLiteral("组尾"), { textCell(QStringLiteral("小计"), 618), sumCell(QStringLiteral("求和(D.MoneySum)"), 100) });
        b.line(QStringLiteral("页尾"), { varCell(QStringLiteral("PAGECOUNT"), 718, 1) });
        b.line(QStringLiteral("总结"), { textCell(QStringLiteral("合计"), 618), sumCell(QStringLiteral("求和(D.MoneySum)"), 100) });
        engine.setLayout(b.take());
        engine.SetDataSource(&source);
    }
};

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

void perPage(benchmark::State &state, int pages)
{
    state.counters["pages"] = pages;
    state.counters["per_page"]
        = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PrepareGroupedReport(benchmark::State &state)
{
    GroupedReport report(int(state.range(0)));
    for (auto _ : state) {
        report.engine.prepareJob(false);
        const int pages = report.engine.pageCounter();
        report.engine.DeleteAllTempFiles();
        if (!benchsupport::did(state, pages > 0, "no page was prepared"))
            break;
    }
    perPage(state, report.engine.pageCounter());
}
BENCHMARK(BM_PrepareGroupedReport)->Apply(prepareRows)->Unit(benchmark::kMillisecond);

void BM_PrintGroupedReportToPdf(benchmark::State &state)
{
    GroupedReport report(int(state.range(0)));
    QTemporaryDir dir;
    report.engine.setPdfFileName(dir.filePath(QStringLiteral("report.pdf")));
    report.engine.ChoosePages = [](int, int &, int &) { return true; };
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        QFile::remove(pdf);
        report.engine.Print();
        if (!benchsupport::did(state, report.engine.pageCounter() > 0 && QFileInfo(pdf).size() > 0, "no PDF was printed"))
            break;
    }
    perPage(state, report.engine.pageCounter());
}
BENCHMARK(BM_PrintGroupedReportToPdf)->Apply(printRows)->Unit(benchmark::kMillisecond);

} // namespace
