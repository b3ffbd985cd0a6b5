// Report date-times are the tills' wall-clock readings: a summer-time change in
// the machine's zone moves no bill to another day or hour. The suites run under
// UTC, America/New_York and Europe/Berlin (see CMakeLists.txt); the readings are
// those zones' change days, so each run meets the other zones' days as plain ones.

#include "platform/sheet/cellentry.h"
#include "platform/sheet/f1bookproxy.h"
#include "platform/sheet/numberformat.h"
#include "platform/db/query.h"
#include "platform/text/datetimeformat.h"
#include "platform/text/wallclock.h"
#include "platform/ui/dialoganswerer.h"
#include "tests/userreport/reportdbfixture.h"
#include "tests/userreport/reportenginefixture.h"
#include "userreport/business/businessbinding.h"
#include "userreport/engine/tsreport.h"
#include "userreport/formula/functionlibrary.h"

#include <QSqlQuery>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <map>

using namespace userreport;

namespace {

struct Reading
{
    const char *text; // 'yyyy-MM-dd HH:mm:ss.zzz', as SQLite stores it
    const char *amount;
};

// In order of time. New York: 03-09 skips 02:00-03:00, 11-02 repeats 01:00-02:00;
// Berlin: 03-30 skips 02:00-03:00, 10-26 repeats 02:00-03:00.
const Reading Readings[] = {
    { "2025-03-09 00:00:00.000", "1.0001" },
    { "2025-03-09 02:30:00.000", "2.0002" }, // the gap
    { "2025-03-09 23:59:59.999", "4.0004" }, // the change day's last moment
    { "2025-03-10 00:00:00.000", "8.0008" },
    { "2025-03-30 02:30:00.000", "16.0016" },
    { "2025-03-30 23:59:59.999", "32.0032" },
    { "2025-03-31 00:00:00.000", "64.0064" },
    { "2025-10-26 02:30:00.000", "128.0128" }, // the repeated hour
    { "2025-10-26 23:30:00.000", "256.0256" },
    { "2025-10-27 00:00:00.000", "512.0512" },
    { "2025-11-02 01:30:00.000", "1024.1024" },
    { "2025-11-02 23:30:00.000", "2048.2048" }, // 25 hours after midnight
    { "2025-11-03 00:30:00.000", "4096.4096" },
};

QString text(const Reading &r)
{
    return QString::fromLatin1(r.text);
}

QString dayText(const Reading &r)
{
    return text(r).left(10);
}

// The reading's day number, counted by hand from the text.
double handDays(const Reading &r)
{
    const QString t = text(r);
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    const int ms = ((t.mid(11, 2).toInt() * 60 + t.mid(14, 2).toInt()) * 60 + t.mid(17, 2).toInt()) * 1000 + t.mid(20, 3).toInt();
    return double(QDate(1899, 12, 30).daysTo(d)) + ms / 86400000.0;
}

// Each day's amounts summed by hand, in ten-thousandths.
std::map<QString, qint64> dayTotals()
{
    std::map<QString, qint64> totals;
    for (const Reading &r : Readings)
        totals[dayText(r)] += qint64(std::llround(QString::fromLatin1(r.amount).toDouble() * 10000));
    return totals;
}

const QString Shown = QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz");

// A report over the readings: one group a day (its header names the day, its
// footer counts the rows), each row showing its time and day, and, where the
// library knows id 304, the day's sale amount of the row's commodity.
userreport::ReportTemplate dayReport(bool withFigure)
{
    userreporttest::TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("按日"));
    t.cell(2, 2, QStringLiteral("{'日 ' + FORMATDATETIME('yyyy-mm-dd', [时间])}"));
    t.cell(3, 2, QStringLiteral("{'时 ' + FORMATDATETIME('%1', [时间])}").arg(Shown));
    t.cell(3, 3, QStringLiteral("{DAYOF([时间])}"));
    t.cell(3, 4, QStringLiteral("{'文 ' + FORMATDATETIME('%1', [文本])}").arg(Shown));
    if (withFigure)
        t.cell(3, 5, QStringLiteral("{日销售([编码], [时间], [时间], '')}"));
    t.cell(4, 2, QStringLiteral("{'笔数 ' + STR(COUNT([时间]))}"));
    t.cell(5, 2, QStringLiteral("合计"));
    t.band(1, 1).band(3, 3).band(5, 5);
    t.band(2, 2, true, false, QStringLiteral("FORMATDATETIME('yyyy-mm-dd', [时间])")).band(4, 4);
    return t.build();
}

