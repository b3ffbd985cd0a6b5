#include "platform/ui/dialoganswerer.h"
#include "tests/userreport/reportenginefixture.h"
#include "userreport/definitions/printstyleworkbook.h"
#include "userreport/engine/tsreport.h"
#include "userreport/formula/builtinfunctions.h"

#include <gtest/gtest.h>

#include <functional>

#include <QStringList>

using namespace userreport;
using userreporttest::FixtureRunner;
using userreporttest::TemplateBuilder;

namespace {

using Col = MemoryResultCursor::Column;

// What the finished sheet shows, one line per row, cells joined by "|".
QStringList shown(platform::TF1Book &book)
{
    QStringList lines;
    for (int r = 1; r <= book.LastRow(); ++r) {
        QStringList cells;
        for (int c = 1; c <= book.LastCol(); ++c)
            cells << book.TextRC(r, c);
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// Sales of two cashiers: 收银员, 单号, 金额.
// A title, one detail row showing `cell` twice (first without a format of its own,
// then under "0.00"), and a summary.
ReportTemplate oneColumnTwice(const QString &cell)
{
    TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("T"));
    t.cell(2, 2, cell).cell(2, 3, cell);
    t.book().SetSelection(2, 3, 2, 3);
    t.book().SetNumberFormat(QStringLiteral("0.00"));
    t.cell(3, 2, QStringLiteral("S"));
    t.band(1, 1).band(2, 2).band(3, 3);
    return t.build();
}

class SalesReport : public ::testing::Test
{
protected:
    SalesReport()
        : runner({ Col{ QStringLiteral("Field0"), ResultColumnType::Text },
            Col{ QStringLiteral("Field1"), ResultColumnType::Text },
            Col{ QStringLiteral("Field2"), ResultColumnType::Other } })
        , definition(userreporttest::definitionWithOutputs(
              { QStringLiteral("收银员"), QStringLiteral("单号"), QStringLiteral("金额") }))
    {
    }

    void addSale(const QString &cashier, const QString &bill, double amount)
    {
        runner.rows.appendRow({ FormulaValue(cashier), FormulaValue(bill), FormulaValue(amount) });
    }
    void addThreeSales()
    {
        addSale(QStringLiteral("张三"), QStringLiteral("B1"), 10.5);
        addSale(QStringLiteral("张三"), QStringLiteral("B2"), 20.25);
        addSale(QStringLiteral("李四"), QStringLiteral("B3"), 7);
    }

    // Title, one group by cashier, content, footer with subtotal and count, summary.
    TemplateBuilder cashierTemplate(bool contentPrintable = true)
    {
        TemplateBuilder t;
        t.cell(1, 1, QStringLiteral("标题")).cell(1, 2, QStringLiteral("销售汇总")).cell(1, 3, QStringLiteral("{报表名称()}"));
        t.cell(2, 1, QStringLiteral("组头1")).cell(2, 2, QStringLiteral("{'收银员:' + [收银员]}"));
        t.cell(3, 1, QStringLiteral("明细")).cell(3, 2, QStringLiteral("{[单号]}")).cell(3, 3, QStringLiteral(" {[金额]} "));
        t.cell(4, 1, QStringLiteral("组尾1")).cell(4, 2, QStringLiteral("小计"));
        t.cell(4, 3, QStringLiteral("{SUM([金额])}")).cell(4, 4, QStringLiteral("{COUNT([单号])}"));
        t.cell(5, 1, QStringLiteral("合计")).cell(5, 2, QStringLiteral("合计"));
        t.cell(5, 3, QStringLiteral("{SUM([金额])}")).cell(5, 4, QStringLiteral("{AVG([金额])}"));
        t.band(1, 1).band(3, 3, contentPrintable).band(5, 5);
        t.band(2, 2, true, false, QStringLiteral("[收银员]")).band(4, 4);
        return t;
    }

    bool generate(const ReportTemplate &style)
    {
        auto library = std::make_unique<TKvFunctionLibrary>();
        library->AddFunction(100, QStringLiteral("报表名称"), QStringLiteral("报表函数"), {}, {});
        report = std::make_unique<TTSReport>(definition, runner, style, output, std::move(library));
        return report->Generate();
    }

    FixtureRunner runner;
    TRepQuery definition;
    platform::TF1Book output;
    std::unique_ptr<TTSReport> report;
    platform::ScriptedAnswerer answers;
    platform::DialogAnswererGuard guard{ &answers };
};

TEST_F(SalesReport, GroupsSumsAndBandsFillTheSheet)
{
    addThreeSales();
    ASSERT_TRUE(generate(cashierTemplate().build())) << report->failure().toStdString();
    const QStringList lines = shown(output);
    EXPECT_EQ(lines.mid(0, 8),
        (QStringList{ QStringLiteral("销售汇总|日报"), QStringLiteral("收银员:张三"), QStringLiteral("B1|10.5"),
            QStringLiteral("B2|20.25"), QStringLiteral("小计|30.75|2"), QStringLiteral("收银员:李四"), QStringLiteral("B3|7"),
            QStringLiteral("小计|7|1") }));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("合计|37.75|12.58333"))) << lines[8].toStdString();
    EXPECT_EQ(output.NumSheets(), 1);
    EXPECT_NEAR(output.NumberRC(9, 3), 37.75 / 3, 1e-12);
    // The title rows repeat on every printed page.
    EXPECT_FALSE(output.PrintTitles().isEmpty());
    EXPECT_FALSE(output.ShowGridLines());
    EXPECT_FALSE(output.ShowZeroValues());
    // The rows are left on the first one, their controls enabled.
    EXPECT_EQ(runner.rows.currentRow(), 0);
    EXPECT_EQ(runner.rows.controlsDisabled(), 0);
    EXPECT_TRUE(answers.unexpected().isEmpty());
}

