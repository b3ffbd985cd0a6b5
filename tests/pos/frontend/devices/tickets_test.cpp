// Line tickets (text and the bytes on the port) and the layout ticket as PDF.
#include "pos/frontend/devices/registerdevices.h"
#include "pos/frontend/devices/ticketprinting.h"
#include "pos/frontend/sale/ticketlines.h"

#include "components/report/layoutbuilder.h"
#include "components/report/reportstyle.h"
#include "platform/text/gbk.h"
#include "support/pdftext.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace posfront;

namespace {

TEST(TicketLines, HeaderItemAndDiscountLines)
{
    TicketHeaderData h { QStringLiteral("欢迎光临"), QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)), QStringLiteral("001"),
        QStringLiteral("002"), QStringLiteral("20261214001002010042") };
    EXPECT_EQ(TicketHeaderLines(h),
        QStringList({ QStringLiteral("欢迎光临"), QStringLiteral("时间:2026-12-14 09:05:07"), QStringLiteral("收款员:001 机号:002 单号:0042"),
            QStringLiteral("---------------------------"), QStringLiteral("品名    规格   产地       "),
            QStringLiteral("批号    数量   单价   合计") }));
    EXPECT_EQ(TicketItemLines(QStringLiteral("矿泉水"), QStringLiteral("B1"), 3, 2.5, corelink::Currency::fromDouble(7.5)),
        QStringList({ QStringLiteral("矿泉水"), QStringLiteral("B1     3.00    2.50    7.50") }));
    // Prices as the bill stores them, to four decimals; a typed price's line brings its new amount.
    EXPECT_EQ(TicketItemLines(QStringLiteral("油"), QString(), 3, 2.8405, corelink::Currency::fromDouble(8.52)),
        QStringList({ QStringLiteral("油"), QStringLiteral("     3.00  2.8405    8.52") }));
    EXPECT_EQ(DiscountItemLines(QStringLiteral("油"), 2, 9.905, QStringLiteral("优惠价"), corelink::Currency::fromDouble(19.81)),
        QStringList({ QStringLiteral("油"), QStringLiteral("数量    2.00 优惠价   9.905"), QString(17, QLatin1Char(' ')) + QStringLiteral("   19.81") }));
}

TEST(TicketLines, FooterShowsChangeAndRateOnlyWhenThereAreAny)
{
    struct Case
    {
        double change, rate;
        bool changeLine, rateLine;
    };
    const Case cases[] = { { 0.00005, 100, false, false }, { 2.5, 90, true, true }, { -0.5, 99.99, true, true } };
    for (const Case &c : cases) {
        TicketFooterData f { 3, 7.5, 10, c.change, c.rate, QStringLiteral("谢谢惠顾"), QString() };
        const QStringList lines = TicketFooterLines(f);
        EXPECT_EQ(lines.at(1), QStringLiteral("总数量:    3.00"));
        EXPECT_EQ(lines.at(2), QStringLiteral("应收款:    7.50 实收:   10.00"));
        EXPECT_EQ(lines.join(QLatin1Char('|')).contains(QStringLiteral("  找赎:")), c.changeLine) << c.change;
        EXPECT_EQ(lines.join(QLatin1Char('|')).contains(QStringLiteral("折扣率: ")), c.rateLine) << c.rate;
        EXPECT_EQ(lines.at(lines.size() - 6), QStringLiteral("谢谢惠顾"));
        EXPECT_EQ(lines.last(), QString(18, QLatin1Char(' ')));
    }
}

TEST(TicketLines, NamesAreCutOnCharacterBoundariesToTenBytes)
{
    struct Case
    {
        const char *name;
        const char *expected; // before " spec factory"
    };
    const Case cases[] = {
        { "abcdefghij", "abcdefghij " }, // exactly 10 bytes: cut, one blank
        { "abcdefghi", "abcdefghi " }, // 9 bytes: padded to 10
        { "矿泉水", "矿泉水    " }, // 6 bytes
        { "天然矿泉水550ml", "天然矿泉水 " }, // 10 bytes of characters, then cut
        { "a天然矿泉水", "a天然矿泉  " }, // the fifth character would split: padded instead
    };
    for (const Case &c : cases) {
        const QString d = TicketDescription(QString::fromUtf8(c.name), QStringLiteral("550ml"), QStringLiteral("厂"));
        EXPECT_EQ(d, QString::fromUtf8(c.expected) + QStringLiteral(" 550ml 厂")) << c.name;
        EXPECT_TRUE(platform::isGbk(platform::toGbk(d))) << c.name;
    }
    EXPECT_EQ(platform::toGbk(FitGbkWidth(QStringLiteral("a天然矿泉水"), 10)).size(), 10);
}