// Reads the finished sheet: a header per day, its rows, a footer counting them.
void expectDays(platform::TF1Book &out, bool withFigure)
{
    const std::map<QString, qint64> totals = dayTotals();
    int row = 2;
    size_t i = 0;
    while (i < std::size(Readings)) {
        const QString day = dayText(Readings[i]);
        ASSERT_EQ(out.TextRC(row, 1), QStringLiteral("日 ") + day) << row;
        ++row;
        int count = 0;
        for (; i < std::size(Readings) && dayText(Readings[i]) == day; ++i, ++row, ++count) {
            const Reading &r = Readings[i];
            EXPECT_EQ(out.TextRC(row, 1), QStringLiteral("时 ") + text(r)) << row;
            EXPECT_EQ(out.NumberRC(row, 2), day.right(2).toInt()) << text(r).toStdString();
            EXPECT_EQ(out.TextRC(row, 3), QStringLiteral("文 ") + text(r)) << row;
            if (withFigure) {
                EXPECT_EQ(std::llround(out.NumberRC(row, 4) * 10000), totals.at(day)) << text(r).toStdString();
            }
        }
        EXPECT_EQ(out.TextRC(row, 1), QStringLiteral("笔数 %1").arg(count)) << day.toStdString();
        ++row;
    }
    EXPECT_EQ(out.TextRC(row, 1), QStringLiteral("合计"));
}

TEST(WallClock, ZoneIsTheOneTheRunNames)
{
    const QByteArray zone = qgetenv("TZ");
    if (zone.isEmpty())
        GTEST_SKIP() << "run without TZ";
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), zone);
}

