// A share-of-total report: 1,000 rows, each showing beside its own amount the month's
// sale amount of one commodity, 商品销售金额('S1', first of May, end of May, ''), over a
// book holding 100,000 May lines of that commodity (and other commodities, April and the
// first of June besides). Every row asks the same figure with the same arguments. Measured
// against the same report with the figure in the summary alone. The summary shows April's
// figure of the same commodity too: a figure asked with other dates is another figure. SQLite always; PostgreSQL too
// when TAVOR_TEST_PG names a server.

#include "bench/support/benchsupport.h"
#include "bench/support/rowcheck.h"
#include "bench/support/temporarybook.h"
#include "platform/db/database.h"
#include "tests/userreport/reportenginefixture.h"
#include "userreport/business/businessbinding.h"
#include "userreport/formula/functionlibrary.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <cmath>
#include <memory>

using namespace platform;
using namespace userreport;

namespace {

const int kLines = benchsupport::scaled(100000);
const int kRows = std::min(1000, benchsupport::scaled(1000));
const QDate kMay(2026, 5, 1);

double days(QDate d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

// Line i's amount in ten-thousandths: four decimals, as the book keeps them.
qint64 amountOf(int i)
{
    return qint64(1 + i % 97) * 10000 + 1234 + i % 7;
}

QString decimal(qint64 tenThousandths)
{
    return QStringLiteral("%1.%2").arg(tenThousandths / 10000).arg(tenThousandths % 10000, 4, 10, QLatin1Char('0'));
}

struct Book
{
    explicit Book(Engine engine)
        : book(engine, QStringLiteral("tavorbench_samefigure"), QStringLiteral("accountbook"))
    {
    }

    benchsupport::TemporaryBook book;
    // Summed here as the lines were written, in ten-thousandths.
    qint64 mayOfS1 = 0;
    qint64 aprilOfS1 = 0;
};

// The month's lines of S1; one line in four of another commodity, April's lines and the
// first of June's; each day's from 00:00 to 23:59:59.999.
std::unique_ptr<Book> makeBook(Engine engine)
{
    auto b = std::make_unique<Book>(engine);
    Database &db = b->book.db();
    db.StartTransaction();
    QSqlQuery line(db.connection());
    line.prepare(QStringLiteral("insert into SaleDetailLine (LineID, InvoiceDate, BillSequenceName, Commodity_Code, "
                                "Client_Code, Exeman_Name, Store_Name, CommodityAmt, Base_Qty, TaxAmt, Base_APrice) "
                                "values (?, ?, '零售单', ?, 'K1', '营业员', '门店', ?, 1, 0, 1)"));
    const int others = kLines / 4;
    const int april = kLines / 5;
    const int june = kLines / 10;
    for (int i = 0; i < kLines + others + april + june; ++i) {
        const bool may = i < kLines + others;
        const bool inApril = !may && i < kLines + others + april;
        const QDate day = may ? kMay.addDays(i % 31) : inApril ? kMay.addDays(-1 - i % 30) : kMay.addMonths(1);
        const QString code = i < kLines || !may ? QStringLiteral("S1") : QStringLiteral("S%1").arg(2 + i % 9);
        line.addBindValue(i + 1);
        // Each day's lines from its first minute to its last.
        line.addBindValue(QDateTime(day, benchsupport::lineTime(i / 31)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        line.addBindValue(code);
        line.addBindValue(decimal(amountOf(i)).toDouble());
        if (!line.exec())
            qFatal("a sale line was not written");
        if (may && code == QLatin1String("S1"))
            b->mayOfS1 += amountOf(i);
        if (inApril)
            b->aprilOfS1 += amountOf(i);
    }
    line.finish();
    db.Commit();
    db.execSQL(engine == Engine::SQLite ? QStringLiteral("analyze") : QStringLiteral("analyze SaleDetailLine"));
    return b;
}

benchsupport::PerEngine<Book> books(makeBook);

// Rows 1..kRows, each with its own amount; the month's figure in every row or in the summary.
void runReport(benchmark::State &state, bool figureInEveryRow)
{
    Book &b = books.get(state);
    userreporttest::FixtureRunner runner({ { QStringLiteral("Field0"), ResultColumnType::Other } });
    for (int i = 0; i < kRows; ++i)
        runner.rows.appendRow({ FormulaValue(double(i + 1)) });
    TRepQuery definition = userreporttest::definitionWithOutputs({ QStringLiteral("金额") });
    const QString figure = QStringLiteral("商品销售金额('S1', %1, %2, '')").arg(days(kMay)).arg(days(kMay.addMonths(1).addDays(-1)));
    const QString april
        = QStringLiteral("商品销售金额('S1', %1, %2, '')").arg(days(kMay.addMonths(-1))).arg(days(kMay.addDays(-1)));
    userreporttest::TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("五月占比"));
    t.cell(2, 2, QStringLiteral("{[金额]}"));
    if (figureInEveryRow)
        t.cell(2, 3, QLatin1Char('{') + figure + QLatin1Char('}'));
    t.cell(3, 2, QStringLiteral("合计"));
    t.cell(3, 3, QLatin1Char('{') + figure + QLatin1Char('}'));
    t.cell(3, 4, QLatin1Char('{') + april + QLatin1Char('}'));
    t.band(1, 1).band(2, 2).band(3, 3);
    const ReportTemplate style = t.build();

    for (auto _ : state) {
        auto library = std::make_unique<TKvFunctionLibrary>();
        library->AddFunction(304, QStringLiteral("商品销售金额"), QStringLiteral("销售管理"), {}, {});
        library->setBusinessFunctions(business::makeBusinessBinding(b.book.db()));
        platform::TF1Book sheet;
        TTSReport report(definition, runner, style, sheet, std::move(library));
        const bool made = report.Generate();
        if (!benchsupport::did(state, made, (QStringLiteral("the report was not made: ") + report.failure()).toUtf8().constData()))
            break;
        // Every row and the summary show the month as the lines were written.
        const auto differs = [&](int row, int column, qint64 tenThousandths) {
            return std::llround(sheet.NumberRC(row, column) * 10000) == tenThousandths
                ? QString()
                : QStringLiteral("row %1 column %2 shows '%3', not %4")
                      .arg(row)
                      .arg(column)
                      .arg(sheet.TextRC(row, column), benchsupport::fourDecimals(tenThousandths));
        };
        QString wrong;
        for (int row = 2; wrong.isEmpty() && row <= kRows + 1; ++row) {
            wrong = differs(row, 1, qint64(row - 1) * 10000);
            if (wrong.isEmpty() && figureInEveryRow)
                wrong = differs(row, 2, b.mayOfS1);
        }
        if (wrong.isEmpty())
            wrong = differs(kRows + 2, 2, b.mayOfS1);
        if (wrong.isEmpty())
            wrong = differs(kRows + 2, 3, b.aprilOfS1);
        if (!benchsupport::did(state, wrong.isEmpty(), wrong.toUtf8().constData()))
            break;
    }
    state.counters["rows"] = kRows;
    state.counters["lines"] = kLines;
}

void BM_MonthFigureInSummaryOnly(benchmark::State &state)
{
    runReport(state, false);
}
BENCHMARK(BM_MonthFigureInSummaryOnly)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);

void BM_SameMonthFigureOnEveryRow(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_MonthFigureInSummaryOnly");
    runReport(state, true);
}
BENCHMARK(BM_SameMonthFigureOnEveryRow)
    ->Apply(benchsupport::engines)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::iterations(1));

} // namespace