OpenBill demoBill()
{
    OpenBill b;
    b.dtBillTime = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    SaleLine l;
    l.SEQU = 1;
    l.CODE = QStringLiteral("20001");
    l.NAME = QStringLiteral("天然矿泉水550ml");
    l.UNITNAME = QStringLiteral("瓶");
    l.UNITQTY = 3;
    l.UNITPRICE = 2;
    l.Spec = QStringLiteral("550ml");
    b.lines.push_back(l);
    b.iLineCount = 1;
    b.dTotalQty = 3;
    b.dAmountDue = corelink::Currency::fromDouble(6);
    b.dTotalAmount = b.dAmountDue;
    b.dPaid = corelink::Currency::fromDouble(10);
    b.dChange = corelink::Currency::fromDouble(4);
    b.employeeCode = QStringLiteral("101");
    b.CurrentMember.Code = QStringLiteral("8800001");
    return b;
}

// The shop's ticket texts, as the tests print them.
TicketContext ticketContext()
{
    return { QStringLiteral("欢迎光临"), QStringLiteral("谢谢惠顾"), QStringLiteral("001"), QStringLiteral("001"),
        QStringLiteral("20261214001001010007") };
}

// An empty file standing in for the printer port.
QString emptyPort(const QTemporaryDir &dir)
{
    const QString port = dir.filePath(QStringLiteral("printer"));
    QFile f(port);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return port;
}

// The whole line ticket of the bill as the port received it; empty when it did not print.
QString printedLineTicket(const OpenBill &bill)
{
    QTemporaryDir dir;
    QFile f(emptyPort(dir));
    DeviceSettings s;
    s.printPort = f.fileName();
    RegisterDevices devices(s);
    const bool printed = PrintTicketLines(devices, bill, ticketContext());
    EXPECT_TRUE(printed);
    return printed && f.open(QIODevice::ReadOnly) ? platform::fromGbk(f.readAll()) : QString();
}

TEST(TicketLines, AWholeTicketGoesToThePortAsGbkLines)
{
    QTemporaryDir dir;
    QFile f(emptyPort(dir));
    DeviceSettings s;
    s.printPort = f.fileName();
    RegisterDevices devices(s);
    const TicketContext ctx = ticketContext();
    EXPECT_TRUE(PrintTicketLines(devices, demoBill(), ctx));
    EXPECT_FALSE(devices.printerOpen());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    const QString text = platform::fromGbk(all);
    EXPECT_TRUE(text.startsWith(QStringLiteral("欢迎光临\n时间:2026-12-14 10:00:00\n收款员:001 机号:001 单号:0007\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n天然矿泉水  550ml \n     3.00    2.00    6.00\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n  找赎:    4.00\n")));
    EXPECT_FALSE(all.contains('\r'));

    DeviceSettings gone;
    gone.printPort = dir.filePath(QStringLiteral("unplugged"));
    RegisterDevices broken(gone);
    broken.showFailure = [](const QString &) {};
    EXPECT_FALSE(PrintTicketLines(broken, demoBill(), ctx));
}