// Day numbers to date-times and back, as formulas, the sheet and the database read them.
TEST(WallClock, ReadingsSurviveEveryConversion)
{
    for (const Reading &r : Readings) {
        SCOPED_TRACE(r.text);
        const QDate d = QDate::fromString(text(r).left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime t = QTime::fromString(text(r).mid(11), QStringLiteral("HH:mm:ss.zzz"));
        const QDateTime fromDays = platform::daysToWallClock(handDays(r));
        EXPECT_EQ(fromDays.date(), d);
        EXPECT_EQ(fromDays.time(), t);
        EXPECT_TRUE(fromDays.isValid());
        EXPECT_EQ(platform::wallClockToDays(fromDays), handDays(r));
        EXPECT_EQ(platform::FormatDateTime(Shown, fromDays), text(r));

        // Typed or stored as text.
        QDateTime typed;
        ASSERT_TRUE(platform::TryStrToDateTime(text(r), typed, platform::formatSettings()));
        EXPECT_EQ(platform::wallClockToDays(typed), handDays(r));
        const FormulaValue asText(text(r));
        EXPECT_EQ(asText.toDate(), handDays(r));
        EXPECT_EQ(FormulaValue::date(handDays(r)).toText(), platform::DateTimeToStr(platform::wallClock(d, t)));

        // The sheet's serial and its edit text.
        const QDateTime fromSerial = platform::serialToDateTime(handDays(r));
        EXPECT_EQ(fromSerial.date(), d);
        EXPECT_EQ(fromSerial.time(), t);
        platform::Cell cell;
        cell.kind = platform::CellKind::Number;
        cell.number = handDays(r);
        platform::CellStyle style;
        style.numberFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
        const QString edited = d.toString(QStringLiteral("yyyy-M-d"))
            + (t == QTime(0, 0) ? QString() : t.toString(QStringLiteral(" H:mm:ss")));
        EXPECT_EQ(platform::cellEntryText(cell, style), edited);
    }
}

std::vector<userreport::MemoryResultCursor::Column> readingColumns()
{
    return { { QStringLiteral("Field0"), ResultColumnType::Other }, { QStringLiteral("Field1"), ResultColumnType::Text },
        { QStringLiteral("Field2"), ResultColumnType::Text } };
}

TEST(WallClock, DayGroupsOverFormulaValues)
{
    userreporttest::FixtureRunner runner(readingColumns());
    for (const Reading &r : Readings)
        runner.rows.appendRow({ FormulaValue::date(handDays(r)), FormulaValue(text(r)), FormulaValue(QStringLiteral("W1")) });
    TRepQuery definition = userreporttest::definitionWithOutputs(
        { QStringLiteral("时间"), QStringLiteral("文本"), QStringLiteral("编码") });
    platform::TF1BookProxy proxy;
    TTSReport report(definition, runner, dayReport(false), *proxy.book(), std::make_unique<TKvFunctionLibrary>());
    ASSERT_TRUE(report.Generate()) << report.failure().toStdString();
    expectDays(*proxy.book(), false);
}

// The same report over rows the book holds, with each row's day figure beside it.
class WallClockBook : public userreporttest::ReportDbTest
{
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        if (HasFatalFailure())
            return;
        int id = 1;
        for (const Reading &r : Readings) {
            db().execSQL(QStringLiteral("insert into SaleDetailLine (LineID, InvoiceDate, BillSequenceName, Commodity_Code, "
                                        "Client_Code, Exeman_Name, Store_Name, CommodityAmt, Base_Qty, TaxAmt, Base_APrice) "
                                        "values (%1, '%2', '零售单', 'W1', 'K1', '张三', 'S1', %3, 1, 0, 1)")
                             .arg(id++)
                             .arg(text(r), QString::fromLatin1(r.amount)));
        }
    }
};

class RowsOfTheBook : public ReportQueryRunner
{
public:
    explicit RowsOfTheBook(platform::Database &db)
        : m_query(&db)
    {
        m_query.SQL().append(QStringLiteral("select InvoiceDate as Field0, CAST(InvoiceDate AS varchar(30)) as Field1, "
                                            "Commodity_Code as Field2 from SaleDetailLine order by LineID"));
    }
    std::unique_ptr<ResultCursor> open(TRepQuery &) override
    {
        m_query.Close();
        m_query.Open();
        return dataSetCursor(m_query);
    }

private:
    platform::Query m_query;
};

TEST_P(WallClockBook, DayGroupsAndDayFiguresOverStoredBills)
{
    RowsOfTheBook runner(db());
    TRepQuery definition = userreporttest::definitionWithOutputs(
        { QStringLiteral("时间"), QStringLiteral("文本"), QStringLiteral("编码") });
    auto library = std::make_unique<TKvFunctionLibrary>();
    library->AddFunction(304, QStringLiteral("日销售"), QStringLiteral("销售管理"), {}, {});
    library->setBusinessFunctions(business::makeBusinessBinding(db()));
    platform::TF1BookProxy proxy;
    platform::ScriptedAnswerer answers;
    answers.setAutoConfirm(true); // a failure shows its box; the test reads report.failure()
    platform::DialogAnswererGuard guard(&answers);
    TTSReport report(definition, runner, dayReport(true), *proxy.book(), std::move(library));
    ASSERT_TRUE(report.Generate()) << report.failure().toStdString();
    expectDays(*proxy.book(), true);
}

TAVOR_ENGINE_TEST_SUITE(WallClockBook);

} // namespace
