// The shipped report's layout (销售单据报表: a group per bill, a line per row, the
// totals) filled from 200,000 sale lines through the report engine, against the same
// cells written straight into the sheet. Each fill runs in a process of its own, so
// its peak resident memory is its own and not a heap earlier benchmarks grew: the
// child reports the fill's time, the memory it added per line, the sheet's rows and whether
// the sheet shows every line at its figures, as computed apart from the engine.

#include "bench/support/benchsupport.h"
#include "bench/support/temporarybook.h"
#include "platform/db/database.h"
#include "platform/db/schemarunner.h"
#include "platform/sheet/f1book.h"
#include "tests/userreport/reportenginefixture.h"
#include "userreport/definitions/reportstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

using namespace platform;
using namespace userreport;

namespace {

const int kLines = benchsupport::scaled(200000);
constexpr int kLinesPerBill = 5;
const char *const ChildVariable = "TAVOR_BENCH_SHIPPED_FILL";
const QString ReportName = QStringLiteral("销售单据报表");

struct Shipped
{
    TRepQuery definition;
    ReportTemplate style;
};

// The report as the demo book ships it.
Shipped shippedReport()
{
    const QString root = SchemaRunner::defaultRoot();
    Shipped s;
    {
        const benchsupport::TemporaryBook book(Engine::SQLite, QStringLiteral("shipped"), QStringLiteral("accountbook"));
        Database &db = book.db();
        for (const char *file : { "demo/accountbook.sql", "demo/accountbook-sqlite.sql" })
            SchemaRunner::runScriptFile(db, QDir(root).filePath(QString::fromLatin1(file)));
        QSqlQuery q = db.run(QStringLiteral("select Query_Id, ReportFile, PrintStyleFormat from MAKEREPORTSQL where Query_Name = :n"),
            { { QStringLiteral("n"), ReportName } });
        if (!q.next())
            qFatal("the demo book has no 销售单据报表");
        const int id = q.value(0).toInt();
        s.style = { q.value(1).toByteArray(), q.value(2).toString() };
        q.finish();
        if (ReportStore(db).load(id, s.definition) != ReportStore::Load::Loaded)
            qFatal("the shipped scheme does not load");
    }
    return s;
}

// The result rows the report's statement gives: 单号, 商品名称, 数量, 单价, 金额, 行号.
void fillRows(MemoryResultCursor &rows, const TRepQuery &definition)
{
    if (definition.Fields.count() != 6)
        qFatal("the shipped report's fields changed");
    for (int i = 0; i < kLines; ++i) {
        const int bill = i / kLinesPerBill;
        const double qty = 1 + i % 4;
        const double price = 0.5 + (i % 37) * 1.25;
        rows.appendRow({ FormulaValue(QStringLiteral("24%1").arg(bill, 14, 10, QLatin1Char('0'))),
            FormulaValue(QStringLiteral("商品%1 500ml").arg(i % 350)), FormulaValue(qty), FormulaValue(price),
            FormulaValue(qty * price), FormulaValue(qint64(1 + i % kLinesPerBill)) });
    }
}

std::vector<MemoryResultCursor::Column> columnsOf(const TRepQuery &definition)
{
    std::vector<MemoryResultCursor::Column> columns;
    for (int i = 0; i < definition.Fields.count(); ++i)
        columns.push_back({ QStringLiteral("Field%1").arg(i),
            definition.Fields.item(i)->DataType == QStringLiteral("字符") ? ResultColumnType::Text : ResultColumnType::Other });
    return columns;
}

// What a row of the sheet shows, left to right: its texts, and its numbers in ten-thousandths ("#35000").
QStringList shownRow(const TF1Book &book, int row, int lastCol)
{
    QStringList shown;
    for (int c = 1; c <= lastCol; ++c) {
        const QString text = book.TextRC(row, c);
        bool number = false;
        QString(text).remove(u',').toDouble(&number);
        if (number)
            shown << QStringLiteral("#%1").arg(std::llround(book.NumberRC(row, c) * 10000));
        else if (!text.isEmpty())
            shown << text;
    }
    return shown;
}

// Whether the sheet shows every line of the rows fillRows gives, in order, each at its
// quantity, price and amount, under its bill's header and followed by its bill's subtotal (and,
// from the engine, the line's number and the grand total after the last bill). The figures are
// made here from the same integers fillRows starts from, apart from the engine and the sheet.
bool showsEveryLine(const TF1Book &book, bool fromEngine, QString *wrong)
{
    const int lastRow = book.LastRow();
    const int lastCol = book.LastCol();
    const auto cents = [](qint64 v) { return QStringLiteral("#%1").arg(v * 100); };
    std::vector<QStringList> expected;
    qint64 total = 0;
    for (int bill = 0; bill * kLinesPerBill < kLines; ++bill) {
        expected.push_back({ QStringLiteral("单号 24%1").arg(bill, 14, 10, QLatin1Char('0')) });
        qint64 subtotal = 0;
        for (int i = bill * kLinesPerBill; i < std::min(kLines, (bill + 1) * kLinesPerBill); ++i) {
            const qint64 qty = 1 + i % 4;
            const qint64 price = 50 + (i % 37) * 125;
            QStringList line { QStringLiteral("商品%1 500ml").arg(i % 350), cents(qty * 100), cents(price), cents(qty * price) };
            if (fromEngine)
                line << cents((1 + i % kLinesPerBill) * 100);
            expected.push_back(line);
            subtotal += qty * price;
        }
        expected.push_back({ QStringLiteral("小计"), cents(subtotal) });
        total += subtotal;
    }
    if (fromEngine)
        expected.push_back({ QStringLiteral("合计"), cents(total) });
    // The report's own heading rows come before the first bill.
    int row = 1;
    while (row <= lastRow && shownRow(book, row, lastCol) != expected.front())
        ++row;
    for (const QStringList &want : expected) {
        const QStringList shown = row <= lastRow ? shownRow(book, row, lastCol) : QStringList();
        if (shown != want) {
            *wrong = QStringLiteral("row %1 shows [%2], not [%3]").arg(row).arg(shown.join(u'|'), want.join(u'|'));
            return false;
        }
        ++row;
    }
    if (row <= lastRow) {
        *wrong = QStringLiteral("rows after the last: %1").arg(lastRow - row + 1);
        return false;
    }
    return true;
}

// The same cells without the engine: per line its values into one template row and a
// row copy; per bill a header and a footer row.
void rawFill(TF1Book &book, MemoryResultCursor &rows)
{
    book.InsertSheets(2, 1);
    int out = 1;
    QString bill;
    double subtotal = 0;
    const auto footer = [&] {
        book.SetTextRC(2, 2, QStringLiteral("小计"));
        book.SetNumberRC(2, 5, subtotal);
        book.CopyRangeEx(2, out, -1, out, -1, book.SS(), 1, 2, -1, 2, -1);
        ++out;
    };
    for (rows.first(); !rows.eof(); rows.next()) {
        if (rows.value(0).toText() != bill) {
            if (!bill.isEmpty())
                footer();
            bill = rows.value(0).toText();
            subtotal = 0;
            book.SetTextRC(3, 2, QStringLiteral("单号 ") + bill);
            book.CopyRangeEx(2, out, -1, out, -1, book.SS(), 1, 3, -1, 3, -1);
            ++out;
        }
        book.SetTextRC(1, 2, rows.value(1).toText());
        for (int c = 2; c < 5; ++c)
            book.SetNumberRC(1, 1 + c, rows.value(c).toDouble());
        subtotal += rows.value(4).toDouble();
        book.CopyRangeEx(2, out, -1, out, -1, book.SS(), 1, 1, -1, 1, -1);
        ++out;
    }
    footer();
    book.SetSheet(2);
}

// The child: one fill of `mode` ("engine" or "raw"), its figures on one line of stdout.
void BM_ShippedFillChild(benchmark::State &state)
{
    const QByteArray mode = qgetenv(ChildVariable);
    Shipped shipped = shippedReport();
    userreporttest::FixtureRunner runner(columnsOf(shipped.definition));
    fillRows(runner.rows, shipped.definition);
    for (auto _ : state) {
        malloc_trim(0);
        const double before = benchsupport::residentMiB();
        benchsupport::resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        TF1Book book;
        bool made = true;
        QString wrong;
        if (mode == "raw") {
            rawFill(book, runner.rows);
        } else {
            TTSReport report(shipped.definition, runner, shipped.style, book);
            made = report.Generate();
            if (!made)
                wrong = QStringLiteral("the report was not made: ") + report.failure();
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const double grown = benchsupport::peakResidentMiB() - before;
        const bool right = made && showsEveryLine(book, mode != "raw", &wrong);
        std::printf("SHIPPEDFILL %d %.6f %.3f %d\n", right ? 1 : 0, seconds, grown * 1024.0 / kLines, book.LastRow());
        // Why it is wrong, on a line of its own for the measuring process's error.
        if (!right)
            std::printf("SHIPPEDFILL-WRONG %s\n", wrong.simplified().toUtf8().constData());
        std::fflush(stdout);
    }
}

struct ChildFigures
{
    bool right = false; // the fill was made and shows every line
    QString wrong;      // why not
    double seconds = 0;
    double kbPerLine = 0;
    int rows = 0;
};

ChildFigures runChild(const char *mode)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildVariable), QString::fromLatin1(mode));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--benchmark_filter=^BM_ShippedFillChild/") });
    ChildFigures f;
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        f.wrong = QStringLiteral("the fill's process failed (its output is above)");
        return f;
    }
    f.wrong = QStringLiteral("the fill's process reported no figures");
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("SHIPPEDFILL-WRONG ")) {
            f.wrong = QString::fromUtf8(line.mid(18));
            continue;
        }
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 5 && parts[0] == "SHIPPEDFILL") {
            f.right = parts[1] == "1";
            f.seconds = parts[2].toDouble();
            f.kbPerLine = parts[3].toDouble();
            f.rows = parts[4].toInt();
            if (f.right)
                f.wrong.clear();
        }
    }
    return f;
}

