/*
 * Runs report layouts through the engine and checks what comes out, as PDF files, bitmaps or cells
 * painted straight into an image. The printing tests set a layout, a data source and the variables
 * on an engine before calling Print, then have command-line tools turn the PDF into text, page
 * counts, pictures or bar-code digits. The painting tests skip the engine: they build a one-cell
 * or small layout, paint it on white and count ink by colour, runs or rows. Much is therefore
 * measured in pixels, and the expected widths are computed from the same font the cell uses, not
 * written as constants.
 */
#include "components/report/cellpainter.h"
#include "components/report/layoutbuilder.h"
#include "components/report/reportstyle.h"
#include "components/report/textmetrics.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "support/figurereader.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Runs an installed tool (poppler-utils, zbar-tools) and gives its output.
QString runTool(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    // A missing tool fails the running test without stopping it; the caller then gets an empty
    // string and exitCode keeps the value it came in with.
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        ADD_FAILURE() << qPrintable(program) << " is missing: run scripts/install-deps";
        return QString();
    }
    QProcess process;
    process.start(path, arguments);
    // The limit is in milliseconds, so a tool gets a minute to finish.
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitCode();
    // Standard error is left out, so a tool's warnings do not mix with the text being compared.
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A small in-memory sales table with its data source. The data set is declared before the source
// that points to it, so it is built first and destroyed last.
class SaleTable
{
public:
    explicit SaleTable(int rows)
    {
        // The fields have to exist before CreateDataSet, and their order here is the order of the
        // values in AppendRecord below.
        data.addField(QStringLiteral("NAME"), platform::ftString, 40);
        data.addField(QStringLiteral("UNITQTY"), platform::ftFloat);
        data.addField(QStringLiteral("UNITPRICE"), platform::ftFloat);
        data.addField(QStringLiteral("MoneySum"), platform::ftFloat);
        data.CreateDataSet();
        const char *names[] = { "矿泉水", "全麦面包", "鲜牛奶", "苹果" };
        // Names repeat after four rows and quantities run 1, 2, 3. Five rows give sums of 2.50,
        // 5.00, 7.50, 2.50 and 5.00, 22.50 together, which the receipt test expects; changing the
        // pattern changes that total.
        for (int i = 0; i < rows; ++i)
            data.AppendRecord({ QString::fromUtf8(names[i % 4]), 1.0 + i % 3, 2.5, (1.0 + i % 3) * 2.5 });
        // Hands the table over on its first row rather than where appending ended.
        data.First();
    }
    platform::MemDataSet data;
    platform::DataSource source { &data };
};

// An engine that prints to a PDF in a temporary folder, which is deleted with the job, and keeps
// the messages shown meanwhile.
struct PdfJob
{
    QTemporaryDir dir;
    TVantrelReportStyle engine;
    QStringList messages;
    // Built from dir in its initializer, so dir must stay declared above it.
    QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    PdfJob()
    {
        // The callback holds this, so a job has to stay where it was constructed; a copy would
        // still report into the old object.
        engine.OnMessage = [this](const QString &text, const QString &) { messages.append(text); };
        engine.setPdfFileName(pdf);
    }
    // Renders one page of the PDF and gives the picture's path. With -singlefile the tool adds no
    // page number to the name, so a second call on the same job overwrites the first picture.
    QString pngOfPage(int page, int dpi)
    {
        const QString prefix = dir.filePath(QStringLiteral("page"));
        runTool(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                                QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                QString::number(page), QStringLiteral("-singlefile"), pdf, prefix });
        return prefix + QStringLiteral(".png");
    }
    // Takes the number after "Pages:" in pdfinfo's output, six characters in; -1 means that no
    // such line was found, as when the tool is missing or the PDF cannot be read.
    int pdfPages()
    {
        const QString info = runTool(QStringLiteral("pdfinfo"), { pdf });
        for (const QString &line : info.split(u'\n'))
            if (line.startsWith(QStringLiteral("Pages:")))
                return line.mid(6).trimmed().toInt();
        return -1;
    }
};

