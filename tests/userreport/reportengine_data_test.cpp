#include "platform/db/query.h"
#include "platform/sheet/f1bookproxy.h"
#include "platform/ui/dialoganswerer.h"
#include "tests/userreport/reportdbfixture.h"
#include "tests/userreport/reportenginefixture.h"
#include "tests/userreport/sqlfakes.h"
#include "userreport/engine/reportsqlrunner.h"
#include "userreport/sql/reportsql.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/engine/tsreport.h"
#include "userreport/formula/functionlibrary.h"
#include "userreport/wizard/viewcolumns.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

using namespace userreport;

namespace {

// Runs one fixed statement, as the query result window will hand the engine its rows.
class SqlRunner : public ReportQueryRunner
{
public:
    SqlRunner(platform::Database &db, const QString &sql)
        : m_query(&db)
    {
        m_query.SQL().append(sql);
    }
    std::unique_ptr<ResultCursor> open(TRepQuery &) override
    {
        m_query.Close();
        m_query.Open();
        return dataSetCursor(m_query);
    }
    platform::Query &query() { return m_query; }

private:
    platform::Query m_query;
};

class ReportEngineDataTest : public userreporttest::PrintStyleDbTest
{
};

TEST_P(ReportEngineDataTest, LibraryReadsTheFunctionRowsAfterTheBuiltIns)
{
    // The rows the book ships set aside, to see a row named like a built-in.
    exec(QStringLiteral("delete from MAKEREPORTDEFINDFUNTION where Function_Id >= 150"));
    exec(QStringLiteral("insert into MAKEREPORTDEFINDFUNTION (Function_Id, Function_Name, Class_Name, Syntax, Description) "
                        "values (305, 'Sum', '销售管理', NULL, NULL)"));
    TKvFunctionLibrary library(*dm);
    ASSERT_EQ(library.Count(), 49);
    const int name = library.IndexOf(QStringLiteral("报表名称"));
    ASSERT_GE(name, 47);
    EXPECT_EQ(library.Function(name).Function_Id, 100);
    EXPECT_EQ(library.Function(name).Class_Name, QStringLiteral("报表函数"));
    // A row named like a built-in is listed but never found; its NULL texts read empty.
    EXPECT_EQ(library.Function(library.IndexOf(QStringLiteral("SUM"))).Function_Id, 5);
    const int sum = name == 47 ? 48 : 47;
    EXPECT_EQ(library.Function(sum).Function_Id, 305);
    EXPECT_TRUE(library.Function(sum).Syntax.isEmpty());
}

TEST_P(ReportEngineDataTest, MissingFunctionTableFailsTheLibrary)
{
    exec(QStringLiteral("drop table MAKEREPORTDEFINDFUNTION"));
    EXPECT_THROW(TKvFunctionLibrary library(*dm), platform::Exception);
}

// Stock of the demo book by maker: group header, rows, footer with subtotal and count, summary.
TEST_P(ReportEngineDataTest, StockByMakerOverTheDemoBook)
{
    SqlRunner runner(db(),
        QStringLiteral("select c.Factory as Field0, c.Code as Field1, c.Name as Field2, s.Storehouse as Field3 "
                       "from Storehouse s join Commodity c on c.CommodityID = s.CommodityID "
                       "order by c.Factory, c.Code"));
    TRepQuery definition = userreporttest::definitionWithOutputs(
        { QStringLiteral("厂家"), QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("数量") });
    definition.Name = QStringLiteral("库存按厂家");
    userreporttest::TemplateBuilder t;
    t.cell(1, 1, QStringLiteral("标题")).cell(1, 2, QStringLiteral("{报表名称()}"));
    t.cell(2, 1, QStringLiteral("组头")).cell(2, 2, QStringLiteral("{'厂家:' + [厂家]}"));
    t.cell(3, 1, QStringLiteral("明细")).cell(3, 2, QStringLiteral("{[编码]}")).cell(3, 3, QStringLiteral("{[名称]}"));
    t.cell(3, 4, QStringLiteral("{[数量]}"));
    t.cell(4, 1, QStringLiteral("组尾")).cell(4, 3, QStringLiteral("{'小计 ' + STR(COUNT([编码])) + ' 种'}"));
    t.cell(4, 4, QStringLiteral("{SUM([数量])}"));
    t.cell(5, 1, QStringLiteral("合计")).cell(5, 3, QStringLiteral("合计")).cell(5, 4, QStringLiteral("{SUM([查询结果.数量])}"));
    t.band(1, 1).band(3, 3).band(5, 5).band(2, 2, true, false, QStringLiteral("[厂家]")).band(4, 4);
    t.book().SetColWidth(2, 1400);
    t.book().SetColWidth(3, 3200);
    t.book().SetColWidth(4, 1200);

    platform::TF1BookProxy proxy;
    TTSReport report(definition, runner, t.build(), *proxy.book(), std::make_unique<TKvFunctionLibrary>(*dm));
    platform::ScriptedAnswerer answers;
    platform::DialogAnswererGuard guard(&answers);
    ASSERT_TRUE(report.Generate()) << report.failure().toStdString();

    platform::TF1Book &out = *proxy.book();
    EXPECT_EQ(out.TextRC(1, 1), QStringLiteral("库存按厂家"));
    // Every maker's footer holds its own count and total, as the database sums them.
    platform::Query sums(&db());
    sums.SQL().append(QStringLiteral("select c.Factory, count(*), sum(s.Storehouse) from Storehouse s "
                                     "join Commodity c on c.CommodityID = s.CommodityID group by c.Factory order by c.Factory"));
    sums.Open();
    int row = 2;
    double total = 0;
    for (sums.First(); !sums.Eof(); sums.Next()) {
        const QString maker = sums.Fields(0)->AsString();
        const int count = sums.Fields(1)->AsInteger();
        ASSERT_EQ(out.TextRC(row, 1), QStringLiteral("厂家:") + maker) << row;
        row += count + 1;
        EXPECT_EQ(out.TextRC(row, 2), QStringLiteral("小计 %1 种").arg(count)) << row;
        EXPECT_DOUBLE_EQ(out.NumberRC(row, 3), sums.Fields(2)->AsFloat()) << row;
        total += sums.Fields(2)->AsFloat();
        ++row;
    }
    EXPECT_EQ(out.TextRC(row, 2), QStringLiteral("合计"));
    EXPECT_NEAR(out.NumberRC(row, 3), total, 1e-6);
    EXPECT_EQ(out.LastRow(), row);
    EXPECT_EQ(runner.query().RecNo(), 1);
    EXPECT_FALSE(runner.query().ControlsDisabled());

    proxy.resize(640, 480);
    proxy.show();
    const QImage shot = proxy.grab().toImage();
    const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        shot.save(QDir(dir).filePath(QStringLiteral("userreport-engine.png")));
}

// A definition over the sale views runs through the report's own statement:
// sales per commodity since a date parameter, one group per bill.
TEST_P(ReportEngineDataTest, DefinitionRunsThroughItsOwnStatement)
{
    for (const char *bill : { "('B0', 1, '2003-12-20 09:00:00.000', 1, 1, 1, 2000)",
             "('B1', 1, '2004-01-05 10:00:00.000', 1, 1, 1, 900)", "('B2', 1, '2004-02-10 11:00:00.000', 1, 1, 1, 550)" })
        exec(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                            "returntag, amount) values ")
            + QString::fromUtf8(bill));
    for (const char *line : { "('B0', 2, 2000)", "('B1', 1, 600)", "('B1', 2, 300)", "('B2', 1, 500)", "('B2', 3, 50)" })
        exec(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, Commodityid, amount) values ")
            + QString::fromUtf8(line));
    TRepQuery q;
    q.Name = QStringLiteral("销售明细");
    userreporttest::addSaleViews(q);
    userreporttest::addField(q, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
    userreporttest::addField(q, QStringLiteral("商品"), QStringLiteral("Name"), QString(), QStringLiteral("商品名称"));
    userreporttest::addField(q, QStringLiteral("销售明细"), QStringLiteral("amount"), QString(), QStringLiteral("金额"));
    userreporttest::addParameter(q, QStringLiteral("起始日期"), QStringLiteral("日期"), QStringLiteral("01/01/2004"));
    q.WhereText = QStringLiteral(" [销售单.时间] >= 参数(\"起始日期\")");
    userreporttest::addSortKey(q, QStringLiteral("销售单"), QStringLiteral("单号"), QStringLiteral("bilLevelCode"), QStringLiteral("升序"));
    userreporttest::addSortKey(q, QStringLiteral("销售明细"), QStringLiteral("金额"), QStringLiteral("amount"), QStringLiteral("降序"));

    userreporttest::TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("{'自 ' + FORMATDATETIME('yyyy-mm-dd', 参数('起始日期'))}"));
    t.cell(2, 2, QStringLiteral("{[单号]}"));
    t.cell(3, 2, QStringLiteral("{[商品名称]}")).cell(3, 3, QStringLiteral("{[金额]}"));
    t.cell(4, 2, QStringLiteral("小计")).cell(4, 3, QStringLiteral("{SUM([金额])}"));
    t.cell(5, 2, QStringLiteral("合计")).cell(5, 3, QStringLiteral("{SUM([金额])}"));
    t.band(1, 1).band(3, 3).band(5, 5).band(2, 2, true, false, QStringLiteral("[单号]")).band(4, 4);

    userreporttest::RecordingMessages messages;
    ReportSql sql(db(), messages);
    ReportSqlQueryRunner runner(sql);
    auto library = std::make_unique<TKvFunctionLibrary>();
    library->AddFunction(101, QStringLiteral("参数"), QStringLiteral("报表函数"), {}, {});
    platform::TF1Book out;
    TTSReport report(q, runner, t.build(), out, std::move(library));
    platform::ScriptedAnswerer answers;
    platform::DialogAnswererGuard guard(&answers);
    ASSERT_TRUE(report.Generate()) << report.failure().toStdString();
    QStringList lines;
    for (int r = 1; r <= out.LastRow(); ++r)
        lines << out.TextRC(r, 1) + QLatin1Char('|') + out.TextRC(r, 2);
    EXPECT_EQ(lines,
        (QStringList{ QStringLiteral("自 2004-01-01|"), QStringLiteral("B1|"), QStringLiteral("天然矿泉水550ml|600"),
            QStringLiteral("冰红茶饮料500ml|300"), QStringLiteral("小计|900"), QStringLiteral("B2|"),
            QStringLiteral("天然矿泉水550ml|500"), QStringLiteral("纯牛奶250ml|50"), QStringLiteral("小计|550"),
            QStringLiteral("合计|1450") }));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A bill's time reaches the formulas as a date on both engines (SQLite keeps it