void measureChild(benchmark::State &state, const char *mode)
{
    ChildFigures f;
    for (auto _ : state) {
        f = runChild(mode);
        if (!benchsupport::did(state, f.right, (QStringLiteral("the sheet does not show every line at its figures: ") + f.wrong).toUtf8().constData()))
            break;
        state.SetIterationTime(f.seconds);
    }
    state.counters["KB/line"] = f.kbPerLine;
    state.counters["sheet rows"] = f.rows;
}

void BM_ShippedLayoutRawFill(benchmark::State &state)
{
    measureChild(state, "raw");
}

void BM_ShippedLayoutFill(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_ShippedLayoutRawFill");
    measureChild(state, "engine");
}

// In the child only the child's benchmark exists.
const bool registered = [] {
    if (std::getenv(ChildVariable)) {
        benchmark::RegisterBenchmark("BM_ShippedFillChild", BM_ShippedFillChild)->Iterations(benchsupport::iterations(1));
        return true;
    }
    benchmark::RegisterBenchmark("BM_ShippedLayoutRawFill", BM_ShippedLayoutRawFill)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::iterations(2));
    benchmark::RegisterBenchmark("BM_ShippedLayoutFill", BM_ShippedLayoutFill)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(benchsupport::iterations(2));
    return true;
}();

} // namespace
