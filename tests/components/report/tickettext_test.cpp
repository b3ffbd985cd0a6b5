// A ticket prints every character of the goods names it is given, whatever code page the
// layout file is kept in, and a long name prints whole: every line of it, in a column too
// narrow for one word of it. Its numbers print whole, each on one line, as read from the
// page's picture.

#include "components/report/layoutbuilder.h"
#include "components/report/reportcell.h"
#include "components/report/reportline.h"
#include "components/report/textmetrics.h"
#include "support/pdfpicture.h"
#include "support/pdftext.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun ticketRptprint(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(RPTPRINT_PATH), args);
    ProgramRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "rptprint did not finish";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString withoutBlanks(QString text)
{
    return text.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
}

TEST(TicketText, TheFactoryTicketPrintsEveryCharacterOfEveryName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString layout = dir.filePath(QStringLiteral("Ticket.Rpt"));
    const ProgramRun made = ticketRptprint({ QStringLiteral("--write-receipt"), layout });
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    // Sixty characters of a pharmacy's name for one item: nine lines in the name column.
    const QString longCjk = QStringLiteral("复方甘草酸苷片儿童专用草莓味咀嚼型维生素矿物质营养补充剂家庭装惠组合"
                                           "含钙铁锌硒维生素D3与叶酸适合三至十二岁儿童每日一片");
    ASSERT_EQ(longCjk.size(), 60);
    const QStringList names = {
        QStringLiteral("한국라면"),
        QStringLiteral("Coca-Cola® Zero™"),
        longCjk,
        // Wider than the column as one word: it is broken inside the word, never cut off.
        QStringLiteral("SupercalifragilisticexpialidociousVitaminwaterZitrone500ml"),
        QStringLiteral("Multivitaminbrausetabletten Orangengeschmack"),
    };
    QString rows = QStringLiteral("NAME\tUNITQTY\tUNITPRICE\tMoneySum\n");
    for (const QString &name : names)
        rows += name + QStringLiteral("\t1\t2\t2\n");
    const QString data = dir.filePath(QStringLiteral("rows.tsv"));
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rows.toUtf8());
    file.close();

    const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));
    const ProgramRun printed = ticketRptprint({ layout, QStringLiteral("--pdf"), pdf, QStringLiteral("--data"), data });
    ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();

    // The name column holds nothing else, so each name reads back in one piece, its lines in order.
    // The reader joins a word broken after its hyphen ("Coca-" above "Cola®") without the hyphen.
    const QString text = withoutBlanks(testsupport::pdfText(pdf)).remove(u'-');
    EXPECT_FALSE(text.contains(u'?')) << qPrintable(text);
    for (const QString &name : names)
        EXPECT_TRUE(text.contains(withoutBlanks(name).remove(u'-'))) << qPrintable(name) << "\n" << qPrintable(text);
}

// The factory receipt, written and printed by rptprint as a shop does it.
struct FactoryTicket
{
    QTemporaryDir dir;
    QString layout = dir.filePath(QStringLiteral("Ticket.Rpt"));
    QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));

    FactoryTicket()
    {
        const ProgramRun made = ticketRptprint({ QStringLiteral("--write-receipt"), layout });
        EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    }
    // Rows as "NAME\tUNITQTY\tUNITPRICE\tMoneySum" lines, the last three numbers as the register
    // gives them; none prints the empty receipt.
    void print(const QStringList &rows, const QStringList &extra = {})
    {
        QStringList args { layout, QStringLiteral("--pdf"), pdf };
        if (!rows.isEmpty()) {
            const QString data = dir.filePath(QStringLiteral("rows.tsv"));
            QFile file(data);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write((QStringLiteral("NAME\tUNITQTY:number\tUNITPRICE:number\tMoneySum:number\n")
                           + rows.join(u'\n') + u'\n')
                           .toUtf8());
            file.close();
            args << QStringLiteral("--data") << data;
        }
        const ProgramRun printed = ticketRptprint(args + extra);
        ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    }
    // The first page at 96 dpi: one pixel a layout pixel.
    QImage picture()
    {
        const QString prefix = dir.filePath(QStringLiteral("page"));
        QProcess::execute(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                                          QStringLiteral("-singlefile"), pdf, prefix });
        if (const QByteArray shots = qgetenv("TAVOR_SCREENSHOT_DIR"); !shots.isEmpty())
            QFile::copy(prefix + QStringLiteral(".png"), QString::fromLocal8Bit(shots) + QStringLiteral("/factory-ticket.png"));
        return QImage(prefix + QStringLiteral(".png"));
    }
};

using testsupport::Band;
using testsupport::inkBands;

// The first characters of the name column, left of the centred title: every caption and
// name has ink there.
QList<Band> nameBands(const QImage &page, const QPair<int, int> &nameColumn)
{
    return inkBands(page, nameColumn.first, nameColumn.first + 24);
}

// Two lines of text follow each other at one line's pitch: the tops of different characters
// may differ by a pixel or two, a second line of text adds a whole line.
constexpr int PitchSlack = 4;

// The columns of the factory receipt's detail line, as page pixels (inside the cell edges).
QList<QPair<int, int>> detailColumns()
{
    const report::ReportLayout layout = report::makeReceiptLayout();
    for (const auto &line : layout.lines) {
        if (line->BandProPerty != QStringLiteral("内容"))
            continue;
        QList<QPair<int, int>> columns;
        for (const report::TReportCell *cell : std::as_const(line->Cells))
            columns.append({ cell->CellLeft + 2, cell->CellLeft + cell->CellWidth - 2 });
        return columns;
    }
    return {};
}