// The line ticket prints each line's amount as the bill keeps it, so its lines add up to its
// total, and each quantity with the decimals it holds.
TEST(TicketLines, TheLinesAddUpToTheTotalOverHalfCentProducts)
{
    struct Line
    {
        double qty;
        double price;
        const char *qtyText;
    };
    // Products that end on half a cent: a printf of the double rounds them either way.
    const Line table[] = { { 1.005, 3.00, "1.005" }, { 0.005, 3.00, "0.005" }, { 3, 1.005, "3.00" },
        { 0.125, 0.1, "0.125" }, { 1.5, 1.01, "1.50" }, { 0.3755, 2.00, "0.3755" }, { 2.675, 1, "2.675" },
        { -1.005, 3.00, "-1.005" }, { 7, 0.0015, "7.00" } };
    OpenBill bill = demoBill();
    bill.lines.clear();
    bill.dAmountDue = corelink::Currency();
    bill.dTotalQty = 0;
    int sequ = 0;
    for (const Line &t : table) {
        SaleLine l;
        l.SEQU = ++sequ;
        l.NAME = QStringLiteral("散装%1").arg(sequ);
        l.UNITQTY = t.qty;
        l.UNITPRICE = t.price;
        bill.lines.push_back(l);
        bill.dAmountDue += l.MoneySum(); // as the sale adds its lines
        bill.dTotalQty += t.qty;
    }
    bill.iLineCount = int(bill.lines.size());
    bill.dPaid = bill.dAmountDue;
    bill.dChange = corelink::Currency::fromRaw(0);

    const QStringList printed = printedLineTicket(bill).split(u'\n');

    // Each item's second line: batch, quantity, price, amount.
    corelink::Currency sum;
    qsizetype at = printed.indexOf(QStringLiteral("批号    数量   单价   合计"));
    ASSERT_GE(at, 0);
    for (const Line &t : table) {
        at += 2;
        ASSERT_LT(at, printed.size());
        const QStringList figures = printed.at(at).split(u' ', Qt::SkipEmptyParts);
        ASSERT_EQ(figures.size(), 3) << qPrintable(printed.at(at));
        EXPECT_EQ(figures.at(0), QLatin1String(t.qtyText));
        const auto amount = corelink::Currency::tryFromDecimal(figures.at(2));
        ASSERT_TRUE(amount) << qPrintable(printed.at(at));
        EXPECT_EQ(*amount, LineAmount(t.qty, t.price)) << t.qty << " x " << t.price;
        sum += *amount;
    }
    const QString due = printed.filter(QStringLiteral("应收款:")).value(0);
    const auto total = corelink::Currency::tryFromDecimal(due.mid(due.indexOf(u':') + 1).section(u' ', 0, 0, QString::SectionSkipEmpty));
    ASSERT_TRUE(total) << qPrintable(due);
    EXPECT_EQ(sum, *total) << "the lines add up to the ticket's total: " << qPrintable(due);
    EXPECT_EQ(*total, bill.dAmountDue.rounded(2));
}

// A figure wider than its eight places never runs into the one before it: the printed line
// still reads as quantity, price and amount, each as the bill keeps it.
TEST(TicketLines, WideFiguresKeepABlankBetweenColumns)
{
    struct Line
    {
        double qty;
        double price;
        const char *qtyText, *priceText, *amountText;
    };
    const Line table[] = {
        { 1500, 11.80, "1500.00", "11.80", "17700.00" },
        { 250, 69.9017, "250.00", "69.9017", "17475.43" },
        { 3, 123456.7891, "3.00", "123456.7891", "370370.37" },
        { 10000.1234, 1, "10000.1234", "1.00", "10000.12" },
        { -1500, 11.80, "-1500.00", "11.80", "-17700.00" },
        { 2, 2.5, "2.00", "2.50", "5.00" },
    };
    OpenBill bill = demoBill();
    bill.lines.clear();
    bill.dAmountDue = corelink::Currency();
    int sequ = 0;
    for (const Line &t : table) {
        SaleLine l;
        l.SEQU = ++sequ;
        l.NAME = QStringLiteral("整箱%1").arg(sequ);
        l.UNITQTY = t.qty;
        l.UNITPRICE = t.price;
        bill.lines.push_back(l);
        bill.dAmountDue += l.MoneySum();
    }
    bill.iLineCount = int(bill.lines.size());

    const QStringList printed = printedLineTicket(bill).split(u'\n');
    qsizetype at = printed.indexOf(QStringLiteral("批号    数量   单价   合计"));
    ASSERT_GE(at, 0);
    for (const Line &t : table) {
        at += 2;
        ASSERT_LT(at, printed.size());
        EXPECT_EQ(printed.at(at).split(u' ', Qt::SkipEmptyParts),
            (QStringList { QLatin1String(t.qtyText), QLatin1String(t.priceText), QLatin1String(t.amountText) }))
            << qPrintable(printed.at(at));
    }
    // Figures that fit keep their columns.
    EXPECT_EQ(TicketItemLines(QStringLiteral("水"), QStringLiteral("B1"), 2, 2.5, corelink::Currency::fromDouble(5)).at(1),
        QStringLiteral("B1     2.00    2.50    5.00"));
}