// Follows a whole receipt from variables and rows to the finished PDF, checking its text layer
// first and then its look as a picture.
TEST(PrintingTest, ReceiptPrintsToPdfWithVariablesAndRows)
{
    SaleTable sale(5);
    PdfJob job;
    job.engine.setLayout(makeReceiptLayout());
    job.engine.SetDataSource(&sale.source);
    job.engine.SetVarValue(QStringLiteral("VarBillNo"), QStringLiteral("0042"));
    job.engine.SetVarValue(QStringLiteral("VarOperator"), QStringLiteral("张三"));
    job.engine.SetVarValue(QStringLiteral("VarD_cash"), QStringLiteral("   22.50"));
    EXPECT_EQ(job.engine.Print(), TVantrelReportStyle::PrintStatus::Printed);
    EXPECT_TRUE(job.messages.isEmpty()) << qPrintable(job.messages.join(u'\n'));
    ASSERT_TRUE(QFileInfo::exists(job.pdf));
    EXPECT_EQ(job.pdfPages(), 1);
    // The CJK font maps some characters to radicals in its text layer; NFKC folds most back.
    const QString text = runTool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), job.pdf, QStringLiteral("-") })
                             .normalized(QString::NormalizationForm_KC);
    // Covers fixed texts, the variables set above, item names, and the total both in digits and in
    // Chinese capital numerals (贰拾贰元伍 for 22.5).
    for (const char *expected : { "欢迎光临", "0042", "张三", "苹果", "鲜牛奶", "22.50", "贰拾贰元伍", "谢谢惠顾" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << qPrintable(text);
    // The fourth row, one 苹果 at 2.50, must have its quantity, price and sum in this order on one
    // text line; -layout keeps the columns side by side.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("苹果 +1\\.00 +2\\.50 +2\\.50\\n")))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("合计: +22\\.50")))) << qPrintable(text);
    const QImage png(job.pngOfPage(1, 96));
    ASSERT_FALSE(png.isNull());
    // The paper is 80 mm wide: 80 / 25.4 * 96 is about 302.4 pixels, with one pixel allowed for
    // rounding.
    EXPECT_NEAR(png.width(), 80 / 25.4 * 96, 1.0);
    // Writing covers some of the paper, and the page is still mostly white.
    int dark = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            dark += qGray(png.pixel(x, y)) < 128;
    EXPECT_GT(dark, 500);
    EXPECT_LT(dark, png.width() * png.height() / 5);
}

// Prints a bar code and lets an independent decoder read it back from the rendered page.
TEST(PrintingTest, BarCodeInThePdfDecodesToTheSameDigits)
{
    PdfJob job;
    LayoutBuilder b(400, 300, 20, 1058, 794);
    CellSpec code = varCell(QStringLiteral("VarCode"), 300);
    code.type = IsBarCode;
    code.barModuleWidth = 2;
    code.borders = false;
    b.line(QString(), { code });
    ReportLayout layout = b.take();
    layout.lines[0]->DragHeight = 110;
    job.engine.setLayout(std::move(layout));
    // The data set has no fields and no rows; the line still prints because its content comes from
    // a variable.
    platform::MemDataSet empty;
    empty.CreateDataSet();
    platform::DataSource source(&empty);
    job.engine.SetDataSource(&source);
    // Twelve digits go in and thirteen come out. The check digit: 6+0+2+4+6+8 = 26, plus three
    // times 9+1+3+5+7+9 = 34, makes 128, and 2 more reach the next ten.
    job.engine.SetVarValue(QStringLiteral("VarCode"), QStringLiteral("690123456789"));
    ASSERT_EQ(job.engine.Print(), TVantrelReportStyle::PrintStatus::Printed);
    // Rendered at 200 dpi rather than 96, which gives the decoder about twice as many pixels for a
    // bar.
    const QString png = job.pngOfPage(1, 200);
    // Starts at -1 so that a run that never reached the decoder does not pass for exit code 0.
    int exitCode = -1;
    const QString decoded = runTool(QStringLiteral("zbarimg"), { QStringLiteral("--raw"), QStringLiteral("-q"), png },
        &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(decoded.trimmed(), QStringLiteral("6901234567892"));
}

// Tries one width below the 224 pixels needed and one above. The narrow code must be reported and
// the wide one not, and neither may spill into the neighbouring cell.
TEST(PrintingTest, ABarCodeStaysInItsCellAndATooNarrowCellIsReported)
{
    // EAN-13 at two pixels a module needs 224 pixels with its quiet zones.
    for (const int width : { 160, 240 }) {
        PdfJob job;
        LayoutBuilder b(400, 300, 20, 1058, 794);
        CellSpec code = varCell(QStringLiteral("VarCode"), width);
        code.type = IsBarCode;
        code.barModuleWidth = 2;
        code.borders = false;
        // An empty neighbour fills the rest of the 380 pixels, so dark pixels found there can only
        // come from the bar code.
        CellSpec next = textCell(QString(), 380 - width);
        next.borders = false;
        b.line(QString(), { code, next });
        ReportLayout layout = b.take();
        layout.lines[0]->DragHeight = 110;
        job.engine.setLayout(std::move(layout));
        platform::MemDataSet empty;
        empty.CreateDataSet();
        platform::DataSource source(&empty);
        job.engine.SetDataSource(&source);
        job.engine.SetVarValue(QStringLiteral("VarCode"), QStringLiteral("690123456789"));
        // A code that is too wide for its cell does not fail the job: Print still returns Printed
        // and the trouble shows up as a message.
        ASSERT_EQ(job.engine.Print(), TVantrelReportStyle::PrintStatus::Printed);
        if (width < 224) {
            ASSERT_EQ(job.messages.size(), 1) << width;
            // The width reported is one less than the cell's, 159 for 160. Only the start is
            // compared, so the message may go on after it.
            EXPECT_TRUE(job.messages.first().startsWith(
                QStringLiteral("条码单元格太窄 (第1行第1格): 宽 %1 像素, 条码需要 224 像素").arg(width - 1)))
                << qPrintable(job.messages.first());
        } else {
            EXPECT_TRUE(job.messages.isEmpty()) << qPrintable(job.messages.join(u'\n'));
        }
        const QImage png(job.pngOfPage(1, 96));
        ASSERT_FALSE(png.isNull());
        // Nothing dark right of the bar-code cell (a pixel of anti-aliasing at its edge aside).
        int dark = 0;
        // At 96 dpi a picture pixel equals a layout pixel, so the cell ends at 20 + width. Two
        // more are skipped, which starts the search at 182 for the narrow cell and 262 for the
        // wide one.
        for (int y = 0; y < png.height(); ++y)
            for (int x = 20 + width + 2; x < png.width(); ++x)
                dark += qGray(png.pixel(x, y)) < 160;
        EXPECT_EQ(dark, 0) << width;
    }
}

// Declining the page choice must leave no PDF and no page files, while a chosen range prints just
// those pages.
TEST(PrintingTest, PageRangeAndCancel)
{
    SaleTable sale(120);
    ReportLayout shortPage;
    {
        LayoutBuilder b(400, 300, 10, 1058, 794);
        b.line(QStringLiteral("页首"), { textCell(QStringLiteral("名称"), 200) });
        b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 200) });
        shortPage = b.take();
    }
    // The layout is kept as bytes so that the two engines can each read one of their own.
    const QByteArray layoutBytes = writeRptFile(shortPage);

    PdfJob cancelled;
    cancelled.engine.setLayout(readRptFile(layoutBytes));
    cancelled.engine.SetDataSource(&sale.source);
    int offered = 0;
    // The callback receives the last page number, so the pages have been counted by the time it is
    // asked; returning false cancels the job.
    cancelled.engine.ChoosePages = [&](int last, int &, int &) {
        offered = last;
        return false;
    };
    EXPECT_EQ(cancelled.engine.Print(), TVantrelReportStyle::PrintStatus::Cancelled);
    // More than two pages also ensures that page 3, asked for in the second half, exists.
    EXPECT_GT(offered, 2);
    EXPECT_FALSE(QFileInfo::exists(cancelled.pdf));
    EXPECT_TRUE(cancelled.engine.tempFilePath(1).isEmpty()); // the job's page files are gone

    PdfJob range;
    range.engine.setLayout(readRptFile(layoutBytes));
    range.engine.SetDataSource(&sale.source);
    range.engine.ChoosePages = [](int, int &from, int &to) {
        from = 2;
        to = 3;
        return true;
    };
    EXPECT_EQ(range.engine.Print(), TVantrelReportStyle::PrintStatus::Printed);
    // The range includes both ends: from 2 to 3 is two pages.
    EXPECT_EQ(range.pdfPages(), 2);
}

