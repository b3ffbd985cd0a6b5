// The demo book's ready report: the sales of a date range, a group per bill
// with its subtotal, and the grand total. Its row in schema/demo is what the
// system's own code writes: the report store saves the scheme and the
// designer window lays out and saves the print style. Run with
// TAVOR_WRITE_DEMO_REPORT=1 to write the row into the demo files again.
#include "platform/db/schemarunner.h"
#include "platform/sheet/f1book.h"
#include "platform/ui/dialoganswerer.h"
#include "platform/sheet/cellentry.h"
#include "platform/sheet/cellpainter.h"
#include "platform/text/floatformat.h"
#include "support/figurereader.h"
#include "support/pdfpicture.h"
#include "support/pdftext.h"
#include "tests/userreport/reportdbfixture.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/definitions/printstyleworkbook.h"
#include "userreport/definitions/reportstore.h"
#include "userreport/engine/tsreport.h"
#include "userreport/designer/frmdesignprintstyle.h"
#include "userreport/designer/numberformatcommands.h"
#include "userreport/designer/numberformatdialog.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/viewer/reportpreview.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

using namespace userreport;

namespace {

const QString DemoReportName = QStringLiteral("销售单据报表");
const QString DemoOwner = QStringLiteral("DBA");
const QDate DemoReportDate(2024, 6, 1);
const QString BeginMarker = QStringLiteral("-- The demo report (begin)");
const QString EndMarker = QStringLiteral("-- The demo report (end)");

// The demo report over April printed afresh to `pdf`: its first page as a picture of `dpi`
// dots per inch, null when the print did not give one page.
QImage printedFirstPage(TdmPrintStyle &dm, const QString &pdf, int dpi)
{
    QFile::remove(pdf);
    const int pages = PrintReportToPdf(dm, DemoReportName,
        { { QStringLiteral("开始日期"), QStringLiteral("4/1/2024") }, { QStringLiteral("结束日期"), QStringLiteral("4/30/2024") } },
        pdf);
    EXPECT_EQ(pages, 1);
    return pages == 1 ? testsupport::pdfPagePicture(pdf, 1, dpi) : QImage();
}

// The strip of a page's picture between two words of its text layer (boxes in points), a
// little taller than the first.
QRect stripBetween(const QRectF &before, const QRectF &after, int dpi)
{
    const double px = dpi / 72.0, slack = before.height() / 4;
    return QRect(QPoint(int(before.right() * px) + 2, int((before.top() - slack) * px)),
        QPoint(int(after.left() * px) - 2, int((before.bottom() + slack) * px)));
}

// The strip between the two words as the page's text layer places them; null when either
// word is not on the page.
QRect stripBetweenWords(const QVector<testsupport::PdfWord> &words, const QString &before, const QString &after, int dpi)
{
    QRectF b, a;
    for (const testsupport::PdfWord &w : words) {
        if (w.text == before)
            b = w.box;
        if (w.text == after)
            a = w.box;
    }
    return b.isNull() || a.isNull() ? QRect() : stripBetween(b, a, dpi);
}

void addView(TRepQuery &q, const QString &alias, const QString &viewId)
{
    auto v = std::make_unique<TRepView>();
    v->View_Id = viewId;
    v->View_Name = alias;
    v->Alias = alias;
    q.Views.add(std::move(v));
}

void addField(TRepQuery &q, const QString &view, const QString &cname, const QString &ename,
    const QString &type, const QString &output)
{
    auto f = std::make_unique<TRepField>();
    f->View_Alias = view;
    f->CName = cname;
    f->EName = ename;
    f->DataType = type;
    f->OutputName = output;
    q.Fields.add(std::move(f));
}

// The scheme as the wizard builds it over the demo catalogue's sale views.
TRepQuery demoDefinition()
{
    TRepQuery q;
    q.Name = UnnamedReport;
    const QString bill = QStringLiteral("销售单");
    const QString line = QStringLiteral("销售明细");
    const QString goods = QStringLiteral("商品");
    addView(q, bill, QStringLiteral("PosComputerBill"));
    addView(q, line, QStringLiteral("PosComputerBillDetail"));
    addView(q, goods, QStringLiteral("Commodity"));
    for (const auto &[view2, kind, on] : { std::tuple { bill, QStringLiteral("内联"), QStringLiteral("[销售明细.单号]=[销售单.单号]") },
             std::tuple { goods, QStringLiteral("左联"), QStringLiteral("[销售明细.商品]=[商品.商品]") } }) {
        auto r = std::make_unique<TRepRelation>();
        r->View1 = line;
        r->View2 = view2;
        r->JoinType = kind;
        r->JoinOn = on;
        q.Relations.add(std::move(r));
    }
    addField(q, bill, QStringLiteral("单号"), QStringLiteral("bilLevelCode"), QStringLiteral("字符"), QStringLiteral("单号"));
    addField(q, goods, QStringLiteral("名称"), QStringLiteral("Name"), QStringLiteral("字符"), QStringLiteral("商品名称"));
    addField(q, line, QStringLiteral("数量"), QStringLiteral("UnitQty"), QStringLiteral("实数"), QStringLiteral("数量"));
    addField(q, line, QStringLiteral("单价"), QStringLiteral("UnitPrice"), QStringLiteral("实数"), QStringLiteral("单价"));
    // A line's money is its quantity times its (discounted) unit price, to the cent, as the register
    // reckons it; the lines keep no money column of their own.
    addField(q, UserFieldAlias, QStringLiteral("金额"), QStringLiteral("ROUND([销售明细.数量]*[销售明细.单价], 2)"),
        QStringLiteral("实数"), QStringLiteral("金额"));
    // Sort keys name output fields: the line number is one, so a bill's lines keep their order.
    addField(q, line, QStringLiteral("行号"), QStringLiteral("itemno"), QStringLiteral("整数"), QStringLiteral("行号"));
    for (const auto &[name, value, description] :
        { std::tuple { QStringLiteral("开始日期"), QStringLiteral("01/01/2024"), QStringLiteral("从这一天起") },
            std::tuple { QStringLiteral("结束日期"), QStringLiteral("12/31/2099"), QStringLiteral("到这一天止") } }) {
        auto p = std::make_unique<TRepParameter>();
        p->Name = name;
        p->DataType = QStringLiteral("日期");
        p->Value = value;
        p->Description = description;
        q.Parameters.add(std::move(p));
    }
    // Whole days on both ends, whatever the time of the sale.
    q.WhereText = QStringLiteral("DATEDIFF(参数(\"开始日期\"), [销售单.时间]) >= 0 并且 "
                                 "DATEDIFF([销售单.时间], 参数(\"结束日期\")) >= 0");
    // A bill's lines in the order they were rung up.
    for (const auto &[view, cname, ename] : { std::tuple { bill, QStringLiteral("时间"), QStringLiteral("billtime") },
             std::tuple { bill, QStringLiteral("单号"), QStringLiteral("bilLevelCode") },
             std::tuple { line, QStringLiteral("行号"), QStringLiteral("itemno") } }) {
        auto k = std::make_unique<TRePurchaseOrderField>();
        k->View_Alias = view;
        k->CName = cname;
        k->EName = ename;
        k->Order = QStringLiteral("升序");
        q.OrderFields.add(std::move(k));
    }
    return q;
}

// The print style as a user lays it out in the designer: the default layout
// of the five fields, the date range under the title, a group per bill whose
// header shows the bill and whose footer its subtotal, the grand total.
void designDemoStyle(TfrmDesignPrintStyle &w)
{
    platform::TF1Book &b = w.book();
    w.NewLayout();
    // Fixed widths that fit a portrait page, so the stored sheet does not depend on the fonts at hand.
    b.SetColWidth(2, 300);
    // The bill number heads its group (running over the empty cells beside it); the totals'
    // column holds a supermarket's month, -999,999,999,999.99 in the summary's bold.
    const int widths[] = { 1500, 2550, 900, 1350, 2500, 600 };
    for (int i = 0; i < 6; ++i)
        b.SetColWidth(3 + i, widths[i]);
    b.SetTextRC(3, 3,
        QStringLiteral("{'日期: ' + FORMATDATETIME('yyyy-mm-dd', 参数('开始日期')) + ' 至 ' + "
                       "FORMATDATETIME('yyyy-mm-dd', 参数('结束日期'))}"));

    w.runSetGroup = [](QWidget *, TRepQuery &, QString &condition) {
        condition = QStringLiteral("[单号]");
        return 1;
    };
    w.mnuGroupInsertClick();
    BandLayout &layout = w.layout();
    ASSERT_EQ(layout.groupCount(), 1);
    const int header = layout.GroupFormats[0]->FirstRow;
    const int content = layout.ContentFormat.FirstRow;
    const int footer = layout.GroupFormats[1]->FirstRow;
    const int summary = layout.SummaryFormat.FirstRow;

    // The bill once, in the group's header (as text: a code of digits is no number); its lines below.
    b.SetTextRC(header, 3, QStringLiteral("{'单号 ' + [单号]}"));
    b.SetSelection(header, 3, header, 3);
    b.SetFontBold(true);
    b.SetTextRC(content, 3, QString());
    b.SetSelection(content, 5, footer, 7);
    b.SetNumberFormat(QStringLiteral("#,##0.00"));
    b.SetTextRC(footer, 6, QStringLiteral("小计"));
    b.SetTextRC(footer, 7, QStringLiteral("{SUM([金额])}"));
    b.SetSelection(footer, 6, footer, 7);
    b.SetFontBold(true);
    b.SetTextRC(summary, 6, QStringLiteral("合计"));
    b.SetTextRC(summary, 7, QStringLiteral("{SUM([金额])}"));
    b.SetSelection(summary, 7, summary, 7);
    b.SetNumberFormat(QStringLiteral("#,##0.00"));
    b.SetSelection(summary, 6, summary, 7);
    b.SetFontBold(true);
    b.SetSelection(1, 3, 1, 3);
    w.mnuFileSaveClick();
}

struct StoredReport
{
    int id = 0;
    QString name;
    QString owner;
    QByteArray scheme;
    QByteArray workbook;
    QString layout;
};

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// The row as the demo file of an engine inserts it.
QString sqlBlock(const StoredReport &r, bool sqlite)
{
    const auto blob = [sqlite](const QByteArray &bytes) {
        return sqlite ? QStringLiteral("X'%1'").arg(hex(bytes)) : QStringLiteral("decode('%1', 'hex')").arg(hex(bytes));
    };
    // The band text holds control characters; it travels as its UTF-8 bytes.
    const QString layout = sqlite ? QStringLiteral("CAST(X'%1' AS TEXT)").arg(hex(r.layout.toUtf8()))
                                  : QStringLiteral("convert_from(decode('%1', 'hex'), 'UTF8')").arg(hex(r.layout.toUtf8()));
    return BeginMarker
        + QStringLiteral(": written by tests/userreport/designer/demoreport_test.cpp through the report\n"
                         "-- store and the print-style designer; TAVOR_WRITE_DEMO_REPORT=1 writes it again. Not to be edited.\n"
                         "-- Its print style reads the date range through the report function 参数.\n"
                         "INSERT INTO MAKEREPORTDEFINDFUNTION (Function_Id, Function_Name, Class_Name, Syntax, Description) VALUES\n"
                         "    (101, '参数', '报表函数', '参数(名称)', '报表参数的值');\n"
                         "INSERT INTO MAKEREPORTSQL (Query_Id, Query_Name, Create_Date, Owner, PrintStyleData, ReportFile, PrintStyleFormat) VALUES\n"
                         "    (%1, '%2', '%3', '%4',\n    %5,\n    %6,\n    %7);\n")
              .arg(QString::number(r.id), r.name, DemoReportDate.toString(QStringLiteral("yyyy-MM-dd 00:00:00.000")),
                  r.owner, blob(r.scheme), blob(r.workbook), layout)
        + EndMarker + u'\n';
}

QString demoFile(bool sqlite)
{
    return QDir(platform::SchemaRunner::defaultRoot())
        .filePath(sqlite ? QStringLiteral("demo/accountbook-sqlite.sql") : QStringLiteral("demo/accountbook-postgresql.sql"));
}

// The demo file's block, or an empty text when it has none.
QString blockIn(const QString &text)
{
    const qsizetype begin = text.indexOf(BeginMarker);
    const qsizetype end = text.indexOf(EndMarker, begin);
    if (begin < 0 || end < 0)
        return QString();
    return text.mid(begin, end - begin + EndMarker.size() + 1);
}

void writeBlock(const QString &path, const QString &block)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QString old = blockIn(text);
    if (old.isEmpty())
        text += u'\n' + block;
    else
        text.replace(old, block);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

class DemoReportTest : public userreporttest::PrintStyleDbTest
{
protected:
    // Saves the scheme and designs its print style in this book, as a user would.
    StoredReport writeDemoReport()
    {
        TRepQuery query = demoDefinition();
        StoredReport r;
        r.id = dm->reports().save(query, 0, DemoReportName, DemoOwner, DemoReportDate);
        dm->PositionReport(r.id);
        {
            TfrmDesignPrintStyle window(nullptr, query, *dm);
            designDemoStyle(window);
        }
        const KvrReport stored = dm->reports().exportReport(r.id);
        r.name = query.Name;
        r.owner = query.Owner;
        r.scheme = stored.scheme;
        r.workbook = stored.workbook.value_or(QByteArray());
        r.layout = stored.layout;
        return r;
    }