// The height of one line of the table's text: its heading's line.
int detailLineHeight()
{
    const report::ReportLayout layout = report::makeReceiptLayout();
    for (const auto &line : layout.lines)
        if (line->BandProPerty == QStringLiteral("页首"))
            return line->GetLineHeight();
    return 0;
}

// Every row of the table is one line high in every column, and the figures read whole, or
// marked as too wide where narrowing would make them unreadable.
TEST(TicketText, FactoryTicketPrintsEveryNumberWholeOnOneLine)
{
    struct Row
    {
        const char *name;
        const char *qty;
        const char *price;
        const char *amount;
        bool priceMarked = false;
    };
    const Row rows[] = {
        { "羊毛衫", "1", "1499.00", "1499.00" },
        { "大衣", "1", "899.50", "899.50" },
        { "电视", "1", "12345.67", "12345.67" },
        { "散装大米", "12.345", "1.00", "12.35" },
        { "牛肉", "1.4023", "3.85", "5.40" },
        { "钢琴", "1", "99999.99", "99999.99" },
        { "卡", "1", "-1499.00", "-1499.00" },
        { "条码", "1", "6901234.50", "1.00" }, // a number wider than its column, narrowed
        { "长码", "1", "6901234567890123", "1.00", true }, // past two thirds: "#"
    };
    QStringList data;
    for (const Row &r : rows)
        data << QStringLiteral("%1\t%2\t%3\t%4").arg(QString::fromUtf8(r.name), QLatin1String(r.qty),
                    QLatin1String(r.price), QLatin1String(r.amount));
    FactoryTicket ticket;
    ticket.print(data);
    const QImage page = ticket.picture();
    ASSERT_FALSE(page.isNull());
    const auto columns = detailColumns();
    ASSERT_EQ(columns.size(), 4);

    // The name column: 单号:, 时间:, the heading, then one name a row, each one line of the
    // table's text, one pitch apart.
    const QList<Band> names = nameBands(page, columns[0]);
    const qsizetype count = std::size(rows);
    const qsizetype heading = 2;
    ASSERT_GE(names.size(), heading + count + 2);
    const int pitch = detailLineHeight();
    for (qsizetype i = heading + 1; i < heading + count; ++i)
        EXPECT_NEAR(names[i + 1].top - names[i].top, pitch, PitchSlack) << "row " << i - heading << " is taller than one line";
    // Every figure column: the heading and one line a row, nothing between.
    for (qsizetype c = 1; c < columns.size(); ++c) {
        const QList<Band> lines
            = inkBands(page, columns[c].first, columns[c].second, names[heading].top, names[heading + count + 1].top);
        EXPECT_EQ(lines.size(), count + 1) << "column " << c;
        for (const Band &b : lines)
            EXPECT_LT(b.bottom - b.top, pitch) << "column " << c << " at " << b.top;
    }
    const QString text = withoutBlanks(testsupport::pdfText(ticket.pdf));
    for (const Row &r : rows)
        for (const char *figure : { r.qty, r.price, r.amount })
            EXPECT_EQ(text.contains(QLatin1String(figure)), !(figure == r.price && r.priceMarked))
                << figure << "\n" << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("长码1.00####"))) << qPrintable(text);
}

// The factory layout gives its price and amount columns room for 99,999.99 at their own font.
TEST(TicketText, FactoryLayoutHasRoomForFiveFigureAmounts)
{
    const report::ReportLayout layout = report::makeReceiptLayout();
    for (const auto &line : layout.lines) {
        if (line->BandProPerty != QStringLiteral("内容"))
            continue;
        for (const report::TReportCell *cell : std::as_const(line->Cells)) {
            const QString widest = cell->SourceName == QStringLiteral("D.UNITQTY") ? QStringLiteral("12.345")
                                                                                 : QStringLiteral("99999.99");
            if (cell->SourceName == QStringLiteral("D.NAME"))
                continue;
            EXPECT_LE(report::measureTextWidth(report::fontForLogFont(cell->logFont), widest), cell->textWidth())
                << qPrintable(cell->SourceName);
        }
    }
}

// The README's example: the factory receipt with no rows totals 0.00, in figures and in words.
TEST(TicketText, AnEmptyReceiptTotalsZero)
{
    FactoryTicket ticket;
    // The register's total quantity comes right-aligned in eight places.
    ticket.print({}, { QStringLiteral("--var"), QStringLiteral("VarTotal_sp=    5.40") });
    const QString text = testsupport::pdfText(ticket.pdf, true).normalized(QString::NormalizationForm_KC);
    EXPECT_FALSE(text.contains(QStringLiteral("值不是数字"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("合计: +5\\.40 +0\\.00\\n")))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("大写: +零\\n")))) << qPrintable(text);
    // As drawn: 单号:, 时间:, the heading, the empty row, then 合计: and 大写: one line each.
    const QImage page = ticket.picture();
    const auto columns = detailColumns();
    ASSERT_EQ(columns.size(), 4);
    const QList<Band> names = nameBands(page, columns[0]);
    ASSERT_GE(names.size(), 6);
    const int pitch = names[1].top - names[0].top;
    const Band total = names[3];
    for (const int c : { 1, 3 }) // the quantity and the amount
        EXPECT_EQ(inkBands(page, columns[c].first, columns[c].second, total.top - PitchSlack, names[4].top).size(), 1)
            << "合计 is one line in column " << c;
    EXPECT_NEAR(names[4].top - total.top, pitch, PitchSlack) << "合计 is one line";
    EXPECT_NEAR(names[5].top - names[4].top, pitch, PitchSlack) << "大写 is one line";
}

} // namespace