TEST(LayoutTicket, VariablesFollowTheirConditions)
{
    OpenBill b = demoBill();
    auto value = [](const QList<QPair<QString, QString>> &vars, const char *name) {
        for (const auto &[n, v] : vars)
            if (n == QLatin1String(name))
                return v;
        return QStringLiteral("<unset>");
    };
    auto vars = LayoutTicketVars(b, QStringLiteral("20261214001010100042"), QStringLiteral("    0.00"));
    EXPECT_EQ(value(vars, "VarComputerNoNo"), QStringLiteral("001"));
    EXPECT_EQ(value(vars, "VarOperator"), QStringLiteral("010"));
    EXPECT_EQ(value(vars, "VarBillNo"), QStringLiteral("0042"));
    EXPECT_EQ(value(vars, "VarBack"), QStringLiteral("找赎:"));
    EXPECT_EQ(value(vars, "VarBack_cash"), QStringLiteral("    4.00"));
    EXPECT_EQ(value(vars, "VarRealmoney_count"), QStringLiteral("   10.00"));
    EXPECT_EQ(value(vars, "VarTotal_count"), QString()) << "a rate of 100 leaves it empty";
    EXPECT_EQ(value(vars, "VarDiscounValue"), QString()) << "no discount";
    EXPECT_EQ(value(vars, "VarEmpCode"), QStringLiteral("101"));
    EXPECT_EQ(value(vars, "VarVIPCode"), QStringLiteral("会员卡：8800001"));

    b.dChange = corelink::Currency::fromDouble(0.00005);
    b.dBillDiscountRate = 90;
    vars = LayoutTicketVars(b, QString(), QStringLiteral("0.60"));
    EXPECT_EQ(value(vars, "VarBack"), QString());
    EXPECT_EQ(value(vars, "VarBack_cash"), QString());
    EXPECT_EQ(value(vars, "VarTotal_count"), QStringLiteral("折扣率：   90.00%"));
    EXPECT_EQ(value(vars, "VarDiscounValue"), QStringLiteral("折额：0.60"));
}

QString pdfText(const QString &pdf)
{
    return testsupport::pdfText(pdf, true).normalized(QString::NormalizationForm_KC);
}

// The factory layout ticket of a bill, printed to a PDF through the register's call.
struct LayoutTicketJob
{
    QTemporaryDir dir;
    report::TVantrelReportStyle engine;
    QStringList messages;
    QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));

    LayoutTicketJob()
    {
        engine.OnMessage = [this](const QString &t, const QString &) { messages << t; };
        engine.setLayout(report::makeReceiptLayout());
        engine.setPdfFileName(pdf);
    }
    // The PDF's text; no message may have come.
    QString print(const OpenBill &bill)
    {
        PrintTicketReport(engine, nullptr, bill, QStringLiteral("20261214001002010042"), QStringLiteral("0.00"), false);
        EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(QLatin1Char('\n')));
        EXPECT_TRUE(QFile::exists(pdf));
        return pdfText(pdf);
    }
};