    // Loads this engine's demo additions (the report's row among them) into the book.
    void loadDemoReport()
    {
        platform::SchemaRunner::runScriptFile(db(), demoFile(isSQLite()));
    }

    // Two bills of April printed as the shipped report: the first of `firstLines` lines, the
    // second of two; the words of the printed pages.
    QVector<testsupport::PdfWord> printTwoBills(const QTemporaryDir &dir, int firstLines)
    {
        const QString pdf = QDir(dir.path()).filePath(QStringLiteral("分页.pdf"));
        const QList<QPair<QString, QString>> april {
            { QStringLiteral("开始日期"), QStringLiteral("4/1/2024") }, { QStringLiteral("结束日期"), QStringLiteral("4/30/2024") }
        };
        exec(QStringLiteral("delete from PosComputerBillDetail"));
        exec(QStringLiteral("delete from PosComputerBill"));
        for (const auto &[code, lines] : { std::pair { QStringLiteral("2404150010101001"), firstLines },
                 std::pair { QStringLiteral("2404150010101002"), 2 } }) {
            exec(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                                "returntag, amount) values (:c, 1, '2024-04-15 09:00:00.000', 1, 1, 1, 0)"),
                { { QStringLiteral("c"), code } });
            for (int i = 1; i <= lines; ++i)
                exec(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, UnitPrice, "
                                    "amount) values (:c, :i, 1, 1, 1.25, 1.25)"),
                    { { QStringLiteral("c"), code }, { QStringLiteral("i"), i } });
        }
        QFile::remove(pdf);
        PrintReportToPdf(*dm, DemoReportName, april, pdf);
        return testsupport::pdfWords(pdf);
    }

    void insertSales()
    {
        exec(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                            "returntag, amount) values "
                            "('2404150010101001', 1, '2024-04-15 09:12:00.000', 1, 1, 1, 16.50), "
                            "('2404150010101002', 1, '2024-04-15 18:40:00.000', 1, 1, 1, 8.00), "
                            "('2405020010101001', 1, '2024-05-02 10:05:00.000', 1, 1, 1, 99.00)"));
        // The first bill's second line is stored first.
        exec(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, UnitPrice, amount) values "
                            "('2404150010101001', 2, 1, 3, 2.50, 7.50), ('2404150010101001', 1, 2, 2, 4.50, 9.00), "
                            "('2404150010101002', 1, 3, 1, 8.00, 8.00), ('2405020010101001', 1, 1, 1, 99.00, 99.00)"));
    }

    // Leaves the book holding one bill of one line priced `price` (its amount too).
    void replaceWithOneBill(int bill, const QString &price, QString code = QString())
    {
        exec(QStringLiteral("delete from PosComputerBillDetail"));
        exec(QStringLiteral("delete from PosComputerBill"));
        if (code.isEmpty())
            code = QStringLiteral("240415001010100%1").arg(bill);
        exec(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                            "returntag, amount) values (:c, 1, '2024-04-15 09:12:00.000', 1, 1, 1, 0)"),
            { { QStringLiteral("c"), code } });
        exec(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, UnitPrice, "
                            "amount) values (:c, 1, 1, 1, %1, %1)")
                 .arg(price),
            { { QStringLiteral("c"), code } });
    }

    platform::ScriptedAnswerer answers;
    platform::DialogAnswererGuard guard { &answers };
};