TEST_F(SalesReport, SecondGenerationStartsAfresh)
{
    addThreeSales();
    ASSERT_TRUE(generate(cashierTemplate().build()));
    const QStringList first = shown(output);
    ASSERT_TRUE(report->Generate());
    EXPECT_EQ(shown(output), first);
    EXPECT_EQ(runner.opened, 2);
}

// No row, no run of a group: neither a bare group header nor a subtotal of nothing, only the
// title and the summary.
TEST_F(SalesReport, EmptyResultOutputsTheTitleAndTheSummaryOnly)
{
    ASSERT_TRUE(generate(cashierTemplate().build()));
    // The average over no rows is 0, not a division by zero.
    EXPECT_EQ(shown(output), (QStringList{ QStringLiteral("销售汇总|日报"), QStringLiteral("合计|0|0") }));
    EXPECT_EQ(runner.rows.controlsDisabled(), 0);
}

TEST_F(SalesReport, ContentNotPrintableFoldsOnlyFlaggedAggregates)
{
    addThreeSales();
    TemplateBuilder t = cashierTemplate(false);
    t.cell(4, 5, QStringLiteral("{SUM([金额],,1)}")).cell(4, 6, QStringLiteral("{COUNT([单号],,1)}"));
    ASSERT_TRUE(generate(t.build()));
    const QStringList lines = shown(output);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[2], QStringLiteral("小计|0|0|30.75|2"));
    EXPECT_EQ(lines[4], QStringLiteral("小计|0|0|7|1"));
}

TEST_F(SalesReport, MaxAndMinStartAfreshForEveryRun)
{
    addThreeSales();
    TemplateBuilder t = cashierTemplate();
    t.cell(4, 3, QStringLiteral("{MAX([金额])}")).cell(4, 4, QStringLiteral("{MIN([金额])}"));
    ASSERT_TRUE(generate(t.build()));
    const QStringList lines = shown(output);
    EXPECT_EQ(lines[4], QStringLiteral("小计|20.25|10.5"));
    EXPECT_EQ(lines[7], QStringLiteral("小计|7|7"));
}

TEST_F(SalesReport, OuterChangeClosesAndReopensInnerGroups)
{
    // Inner group by the first letter of the bill stays "B" across the cashier change.
    addThreeSales();
    TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("T"));
    t.cell(2, 2, QStringLiteral("{'H1 ' + [收银员]}")).cell(3, 2, QStringLiteral("{'H2 ' + COPY([单号], 1, 1)}"));
    t.cell(4, 2, QStringLiteral("{[单号]}"));
    t.cell(5, 2, QStringLiteral("{'F2 ' + [单号]}")).cell(6, 2, QStringLiteral("{'F1 ' + [单号]}"));
    t.cell(7, 2, QStringLiteral("S"));
    t.band(1, 1).band(4, 4).band(7, 7);
    t.band(2, 2, true, false, QStringLiteral("[收银员]")).band(6, 6);
    t.band(3, 3, true, false, QStringLiteral("COPY([单号], 1, 1)")).band(5, 5);
    ASSERT_TRUE(generate(t.build()));
    // Footers show the last row of the run they close.
    EXPECT_EQ(shown(output),
        (QStringList{ QStringLiteral("T"), QStringLiteral("H1 张三"), QStringLiteral("H2 B"), QStringLiteral("B1"),
            QStringLiteral("B2"), QStringLiteral("F2 B2"), QStringLiteral("F1 B2"), QStringLiteral("H1 李四"),
            QStringLiteral("H2 B"), QStringLiteral("B3"), QStringLiteral("F2 B3"), QStringLiteral("F1 B3"),
            QStringLiteral("S") }));
}

TEST_F(SalesReport, HiddenBandsPageBreaksAndCellsThatAreNoFormulas)
{
    addThreeSales();
    TemplateBuilder t;
    t.cell(1, 1, QStringLiteral("{[单号]}")).cell(1, 2, QStringLiteral("{}")).cell(1, 3, QStringLiteral("{abc"));
    t.cell(2, 2, QStringLiteral("{[单号]}"));
    t.cell(3, 2, QStringLiteral("{COUNT([单号])}"));
    t.band(1, 1).band(2, 2, true, true).band(3, 3, false);
    ASSERT_TRUE(generate(t.build()));
    EXPECT_EQ(shown(output),
        (QStringList{ QStringLiteral("{}|{abc"), QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3") }));
    // Page breaks at the row after each copy of the content band.
    EXPECT_EQ(output.sheet().rowPageBreaks, (QList<int>{ 3, 4, 5 }));
}

TEST_F(SalesReport, FailingCellShowsTheErrorTextAndOthersGoOn)
{
    addSale(QStringLiteral("张三"), QStringLiteral("B1"), 1);
    TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("T"));
    t.cell(2, 2, QStringLiteral("{[单号] * 2}")).cell(2, 3, QStringLiteral("{[金额] * 2}"));
    t.cell(3, 2, QStringLiteral("{STRTODATE([单号])}")).cell(3, 3, QStringLiteral("{SUM([金额])}"));
    t.band(1, 1).band(2, 2).band(3, 3);
    ASSERT_TRUE(generate(t.build())) << report->failure().toStdString();
    EXPECT_EQ(shown(output), (QStringList{ QStringLiteral("T"), QStringLiteral("发生错误|2"), QStringLiteral("发生错误|1") }));
}

// Warnings logged while it lives (the print's log), as their text.
class LoggedWarnings
{
public:
    LoggedWarnings()
    {
        current() = this;
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg && current())
                current()->lines << text;
        });
    }
    ~LoggedWarnings()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LoggedWarnings(const LoggedWarnings &) = delete;
    LoggedWarnings &operator=(const LoggedWarnings &) = delete;

    QStringList lines;