// Runs two jobs on one engine, a long one and then a single row, to show that page numbers and
// page count start afresh.
TEST(PrintingTest, ConsecutiveJobsCountTheirOwnPages)
{
    LayoutBuilder b(400, 300, 10, 1058, 794);
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 200) });
    b.line(QStringLiteral("页尾"), { varCell(QStringLiteral("PAGECOUNT"), 200) });
    const QByteArray layoutBytes = writeRptFile(b.take());
    SaleTable many(60);
    SaleTable one(1);
    PdfJob job;
    job.engine.setLayout(readRptFile(layoutBytes));
    // Accepts the range the engine proposes by leaving both numbers untouched.
    job.engine.ChoosePages = [](int, int &, int &) { return true; };
    job.engine.SetDataSource(&many.source);
    job.engine.Print();
    const int first = job.engine.pageCounter();
    EXPECT_GT(first, 1);
    job.engine.SetDataSource(&one.source);
    job.engine.Print();
    EXPECT_EQ(job.engine.pageCounter(), 1);
    const QString text = runTool(QStringLiteral("pdftotext"), { job.pdf, QStringLiteral("-") });
    // The second job wrote over the first PDF. This text is not normalized as in the receipt test,
    // so the dots accept whatever character the text layer gives there.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("第1. , 共 1.")))) << qPrintable(text);
}