TEST_P(DemoReportTest, DemoFilesHoldWhatTheSystemWrites)
{
    answers.setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    const StoredReport report = writeDemoReport();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(report.id, FirstQueryId);
    EXPECT_GE(report.workbook.size(), 10);
    EXPECT_EQ(report.layout.count(QStringLiteral("\r\n")), 4) << "title, content, summary and one group";

    const bool rewrite = !qEnvironmentVariableIsEmpty("TAVOR_WRITE_DEMO_REPORT");
    for (const bool sqlite : { true, false }) {
        const QString path = demoFile(sqlite);
        if (rewrite)
            writeBlock(path, sqlBlock(report, sqlite));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(blockIn(QString::fromUtf8(file.readAll())), sqlBlock(report, sqlite))
            << path.toStdString() << " does not hold the report the code writes now; "
            << "run this test with TAVOR_WRITE_DEMO_REPORT=1 to write it again";
    }
}

TEST_P(DemoReportTest, ListedAndPrintedWithItsGroupsAndTotals)
{
    loadDemoReport();
    insertSales();
    const QList<ReportRow> rows = dm->reports().list();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, DemoReportName);
    TRepQuery loaded;
    ASSERT_EQ(dm->reports().load(rows[0].id, loaded), ReportStore::Load::Loaded);

    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("销售单据.pdf"));
    const int pages = PrintReportToPdf(*dm, DemoReportName,
        { { QStringLiteral("开始日期"), QStringLiteral("4/1/2024") }, { QStringLiteral("结束日期"), QStringLiteral("4/15/2024") } },
        pdf);
    EXPECT_EQ(pages, 1);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    EXPECT_EQ(QFileInfo(pdf).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_TRUE(answers.calls().isEmpty());

    const QString printed = testsupport::pdfText(pdf, true).normalized(QString::NormalizationForm_KC);
    // Both bills of 15 April (the end day is in the range), not the one of May.
    for (const char *seen : { "日期: 2024-04-01 至 2024-04-15", "单号 2404150010101001", "天然矿泉水550ml\\s+3.00\\s+2.50\\s+7.50",
             "小计\\s+16.50", "单号 2404150010101002", "小计\\s+8.00", "合计\\s+24.50" })
        EXPECT_TRUE(printed.contains(QRegularExpression(QString::fromUtf8(seen)))) << seen << "\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("2405020010101001"))) << printed.toStdString();
    // Line 1 (冰红茶) before line 2 (矿泉水), whatever order the rows were stored in.
    const qsizetype first = printed.indexOf(QStringLiteral("冰红茶饮料500ml"));
    EXPECT_GE(first, 0);
    EXPECT_LT(first, printed.indexOf(QStringLiteral("天然矿泉水550ml"))) << printed.toStdString();
}