private:
    static LoggedWarnings *&current()
    {
        static LoggedWarnings *self = nullptr;
        return self;
    }
    QtMessageHandler m_previous;
};

// A misspelt function (a business figure's name one character off, a name of
// another language) reads as a column of zeros unless it fails: every such
// cell shows the error, in a content row and a total alike, inside IF's branch
// too, and the log names the function once a cell; the other cells and a
// catalogued function without a binding still print.
TEST_F(SalesReport, AnUnknownFunctionFailsItsCellAndIsNamedInTheLog)
{
    addThreeSales();
    TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("T"));
    t.cell(2, 2, QStringLiteral("{[单号]}")).cell(2, 3, QStringLiteral("{商品销售金钱([单号], 0)}"));
    t.cell(2, 4, QStringLiteral("{IF(1, TRUNC(3.7), 0)}")).cell(2, 5, QStringLiteral("{商品销售金额([单号], 0)}"));
    t.cell(3, 2, QStringLiteral("{SUM([金额])}")).cell(3, 3, QStringLiteral("{NOSUCHFN(3.7) + SUM([金额])}"));
    t.cell(3, 4, QStringLiteral("{round(3.75, 1)}"));
    t.band(1, 1).band(2, 2).band(3, 3);
    auto library = std::make_unique<TKvFunctionLibrary>();
    library->AddFunction(306, QStringLiteral("商品销售金额"), QStringLiteral("销售管理"), {}, {});
    report = std::make_unique<TTSReport>(definition, runner, t.build(), output, std::move(library));
    LoggedWarnings log;
    ASSERT_TRUE(report->Generate()) << report->failure().toStdString();
    EXPECT_EQ(shown(output),
        (QStringList{ QStringLiteral("T"), QStringLiteral("B1|发生错误|发生错误|0"), QStringLiteral("B2|发生错误|发生错误|0"),
            QStringLiteral("B3|发生错误|发生错误|0"), QStringLiteral("37.75|发生错误|3.8") }));
    const QString logged = log.lines.join(QLatin1Char('\n'));
    for (const char *name : { "商品销售金钱", "TRUNC", "NOSUCHFN" })
        EXPECT_EQ(logged.count(QStringLiteral("未知的函数 ") + QString::fromUtf8(name)), 1)
            << name << "\n" << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("商品销售金额"))) << logged.toStdString();
}

TEST_F(SalesReport, BrokenTemplatesFailWithTheMessage)
{
    addThreeSales();
    // A header line without its footer.
    TemplateBuilder odd = cashierTemplate();
    odd.band(6, 6);
    answers.answerButton(platform::IDOK);
    EXPECT_FALSE(generate(odd.build()));
    ASSERT_EQ(answers.calls().size(), 1);
    EXPECT_EQ(answers.calls()[0].text, ReportFailedText);
    EXPECT_EQ(answers.calls()[0].caption, QStringLiteral("系统信息"));
    EXPECT_EQ(runner.rows.currentRow(), 0);
    EXPECT_EQ(runner.rows.controlsDisabled(), 0);
}

// The old program's print styles were images of another spreadsheet control:
// taken as tab text they would "print" as garbage. They are refused.
TEST_F(SalesReport, AnOldPrintStyleImageIsRefused)
{
    addThreeSales();
    QByteArray old("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    old += QByteArray(504, '\0') + QByteArray("{[单号]}\t{[金额]}\r\n");
    ReportTemplate style = cashierTemplate().build();
    style.workbook = old;
    answers.answerButton(platform::IDOK);
    EXPECT_FALSE(generate(style));
    EXPECT_EQ(report->failure(), OldPrintStyleText);
    EXPECT_EQ(output.LastRow(), 1);
}

TEST_F(SalesReport, UnbalancedTemplateFormulaShowsTheFormulaErrorFirst)
{
    TemplateBuilder t;
    t.cell(2, 2, QStringLiteral("{COPY([单号], 1}"));
    t.band(1, 1).band(2, 2).band(3, 3);
    answers.answerButton(platform::IDOK).answerButton(platform::IDOK);
    EXPECT_FALSE(generate(t.build()));
    ASSERT_EQ(answers.calls().size(), 2);
    EXPECT_EQ(answers.calls()[0].text, QStringLiteral("公式错误:COPY([单号], 1"));
    EXPECT_EQ(answers.calls()[1].text, ReportFailedText);
}

TEST_F(SalesReport, TrailingLineBreakInTheBandLinesAddsNoGroup)
{
    addThreeSales();
    ASSERT_TRUE(generate(cashierTemplate().build(QStringLiteral("\r\n")))) << report->failure().toStdString();
    EXPECT_EQ(shown(output).size(), 9);
}

TEST_F(SalesReport, QueryFailureIsAGenerationFailure)
{
    runner.fail = true;
    answers.answerButton(platform::IDOK);
    EXPECT_FALSE(generate(cashierTemplate().build()));
    EXPECT_EQ(report->failure(), QStringLiteral("查询失败"));
}

TEST_F(SalesReport, BusinessFunctionsWaitForTheRows)
{
    addThreeSales();
    TemplateBuilder t = cashierTemplate();
    t.cell(5, 5, QStringLiteral("{销售金额([收银员], 0, 0, '全部')}"));
    auto library = std::make_unique<TKvFunctionLibrary>();
    library->AddFunction(100, QStringLiteral("报表名称"), QStringLiteral("报表函数"), {}, {});
    library->AddFunction(324, QStringLiteral("销售金额"), QStringLiteral("销售管理"), {}, {});
    QStringList seen;
    library->setBusinessFunctions([&](int, const FormulaArgs &args, ReportScope &scope) -> std::optional<FormulaValue> {
        seen << Calc(scope.handlers(), args[0]).toText();
        return FormulaValue(99.0);
    });
    report = std::make_unique<TTSReport>(definition, runner, t.build(), output, std::move(library));
    ASSERT_TRUE(report->Generate());
    // Once, for the summary output (on the first row), never while the summary was prepared.
    EXPECT_EQ(seen, QStringList{ QStringLiteral("张三") });
    EXPECT_EQ(output.NumberRC(9, 4), 99);
}

TEST_F(SalesReport, ReportFactsAndParameters)
{
    addThreeSales();
    auto p = std::make_unique<TRepParameter>();
    p->Name = QStringLiteral("开始日期");
    p->DataType = QStringLiteral("日期");
    p->Value = QStringLiteral("12/31/2003");
    definition.Parameters.add(std::move(p));
    definition.CreateDate = 38791;
    TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("{报表作者()}")).cell(1, 3, QStringLiteral("{FORMATDATETIME('yyyy-mm-dd', 报表日期())}"));
    t.cell(1, 4, QStringLiteral("{FORMATDATETIME('yyyy-mm-dd', 参数('开始日期'))}")).cell(1, 5, QStringLiteral("{参数('x')}"));
    t.band(1, 1).band(2, 2, false).band(3, 3);
    auto library = std::make_unique<TKvFunctionLibrary>();
    library->AddFunction(101, QStringLiteral("参数"), QStringLiteral("报表函数"), {}, {});
    library->AddFunction(102, QStringLiteral("报表作者"), QStringLiteral("报表函数"), {}, {});
    library->AddFunction(103, QStringLiteral("报表日期"), QStringLiteral("报表函数"), {}, {});
    report = std::make_unique<TTSReport>(definition, runner, t.build(), output, std::move(library));
    ASSERT_TRUE(report->Generate());
    // FORMATDATETIME gives a text, which prints as it is.
    EXPECT_EQ(shown(output).value(0), QStringLiteral("张三|2006-03-15|2003-12-31|参数未找到"));
}

