// A report of 1,000 rows that calls 商品销售金额(code, first day, last day) in each
// row, over a book of 100,000 May sale lines (and April's and June's besides): each call
// must read its commodity's lines, not the month's. Two rows name each commodity, one
// with the whole of May, the other with its first half. Measured against one statement
// that sums the month by commodity, the month's lines read once. SQLite always;
// PostgreSQL too when TAVOR_TEST_PG names a server.

#include "bench/support/benchsupport.h"
#include "bench/support/rowcheck.h"
#include "bench/support/temporarybook.h"
#include "platform/db/database.h"
#include "tests/userreport/reportenginefixture.h"
#include "userreport/business/businessbinding.h"
#include "userreport/formula/functionlibrary.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <cmath>
#include <memory>

using namespace platform;
using namespace userreport;

namespace {

const int kLines = benchsupport::scaled(100000);
const int kRows = std::min(1000, benchsupport::scaled(1000));
constexpr int kCommodities = 1000;
const QDate kMay(2026, 5, 1);

double days(QDate d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

QString code(int i)
{
    return QStringLiteral("C%1").arg(i % kCommodities);
}

struct Book
{
    explicit Book(Engine engine)
        : book(engine, QStringLiteral("tavorbench_figures"), QStringLiteral("accountbook"))
    {
    }

    benchsupport::TemporaryBook book;
    // By commodity in ten-thousandths, as the lines were written: May, and May 1st to 15th.
    QHash<QString, qint64> written;
    QHash<QString, qint64> inner;
};

// The range row r of the report asks: all of May on even rows, its first half on odd ones;
// and the commodity it names (two rows each).
QDate firstDay(int)
{
    return kMay;
}

QDate lastDay(int r)
{
    return r % 2 == 0 ? kMay.addMonths(1).addDays(-1) : kMay.addDays(14);
}

QString rowCode(int r)
{
    return code(r / 2);
}

// The amount of line i in ten-thousandths: four decimals.
qint64 lineAmount(int i)
{
    return qint64(1 + i % 97) * 10000 + 1234;
}

// Lines of May, one in five of April, one in ten of June's first day, each day's from
// 00:00 to 23:59:59.999; and each commodity the report names has a line at each edge of
// both its ranges, inside and just outside. Amounts of four decimals. Keeps May's sums and
// the first half's by commodity.
void fillLines(Book &b)
{
    Database &db = b.book.db();
    db.StartTransaction();
    QSqlQuery line(db.connection());
    line.prepare(QStringLiteral("insert into SaleDetailLine (LineID, InvoiceDate, BillSequenceName, Commodity_Code, "
                                "Client_Code, Exeman_Name, Store_Name, CommodityAmt, Base_Qty, TaxAmt, Base_APrice) "
                                "values (?, ?, '零售单', ?, ?, ?, ?, ?, 1, 0, 1)"));
    int i = 0;
    const auto write = [&](const QDateTime &at, const QString &commodity) {
        line.addBindValue(i + 1);
        line.addBindValue(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        line.addBindValue(commodity);
        line.addBindValue(QStringLiteral("K%1").arg(i % 50));
        line.addBindValue(QStringLiteral("营业员%1").arg(i % 20));
        line.addBindValue(QStringLiteral("门店%1").arg(i % 5));
        line.addBindValue(double(lineAmount(i)) / 10000);
        if (!line.exec())
            qFatal("a sale line was not written");
        if (at.date() >= kMay && at.date() <= lastDay(0))
            b.written[commodity] += lineAmount(i);
        if (at.date() >= kMay && at.date() <= lastDay(1))
            b.inner[commodity] += lineAmount(i);
        ++i;
    };
    const int april = kLines / 5;
    const int june = kLines / 10;
    for (; i < kLines + april + june;) {
        const QDate day = i < kLines ? kMay.addDays(i % 31)
            : i < kLines + april     ? kMay.addDays(-1 - i % 30)
                                     : kMay.addMonths(1);
        // Each day's lines from its first minute to its last. June's lines go to the first
        // commodities, which every report names.
        write(QDateTime(day, benchsupport::lineTime(i / 31)), i < kLines + april ? code(i * 7) : code(i - kLines - april));
    }
    const QTime first(0, 0);
    const QTime last(23, 59, 59, 999);
    for (int r = 0; r < kRows; r += 2) {
        for (const QDateTime &at : { QDateTime(kMay.addDays(-1), last), QDateTime(kMay, first), QDateTime(lastDay(1), last),
                 QDateTime(lastDay(1).addDays(1), first), QDateTime(lastDay(0), last), QDateTime(lastDay(0).addDays(1), first) })
            write(at, rowCode(r));
    }
    line.finish();
    db.Commit();
}

std::unique_ptr<Book> makeBook(Engine engine)
{
    auto b = std::make_unique<Book>(engine);
    fillLines(*b);
    b->book.db().execSQL(engine == Engine::SQLite ? QStringLiteral("analyze") : QStringLiteral("analyze SaleDetailLine"));
    return b;
}

benchsupport::PerEngine<Book> books(makeBook);

Book &book(const benchmark::State &state)
{
    return books.get(state);
}

// The month summed by commodity in one statement: the yardstick.
QHash<QString, double> monthByCommodity(const Database &db)
{
    QSqlQuery q = db.run(QStringLiteral("select Commodity_Code, sum(CommodityAmt) from SaleDetailLine "
                                        "where InvoiceDate >= :a and InvoiceDate < :b group by Commodity_Code"),
        { { QStringLiteral("a"), QVariant(kMay.startOfDay()) },
            { QStringLiteral("b"), QVariant(kMay.addMonths(1).startOfDay()) } });
    QHash<QString, double> sums;
    while (q.next())
        sums.insert(q.value(0).toString(), q.value(1).toDouble());
    return sums;
}

void BM_MonthByCommodityOnce(benchmark::State &state)
{
    Book &b = book(state);
    for (auto _ : state) {
        const QHash<QString, double> month = monthByCommodity(b.book.db());
        QString wrong = month.size() == b.written.size()
            ? QString()
            : QStringLiteral("%1 commodities sold in the month, %2 expected").arg(month.size()).arg(b.written.size());
        for (auto at = b.written.cbegin(); wrong.isEmpty() && at != b.written.cend(); ++at)
            if (std::llround(month.value(at.key(), -1) * 10000) != at.value())
                wrong = QStringLiteral("commodity %1: the month sums to %2, not %3")
                            .arg(at.key(), month.contains(at.key()) ? QString::number(month.value(at.key()), 'f', 4) : QStringLiteral("nothing"),
                                 benchsupport::fourDecimals(at.value()));
        if (!benchsupport::did(state, wrong.isEmpty(), wrong.toUtf8().constData()))
            break;
    }
}
BENCHMARK(BM_MonthByCommodityOnce)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);

void BM_FigurePerReportRow(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_MonthByCommodityOnce");
    Book &b = book(state);
    userreporttest::FixtureRunner runner({ { QStringLiteral("Field0"), ResultColumnType::Text },
        { QStringLiteral("Field1"), ResultColumnType::Other }, { QStringLiteral("Field2"), ResultColumnType::Other } });
    for (int r = 0; r < kRows; ++r)
        runner.rows.appendRow({ FormulaValue(rowCode(r)), FormulaValue(days(firstDay(r))), FormulaValue(days(lastDay(r))) });
    TRepQuery definition
        = userreporttest::definitionWithOutputs({ QStringLiteral("编码"), QStringLiteral("起"), QStringLiteral("止") });
    userreporttest::TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("五月销售"));
    t.cell(2, 2, QStringLiteral("{[编码]}"));
    t.cell(2, 3, QStringLiteral("{商品销售金额([编码], [起], [止], '')}"));
    t.cell(3, 2, QStringLiteral("合计"));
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
        // Each row shows its own commodity and that commodity's sales in the row's range, to
        // the ten-thousandth of the lines as they were written; the total follows the last row.
        QString wrong;
        for (int row = 2; wrong.isEmpty() && row <= kRows + 1; ++row) {
            const int r = row - 2;
            const qint64 sum = (r % 2 == 0 ? b.written : b.inner).value(rowCode(r), 0);
            const QString shown = sheet.TextRC(row, 1);
            if (shown != rowCode(r) || std::llround(sheet.NumberRC(row, 2) * 10000) != sum)
                wrong = QStringLiteral("row %1 shows %2 at %3, not %4 at %5 (%6 to %7)")
                            .arg(row)
                            .arg(shown, QString::number(sheet.NumberRC(row, 2), 'f', 4), rowCode(r), benchsupport::fourDecimals(sum),
                                 firstDay(r).toString(Qt::ISODate), lastDay(r).toString(Qt::ISODate));
        }
        if (wrong.isEmpty() && sheet.TextRC(kRows + 2, 1) != QStringLiteral("合计"))
            wrong = QStringLiteral("row %1 shows '%2', not the total").arg(kRows + 2).arg(sheet.TextRC(kRows + 2, 1));
        if (!benchsupport::did(state, wrong.isEmpty(), wrong.toUtf8().constData()))
            break;
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_FigurePerReportRow)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(1));

} // namespace