// With neither a PDF name nor a printer, Print must give up before preparing pages: the count
// stays 0 and there is no page file. On a machine with a printer the test is skipped, since Print
// would take another path.
TEST(PrintingTest, NoPrinterPreparesNothing)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    SaleTable sale(2);
    TVantrelReportStyle engine;
    QStringList messages;
    // Joins caption and text, so the one string expected below checks both, caption first.
    engine.OnMessage = [&](const QString &text, const QString &caption) { messages.append(caption + text); };
    engine.setLayout(makeReceiptLayout());
    engine.SetDataSource(&sale.source);
    EXPECT_EQ(engine.Print(), TVantrelReportStyle::PrintStatus::NoPrinter);
    EXPECT_EQ(messages, QStringList({ QStringLiteral("警告未安装打印机") }));
    EXPECT_EQ(engine.pageCounter(), 0);
    EXPECT_TRUE(engine.tempFilePath(1).isEmpty());
}

// Amounts become digits in hundredths without a point, at least three of them, with the minus sign
// kept; text that is not a number gives an empty string.
TEST(CellPainterTest, MoneyDigits)
{
    // Starts as true so that the first call has to clear it, not merely leave it alone.
    bool overflow = true;
    EXPECT_EQ(moneyColumnDigits(QStringLiteral("5.1"), &overflow), QStringLiteral("510"));
    EXPECT_FALSE(overflow);
    EXPECT_EQ(moneyColumnDigits(QStringLiteral("-5")), QStringLiteral("-500"));
    EXPECT_EQ(moneyColumnDigits(QStringLiteral("0")), QStringLiteral("000"));
    EXPECT_EQ(moneyColumnDigits(QStringLiteral("12abc")), QString());
    // Eleven digits is the most that fits; 1000000000 would need twelve with its two decimals and
    // counts as overflow.
    EXPECT_EQ(moneyColumnDigits(QStringLiteral("999999999.99"), &overflow), QStringLiteral("99999999999"));
    EXPECT_FALSE(overflow);
    moneyColumnDigits(QStringLiteral("1000000000"), &overflow);
    EXPECT_TRUE(overflow);
    moneyColumnDigits(QStringLiteral("1e20"), &overflow);
    EXPECT_TRUE(overflow);
}