// Every output row takes the height of the template row it was copied from,
// also a blank thin row at the end of a band.
TEST_F(SalesReport, OutputRowsKeepTheirTemplateRowHeights)
{
    addThreeSales();
    TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("T"));
    t.cell(2, 2, QStringLiteral("{[单号]}")).cell(2, 3, QStringLiteral("{[金额]}"));
    t.cell(3, 3, QStringLiteral("-"));
    t.cell(4, 2, QStringLiteral("S"));
    t.book().SetRowHeight(1, 600);
    t.book().SetRowHeight(2, 400);
    t.book().SetRowHeight(3, 150);
    t.book().SetRowHeight(4, 500);
    t.band(1, 1).band(2, 3).band(4, 4);
    ASSERT_TRUE(generate(t.build())) << report->failure().toStdString();
    const QList<int> expected{ 600, 400, 150, 400, 150, 400, 150, 500 };
    QList<int> heights;
    for (int row = 1; row <= expected.size(); ++row)
        heights << output.RowHeight(row);
    EXPECT_EQ(heights, expected);
    EXPECT_EQ(shown(output).mid(0, 8),
        (QStringList{ QStringLiteral("T"), QStringLiteral("B1|10.5"), QStringLiteral("|-"), QStringLiteral("B2|20.25"),
            QStringLiteral("|-"), QStringLiteral("B3|7"), QStringLiteral("|-"), QStringLiteral("S") }));
}

// The designer gives every band two rows: a second row that holds nothing takes no sheet
// row, in every band, so a line costs one row; rows that hold something all print.
TEST_F(SalesReport, ABandsRowsBelowItsLastUsedOneTakeNoSheetRow)
{
    addThreeSales();
    const struct
    {
        const char *secondRow; // written into each band's second row, column 3
        QStringList lines;
    } cases[] = {
        { "", { QStringLiteral("T|日报"), QStringLiteral("收银员:张三"), QStringLiteral("B1|10.5"), QStringLiteral("B2|20.25"),
                  QStringLiteral("小计|30.75"), QStringLiteral("收银员:李四"), QStringLiteral("B3|7"),
                  QStringLiteral("小计|7"), QStringLiteral("合计|37.75") } },
        { "-", { QStringLiteral("T|日报"), QStringLiteral("|-"), QStringLiteral("收银员:张三"), QStringLiteral("|-"),
                   QStringLiteral("B1|10.5"), QStringLiteral("|-"), QStringLiteral("B2|20.25"), QStringLiteral("|-"),
                   QStringLiteral("小计|30.75"), QStringLiteral("|-"), QStringLiteral("收银员:李四"), QStringLiteral("|-"),
                   QStringLiteral("B3|7"), QStringLiteral("|-"), QStringLiteral("小计|7"), QStringLiteral("|-"),
                   QStringLiteral("合计|37.75"), QStringLiteral("|-") } },
    };
    for (const auto &c : cases) {
        TemplateBuilder t;
        t.cell(1, 2, QStringLiteral("T")).cell(1, 3, QStringLiteral("{报表名称()}"));
        t.cell(3, 2, QStringLiteral("{'收银员:' + [收银员]}"));
        t.cell(5, 2, QStringLiteral("{[单号]}")).cell(5, 3, QStringLiteral("{[金额]}"));
        t.cell(7, 2, QStringLiteral("小计")).cell(7, 3, QStringLiteral("{SUM([金额])}"));
        t.cell(9, 2, QStringLiteral("合计")).cell(9, 3, QStringLiteral("{SUM([金额])}"));
        for (int row = 2; row <= 10; row += 2)
            t.cell(row, 3, QString::fromUtf8(c.secondRow));
        t.band(1, 2).band(5, 6).band(9, 10).band(3, 4, true, false, QStringLiteral("[收银员]")).band(7, 8);
        ASSERT_TRUE(generate(t.build())) << report->failure().toStdString();
        EXPECT_EQ(shown(output), c.lines) << c.secondRow;
    }
}