// Where the demo report's figure cells sit in its stored sheet, and their styles.
struct FigureCells
{
    platform::TF1Book book;
    QList<QPair<int, int>> at(const QString &formula) const
    {
        QList<QPair<int, int>> cells;
        const platform::Sheet &sheet = book.sheet();
        for (int r = 1; r <= sheet.lastRow(); ++r)
            for (int c = 1; c <= sheet.lastCol(); ++c)
                if (const platform::Cell *cell = sheet.find(r, c); cell && cell->text == formula)
                    cells.append({ r, c });
        return cells;
    }
    const platform::CellStyle &style(QPair<int, int> cell) const
    {
        return book.workbook().styles.at(book.sheet().find(cell.first, cell.second)->style);
    }
    // The figure as the cell's format shows it, in twips with the cell's padding.
    int widthOf(QPair<int, int> cell, double value) const
    {
        platform::Cell number;
        number.kind = platform::CellKind::Number;
        number.number = value;
        return platform::textWidthTwips(style(cell), platform::cellDisplay(number, style(cell)).text);
    }
};

// A supermarket's month is a 12-digit sum: the totals' column holds it at its own (bold, larger)
// font without drawing it smaller, and the unit price and line amounts hold 8 digits.
TEST_P(DemoReportTest, MoneyColumnsHoldAMonthOfASupermarket)
{
    loadDemoReport();
    FigureCells sheet;
    sheet.book.LoadFromBytes(dm->reports().exportReport(FirstQueryId).workbook.value_or(QByteArray()));
    const auto sums = sheet.at(QStringLiteral("{SUM([金额])}"));
    ASSERT_EQ(sums.size(), 2) << "小计 and 合计";
    for (const auto &cell : sums)
        EXPECT_LE(sheet.widthOf(cell, -999999999999.99), sheet.book.ColWidth(cell.second)) << cell.first;
    for (const QString &line : { QStringLiteral("{[金额]}"), QStringLiteral("{[单价]}") }) {
        const auto cells = sheet.at(line);
        ASSERT_EQ(cells.size(), 1) << line.toStdString();
        EXPECT_LE(sheet.widthOf(cells[0], -99999999.99), sheet.book.ColWidth(cells[0].second)) << line.toStdString();
    }
}

// The totals as a person reads them off the printed page: every digit and the sign, however
// large; the PDF's text layer only says where 合计 sits.
TEST_P(DemoReportTest, TotalsReadWholeOffThePrintedPage)
{
    loadDemoReport();
    FigureCells sheet;
    sheet.book.LoadFromBytes(dm->reports().exportReport(FirstQueryId).workbook.value_or(QByteArray()));
    const auto sums = sheet.at(QStringLiteral("{SUM([金额])}"));
    ASSERT_FALSE(sums.isEmpty());
    constexpr int dpi = 300;
    const QFont font = platform::cellFont(sheet.style(sums.back()), dpi / 1440.0);
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("合计.pdf"));
    const struct
    {
        const char *price;
        const char *total;
    } cases[] = { { "1234567.89", "1,234,567.89" }, { "-123456.78", "-123,456.78" },
        { "157741614493.02", "157,741,614,493.02" } };
    int bill = 0;
    for (const auto &c : cases) {
        replaceWithOneBill(++bill, QString::fromUtf8(c.price));
        const QImage page = printedFirstPage(*dm, pdf, dpi);
        ASSERT_FALSE(page.isNull());
        int found = 0;
        for (const testsupport::PdfWord &word : testsupport::pdfWords(pdf)) {
            if (word.text != QStringLiteral("合计") && word.text != QStringLiteral("小计"))
                continue;
            ++found;
            // The rest of the label's line, right of the label.
            const double px = dpi / 72.0;
            const QRect strip(QPoint(int(word.box.right() * px) + 2, int(word.box.top() * px)),
                QPoint(page.width() - 1, int(word.box.bottom() * px)));
            EXPECT_EQ(testsupport::readFigure(page, strip, font).toStdString(), c.total) << word.text.toStdString();
        }
        EXPECT_EQ(found, 2) << "小计 and 合计";
    }
}

// Figures a formula gives as text (FORMATFLOAT, a word before it) in a line and in the
// summary, right- and left-aligned between cells that hold something, read off the printed
// page: whole, drawn smaller when need be, or marked as too wide, never cut to some digits.
TEST_P(DemoReportTest, FiguresGivenAsTextReadWholeOffThePrintedPage)
{
    loadDemoReport();
    TRepQuery query;
    ASSERT_EQ(dm->reports().load(FirstQueryId, query), ReportStore::Load::Loaded);
    const QString line = QStringLiteral("{FORMATFLOAT('#,##0.00',[金额])}");
    const QString total = QStringLiteral("{'合计 '+FORMATFLOAT('#,##0.00',SUM([金额]))}");
    // Each figure between two labels; the labels tell the page's text layer where it sits.
    struct Place
    {
        int row, col;
        const char *before, *after;
        bool withWord;
    };
    const Place places[] = { { 5, 4, "甲", "乙", false }, { 5, 6, "乙", "丙", false }, { 7, 4, "丁", "戊", true },
        { 7, 6, "戊", "己", true } };
    constexpr int figureWidth = 1500;
    platform::CellStyle styles[2];
    dm->PositionReport(FirstQueryId);
    {
        TfrmDesignPrintStyle window(nullptr, query, *dm);
        window.NewLayout();
        platform::TF1Book &b = window.book();
        for (int col = 3; col <= 8; ++col) {
            b.SetColWidth(col, col == 4 || col == 6 ? figureWidth : 600);
            for (const int row : { 4, 5, 7 })
                b.SetTextRC(row, col, QString());
        }
        for (const int row : { 5, 7 }) {
            const bool summary = row == 7;
            b.SetTextRC(row, 3, QString::fromUtf8(summary ? "丁" : "甲"));
            b.SetTextRC(row, 4, summary ? total : line);
            b.SetTextRC(row, 5, QString::fromUtf8(summary ? "戊" : "乙"));
            b.SetTextRC(row, 6, summary ? total : line);
            b.SetTextRC(row, 7, QString::fromUtf8(summary ? "己" : "丙"));
            b.SetSelection(row, 4, row, 4);
            b.SetHAlign(platform::F1HAlignRight);
            b.SetSelection(row, 6, row, 6);
            b.SetHAlign(platform::F1HAlignLeft);
            b.SetSelection(row, 5, row, 5);
            b.SetHAlign(platform::F1HAlignCenter);
            b.SetSelection(row, 7, row, 7);
            b.SetHAlign(platform::F1HAlignRight);
            styles[summary] = b.workbook().styles.at(b.sheet().find(row, 4)->style);
        }
        b.SetSelection(1, 3, 1, 3);
        window.mnuFileSaveClick();
    }
    constexpr int dpi = 300;
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("文本数字.pdf"));
    const double values[] = { 136913579.02, 9999999999.99, -9876543210.98, -987654321098.76 };
    int whole = 0, smaller = 0, marked = 0;
    int bill = 0;
    for (const double value : values) {
        replaceWithOneBill(++bill, QString::number(value, 'f', 2));
        const QImage page = printedFirstPage(*dm, pdf, dpi);
        ASSERT_FALSE(page.isNull());
        const QVector<testsupport::PdfWord> words = testsupport::pdfWords(pdf);
        const auto wordBox = [&](const char *text) {
            for (const testsupport::PdfWord &w : words)
                if (w.text == QString::fromUtf8(text))
                    return w.box;
            return QRectF();
        };
        const QString figure = platform::FormatFloat(QStringLiteral("#,##0.00"), value);
        for (const Place &at : places) {
            const QRectF before = wordBox(at.before), after = wordBox(at.after);
            ASSERT_FALSE(before.isNull() || after.isNull()) << at.before << at.after;
            const QRect strip = stripBetween(before, after, dpi);
            const platform::CellStyle &style = styles[at.withWord];
            const QString read = testsupport::readFigure(page, strip, platform::cellFont(style, dpi / 1440.0))
                                     .remove(QRegularExpression(QStringLiteral("^\\?+")));
            const QString text = at.withWord ? QStringLiteral("合计 ") + figure : figure;
            // The room the figure has against what it needs at its own size (the cell's padding
            // counted on both sides): a few hundredths either side of the limit read either way.
            const double room = double(figureWidth) / platform::textWidthTwips(style, text);
            const std::string where = text.toStdString() + " at " + std::to_string(at.row) + "," + std::to_string(at.col);
            if (room >= 0.70) {
                EXPECT_EQ(read, figure) << where;
                ++(room >= 1 ? whole : smaller);
            } else if (room < 0.63) {
                EXPECT_FALSE(read.isEmpty()) << where;
                EXPECT_EQ(read.count(u'#'), read.size()) << read.toStdString() << ": " << where;
                ++marked;
            } else {
                EXPECT_TRUE(read == figure || (!read.isEmpty() && read.count(u'#') == read.size()))
                    << read.toStdString() << ": " << where;
            }
        }
    }
    EXPECT_GT(whole, 0);
    EXPECT_GT(smaller, 0);
    EXPECT_GT(marked, 0);
}

