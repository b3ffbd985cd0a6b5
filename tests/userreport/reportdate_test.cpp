#include "userreport/sql/reportdate.h"
#include "userreport/sql/reportparameters.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using userreport::readReportDate;

struct DateCase
{
    const char *text;
    QDate date;
    QTime time; // null: no time typed
};

TEST(ReportDate, ReadsEveryOfferedForm)
{
    const QDate jul3(2023, 7, 3);
    const DateCase cases[] = {
        { "2023-07-03", jul3, QTime() },
        { "2023/07/03", jul3, QTime() },
        { "2023/7/3", jul3, QTime() },
        { "2023-7-3", jul3, QTime() },
        { "2023.07.03", jul3, QTime() },
        { "07/03/2023", jul3, QTime() }, // month first, as the parameter box asks
        { "7/3/2023", jul3, QTime() },
        { "12/31/2003", QDate(2003, 12, 31), QTime() },
        { "  2023-07-03\t", jul3, QTime() },
        { "2023-07-03 9:05", jul3, QTime(9, 5) },
        { "2023-07-03 09:05:07", jul3, QTime(9, 5, 7) },
        { "2023/7/3 23:59:59.999", jul3, QTime(23, 59, 59, 999) },
        { "2023.07.03 0:00", jul3, QTime(0, 0) },
        { "7/3/2023 13:30", jul3, QTime(13, 30) },
        { "07/03/2023 13:30:00.5", jul3, QTime(13, 30, 0, 500) },
        { "2023-07-03   8:00:01.02", jul3, QTime(8, 0, 1, 20) },
        { "2023-07-03T09:05", jul3, QTime(9, 5) }, // as machines write it
        { "2024-02-29", QDate(2024, 2, 29), QTime() },
        { "2/29/2024", QDate(2024, 2, 29), QTime() },
        // A time the local zone skips in spring is still that reading.
        { "2023-03-26 02:30", QDate(2023, 3, 26), QTime(2, 30) },
        { "2023-03-12 02:30", QDate(2023, 3, 12), QTime(2, 30) },
    };
    for (const DateCase &c : cases) {
        bool hasTime = c.time.isNull(); // the opposite of what must come back
        const std::optional<QDateTime> read = readReportDate(QString::fromUtf8(c.text), &hasTime);
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(read->date(), c.date) << c.text;
        EXPECT_EQ(read->time(), c.time.isNull() ? QTime(0, 0) : c.time) << c.text;
        EXPECT_EQ(hasTime, !c.time.isNull()) << c.text;
    }
}

TEST(ReportDate, RefusesImpossibleAndAmbiguousText)
{
    const char *refused[] = {
        "",
        "   ",
        "2023-02-30",
        "2023-02-29",
        "2/29/2023",
        "2023-13-01",
        "2023-00-10",
        "2023-07-00",
        "13/1/2023", // no thirteenth month: day-first is not read
        "31/12/2003",
        "2023-07/03",
        "2023/07-03",
        "2023.7/3",
        "07-03-2023",
        "07.03.2023",
        "23-07-03",
        "7/3/23",
        "20230703",
        "2023-07-03 24:00",
        "2023-07-03 9:60",
        "2023-07-03 9:05:60",
        "2023-07-03 9",
        "2023-07-03 9:5",
        "2023-07-03 9:05:07.1234",
        "2023-07-03 9:05 pm",
        "2023-07-03x",
        "2023-07-03 or 1=1",
        "01/01/2004' or '1'='1",
        "２０２３-07-03", // full-width digits
        "2023-007-03",
        "0000-01-01",
        "today",
    };
    for (const char *text : refused) {
        bool hasTime = true;
        EXPECT_FALSE(readReportDate(QString::fromUtf8(text), &hasTime).has_value()) << text;
    }
}

TEST(ReportDate, HasTimeIsOptional)
{
    const std::optional<QDateTime> read = readReportDate(QStringLiteral("2023-07-03 10:15"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->time(), QTime(10, 15));
}

} // namespace

namespace {

// A start date after its end: no row can fall in the range, so the run is refused by name.
TEST(ReportDate, ARangeTheWrongWayRoundIsNamed)
{
    struct Param
    {
        const char *name, *type, *value;
    };
    const struct
    {
        std::vector<Param> params;
        const char *says; // nullptr: nothing wrong
    } cases[] = {
        { { { "开始日期", "日期", "6/16/2026" }, { "结束日期", "日期", "6/15/2026" } },
            "参数\"开始日期\"的值\"6/16/2026\"晚于\"结束日期\"的值\"6/15/2026\"" },
        // Any end word, any name after it, any form of date, listed in any order.
        { { { "截止进货日", "日期", "2026-01-01" }, { "起始进货日", "日期", "'2026/1/2'" } }, "参数\"起始进货日\"" },
        { { { "开始日期", "日期", "6/15/2026" }, { "结束日期", "日期", "6/15/2026" } }, nullptr },
        // One day from a later hour to an earlier one is still that day.
        { { { "开始日期", "日期", "6/15/2026 23:00" }, { "结束日期", "日期", "6/15/2026" } }, nullptr },
        // No pair, another type, a value that is no date: left to the run and its own checks.
        { { { "开始日期", "日期", "6/16/2026" }, { "结束时间", "日期", "6/15/2026" } }, nullptr },
        { { { "开始编号", "整数", "9" }, { "结束编号", "整数", "1" } }, nullptr },
        { { { "开始日期", "日期", "6/16/2026" }, { "结束日期", "日期", "2/30/2026" } }, nullptr },
    };
    for (const auto &c : cases) {
        userreport::TRepQuery query;
        for (const Param &p : c.params) {
            auto parameter = std::make_unique<userreport::TRepParameter>();
            parameter->Name = QString::fromUtf8(p.name);
            parameter->DataType = QString::fromUtf8(p.type);
            parameter->Value = QString::fromUtf8(p.value);
            query.Parameters.add(std::move(parameter));
        }
        const QString said = userreport::ReversedDateRange(query);
        SCOPED_TRACE(said.toStdString());
        if (c.says)
            EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.says)));
        else
            EXPECT_TRUE(said.isEmpty());
    }
}

} // namespace