// A result the sheet cannot hold is refused before a row is filled, saying how many
// records there are, the sheet's limit and what to do; one row more and it prints.
TEST_F(SalesReport, AResultTooLargeForTheSheetIsRefusedBeforeTheFill)
{
    addThreeSales();
    addSale(QStringLiteral("李四"), QStringLiteral("B4"), 1.2345);
    TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("T"));
    t.cell(3, 2, QStringLiteral("{[单号]}")).cell(3, 3, QStringLiteral("{[金额]}"));
    t.cell(5, 2, QStringLiteral("S"));
    t.band(1, 2).band(3, 4).band(5, 6);
    const ReportTemplate style = t.build();

    ASSERT_TRUE(generate(style)) << report->failure().toStdString();
    EXPECT_EQ(output.LastRow(), 6);
    report->setSheetRowLimit(5);
    answers.answerButton(platform::IDOK);
    EXPECT_FALSE(report->Generate());
    EXPECT_TRUE(report->refusedAsTooLarge());
    // Title, four lines and the summary: six rows beside the five the sheet has.
    EXPECT_EQ(report->failure(), reportTooLargeText(4, 6, 5));
    EXPECT_TRUE(report->failure().contains(QStringLiteral("至少需要6行"))) << report->failure().toStdString();
    ASSERT_EQ(answers.calls().size(), 1);
    EXPECT_EQ(answers.calls()[0].text, reportTooLargeText(4, 6, 5));
    // Nothing was filled: the output sheet the template run adds is empty.
    ASSERT_EQ(output.NumSheets(), 2);
    output.SetSheet(2);
    EXPECT_TRUE(shown(output).join(QString()).isEmpty()) << shown(output).join(u'/').toStdString();
    EXPECT_EQ(runner.rows.currentRow(), 0);
    EXPECT_EQ(runner.rows.controlsDisabled(), 0);

    report->setSheetRowLimit(6);
    ASSERT_TRUE(report->Generate()) << report->failure().toStdString();
    EXPECT_FALSE(report->refusedAsTooLarge());
    EXPECT_EQ(shown(output).last(), QStringLiteral("S"));
}

// A formula that converts but does not read (a number with two points) fails
// its own cell at every output, in the content band and in a footer, which is
// also evaluated once beforehand for its aggregates; the report goes on.
TEST_F(SalesReport, FormulaThatDoesNotReadFailsOnlyItsCell)
{
    addThreeSales();
    TemplateBuilder t = cashierTemplate();
    t.cell(3, 4, QStringLiteral("{1.2.3 + [金额]}")).cell(4, 5, QStringLiteral("{SUM([金额]) + 1.2.3}"));
    ASSERT_TRUE(generate(t.build())) << report->failure().toStdString();
    EXPECT_EQ(shown(output).mid(1, 7),
        (QStringList{ QStringLiteral("收银员:张三"), QStringLiteral("B1|10.5|发生错误"), QStringLiteral("B2|20.25|发生错误"),
            QStringLiteral("小计|30.75|2|发生错误"), QStringLiteral("收银员:李四"), QStringLiteral("B3|7|发生错误"),
            QStringLiteral("小计|7|1|发生错误") }));
}

// Formula texts are read once and kept, yet what they read is each run's own:
// a second report with the same texts and its outputs in another order reads
// its own columns, and a later run of the first report reads the rows as they
// are by then.
TEST_F(SalesReport, KeptFormulasReadEachReportsOwnColumnsAndRows)
{
    addThreeSales();
    ASSERT_TRUE(generate(cashierTemplate().build())) << report->failure().toStdString();

    FixtureRunner reversed({ Col{ QStringLiteral("Field0"), ResultColumnType::Other },
        Col{ QStringLiteral("Field1"), ResultColumnType::Text }, Col{ QStringLiteral("Field2"), ResultColumnType::Text } });
    reversed.rows.appendRow({ FormulaValue(5.5), FormulaValue(QStringLiteral("B9")), FormulaValue(QStringLiteral("王五")) });
    TRepQuery other = userreporttest::definitionWithOutputs(
        { QStringLiteral("金额"), QStringLiteral("单号"), QStringLiteral("收银员") });
    platform::TF1Book otherOutput;
    TTSReport otherReport(other, reversed, cashierTemplate().build(), otherOutput);
    ASSERT_TRUE(otherReport.Generate()) << otherReport.failure().toStdString();
    EXPECT_EQ(shown(otherOutput).mid(1, 3),
        (QStringList{ QStringLiteral("收银员:王五"), QStringLiteral("B9|5.5"), QStringLiteral("小计|5.5|1") }));

    addSale(QStringLiteral("李四"), QStringLiteral("B4"), 3);
    ASSERT_TRUE(report->Generate()) << report->failure().toStdString();
    EXPECT_EQ(shown(output).mid(5, 4),
        (QStringList{ QStringLiteral("收银员:李四"), QStringLiteral("B3|7"), QStringLiteral("B4|3"),
            QStringLiteral("小计|10|2") }));
}