// Figures written the way a shop writes them (a unit after, a word before, both) and the
// register's own 20-digit bill number in a fresh column, each between cells that hold
// something, read off the printed page: a figure whole, smaller or "#"; the code never "#",
// cut with a mark beside whole digits of its own.
TEST_P(DemoReportTest, FiguresWithUnitsAndCodesReadOffThePrintedPage)
{
    loadDemoReport();
    TRepQuery query;
    ASSERT_EQ(dm->reports().load(FirstQueryId, query), ReportStore::Load::Loaded);
    struct Place
    {
        int row, col;
        const char *before, *after;
        const char *formula;
        int align;
        const char *prefix, *suffix; // the figure's words before and after, as the formula writes them
    };
    const Place places[] = {
        { 5, 6, "乙", "丙", "{FORMATFLOAT('#,##0.00',[金额])+'元'}", platform::F1HAlignRight, "", "元" },
        { 7, 4, "丁", "戊", "{'合计：'+FORMATFLOAT('#,##0.00',SUM([金额]))+'元'}", platform::F1HAlignLeft, "合计：", "元" },
        { 7, 6, "戊", "己", "{FORMATFLOAT('#,##0.00',SUM([金额]))+'元'}", platform::F1HAlignRight, "", "元" },
        { 8, 4, "庚", "辛", "{'共 '+FORMATFLOAT('0',COUNT([金额]))+' 笔'}", platform::F1HAlignLeft, "共 ", " 笔" },
    };
    constexpr int figureWidth = 2000;
    platform::CellStyle styles[9];
    dm->PositionReport(FirstQueryId);
    {
        TfrmDesignPrintStyle window(nullptr, query, *dm);
        window.NewLayout();
        platform::TF1Book &b = window.book();
        for (int col = 3; col <= 9; ++col) {
            b.SetColWidth(col, col == 6 || col == 4 ? figureWidth : 600);
            for (const int row : { 4, 5, 7, 8 })
                b.SetTextRC(row, col, QString());
        }
        // The bill number in a fresh column between two filled ones.
        b.SetColWidth(8, platform::kDefaultColWidth);
        b.SetTextRC(5, 5, QStringLiteral("乙"));
        b.SetTextRC(5, 7, QStringLiteral("丙"));
        b.SetTextRC(5, 8, QStringLiteral("{[单号]}"));
        b.SetTextRC(5, 9, QStringLiteral("壬"));
        b.SetTextRC(7, 3, QStringLiteral("丁"));
        b.SetTextRC(7, 5, QStringLiteral("戊"));
        b.SetTextRC(7, 7, QStringLiteral("己"));
        b.SetTextRC(8, 3, QStringLiteral("庚"));
        b.SetTextRC(8, 5, QStringLiteral("辛"));
        for (const Place &at : places) {
            b.SetTextRC(at.row, at.col, QString::fromUtf8(at.formula));
            b.SetSelection(at.row, at.col, at.row, at.col);
            b.SetHAlign(at.align);
        }
        // The labels at the figures' size, so the strip between them is the figures' line.
        b.SetSelection(5, 3, 8, 9);
        b.SetFontSize(9);
        for (const Place &at : places)
            styles[at.row] = b.workbook().styles.at(b.sheet().find(at.row, at.col)->style);
        styles[4] = b.workbook().styles.at(b.sheet().find(5, 8)->style);
        b.SetSelection(1, 3, 1, 3);
        window.mnuFileSaveClick();
    }
    constexpr int dpi = 300;
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("单位.pdf"));
    const QString code = QStringLiteral("26121601001010010001");
    int whole = 0, smaller = 0, marked = 0;
    int bill = 0;
    for (const double value : { 1234567.89, 137037035.80, -9876543210.98 }) {
        replaceWithOneBill(++bill, QString::number(value, 'f', 2), code);
        const QImage page = printedFirstPage(*dm, pdf, dpi);
        ASSERT_FALSE(page.isNull());
        const QVector<testsupport::PdfWord> words = testsupport::pdfWords(pdf);
        const auto wordBox = [&](const char *text) {
            for (const testsupport::PdfWord &w : words)
                if (w.text == QString::fromUtf8(text))
                    return w.box;
            return QRectF();
        };
        const auto strip = [&](const char *before, const char *after) {
            const QRectF b = wordBox(before), a = wordBox(after);
            EXPECT_FALSE(b.isNull() || a.isNull()) << before << after;
            return stripBetween(b, a, dpi);
        };
        // The code: never "#", the mark at its cut end after whole digits of its own.
        const QString read = testsupport::readFigure(page, strip("丙", "壬"), platform::cellFont(styles[4], dpi / 1440.0));
        EXPECT_FALSE(read.contains(u'#')) << read.toStdString();
        if (read != code) {
            // Cut at the end its alignment leaves over: the mark there, the other end whole.
            const bool left = read.startsWith(u'?');
            EXPECT_NE(left, read.endsWith(u'?')) << read.toStdString();
            const QString digits = left ? read.mid(1) : read.chopped(1);
            EXPECT_GE(digits.size(), 5) << read.toStdString();
            EXPECT_TRUE(left ? code.endsWith(digits) : code.startsWith(digits)) << read.toStdString();
        }
        for (const Place &at : places) {
            const bool count = at.row == 8;
            const QString figure = count ? QStringLiteral("1") : platform::FormatFloat(QStringLiteral("#,##0.00"), value);
            const QString text = QString::fromUtf8(at.prefix) + figure + QString::fromUtf8(at.suffix);
            const platform::CellStyle &style = styles[at.row];
            const QString shown = testsupport::readFigure(page, strip(at.before, at.after),
                platform::cellFont(style, dpi / 1440.0))
                                      .remove(QRegularExpression(QStringLiteral("^[?:]+|\\?+$")));
            const double room = double(figureWidth) / platform::textWidthTwips(style, text);
            const std::string where = text.toStdString() + " at " + std::to_string(at.row) + "," + std::to_string(at.col);
            if (room >= 0.70) {
                EXPECT_EQ(shown, figure) << where;
                ++(room >= 1 ? whole : smaller);
            } else if (room < 0.63) {
                EXPECT_FALSE(shown.isEmpty()) << where;
                EXPECT_EQ(shown.count(u'#'), shown.size()) << shown.toStdString() << ": " << where;
                ++marked;
            } else {
                EXPECT_TRUE(shown == figure || (!shown.isEmpty() && shown.count(u'#') == shown.size()))
                    << shown.toStdString() << ": " << where;
            }
        }
    }
    EXPECT_GT(whole, 0);
    EXPECT_GT(smaller, 0);
}