// as text): formatted, taken apart, subtracted and printed alike.
TEST_P(ReportEngineDataTest, BillTimesAreDatesToFormulas)
{
    exec(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                        "returntag, amount) values ('B1', 1, '2004-01-05 10:00:00.000', 1, 1, 1, 900), "
                        "('B2', 1, '2024-02-29 08:15:30.500', 1, 1, 1, 550)"));
    TRepQuery q;
    q.Name = QStringLiteral("单据时间");
    userreporttest::addView(q, QStringLiteral("销售单"), QStringLiteral("PosComputerBill"));
    userreporttest::addField(q, QStringLiteral("销售单"), QStringLiteral("bilLevelCode"), QString(), QStringLiteral("单号"));
    userreporttest::addField(q, QStringLiteral("销售单"), QStringLiteral("billtime"), QString(), QStringLiteral("时间"));
    userreporttest::addSortKey(q, QStringLiteral("销售单"), QStringLiteral("单号"), QStringLiteral("bilLevelCode"), QStringLiteral("升序"));

    userreporttest::TemplateBuilder t;
    t.cell(2, 2, QStringLiteral("{[单号]}")).cell(2, 3, QStringLiteral("{FORMATDATETIME('yyyy-mm-dd hh:nn', [时间])}"));
    t.cell(2, 4, QStringLiteral("{YEAROF([时间])}")).cell(2, 5, QStringLiteral("{INT([时间] - STRTODATE('2004-01-01'))}"));
    t.cell(2, 6, QStringLiteral("{[时间]}"));
    t.band(1, 1).band(2, 2).band(3, 3);

    userreporttest::RecordingMessages messages;
    ReportSql sql(db(), messages);
    ReportSqlQueryRunner runner(sql);
    platform::TF1Book out;
    TTSReport report(q, runner, t.build(), out);
    platform::ScriptedAnswerer answers;
    platform::DialogAnswererGuard guard(&answers);
    ASSERT_TRUE(report.Generate()) << report.failure().toStdString();
    QStringList lines;
    for (int r = 2; r <= out.LastRow(); ++r) { // row 1 is the empty title
        QStringList cells;
        for (int c = 1; c <= 5; ++c)
            cells << out.TextRC(r, c);
        lines << cells.join(u'|');
    }
    // A time in a cell without a format shows its seconds when it has any, never cut off.
    EXPECT_EQ(lines,
        (QStringList{ QStringLiteral("B1|2004-01-05 10:00|2004|4|2004-1-5 10:00"),
            QStringLiteral("B2|2024-02-29 08:15|2024|7364|2024-2-29 8:15:30") }));
}