// Codes as a shop keeps them (bill and bar codes, texts that look like numbers,
// percentages or dates) print as their text, in a cell of any format and after
// any other row; the spreadsheet file written from the sheet keeps them too.
TEST_F(SalesReport, TextsPrintAsTheirText)
{
    const QStringList codes{ QStringLiteral("24060100000000000001"), QStringLiteral("6901234567890"),
        QStringLiteral("0690123456789"), QStringLiteral("00123"), QStringLiteral("1e5"), QStringLiteral("'quoted"),
        QStringLiteral("50%"), QStringLiteral("1,234"), QStringLiteral("2024-02-29"), QStringLiteral("10:30"),
        QStringLiteral("TRUE"), QStringLiteral("=1+2"), QStringLiteral("￥12"), QStringLiteral(" 7 ") };
    for (const QString &code : codes)
        addSale(QStringLiteral("张三"), code, 1);
    ASSERT_TRUE(generate(oneColumnTwice(QStringLiteral("{[单号]}")))) << report->failure().toStdString();
    platform::TF1Book reread;
    reread.LoadFromBytes(output.SaveToBytes(4), 4);
    for (int i = 0; i < codes.size(); ++i) {
        const int row = i + 2;
        for (int col : { 1, 2 }) {
            EXPECT_EQ(output.TextRC(row, col), codes[i]) << "row " << row << " col " << col;
            EXPECT_EQ(output.TypeRC(row, col), int(platform::CellKind::Text)) << codes[i].toStdString();
            EXPECT_EQ(reread.TextRC(row, col), codes[i]) << "in the .xlsx file";
            EXPECT_EQ(reread.TypeRC(row, col), int(platform::CellKind::Text)) << codes[i].toStdString();
        }
        EXPECT_EQ(output.styleAt(row, 2).numberFormat, QStringLiteral("0.00")) << codes[i].toStdString();
    }
}

// Numbers and dates go in as values under the template cell's own format; a
// date shows as a date in a cell without a format, and the row after it is
// read under that cell's format again, not the date's.
TEST_F(SalesReport, NumbersAndDatesKeepTheTemplateFormat)
{
    FixtureRunner values({ Col{ QStringLiteral("Field0"), ResultColumnType::Other } });
    const QDateTime leapDay(QDate(2024, 2, 29), QTime(0, 0));
    const struct
    {
        FormulaValue value;
        const char *general;
        const char *twoDecimals;
    } cases[] = {
        { FormulaValue(qint64(12345678)), "12345678", "12345678.00" },
        { FormulaValue(60.00004), "60.00004", "60.00" },
        { FormulaValue::date(leapDay), "2024-2-29", "45351.00" },
        { FormulaValue(1234.5), "1234.5", "1234.50" },
        { FormulaValue::date(QDateTime(QDate(2024, 3, 1), QTime(10, 30))), "2024-3-1 10:30", "45352.44" },
        { FormulaValue(-7), "-7", "-7.00" },
    };
    for (const auto &c : cases)
        values.rows.appendRow({ c.value });
    TRepQuery oneValue = userreporttest::definitionWithOutputs({ QStringLiteral("值") });
    TTSReport run(oneValue, values, oneColumnTwice(QStringLiteral("{[值]}")), output);
    ASSERT_TRUE(run.Generate()) << run.failure().toStdString();
    int row = 2;
    for (const auto &c : cases) {
        EXPECT_EQ(output.TextRC(row, 1), QString::fromUtf8(c.general)) << c.general;
        EXPECT_EQ(output.TextRC(row, 2), QString::fromUtf8(c.twoDecimals)) << c.general;
        ++row;
    }
}

// Cells are read and bound once, yet every row reads its own values: a picture
// taken from a column is that row's, a constant one the same for all; the GBK
// positions of COPY, SUBSTRING, LENGTH and POS hold for texts with Chinese
// characters and characters outside GBK; the footer's total reads every row.
TEST_F(SalesReport, BoundCellsReadEveryRowsOwnValues)
{
    FixtureRunner rows({ Col{ QStringLiteral("Field0"), ResultColumnType::Text },
        Col{ QStringLiteral("Field1"), ResultColumnType::Text }, Col{ QStringLiteral("Field2"), ResultColumnType::Other } });
    rows.rows.appendRow({ FormulaValue(QStringLiteral("AB商品C")), FormulaValue(QStringLiteral("0.0")), FormulaValue(1234.5) });
    rows.rows.appendRow(
        { FormulaValue(QStringLiteral("商品x한y")), FormulaValue(QStringLiteral("#,##0.000")), FormulaValue(-2.25) });
    rows.rows.appendRow({ FormulaValue(QStringLiteral("plain")), FormulaValue(QStringLiteral("'价'0")), FormulaValue(7.0) });
    TRepQuery texts = userreporttest::definitionWithOutputs(
        { QStringLiteral("文本"), QStringLiteral("格式"), QStringLiteral("金额") });
    TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("T"));
    const QStringList cells{ QStringLiteral("{FORMATFLOAT([格式], [金额])}"), QStringLiteral("{FORMATFLOAT('0.00', [金额])}"),
        QStringLiteral("{COPY([文本], 3, 2)}"), QStringLiteral("{COPY([文本], 1, 100)}"),
        QStringLiteral("{SUBSTRING([文本], 2, 3)}"), QStringLiteral("{LENGTH([文本])}"), QStringLiteral("{POS('品', [文本])}") };
    for (int c = 0; c < cells.size(); ++c)
        t.cell(2, 2 + c, cells[c]);
    t.cell(3, 2, QStringLiteral("{SUM([金额] * 2)}"));
    t.band(1, 1).band(2, 2).band(3, 3);
    TTSReport run(texts, rows, t.build(), output);
    ASSERT_TRUE(run.Generate()) << run.failure().toStdString();
    EXPECT_EQ(shown(output),
        (QStringList{ QStringLiteral("T"), QStringLiteral("1234.5|1234.50|商|AB商品C|B商|7|5"),
            QStringLiteral("-2.250|-2.25|品|商品x한y|品|7|3"), QStringLiteral("价7|7.00|ai|plain|lai|5|0"),
            QStringLiteral("2478.5") }));
}