// A 3 x 2 sheet of borderless cells painted on white.
QImage paintSheet(bool printing, const QString &text = QString(), TCellType type = IsText, int merge = 0)
{
    LayoutBuilder b(320, 120, 10, 0, 0);
    for (int l = 0; l < 2; ++l) {
        CellSpec c = textCell(text, 100);
        c.borders = false;
        c.type = type;
        b.line(QString(), { c, c, c });
    }
    if (merge)
        b.merge(0, 0, 1, 0);
    ReportLayout layout = b.take();
    QImage image(320, 120, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it has to be filled before anything is counted.
    image.fill(Qt::white);
    QPainter painter(&image);
    for (const auto &line : layout.lines)
        for (const TReportCell *cell : std::as_const(line->Cells))
            PaintCell(painter, *cell, printing);
    return image;
}

// Counts exact matches only, so it suits flat colours such as white paper and grey guides; the
// softened edges of text would be missed.
int countColour(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// The grey guide lines around borderless cells belong to the design view. Printing the same empty
// sheet must leave all 38,400 pixels white.
TEST(CellPainterTest, GuidesOnlyOnTheDesignScreen)
{
    EXPECT_EQ(countColour(paintSheet(true), qRgb(255, 255, 255)), 320 * 120);
    const QImage design = paintSheet(false);
    EXPECT_GT(countColour(design, qRgb(192, 192, 192)), 100);
    // A merged sheet shows no guide across the merged area.
    const QImage merged = paintSheet(false, QString(), IsText, 1);
    const int y = merged.height() > 0 ? 0 : 0;
    Q_UNUSED(y);
    EXPECT_LT(countColour(merged, qRgb(192, 192, 192)), countColour(design, qRgb(192, 192, 192)));
}

// One borderless cell of the given width with the text, right-aligned, painted on white.
QImage paintOneCell(const QString &text, int width, int fontHeight = -16)
{
    // Leaves room for three lines of the font: the default of -16 gives 48 pixels and -40 gives
    // 120, so text that wraps would still show in the picture.
    const int height = qMax(40, -3 * fontHeight);
    LayoutBuilder b(width + 20, height, 10, 0, 0);
    CellSpec c = textCell(text, width, 2);
    c.borders = false;
    c.fontHeight = fontHeight;
    b.line(QString(), { c });
    ReportLayout layout = b.take();
    QImage image(width + 20, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintCell(painter, *layout.lines[0]->Cells[0], true);
    return image;
}

// The runs of ink from left to right: one per glyph where glyphs stand apart (the ones of 1111).
int inkRuns(const QImage &image)
{
    int runs = 0;
    bool inInk = false;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 160;
        // Adds one where a column with ink follows a column without. Glyphs that touch or overlap
        // in a column count as one run, so the tests use a figure with clear gaps or allow for
        // some loss.
        runs += ink && !inInk;
        inInk = ink;
    }
    return runs;
}

// A figure that does not fit is narrowed, not cut or wrapped. The wide cell comes first to prove
// that the ten glyphs of 1111111.11 can be told apart in this font.
TEST(CellPainterTest, ANumberTooWideForItsCellIsDrawnWholeOnOneLine)
{
    const QString figure = QStringLiteral("1111111.11");
    const QFont font = fontForLogFont(LogFont());
    const int needed = measureTextWidth(font, figure) + 4; // the cell's margins
    const QImage whole = paintOneCell(figure, needed + 20);
    ASSERT_EQ(inkRuns(whole), 10);
    // One digit too narrow: every glyph still there, narrowed, on the one line.
    const QImage narrow = paintOneCell(figure, needed - measureTextWidth(font, QStringLiteral("1")));
    EXPECT_EQ(inkRuns(narrow), 10);
    int inkRows = 0;
    for (int y = 0; y < narrow.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < narrow.width() && !ink; ++x)
            ink = qGray(narrow.pixel(x, y)) < 160;
        inkRows += ink;
    }
    // A second line of digits would bring the inked rows above the font's pixel size.
    EXPECT_LT(inkRows, font.pixelSize()) << "one line of digits";
}

// A line of fixed height holds one line of text: a figure after its word stays on the word's
// line (narrowed when need be) rather than wrap below it out of sight.
TEST(CellPainterTest, AFigureAfterItsWordStaysInAFixedLine)
{
    const QString total = QStringLiteral("合计 -12,345.67");
    const QFont font = fontForLogFont(LogFont());
    const int needed = measureTextWidth(font, total) + 4;
    // Counts the word's own runs by painting it alone in the same font, because how many parts its
    // characters fall into depends on the font.
    const int word = inkRuns([&] {
        QImage image(200, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPoint(5, 25), QStringLiteral("合计"));
        return image;
    }());
    // One width with room to spare and one short by a digit, so the figure is tried both at full
    // size and narrowed.
    for (const int width : { needed + 10, needed - measureTextWidth(font, QStringLiteral("1")) }) {
        LayoutBuilder b(width + 20, 40, 10, 0, 0);
        CellSpec c = textCell(total, width, 0);
        c.borders = false;
        b.line(QString(), { c });
        ReportLayout layout = b.take();
        TReportLine &line = *layout.lines[0];
        line.FixedHeight = true;
        // FixedHeight was set after the builder had finished, so the cell, then the line, then its
        // rectangle are worked out again before painting.
        line.Cells[0]->CalcMinCellHeight();
        line.CalcLineHeight();
        line.GetLineRect();
        QImage image(width + 20, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            PaintCell(painter, *line.Cells[0], true);
        }
        // The word's glyphs and the figure's ten ("-", "1", "2", ",", ...) beside them.
        EXPECT_GE(inkRuns(image), word + 8) << width;
    }
}

// Narrowed beyond reading, a figure is marked as too wide rather than squeezed into a smudge.
TEST(CellPainterTest, AFigureNarrowedBeyondReadingIsMarked)
{
    const QString figure = QStringLiteral("-98,765,432,109.87");
    // Big enough for the figure reader to tell one "#" from the next.
    LogFont big;
    big.height = -40;
    const QFont font = fontForLogFont(big);
    const int needed = measureTextWidth(font, figure) + 4; // the cell's margins
    const struct
    {
        double share; // of the width the figure needs
        bool marked;
    } cases[] = { { 1.0, false }, { 0.75, false }, { 0.6, true }, { 0.3, true } };
    for (const auto &c : cases) {
        const int width = int(needed * c.share);
        const QImage image = paintOneCell(figure, width, big.height);
        const QString read = testsupport::readFigure(image, image.rect(), font);
        if (c.marked) {
            // An empty reading would pass the next check as 0 equals 0, so it is ruled out first.
            EXPECT_FALSE(read.isEmpty()) << c.share;
            EXPECT_EQ(read.count(u'#'), read.size()) << c.share << ": " << read.toStdString();
        } else {
            // Every glyph of the figure, narrowed as need be.
            EXPECT_EQ(inkRuns(image), figure.size()) << c.share;
        }
    }
}

// The rows from the highest to the lowest ink of a picture, 0 for none.
int inkHeight(const QImage &image)
{
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                top = top < 0 ? y : top;
                bottom = y;
                // One dark pixel settles a row, so the search moves to the next one.
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

// A line of fixed height shows its text's descenders and the bottoms of its digits, as a line
// that grows with its text does: the cell has the room, though its text box is only as tall
// as the font's size.
TEST(CellPainterTest, AFixedLineShowsTheBottomsOfItsGlyphs)
{
    for (const QString &text : { QStringLiteral("gjpqy"), QStringLiteral("合计 1,234.56"), QStringLiteral("(3,689)") }) {
        int heights[2] = { 0, 0 };
        for (const bool fixed : { false, true }) {
            LayoutBuilder b(220, 60, 10, 0, 0);
            CellSpec c = textCell(text, 200, 0);
            c.borders = false;
            b.line(QString(), { c });
            ReportLayout layout = b.take();
            TReportLine &line = *layout.lines[0];
            line.FixedHeight = fixed;
            // Both lines get the same 40 pixels of cell height, so a difference can only come from
            // the fixed setting.
            line.Cells[0]->CellDragHeight = 40;
            line.Cells[0]->CalcMinCellHeight();
            line.CalcLineHeight();
            line.GetLineRect();
            QImage image(220, 60, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                PaintCell(painter, *line.Cells[0], true);
            }
            // The flag serves as the index: 0 is the growing line, 1 the fixed one.
            heights[fixed] = inkHeight(image);
        }
        // Two blank pictures would have equal heights, so the growing line must show ink first.
        ASSERT_GT(heights[0], 0) << text.toStdString();
        EXPECT_EQ(heights[1], heights[0]) << text.toStdString();
    }
}

// Wrapping may break at the space before a figure but not inside it, even when the figure is wider
// than the line, and a sign, currency mark or unit stays attached.
TEST(TextMetricsTest, NumbersNeverBreakWordsDo)
{
    const QFont font = fontForLogFont(LogFont());
    struct Case
    {
        const char *text;
        int width;
        // A null pointer means that some break is expected but not where, since that depends on
        // the font's widths.
        const char *wrapped;
    };
    const Case cases[] = {
        { "1499.00", 30, "1499.00" },
        { "-1,499.00", 30, "-1,499.00" },
        { "12.345kg", 20, "12.345kg" },
        { "¥5.40", 20, "¥5.40" },
        { "    5.40", 34, "5.40" }, // the padding goes, the figure stays
        { "15%", 10, "15%" },
        { "合计 12345.67", 40, "合计\n12345.67" },
        { "ABCDEFGHIJ", 40, nullptr }, // a word alone wider than the line still breaks
    };
    for (const Case &c : cases) {
        const QString wrapped = wrapCellText(font, c.width, QString::fromUtf8(c.text));
        if (c.wrapped)
            EXPECT_EQ(wrapped.toStdString(), c.wrapped) << c.text;
        else
            EXPECT_GT(wrapped.count(u'\n'), 0) << c.text;
    }
    // Signs, thousands separators, times, dates and long digit codes count as figures. Text
    // containing letters does not, and neither does an empty string.
    for (const char *figure : { "1,499.00", "-0.5", "12:30", "2026-01-02", "6901234567890", "+3" })
        EXPECT_TRUE(isFigure(QString::fromLatin1(figure))) << figure;
    for (const char *text : { "B0001", "abc", "1.2.3 kg", "", "Coca-Cola" })
        EXPECT_FALSE(isFigure(QString::fromLatin1(text))) << text;
}

// Feeds the painter a letter in a bar code, too few digits, and amounts beyond the money columns.
// Such input can come from the data, so it must not throw while a page is being painted.
TEST(CellPainterTest, BadBarCodesShowTheErrorTextAndNothingThrows)
{
    EXPECT_NO_THROW(paintSheet(true, QStringLiteral("12A"), IsBarCode));
    EXPECT_NO_THROW(paintSheet(true, QStringLiteral("123"), IsBarCode));
    EXPECT_NO_THROW(paintSheet(true, QStringLiteral("1e30"), IsMoney));
    EXPECT_NO_THROW(paintSheet(true, QStringLiteral("9999999999999"), IsMoney));
    const QImage bad = paintSheet(true, QStringLiteral("12A"), IsBarCode);
    EXPECT_GT(320 * 120 - countColour(bad, qRgb(255, 255, 255)), 50); // 错码12A is written
}

} // namespace

namespace {

// Saving pictures needs neither a PDF name nor a printer. The three rows fit on one page, so the
// folder must hold exactly 1.Bmp, and the job's page files are gone afterwards.
TEST(PrintingTest, SaveToBitmapWritesOnePicturePerPage)
{
    SaleTable sale(3);
    QTemporaryDir dir;
    TVantrelReportStyle engine;
    engine.setLayout(makeReceiptLayout());
    engine.SetDataSource(&sale.source);
    engine.SaveToBitmap(dir.path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({ QStringLiteral("1.Bmp") }));
    const QImage page(dir.filePath(QStringLiteral("1.Bmp")));
    // The width is again the 80 mm paper at 96 dpi, 302.4 rounded to 302.
    EXPECT_EQ(page.size(), QSize(302, 1123));
    EXPECT_TRUE(engine.tempFilePath(1).isEmpty());
}

} // namespace