// A date-time formatted "yyyy-mm-dd hh:mm:ss" in a fresh column, as a designer's user sets it
// through the format dialog, in the title's own font and in the summary's larger one, reads
// off the printed page to its second, not as "#####" nor without its seconds.
TEST_P(DemoReportTest, ADateTimeInAFreshColumnReadsOffThePrintedPage)
{
    loadDemoReport();
    TRepQuery query;
    ASSERT_EQ(dm->reports().load(FirstQueryId, query), ReportStore::Load::Loaded);
    struct Place
    {
        int row, col;
        const char *before, *after;
    };
    const Place places[] = { { 3, 4, "庚", "辛" }, { 7, 6, "壬", "癸" } };
    platform::CellStyle styles[2];
    dm->PositionReport(FirstQueryId);
    {
        TfrmDesignPrintStyle window(nullptr, query, *dm);
        window.NewLayout();
        platform::TF1Book &b = window.book();
        for (int col = 3; col <= 8; ++col) {
            b.SetColWidth(col, col == 4 || col == 6 ? platform::kDefaultColWidth : 600);
            for (const int row : { 4, 5, 7 })
                b.SetTextRC(row, col, QString());
        }
        for (int i = 0; i < 2; ++i) {
            const Place &at = places[i];
            // Between two labels, so the page's text layer tells where it sits.
            b.SetTextRC(at.row, at.col - 1, QString::fromUtf8(at.before));
            b.SetTextRC(at.row, at.col, QStringLiteral("{STRTODATE('2024-12-31')+STRTOTIME('23:59:59')}"));
            b.SetTextRC(at.row, at.col + 1, QString::fromUtf8(at.after));
            b.SetSelection(at.row, at.col, at.row, at.col);
            bool seen = false;
            userreport::ModalRunnerGuard runner([&seen](QWidget &w) {
                auto &dialog = dynamic_cast<TfrmNumberFormat &>(w);
                seen = true;
                dialog.show();
                dialog.Edit1->setText(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
                dialog.btnOK->click();
                return dialog.result();
            });
            window.numberFormatCommands().cellFormatAction()->trigger();
            ASSERT_TRUE(seen);
            styles[i] = b.workbook().styles.at(b.sheet().find(at.row, at.col)->style);
            ASSERT_EQ(styles[i].numberFormat, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
        }
        b.SetSelection(1, 3, 1, 3);
        window.mnuFileSaveClick();
    }
    constexpr int dpi = 300;
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("日期时间.pdf"));
    const QImage page = printedFirstPage(*dm, pdf, dpi);
    ASSERT_FALSE(page.isNull());
    const QVector<testsupport::PdfWord> words = testsupport::pdfWords(pdf);
    for (int i = 0; i < 2; ++i) {
        const QRect strip
            = stripBetweenWords(words, QString::fromUtf8(places[i].before), QString::fromUtf8(places[i].after), dpi);
        ASSERT_FALSE(strip.isNull()) << i;
        EXPECT_EQ(testsupport::readFigure(page, strip, platform::cellFont(styles[i], dpi / 1440.0)).toStdString(),
            "2024-12-3123:59:59")
            << "row " << places[i].row;
    }
}

// A summary formula that gives a date-time, in a fresh column the designer never formatted
// nor widened, reads off the printed page to its second, not as "#####": the date-time takes
// the room its shown form needs, as a column the designer formats does.
TEST_P(DemoReportTest, ASummaryDateTimeInAFreshColumnReadsOffThePrintedPage)
{
    loadDemoReport();
    insertSales();
    TRepQuery query;
    ASSERT_EQ(dm->reports().load(FirstQueryId, query), ReportStore::Load::Loaded);
    const int summary = 7;
    dm->PositionReport(FirstQueryId);
    platform::CellStyle style;
    {
        TfrmDesignPrintStyle window(nullptr, query, *dm);
        window.NewLayout();
        platform::TF1Book &b = window.book();
        ASSERT_EQ(window.layout().SummaryFormat.FirstRow, summary);
        for (int col = 3; col <= 8; ++col) {
            b.SetColWidth(col, col == 4 ? platform::kDefaultColWidth : 600);
            for (const int row : { 4, 5, 7 })
                b.SetTextRC(row, col, QString());
        }
        b.SetTextRC(summary, 3, QStringLiteral("壬"));
        b.SetTextRC(summary, 4, QStringLiteral("{MAX(STRTODATE('2024-12-31')+STRTOTIME('23:59:59'))}"));
        b.SetTextRC(summary, 5, QStringLiteral("癸"));
        style = b.workbook().styles.at(b.sheet().find(summary, 4)->style);
        ASSERT_EQ(style.numberFormat, QStringLiteral("General"));
        b.SetSelection(1, 3, 1, 3);
        window.mnuFileSaveClick();
    }
    constexpr int dpi = 300;
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("合计时间.pdf"));
    const QImage page = printedFirstPage(*dm, pdf, dpi);
    ASSERT_FALSE(page.isNull());
    const QRect strip = stripBetweenWords(testsupport::pdfWords(pdf), QStringLiteral("壬"), QStringLiteral("癸"), dpi);
    ASSERT_FALSE(strip.isNull());
    const QString read = testsupport::readFigure(page, strip, platform::cellFont(style, dpi / 1440.0));
    EXPECT_FALSE(read.contains(u'#')) << read.toStdString();
    EXPECT_TRUE(read.startsWith(QStringLiteral("2024"))) << read.toStdString();
    EXPECT_TRUE(read.endsWith(QStringLiteral("23:59:59"))) << read.toStdString();
}