// SUM and AVG add four-decimal amounts exactly and everything else as it is:
// an addend with more decimals is never rounded first.
// Whatever an output name holds besides brackets, a reference to it reads its
// column, in a cell and inside a total's call.
TEST(ReportNames, AReferenceReadsItsColumnWhateverTheNameHolds)
{
    const QStringList names { QStringLiteral("a'b"), QStringLiteral("数量,件"), QStringLiteral("金额(元"),
        QStringLiteral("单\"价") };
    FixtureRunner runner({ Col { QStringLiteral("Field0"), ResultColumnType::Text },
        Col { QStringLiteral("Field1"), ResultColumnType::Other }, Col { QStringLiteral("Field2"), ResultColumnType::Other },
        Col { QStringLiteral("Field3"), ResultColumnType::Other } });
    runner.rows.appendRow({ FormulaValue(QStringLiteral("x")), FormulaValue(2), FormulaValue(1.5), FormulaValue(3) });
    runner.rows.appendRow({ FormulaValue(QStringLiteral("y")), FormulaValue(3), FormulaValue(2.25), FormulaValue(4) });
    TRepQuery definition = userreporttest::definitionWithOutputs(names);
    TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("T"));
    for (int i = 0; i < names.size(); ++i) {
        t.cell(2, 2 + i, QLatin1String("{[") + names[i] + QLatin1String("]}"));
        t.cell(3, 2 + i, (i == 0 ? QLatin1String("{COUNT([") : QLatin1String("{SUM([")) + names[i] + QLatin1String("])}"));
    }
    t.band(1, 1).band(2, 2).band(3, 3);
    platform::TF1Book out;
    TTSReport report(definition, runner, t.build(), out);
    platform::ScriptedAnswerer answers;
    platform::DialogAnswererGuard guard(&answers);
    ASSERT_TRUE(report.Generate()) << report.failure().toStdString();
    EXPECT_EQ(shown(out),
        (QStringList { QStringLiteral("T"), QStringLiteral("x|2|1.5|3"), QStringLiteral("y|3|2.25|4"),
            QStringLiteral("2|5|3.75|7") }));
}

TEST(ReportTotals, SumAndAvgRoundNoAddend)
{
    const struct
    {
        double value;
        int rows;
        double sum;
    } cases[] = {
        { 60.00004, 20000, 1200000.8 },
        { 57.123456, 10000, 571234.56 },
        { 0.1, 20000, 2000 },
        { 12345678.9, 1000, 12345678900 },
        { 0.00005, 20000, 1 },
        { 1.0 / 3, 3000, 1000 },
    };
    for (const auto &c : cases) {
        FixtureRunner values({ Col{ QStringLiteral("Field0"), ResultColumnType::Other } });
        for (int i = 0; i < c.rows; ++i)
            values.rows.appendRow({ FormulaValue(c.value) });
        TRepQuery oneValue = userreporttest::definitionWithOutputs({ QStringLiteral("值") });
        TemplateBuilder t;
        t.cell(2, 2, QStringLiteral("{[值]}"));
        t.cell(3, 2, QStringLiteral("{SUM([值],,1)}")).cell(3, 3, QStringLiteral("{AVG([值],,1)}"));
        t.band(1, 1).band(2, 2, false).band(3, 3);
        platform::TF1Book sheet;
        TTSReport run(oneValue, values, t.build(), sheet);
        ASSERT_TRUE(run.Generate()) << run.failure().toStdString();
        const double tolerance = c.sum * 1e-9;
        // Row 1 is the (empty) title.
        EXPECT_NEAR(sheet.NumberRC(2, 1), c.sum, tolerance) << c.value << " x " << c.rows;
        EXPECT_NEAR(sheet.NumberRC(2, 2), c.value, c.value * 1e-9) << c.value << " x " << c.rows;
    }
    // Amounts are added exactly: no drift of the binary fraction, however many.
    const struct
    {
        std::vector<double> addends;
        double sum;
    } exact[] = { { { 0.1, 0.2 }, 0.3 }, { { 3 * 1.1, 0.7 }, 4.0 } };
    for (const auto &c : exact) {
        FixtureRunner values({ Col{ QStringLiteral("Field0"), ResultColumnType::Other } });
        for (const double v : c.addends)
            values.rows.appendRow({ FormulaValue(v) });
        TemplateBuilder t;
        t.cell(2, 2, QStringLiteral("{[值]}"));
        t.cell(3, 2, QStringLiteral("{SUM([值],,1)}"));
        t.band(1, 1).band(2, 2, false).band(3, 3);
        platform::TF1Book sheet;
        TRepQuery oneValue = userreporttest::definitionWithOutputs({ QStringLiteral("值") });
        TTSReport run(oneValue, values, t.build(), sheet);
        ASSERT_TRUE(run.Generate()) << run.failure().toStdString();
        EXPECT_EQ(sheet.NumberRC(2, 1), c.sum) << c.addends.front() << " + " << c.addends.back();
    }
}