// A NULL number reaches the formulas as NULL through the result cursor of
// either engine: totals skip it, formatting gives the empty text and its cell
// stays empty, where a 0 would be a value (the MIN of 1 and 3 beside a NULL
// would print 0). Groups: NULL first, NULL last, all NULL, negatives.
TEST_P(ReportEngineDataTest, NullNumbersReachFormulasAsNull)
{
    const bool sqlite = db().engine() == platform::Engine::SQLite;
    exec(QStringLiteral("create table NullTotals (id integer primary key, grp varchar(4), n %1)")
             .arg(sqlite ? QStringLiteral("REAL") : QStringLiteral("numeric(19,4)")));
    exec(QStringLiteral("insert into NullTotals values (1, 'A', NULL), (2, 'A', 1), (3, 'A', 3), (4, 'B', 2), "
                        "(5, 'B', 5), (6, 'B', NULL), (7, 'C', NULL), (8, 'C', NULL), (9, 'D', -5), (10, 'D', NULL), "
                        "(11, 'D', -2.5)"));
    SqlRunner runner(db(), QStringLiteral("select grp as Field0, n as Field1 from NullTotals order by id"));
    TRepQuery grouped = userreporttest::definitionWithOutputs({ QStringLiteral("组"), QStringLiteral("行号") });
    userreporttest::TemplateBuilder t;
    const QString totals[] = { QStringLiteral("{SUM([行号])}"), QStringLiteral("{AVG([行号])}"),
        QStringLiteral("{MIN([行号])}"), QStringLiteral("{MAX([行号])}"), QStringLiteral("{COUNT([行号])}") };
    t.cell(1, 2, QStringLiteral("T"));
    t.cell(2, 2, QStringLiteral("{[行号]}")).cell(2, 3, QStringLiteral("{FORMATFLOAT('0.00',[行号])}"));
    t.cell(2, 4, QStringLiteral("{[行号] * 2}"));
    t.cell(3, 2, QStringLiteral("合计")).cell(4, 2, QStringLiteral("{[组]}")).cell(5, 2, QStringLiteral("{'小计' + [组]}"));
    for (int i = 0; i < 5; ++i)
        t.cell(3, 3 + i, totals[i]).cell(5, 3 + i, totals[i]);
    t.band(1, 1).band(2, 2).band(3, 3).band(4, 4, false, false, QStringLiteral("[组]")).band(5, 5);
    platform::TF1Book out;
    platform::ScriptedAnswerer answers;
    platform::DialogAnswererGuard guard(&answers);
    TTSReport report(grouped, runner, t.build(), out, std::make_unique<TKvFunctionLibrary>());
    ASSERT_TRUE(report.Generate()) << report.failure().toStdString();
    QStringList lines;
    for (int r = 1; r <= out.LastRow(); ++r) {
        QStringList cells;
        for (int c = 1; c <= out.LastCol(); ++c)
            cells << out.TextRC(r, c);
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        lines << cells.join(QLatin1Char('|'));
    }
    // AVG divides by the rows of its band, COUNT counts them.
    EXPECT_EQ(lines,
        (QStringList{ QStringLiteral("T"), QString(), QStringLiteral("1|1.00|2"), QStringLiteral("3|3.00|6"),
            QStringLiteral("小计A|4|1.33333333333333|1|3|3"), QStringLiteral("2|2.00|4"), QStringLiteral("5|5.00|10"), QString(),
            QStringLiteral("小计B|7|2.33333333333333|2|5|3"), QString(), QString(), QStringLiteral("小计C|0|0|||2"),
            QStringLiteral("-5|-5.00|-10"), QString(), QStringLiteral("-2.5|-2.50|-5"),
            QStringLiteral("小计D|-7.5|-2.5|-5|-2.5|3"), QStringLiteral("合计|3.5|0.318181818181818|-5|5|11") }));
    // The NULL row's cells are empty, not a number shown blank.
    EXPECT_EQ(out.TypeRC(2, 1), out.TypeRC(1, 5));
    EXPECT_EQ(out.TypeRC(2, 3), out.TypeRC(1, 5));
}