// A title wider than the printed columns takes the page's blank beside them: it reads off the
// printed page whole and at its own size, neither drawn smaller nor cut.
TEST_P(DemoReportTest, ATitleWiderThanItsColumnsTakesThePagesRoom)
{
    loadDemoReport();
    TRepQuery query;
    ASSERT_EQ(dm->reports().load(FirstQueryId, query), ReportStore::Load::Loaded);
    const QString word = QStringLiteral("门店销售报表");
    const QString digits = QStringLiteral("1234567890123456789");
    platform::CellStyle style;
    dm->PositionReport(FirstQueryId);
    {
        TfrmDesignPrintStyle window(nullptr, query, *dm);
        window.NewLayout();
        platform::TF1Book &b = window.book();
        // Narrow columns, a third of a portrait page together; the title is wider than they are.
        for (int col = 3; col <= 8; ++col)
            b.SetColWidth(col, 600);
        b.SetTextRC(1, 3, QStringLiteral("{'") + word + QLatin1Char(' ') + digits + QStringLiteral("'}"));
        style = b.workbook().styles.at(b.sheet().find(1, 3)->style);
        ASSERT_GT(platform::textWidthTwips(style, word + QLatin1Char(' ') + digits), 6 * 600 * 3 / 2);
        b.SetSelection(1, 3, 1, 3);
        window.mnuFileSaveClick();
    }
    constexpr int dpi = 300;
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("标题.pdf"));
    const QImage page = printedFirstPage(*dm, pdf, dpi);
    ASSERT_FALSE(page.isNull());
    QRectF title;
    for (const testsupport::PdfWord &w : testsupport::pdfWords(pdf))
        if (w.text == word)
            title = w.box;
    ASSERT_FALSE(title.isNull());
    // At its own size: the word is as wide as the font draws it.
    const double own = QFontMetricsF(platform::cellFont(style, 1.0 / 20)).horizontalAdvance(word);
    EXPECT_GT(title.width(), own * 0.95) << title.width() << " of " << own;
    // Whole: every digit, no cut mark after them.
    const double px = dpi / 72.0;
    const QRect strip(QPoint(int(title.right() * px) + 2, int((title.top() - title.height() / 4) * px)),
        QPoint(page.width() - 1, int((title.bottom() + title.height() / 4) * px)));
    EXPECT_EQ(testsupport::readFigure(page, strip, platform::cellFont(style, dpi / 1440.0)), digits);
}

// A bill's number heads its lines: a page never ends on it. A first bill of more and more
// lines walks the second bill's header down to the foot of the first page and past it.
TEST_P(DemoReportTest, ABillNumberIsPrintedOnThePageOfItsFirstLine)
{
    loadDemoReport();
    QTemporaryDir dir;
    const auto bills = [&](int firstLines) { return printTwoBills(dir, firstLines); };
    // How many of the first bill's lines a first page holds when the bill runs over it.
    int onFirstPage = 0;
    for (const testsupport::PdfWord &w : bills(80))
        onFirstPage += w.page == 1 && w.text == QStringLiteral("天然矿泉水550ml");
    ASSERT_GT(onFirstPage, 5);
    ASSERT_LT(onFirstPage, 80);
    QSet<int> secondHeaderPages;
    for (int lines = onFirstPage - 5; lines <= onFirstPage; ++lines) {
        const QVector<testsupport::PdfWord> words = bills(lines);
        int headers = 0;
        for (const testsupport::PdfWord &header : words) {
            if (!header.text.startsWith(QStringLiteral("24041500101010")))
                continue;
            ++headers;
            bool lineBelow = false;
            for (const testsupport::PdfWord &w : words)
                lineBelow |= w.page == header.page && w.text == QStringLiteral("天然矿泉水550ml") && w.box.top() > header.box.bottom();
            EXPECT_TRUE(lineBelow) << header.text.toStdString() << " alone at the foot of page " << header.page << " after "
                                   << lines << " lines";
            if (header.text.endsWith(u'2'))
                secondHeaderPages.insert(header.page);
        }
        EXPECT_EQ(headers, 2) << lines;
    }
    // The walk went over the page's foot: the second header on the first page, then the second.
    EXPECT_EQ(secondHeaderPages, (QSet<int> { 1, 2 }));
}

// A bill's 小计 closes its lines: a page never starts with it. A first bill of more and more
// lines walks its own 小计 down to the foot of the first page and past it.
TEST_P(DemoReportTest, ABillsSubtotalIsPrintedOnThePageOfItsLastLine)
{
    loadDemoReport();
    QTemporaryDir dir;
    int onFirstPage = 0;
    for (const testsupport::PdfWord &w : printTwoBills(dir, 80))
        onFirstPage += w.page == 1 && w.text == QStringLiteral("天然矿泉水550ml");
    ASSERT_GT(onFirstPage, 5);
    ASSERT_LT(onFirstPage, 80);
    QSet<int> firstSubtotalPages;
    for (int lines = onFirstPage - 3; lines <= onFirstPage + 1; ++lines) {
        const QVector<testsupport::PdfWord> words = printTwoBills(dir, lines);
        QList<const testsupport::PdfWord *> subtotals;
        for (const testsupport::PdfWord &w : words)
            if (w.text == QStringLiteral("小计"))
                subtotals << &w;
        ASSERT_EQ(subtotals.size(), 2) << lines;
        for (const testsupport::PdfWord *subtotal : subtotals) {
            bool lineAbove = false;
            for (const testsupport::PdfWord &w : words)
                lineAbove |= w.page == subtotal->page && w.text == QStringLiteral("天然矿泉水550ml")
                    && w.box.center().y() < subtotal->box.top();
            EXPECT_TRUE(lineAbove) << "小计 alone at the top of page " << subtotal->page << " after " << lines << " lines";
        }
        firstSubtotalPages.insert(subtotals.first()->page);
    }
    // The walk went over the page's foot: the first 小计 on the first page, then the second.
    EXPECT_EQ(firstSubtotalPages, (QSet<int> { 1, 2 }));
}