// SUM and AVG keep one exact sum, as SQL's total does: an addend that is no
// four-decimal amount does not turn the later amounts into a drifting double,
// and an average is the double nearest the exact quotient.
TEST(ReportTotals, SumAndAvgAreTheDoubleNearestTheExactFigure)
{
    const struct
    {
        std::function<double(int)> value;
        int rows;
        double sum;     // the decimal sum, as a double
        double average; // the decimal quotient, as a double
    } cases[] = {
        { [](int) { return 0.7; }, 1001, 700.7, 0.7 },
        { [](int i) { return i == 0 ? 57.123456 : 0.1; }, 10001, 1057.123456, 0.1057017754224577542245775422 },
        { [](int i) { return i % 2 ? 1.234 * 12.3456 : 0.01; }, 2000, 15244.4704, 7.6222352 },
        { [](int i) { return i % 3 == 2 ? -0.3 : 0.1 * (i % 3 + 1); }, 3000, 0, 0 },
    };
    for (const auto &c : cases) {
        FixtureRunner values({ Col{ QStringLiteral("Field0"), ResultColumnType::Other } });
        for (int i = 0; i < c.rows; ++i)
            values.rows.appendRow({ FormulaValue(c.value(i)) });
        TRepQuery oneValue = userreporttest::definitionWithOutputs({ QStringLiteral("值") });
        TemplateBuilder t;
        t.cell(2, 2, QStringLiteral("{[值]}"));
        t.cell(3, 2, QStringLiteral("{SUM([值],,1)}")).cell(3, 3, QStringLiteral("{AVG([值],,1)}"));
        t.band(1, 1).band(2, 2, false).band(3, 3);
        platform::TF1Book sheet;
        TTSReport run(oneValue, values, t.build(), sheet);
        ASSERT_TRUE(run.Generate()) << run.failure().toStdString();
        EXPECT_EQ(sheet.NumberRC(2, 1), c.sum) << c.rows;
        EXPECT_EQ(sheet.NumberRC(2, 2), c.average) << c.rows;
    }
}

// NULLs and blank texts in a totalled column count as nothing (MIN and MAX
// skip them, as SQL does); a value that is no number fails the cells of its
// totals and the report goes on.
TEST(ReportTotals, NothingCountsAsNothingAndNoNumberFailsItsCells)
{
    // A text column, as SQLite types a computed one: its NULLs read as blank texts.
    FixtureRunner values({ Col{ QStringLiteral("Field0"), ResultColumnType::Text },
        Col{ QStringLiteral("Field1"), ResultColumnType::Text } });
    const auto add = [&](const char *group, const FormulaValue &v) {
        values.rows.appendRow({ FormulaValue(QString::fromUtf8(group)), v });
    };
    add("A", FormulaValue::null());
    add("A", FormulaValue(5));
    add("A", FormulaValue(QString()));
    add("A", FormulaValue(3));
    add("B", FormulaValue::null());
    add("B", FormulaValue::null());
    add("C", FormulaValue(QStringLiteral("  ")));
    add("C", FormulaValue(2.5));
    add("C", FormulaValue(1.5));
    add("D", FormulaValue(QStringLiteral("abc")));
    add("D", FormulaValue(1));
    TRepQuery grouped = userreporttest::definitionWithOutputs({ QStringLiteral("组"), QStringLiteral("值") });
    TemplateBuilder t;
    const QString totals[] = { QStringLiteral("{SUM([值])}"), QStringLiteral("{AVG([值])}"),
        QStringLiteral("{MIN([值])}"), QStringLiteral("{MAX([值])}"), QStringLiteral("{COUNT([值])}") };
    t.cell(1, 2, QStringLiteral("T")).cell(2, 2, QStringLiteral("{[值]}"));
    t.cell(3, 2, QStringLiteral("合计")).cell(4, 2, QStringLiteral("{[组]}")).cell(5, 2, QStringLiteral("{'小计' + [组]}"));
    for (int i = 0; i < 5; ++i)
        t.cell(3, 3 + i, totals[i]).cell(5, 3 + i, totals[i]);
    t.band(1, 1).band(2, 2, false).band(3, 3).band(4, 4, false, false, QStringLiteral("[组]")).band(5, 5);
    // The content is not printed; its totals are folded all the same.
    for (int i = 0; i < 5; ++i) {
        const QString folded = totals[i].chopped(2) + QStringLiteral(",,1)}");
        t.cell(3, 3 + i, folded).cell(5, 3 + i, folded);
    }
    platform::TF1Book sheet;
    platform::ScriptedAnswerer answers;
    platform::DialogAnswererGuard guard{ &answers };
    TTSReport run(grouped, values, t.build(), sheet);
    ASSERT_TRUE(run.Generate()) << run.failure().toStdString();
    EXPECT_EQ(shown(sheet),
        (QStringList{ QStringLiteral("T"), QStringLiteral("小计A|8|2|3|5|4"), QStringLiteral("小计B|0|0|||2"),
            QStringLiteral("小计C|4|1.33333333333333|1.5|2.5|3"),
            QStringLiteral("小计D|发生错误|发生错误|发生错误|发生错误|2"),
            QStringLiteral("合计|发生错误|发生错误|发生错误|发生错误|11") }));
}

// The content band reads an accumulator's key once, and again when its list
// holds another key at that place.
TEST(ContentBand, AccumulatorsFollowTheirKeysWhenTheListChanges)
{
    TKvBand content(bkMasterData, QStringLiteral("MasterData"));
    const TKvEvalHandlers constantsOnly;
    content.AddAggregate(aggregateKey(QStringLiteral("Summary"), agSum, QStringLiteral("2"), QString()), FormulaValue(0));
    content.AccumulateAggregates(constantsOnly);
    content.AccumulateAggregates(constantsOnly);
    // A total is read through the band: its exact sum makes it when asked.
    const FormulaValue total = content.GetAggregate(content.Aggregates.GetName(0));
    EXPECT_TRUE(total.sameAs(FormulaValue(4.0))) << total.toText().toStdString();
    content.Aggregates.Clear();
    content.AddAggregate(aggregateKey(QStringLiteral("Summary"), agMax, QStringLiteral("7"), QString()), FormulaValue());
    content.AccumulateAggregates(constantsOnly);
    EXPECT_TRUE(content.Aggregates.GetValue(0).sameAs(FormulaValue(7.0))) << content.Aggregates.GetValue(0).toText().toStdString();
}

} // namespace

