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
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

using namespace report;

namespace {

constexpr int Groups = 20;

QString groupName(int group)
{
    return QStringLiteral("组%1").arg(group, 2, 10, QLatin1Char('0'));
}

// Row i: its quantity, and its price and amount in ten-thousandths (four decimals, never on
// a half cent: 37 × 1..7 never ends in 50).
qint64 qtyOf(int i)
{
    return 1 + i % 7;
}

qint64 priceOf(int i)
{
    return 2500 * (1 + i % 40) + 37 * (i % 3);
}

qint64 amountOf(int i)
{
    return qtyOf(i) * priceOf(i);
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
        for (int i = 0; i < count; ++i)
            rows.AppendRecord({ groupName(i % groups), QStringLiteral("商品%1").arg(i), double(qtyOf(i)),
                                double(priceOf(i)) / 10000, double(amountOf(i)) / 10000 });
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

QString centsText(qint64 cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// A positive amount of ten-thousandths to the cent, as a computed cell shows it; on a half
// cent (a sum of many rows may end there) the sum of doubles may fall either side.
QStringList centsTexts(qint64 tenThousandths)
{
    if (tenThousandths % 100 == 50)
        return { centsText(tenThousandths / 100), centsText(tenThousandths / 100 + 1) };
    return { centsText((tenThousandths + 50) / 100) };
}

// A number of ten-thousandths as a field without a format shows it: its decimals without
// trailing zeros.
QString generalText(qint64 tenThousandths)
{
    QString text = QStringLiteral("%1.%2").arg(tenThousandths / 10000).arg(tenThousandths % 10000, 4, 10, QLatin1Char('0'));
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// The line of row i, every cell: its name, quantity, price and amount as its fields show
// them, and the computed amount to the cent (made here from the integers the row is made of).
QString rowLine(int i)
{
    return QStringLiteral("商品%1|%2|%3|%4|%5")
        .arg(i)
        .arg(qtyOf(i))
        .arg(generalText(priceOf(i)), generalText(amountOf(i)), centsTexts(amountOf(i)).constFirst());
}

// Where `line` is not `label` and the sum to the cent: what was expected; empty when it is.
QString sumDiffers(const QString &line, const QString &label, qint64 tenThousandths)
{
    QStringList expected;
    for (const QString &text : centsTexts(tenThousandths)) {
        if (line == label + u'|' + text)
            return {};
        expected << label + u'|' + text;
    }
    return expected.join(QStringLiteral("] or ["));
}

// Where the pages (each as its lines, each line as its cells joined by "|") differ from every
// row printed once, every cell, under the header of its own group (in the order the groups
// first appear, each group's rows in dataset order), each group's subtotal and the total of all
// rows: the page and line, what it printed and what was expected there. Empty when they agree.
QString everyRowInItsGroupDiffers(const QList<QStringList> &pages, int count, int groups)
{
    int group = groups > 0 ? -1 : 0;
    int expected = 0; // the next row of the group
    int printed = 0;
    qint64 groupSum = 0;
    qint64 totalSum = 0;
    bool total = false;
    const auto groupClosed = [&] { return group < 0 || expected >= count || expected % groups != group; };
    for (int p = 0; p < pages.size(); ++p) {
        for (int l = 0; l < pages[p].size(); ++l) {
            const QString &line = pages[p][l];
            const auto at = [&](const QString &wanted) {
                return QStringLiteral("page %1 line %2 printed [%3] where [%4] was expected").arg(p + 1).arg(l + 1).arg(line, wanted);
            };
            const QString nextRow = expected < count ? rowLine(expected) : QStringLiteral("no more rows");
            if (groups > 0 && line == groupName(group + 1)) {
                if (!groupClosed())
                    return at(nextRow);
                ++group;
                expected = group;
                groupSum = 0;
            } else if (line.startsWith(QStringLiteral("商品"))) {
                const int i = line.section(u'|', 0, 0).mid(2).toInt();
                if (groups > 0 && group < 0)
                    return at(groupName(0));
                if (i != expected || line != rowLine(i))
                    return at(nextRow);
                expected += groups > 0 ? groups : 1;
                groupSum += amountOf(i);
                totalSum += amountOf(i);
                ++printed;
            } else if (line.startsWith(QStringLiteral("小计|"))) {
                if (!groupClosed())
                    return at(nextRow);
                const QString wanted = sumDiffers(line, QStringLiteral("小计"), groupSum);
                if (!wanted.isEmpty())
                    return at(wanted);
            } else if (line.startsWith(QStringLiteral("合计|"))) {
                const QString wanted = sumDiffers(line, QStringLiteral("合计"), totalSum);
                if (!wanted.isEmpty())
                    return at(wanted);
                total = true;
            }
        }
    }
    if (printed != count)
        return QStringLiteral("%1 rows printed, %2 expected").arg(printed).arg(count);
    if (group != (groups > 0 ? groups - 1 : 0))
        return QStringLiteral("%1 groups printed, %2 expected").arg(group + 1).arg(groups);
    return total ? QString() : QStringLiteral("no total printed");
}

// The same of the prepared pages, and the rows the job counted.
QString preparedEveryRowInItsGroupDiffers(TVantrelReportStyle &engine, int count, int groups)
{
    try {
        const QString wrong = everyRowInItsGroupDiffers(reporttest::preparedPages(engine), count, groups);
        if (!wrong.isEmpty() || engine.rowCount() == count)
            return wrong;
        return QStringLiteral("the job counted %1 rows, not %2").arg(engine.rowCount()).arg(count);
    } catch (const std::exception &e) {
        return QStringLiteral("the prepared pages cannot be read: ") + QString::fromUtf8(e.what());
    }
}

// Ends the benchmark with `wrong` when it is not empty.
bool agrees(benchmark::State &state, const QString &wrong)
{
    return benchsupport::did(state, wrong.isEmpty(), wrong.toUtf8().constData());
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
        const QString wrong = report.engine.pageCounter() != expectedPages(count)
            ? QStringLiteral("%1 pages, %2 expected").arg(report.engine.pageCounter()).arg(expectedPages(count))
            : preparedEveryRowInItsGroupDiffers(report.engine, count, Groups);
        report.engine.DeleteAllTempFiles();
        state.ResumeTiming();
        if (!agrees(state, wrong))
            break;
    }
    perPage(state, report.engine.pageCounter());
}
BENCHMARK(BM_PrepareGroupedReport)->Apply(prepareRows)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);

// The text of a PDF's pages as pdftotext (poppler-utils) lays it out: each page its lines,
// each line its cells (runs of blanks apart) joined by "|", as the prepared pages are read.
// Empty, with `why`, when it cannot be read.
QList<QStringList> pdfPages(const QString &path, QString &why)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        why = QStringLiteral("pdftotext is missing: run scripts/install-deps");
        return {};
    }
    QProcess process;
    process.start(tool, { QStringLiteral("-layout"), path, QStringLiteral("-") });
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        why = QStringLiteral("pdftotext failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    // A viewer's search finds the compatibility forms a font may map a character to as the
    // character itself.
    const QString text = QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    QList<QStringList> pages;
    for (const QString &page : text.split(u'\f')) {
        QStringList lines;
        for (const QString &line : page.split(u'\n')) {
            const QStringList cells = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (!cells.isEmpty())
                lines.append(cells.join(u'|'));
        }
        pages.append(lines);
    }
    // pdftotext ends the last page with a form feed too.
    if (!pages.isEmpty() && pages.constLast().isEmpty())
        pages.removeLast();
    return pages;
}

// Where the PDF the job printed differs from the report of `count` rows: its pages, and its
// text (every row once, every cell, on the pages expected). Empty when it agrees.
QString pdfDiffers(const TVantrelReportStyle &engine, const QString &pdf, int count)
{
    const int pages = expectedPages(count);
    QString why;
    const QList<QStringList> printed = pdfPages(pdf, why);
    if (!why.isEmpty())
        return why;
    if (engine.pageCounter() != pages || printed.size() != pages)
        return QStringLiteral("the job made %1 pages and the PDF holds %2, %3 expected")
            .arg(engine.pageCounter())
            .arg(printed.size())
            .arg(pages);
    if (engine.rowCount() != count)
        return QStringLiteral("the job counted %1 rows, not %2").arg(engine.rowCount()).arg(count);
    const QString wrong = everyRowInItsGroupDiffers(printed, count, Groups);
    return wrong.isEmpty() ? wrong : QStringLiteral("the PDF's text: ") + wrong;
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
        const QString wrong = pdfDiffers(report.engine, pdf, count);
        state.ResumeTiming();
        if (!agrees(state, wrong))
            break;
    }
    perPage(state, report.engine.pageCounter());
}
BENCHMARK(BM_PrintGroupedReportToPdf)->Apply(printRows)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);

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
        const QString wrong = preparedEveryRowInItsGroupDiffers(report.engine, count, groups);
        report.engine.DeleteAllTempFiles();
        state.ResumeTiming();
        if (!agrees(state, wrong))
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