// A column is of the kind its view column is declared, whatever its values look
// like: bill codes that look like days stay texts, a time the register wrote in
// another form is a time all the same, grouped and compared with the others, and
// (on SQLite, which keeps times as text) a time that reads as none fails only the
// cells that read it as a time.
TEST_P(ReportEngineDataTest, AColumnIsOfItsDeclaredKindNotOfItsValues)
{
    exec(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                        "returntag, amount) values ('2025-06-30', 1, '2024-06-05 09:00:00.000', 1, 1, 1, 10), "
                        "('2025-07-01', 1, '2024/06/05 10:00:00', 1, 1, 1, 20), "
                        "('2025-07-02', 1, '2024-06-06 08:00:00.000', 1, 1, 1, 30)"));
    if (isSQLite())
        exec(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                            "returntag, amount) values ('2025-07-03', 1, '2024-06-31 08:00', 1, 1, 1, 40)"));
    TRepQuery q;
    q.Name = QStringLiteral("批号");
    TRepView *bills = userreporttest::addView(q, QStringLiteral("销售单"), QStringLiteral("PosComputerBill"));
    // Typed as the output-field step types them, from the catalogue's view columns.
    for (const TRepField &column : catalogueColumns(db(), *bills))
        if (column.EName == QStringLiteral("bilLevelCode") || column.EName == QStringLiteral("billtime"))
            userreporttest::addField(q, bills->Alias, column.EName, QString(),
                column.EName == QStringLiteral("billtime") ? QStringLiteral("时间") : QStringLiteral("批号"))
                ->DataType = column.DataType;
    ASSERT_EQ(q.Fields.count(), 2);
    EXPECT_EQ(q.Fields[1]->DataType, QStringLiteral("日期"));
    userreporttest::addSortKey(q, QStringLiteral("销售单"), QStringLiteral("批号"), QStringLiteral("bilLevelCode"), QStringLiteral("升序"));

    userreporttest::TemplateBuilder t;
    t.cell(2, 2, QStringLiteral("{'日 ' + FORMATDATETIME('yyyy-mm-dd', [时间])}"));
    t.cell(3, 2, QStringLiteral("{[批号] + '批'}")).cell(3, 3, QStringLiteral("{FORMATDATETIME('hh:nn', [时间])}"));
    t.cell(3, 4, QStringLiteral("{INT([时间] - STRTODATE('2024-06-05'))}"));
    t.band(1, 1).band(3, 3).band(5, 5)
        .band(2, 2, true, false, QStringLiteral("FORMATDATETIME('yyyy-mm-dd', [时间])")).band(4, 4);

    userreporttest::RecordingMessages messages;
    ReportSql sql(db(), messages);
    ReportSqlQueryRunner runner(sql);
    platform::TF1Book out;
    TTSReport report(q, runner, t.build(), out);
    platform::ScriptedAnswerer answers;
    answers.setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    platform::DialogAnswererGuard guard(&answers);
    ASSERT_TRUE(report.Generate()) << report.failure().toStdString();
    QStringList lines;
    for (int r = 1; r <= out.LastRow(); ++r) {
        QStringList cells;
        for (int c = 1; c <= 3; ++c)
            cells << out.TextRC(r, c);
        if (cells.join(QString()).isEmpty())
            continue; // the empty title, footers and summary
        lines << cells.join(u'|');
    }
    QStringList expected { QStringLiteral("日 2024-06-05||"), QStringLiteral("2025-06-30批|09:00|0"),
        QStringLiteral("2025-07-01批|10:00|0"), QStringLiteral("日 2024-06-06||"),
        QStringLiteral("2025-07-02批|08:00|1") };
    if (isSQLite())
        expected << QStringLiteral("发生错误||") << QStringLiteral("2025-07-03批|发生错误|发生错误");
    EXPECT_EQ(lines, expected);
}