TEST_P(DemoReportTest, PrintRefusalsNameTheirReason)
{
    loadDemoReport();
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("x.pdf"));
    const struct
    {
        QString report;
        QList<QPair<QString, QString>> values;
        QString reason;
    } cases[] = {
        { QStringLiteral("没有的报表"), {}, QStringLiteral("没有这个报表: 没有的报表") },
        { DemoReportName, { { QStringLiteral("门店"), QStringLiteral("1") } }, QStringLiteral("报表没有这个参数: 门店") },
        { DemoReportName, { { QStringLiteral("开始日期"), QStringLiteral("2024-13-01") } }, QStringLiteral("开始日期") },
    };
    for (const auto &c : cases) {
        try {
            PrintReportToPdf(*dm, c.report, c.values, pdf);
            ADD_FAILURE() << "printed " << c.report.toStdString();
        } catch (const platform::Exception &e) {
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(pdf));
    }
    EXPECT_TRUE(answers.calls().isEmpty()) << "nothing is shown";
}

// A refusal reads once: the engine's own box ("could not create") is part of the reason already.
TEST_P(DemoReportTest, ARefusalIsSaidOnce)
{
    loadDemoReport();
    insertSales();
    QByteArray old("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    old += QByteArray(504, '\0') + QByteArray("Sheet1\t{[单号]}\r\n");
    exec(QStringLiteral("update MAKEREPORTSQL set ReportFile = :f where Query_Id = %1").arg(FirstQueryId),
        { { QStringLiteral("f"), old } });
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("x.pdf"));
    try {
        PrintReportToPdf(*dm, DemoReportName,
            { { QStringLiteral("开始日期"), QStringLiteral("4/1/2024") }, { QStringLiteral("结束日期"), QStringLiteral("4/15/2024") } },
            pdf);
        ADD_FAILURE() << "printed an old print style";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message().count(ReportFailedText), 1) << e.message().toStdString();
        EXPECT_EQ(e.message().count(OldPrintStyleText), 1) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

// A month of bills too many for the sheet: each line takes one sheet row (the content
// band's second row is empty), and a result the sheet cannot hold is refused before the
// fill with what to do, not failed half-way. The sheet's limit is lowered to the test's size.
TEST_P(DemoReportTest, EachLineTakesOneRowAndAReportTooLargeIsRefusedFirst)
{
    loadDemoReport();
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("月报.pdf"));
    const QList<QPair<QString, QString>> april {
        { QStringLiteral("开始日期"), QStringLiteral("4/1/2024") }, { QStringLiteral("结束日期"), QStringLiteral("4/30/2024") }
    };
    int lines = 0;
    const auto addBill = [&](int bill, int count) {
        const QString code = QStringLiteral("24041%1001010100%2").arg(bill % 10).arg(bill % 10);
        exec(QStringLiteral("insert into PosComputerBill (bilLevelCode, ComputerNoid, billtime, OperatorID, classid, "
                            "returntag, amount) values (:c, 1, '2024-04-1%1 09:00:00.000', 1, 1, 1, 0)")
                 .arg(bill % 10),
            { { QStringLiteral("c"), code } });
        for (int i = 1; i <= count; ++i, ++lines)
            exec(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, UnitPrice, "
                                "amount) values (:c, :i, 1, 1, 1.2345, 1.2345)"),
                { { QStringLiteral("c"), code }, { QStringLiteral("i"), i } });
    };
    // The smallest sheet the report prints into: it prints at every larger one.
    const auto smallestSheet = [&] {
        int low = 1, high = 400;
        while (low < high) {
            const int mid = (low + high) / 2;
            try {
                PrintReportToPdf(*dm, DemoReportName, april, pdf, mid);
                high = mid;
            } catch (const platform::Exception &) {
                low = mid + 1;
            }
        }
        return low;
    };
    addBill(1, 6);
    addBill(2, 4);
    const int rows = smallestSheet();
    ASSERT_LT(rows, 400);
    // Three more lines of a bill already there: three more rows.
    exec(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, UnitPrice, amount) "
                        "select bilLevelCode, itemno + 10, Commodityid, UnitQty, UnitPrice, amount "
                        "from PosComputerBillDetail where bilLevelCode like '240411%' and itemno <= 3"));
    lines += 3;
    EXPECT_EQ(smallestSheet(), rows + 3);

    const struct
    {
        int sheetRows;
        const char *why;
    } refused[] = { { rows + 2, "the groups overrun while filling" }, { lines, "fewer rows than records: before the fill" } };
    for (const auto &c : refused) {
        QFile::remove(pdf);
        try {
            PrintReportToPdf(*dm, DemoReportName, april, pdf, c.sheetRows);
            ADD_FAILURE() << "printed into " << c.sheetRows << " rows: " << c.why;
        } catch (const platform::Exception &e) {
            // Once, naming the rows the report needs beside the sheet's: more than it has.
            const QRegularExpressionMatch needs = QRegularExpression(QStringLiteral("需要(\\d+)行")).match(e.message());
            ASSERT_TRUE(needs.hasMatch()) << e.message().toStdString();
            EXPECT_GT(needs.captured(1).toInt(), c.sheetRows) << c.why << ": " << e.message().toStdString();
            EXPECT_LE(needs.captured(1).toInt(), rows + 3) << c.why << ": " << e.message().toStdString();
            EXPECT_EQ(e.message(), reportTooLargeText(lines, needs.captured(1).toInt(), c.sheetRows)) << c.why;
            for (const QString &part : { QString::number(lines) + QStringLiteral("条记录"), QString::number(c.sheetRows) + QStringLiteral("行"),
                     QStringLiteral("缩小查询范围"), QStringLiteral("按单据汇总") })
                EXPECT_TRUE(e.message().contains(part)) << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(pdf)) << c.why;
    }
    QFile::remove(pdf);
    EXPECT_GE(PrintReportToPdf(*dm, DemoReportName, april, pdf), 1);
    EXPECT_TRUE(answers.calls().isEmpty()) << "nothing is shown";
}

TAVOR_ENGINE_TEST_SUITE(DemoReportTest);

} // namespace