TEST(LayoutTicket, PrintsTheBillToPdfAndEmptiesTheConditionalVariables)
{
    LayoutTicketJob job;
    const QString text = job.print(demoBill());
    for (const char *expected : { "天然矿泉水", "0042", "6.00" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << qPrintable(text);
    EXPECT_EQ(job.engine.GetVarValue(QStringLiteral("VarBack")), QString());
    EXPECT_EQ(job.engine.GetVarValue(QStringLiteral("VarBack_cash")), QString());
    EXPECT_EQ(job.engine.GetDataSource(), nullptr) << "the engine's own source is back";
    if (const QByteArray shots = qgetenv("TAVOR_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QProcess::execute(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                                          QStringLiteral("-singlefile"), job.pdf,
                                                          QString::fromLocal8Bit(shots) + QStringLiteral("/layout-ticket") });
    }
}

// The register tells the layout what each variable holds: a cell too narrow for a member's
// card or the employee's code cuts it with a mark, where a figure shows "###".
TEST(LayoutTicket, CodesAndNamesAreTextsAndAmountsFigures)
{
    LayoutTicketJob job;
    job.print(demoBill());
    using report::CellTextKind;
    const struct
    {
        const char *name;
        CellTextKind kind;
    } vars[] = { { "VarVIPCode", CellTextKind::Text }, { "VarEmpCode", CellTextKind::Text }, { "VarBillNo", CellTextKind::Text },
        { "VarVIPName", CellTextKind::Text }, { "VarD_cash", CellTextKind::Figure }, { "VIPStoreMoney", CellTextKind::Figure },
        { "VarDateTime", CellTextKind::Figure }, { "VarBack_cash", CellTextKind::Figure } };
    for (const auto &v : vars)
        EXPECT_EQ(job.engine.GetVarKind(QString::fromLatin1(v.name)), v.kind) << v.name;
}

// A weighed quantity shows its own decimals on the layout ticket, so quantity times price
// gives the amount printed; a whole quantity keeps its two.
TEST(LayoutTicket, AWeighedQuantityShowsItsOwnDecimals)
{
    OpenBill bill = demoBill();
    SaleLine rice = bill.lines.front();
    rice.SEQU = 2;
    rice.CODE = QStringLiteral("30001");
    rice.NAME = QStringLiteral("散装大米");
    rice.UNITNAME = QStringLiteral("kg");
    rice.UNITQTY = 0.375;
    rice.UNITPRICE = 12.8;
    bill.lines.push_back(rice);
    LayoutTicketJob job;
    const QString text = job.print(bill);
    const QRegularExpression riceLine(QStringLiteral("散装大米\\s+0\\.375\\s+12\\.80\\s+4\\.80"));
    EXPECT_TRUE(text.contains(riceLine)) << qPrintable(text);
    const QRegularExpression waterLine(QStringLiteral("\\s3\\.00\\s+2\\.00\\s+6\\.00"));
    EXPECT_TRUE(text.contains(waterLine)) << qPrintable(text);
}

// The price a line stores prints whole on the layout ticket (2.8405, not 2.84).
TEST(LayoutTicket, APriceShowsTheDecimalsTheBillStores)
{
    OpenBill bill = demoBill();
    bill.lines.front().UNITPRICE = 2.8405;
    bill.dAmountDue = bill.lines.front().MoneySum(); // 8.52
    LayoutTicketJob job;
    const QString text = job.print(bill);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\s3\\.00\\s+2\\.8405\\s+8\\.52")))) << qPrintable(text);
}

// A goods name of 300 characters: the line ticket cuts it, the layout ticket wraps or cuts it;
// on both the line's figures, the total and its capital amount are printed.
TEST(LayoutTicket, AVeryLongNameLeavesEveryFigureOnTheTicket)
{
    OpenBill bill = demoBill();
    QString name;
    while (name.size() < 300)
        name += QStringLiteral("特级天然山泉矿泉水");
    name.truncate(300);
    bill.lines.front().NAME = name;

    const QString printed = printedLineTicket(bill);
    EXPECT_TRUE(printed.contains(QStringLiteral("\n     3.00    2.00    6.00\n"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("应收款:    6.00"))) << qPrintable(printed);

    LayoutTicketJob job;
    const QString text = job.print(bill);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\s3\\.00\\s+2\\.00\\s+6\\.00")))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("合计:\\s*3\\.00\\s+6\\.00")))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("陆元整"))) << qPrintable(text);
}

// A shop's total quantity of weighed goods has four decimals and runs to five digits before
// the point: the layout ticket prints it whole beside its label and the total amount.
TEST(LayoutTicket, ALargeTotalQuantityPrintsWhole)
{
    const struct
    {
        double whole, weighed, price;
        const char *total; // the quantity, then the amount, as printed
    } cases[] = {
        { 1000, 234.5678, 1, "合计:\\s*1234\\.5678\\s+1234\\.57" },
        { 12000, 345.6789, 8, "合计:\\s*12345\\.6789\\s+98765\\.43" },
    };
    for (const auto &c : cases) {
        OpenBill bill = demoBill();
        SaleLine &first = bill.lines.front();
        first.UNITQTY = c.whole;
        first.UNITPRICE = c.price;
        SaleLine rice = first;
        rice.SEQU = 2;
        rice.NAME = QStringLiteral("散装大米");
        rice.UNITNAME = QStringLiteral("kg");
        rice.UNITQTY = c.weighed;
        bill.lines.push_back(rice);
        bill.iLineCount = 2;
        bill.dTotalQty = c.whole + c.weighed;
        bill.dAmountDue = bill.lines[0].MoneySum() + bill.lines[1].MoneySum();
        bill.dTotalAmount = bill.dAmountDue;
        bill.dPaid = bill.dAmountDue;
        bill.dChange = corelink::Currency::fromRaw(0);
        LayoutTicketJob job;
        const QString text = job.print(bill);
        EXPECT_FALSE(text.contains(u'#')) << c.total << "\n" << qPrintable(text);
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(c.total)))) << c.total << "\n" << qPrintable(text);
    }
}

} // namespace