// Every function of the report language over NULL, 0, a negative number, a
// fraction, the empty text and a text outside GBK, read from the book through
// the report's own statement: each cell shows what the same formula shows over
// the same values held in memory, on both engines (a value keeps its kind on
// the way: NULL stays NULL, 0 a number, a text every character).
TEST_P(ReportEngineDataTest, EveryFunctionReadsTheBooksValuesAsTheyAre)
{
    const struct
    {
        const char *sql;
        const char *type;
        FormulaValue held;
    } inputs[] = {
        { "NULL", "实数", FormulaValue::null() },
        { "0", "整数", FormulaValue(qint64(0)) },
        { "-2.5", "实数", FormulaValue(-2.5) },
        { "0.25", "实数", FormulaValue(0.25) },
        { "''", "字符", FormulaValue(QString()) },
        { "'🍎苹果'", "字符", FormulaValue(QStringLiteral("🍎苹果")) },
        // Texts a number or a date function may meet, and letters beyond ASCII.
        { "'SP001'", "字符", FormulaValue(QStringLiteral("SP001")) },
        { "' 12 '", "字符", FormulaValue(QStringLiteral(" 12 ")) },
        { "'1e3'", "字符", FormulaValue(QStringLiteral("1e3")) },
        { "'2025-02-30'", "字符", FormulaValue(QStringLiteral("2025-02-30")) },
        { "'ÄΣǅİ ß'", "字符", FormulaValue(QStringLiteral("ÄΣǅİ ß")) },
    };
    // Every built-in but RAND (a fresh number each call), written as a report author would.
    const char *const formulas[] = { "LENGTH(%1)", "LOWERCASE(%1)", "TRIM(%1)", "UPPERCASE(%1)", "LTRIM(%1)",
        "RTRIM(%1)", "SPACE(%1)", "DAYOF(%1)", "MONTHOF(%1)", "YEAROF(%1)", "NAMECASE(%1)", "STRTODATE(%1)",
        "STRTOTIME(%1)", "ABS(%1)", "ACOS(%1)", "ASIN(%1)", "ATAN(%1)", "ATAN2(%1, 1)", "CEILING(%1)", "COS(%1)",
        "COT(%1)", "DEGREES(%1)", "EXP(%1)", "FLOOR(%1)", "LOG(%1)", "LOG10(%1)", "PI() + %1", "POWER(%1, 2)",
        "RADIANS(%1)", "ROUND(%1, 1)", "SIN(%1)", "SQUARE(%1)", "SQRT(%1)", "TAN(%1)", "MAXNUM(%1, 0)",
        "MINNUM(%1, 0)", "FORMATDATETIME('yyyy-mm-dd', %1)", "FORMATFLOAT('#,##0.00', %1)",
        "FORMATTEXT('000', %1)", "POS('果', %1)", "SUBSTRING(%1, 2, 3)", "COPY(%1, 2, 3)", "IF(%1, 'a', 'b')",
        "INT(%1)", "FRAC(%1)", "STR(%1)", "NOT %1", "%1 + 1", "%1 * 2", "%1 + 'x'" };
    const char *const totals[] = { "SUM(%1)", "AVG(%1)", "COUNT(%1)", "MAX(%1)", "MIN(%1)" };

    TRepQuery q;
    q.Name = QStringLiteral("函数");
    userreporttest::addView(q, QStringLiteral("商品"), QStringLiteral("Commodity"));
    std::vector<MemoryResultCursor::Column> columns;
    std::vector<FormulaValue> held;
    for (size_t i = 0; i < std::size(inputs); ++i) {
        const QString name = QStringLiteral("值%1").arg(i + 1);
        userreporttest::addField(q, UserFieldAlias, QString::fromUtf8(inputs[i].sql), QString(), name)->DataType
            = QString::fromUtf8(inputs[i].type);
        columns.push_back({ QStringLiteral("Field%1").arg(i),
            inputs[i].held.isText() ? ResultColumnType::Text : ResultColumnType::Other });
        held.push_back(inputs[i].held);
    }
    q.WhereText = QStringLiteral("[商品.商品] = 1");

    userreporttest::TemplateBuilder t;
    t.cell(1, 2, QStringLiteral("T"));
    QStringList cellFormulas;
    int col = 2;
    for (const char *f : formulas)
        for (size_t i = 0; i < std::size(inputs); ++i, ++col) {
            const QString formula = QString::fromUtf8(f).arg(QStringLiteral("[值%1]").arg(i + 1));
            t.cell(2, col, QLatin1Char('{') + formula + QLatin1Char('}'));
            cellFormulas << formula;
        }
    const int contentColumns = col;
    col = 2;
    for (const char *f : totals)
        for (size_t i = 0; i < std::size(inputs); ++i, ++col)
            t.cell(3, col, QLatin1Char('{') + QString::fromUtf8(f).arg(QStringLiteral("[值%1]").arg(i + 1)) + QLatin1Char('}'));
    t.band(1, 1).band(2, 2).band(3, 3);
    const ReportTemplate style = t.build();

    platform::ScriptedAnswerer answers;
    platform::DialogAnswererGuard guard(&answers);
    userreporttest::RecordingMessages messages;
    ReportSql sql(db(), messages);
    ReportSqlQueryRunner fromBook(sql);
    platform::TF1Book read;
    TTSReport fromTheBook(q, fromBook, style, read, std::make_unique<TKvFunctionLibrary>());
    ASSERT_TRUE(fromTheBook.Generate()) << fromTheBook.failure().toStdString();

    userreporttest::FixtureRunner inMemory(columns);
    inMemory.rows.appendRow(held);
    platform::TF1Book expected;
    TTSReport fromMemory(q, inMemory, style, expected, std::make_unique<TKvFunctionLibrary>());
    ASSERT_TRUE(fromMemory.Generate()) << fromMemory.failure().toStdString();

    ASSERT_EQ(read.LastRow(), 3);
    for (int c = 1; c < contentColumns - 1; ++c)
        EXPECT_EQ(read.TextRC(2, c), expected.TextRC(2, c)) << cellFormulas[c - 1].toStdString();
    for (int c = 1; c <= int(std::size(totals) * std::size(inputs)); ++c)
        EXPECT_EQ(read.TextRC(3, c), expected.TextRC(3, c)) << totals[(c - 1) / std::size(inputs)] << " of " << inputs[(c - 1) % std::size(inputs)].sql;
    // The values are what they are: a text keeps every character, 0 is a number.
    EXPECT_EQ(expected.TextRC(2, 6), QStringLiteral("5")); // LENGTH in GBK bytes, the apple as one
    EXPECT_TRUE(messages.shown.isEmpty());
    // One sound value each: a text that is no number or no date fails its own
    // cell (the report goes on), one that is a number is that number, and the
    // small letters are one for one.
    const auto cellOf = [&](const char *formula, int input) {
        const auto f = std::find_if(std::begin(formulas), std::end(formulas),
            [&](const char *g) { return qstrcmp(g, formula) == 0; });
        return read.TextRC(2, 1 + int(f - std::begin(formulas)) * int(std::size(inputs)) + input);
    };
    const struct
    {
        const char *formula;
        int input;
        QString shown;
    } sound[] = {
        { "ABS(%1)", 7, QStringLiteral("12") }, { "ABS(%1)", 8, QStringLiteral("1000") },
        { "%1 * 2", 7, QStringLiteral("24") }, { "ABS(%1)", 6, CellErrorText },
        { "ABS(%1)", 4, CellErrorText }, { "ROUND(%1, 1)", 6, CellErrorText }, { "DAYOF(%1)", 4, CellErrorText },
        { "DAYOF(%1)", 9, CellErrorText }, { "YEAROF(%1)", 6, CellErrorText },
        { "FORMATDATETIME('yyyy-mm-dd', %1)", 4, CellErrorText },
        { "LOWERCASE(%1)", 10, QStringLiteral("äσǆi ß") }, { "UPPERCASE(%1)", 10, QStringLiteral("ÄΣǅİ ß") },
    };
    for (const auto &c : sound)
        EXPECT_EQ(cellOf(c.formula, c.input), c.shown) << c.formula << " of " << inputs[c.input].sql;
}

TAVOR_ENGINE_TEST_SUITE(ReportEngineDataTest);

} // namespace
