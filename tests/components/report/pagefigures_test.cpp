// A prepared page draws each text by where it came from, read back from the page's picture as
// a person reads it: a text field's code of digits is a text (whole, narrowed, broken over
// lines or cut with the mark, never "#"); a number field's value, in its display format with
// its words and units, is a figure (whole, narrowed, or "#", never some of its digits).

#include "components/report/layoutbuilder.h"
#include "components/report/reportcell.h"
#include "components/report/reportline.h"
#include "components/report/reportstyle.h"
#include "components/report/textmetrics.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"
#include "platform/text/floatformat.h"
#include "support/figurereader.h"
#include "support/pdfpicture.h"

#include <QFontMetrics>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace report;

namespace pagefigures {

constexpr int FontHeight = -40; // big enough for the figure reader
constexpr int Margin = 10;
const QString BillNo = QStringLiteral("26121601001010010001");

using testsupport::Band;
using testsupport::inkBands;

// One data row of a bill: its number (a text field), a filled neighbour, and an amount (a
// number field in `format`), the first and last cells `codeWidth` and `amountWidth` wide.
// Each line of the first and of the last cell as read from page 1's picture.
struct PrintedRow
{
    QStringList code;
    QStringList amount;
    QStringList messages;
};

// `codeVar`: the first cell shows the variable VarCode (the bill number, of that kind), not the field.
PrintedRow printRow(int codeWidth, int amountWidth, double amount, const QString &format, bool fixedLine,
    std::optional<CellTextKind> codeVar = std::nullopt)
{
    platform::MemDataSet data;
    data.addField(QStringLiteral("BILLNO"), platform::ftString, 30);
    data.addField(QStringLiteral("NAME"), platform::ftString, 30);
    data.addField(QStringLiteral("AMOUNT"), platform::ftFloat);
    data.CreateDataSet();
    data.AppendRecord({ BillNo, QStringLiteral("矿泉水"), amount });
    data.First();
    platform::DataSource source(&data);

    const int nameWidth = 150;
    LayoutBuilder b(2 * Margin + codeWidth + nameWidth + amountWidth, 400, Margin, 0, 0);
    CellSpec code = codeVar ? varCell(QStringLiteral("VarCode"), codeWidth) : fieldCell(QStringLiteral("D.BILLNO"), codeWidth);
    CellSpec name = fieldCell(QStringLiteral("D.NAME"), nameWidth);
    CellSpec money = fieldCell(QStringLiteral("D.AMOUNT"), amountWidth, 2);
    money.displayFormat = format;
    for (CellSpec *c : { &code, &name, &money }) {
        c->borders = false;
        c->fontHeight = FontHeight;
    }
    b.line(QStringLiteral("内容"), { code, name, money });
    ReportLayout layout = b.take();
    // A fixed line is one line of the text high, as a designer sizes it.
    TReportLine &line = *layout.lines[0];
    line.FixedHeight = fixedLine;
    LogFont big;
    big.height = FontHeight;
    const QFont font = fontForLogFont(big);
    for (TReportCell *cell : std::as_const(line.Cells)) {
        cell->CellDragHeight = fixedLine ? QFontMetrics(font).height() + 8 : 0;
        cell->CalcMinCellHeight();
    }
    line.CalcLineHeight();
    line.GetLineRect();

    PrintedRow row;
    QTemporaryDir dir;
    TVantrelReportStyle engine;
    engine.OnMessage = [&](const QString &text, const QString &) { row.messages.append(text); };
    engine.setLayout(std::move(layout));
    engine.SetDataSource(&source);
    if (codeVar)
        engine.SetVarValue(QStringLiteral("VarCode"), BillNo, *codeVar);
    engine.SaveToBitmap(dir.path());
    const QImage page(dir.filePath(QStringLiteral("1.Bmp")));
    if (page.isNull()) {
        ADD_FAILURE() << "no page picture";
        return row;
    }
    const auto read = [&](int x0, int x1) {
        QStringList lines;
        for (const Band &band : inkBands(page, x0, x1))
            lines.append(testsupport::readFigure(page, QRect(x0, band.top - 4, x1 - x0, band.bottom - band.top + 8), font));
        return lines;
    };
    row.code = read(Margin, Margin + codeWidth);
    const int amountLeft = Margin + codeWidth + nameWidth;
    row.amount = read(amountLeft, amountLeft + amountWidth);
    return row;
}

int widthOf(const QString &text)
{
    LogFont big;
    big.height = FontHeight;
    return measureTextWidth(fontForLogFont(big), text) + 4; // the cell's margins
}

// A bill number in a text field is a code: never the too-wide mark, and where it is not
// drawn whole the reader is told it goes on.
TEST(PageFigures, ACodeOfDigitsIsDrawnAsATextNeverMarkedAsTooWide)
{
    enum class Shown { Whole, TwoLines, Cut };
    using enum Shown;
    const int need = widthOf(BillNo);
    const struct
    {
        const char *name;
        double share; // of the width the code needs
        bool fixedLine;
        Shown shown;
    } cases[] = {
        { "fits", 1.05, false, Whole },
        { "narrowed", 0.8, false, Whole },
        { "narrowed in a fixed line", 0.8, true, Whole },
        { "broken over two lines", 0.55, false, TwoLines },
        { "cut in a fixed line", 0.55, true, Cut },
    };
    for (const auto &c : cases) {
        const PrintedRow row = printRow(int(need * c.share), 200, 1.5, QStringLiteral("0.00"), c.fixedLine);
        EXPECT_TRUE(row.messages.isEmpty()) << c.name << ": " << row.messages.join(u'\n').toStdString();
        const QString all = row.code.join(u'|');
        EXPECT_FALSE(all.contains(u'#')) << c.name << ": " << all.toStdString();
        switch (c.shown) {
        case Whole:
            EXPECT_EQ(all, BillNo) << c.name;
            break;
        case TwoLines:
            ASSERT_EQ(row.code.size(), 2) << c.name << ": " << all.toStdString();
            EXPECT_EQ(row.code.join(QString()), BillNo) << c.name;
            break;
        case Cut: {
            // Whole digits from the code's start, then the mark (no digit the reader knows).
            ASSERT_EQ(row.code.size(), 1) << c.name << ": " << all.toStdString();
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d{8,})\\?$")).match(all);
            ASSERT_TRUE(m.hasMatch()) << c.name << ": " << all.toStdString();
            EXPECT_TRUE(BillNo.startsWith(m.captured(1))) << c.name << ": " << all.toStdString();
            EXPECT_LT(m.captured(1).size(), BillNo.size()) << c.name;
            break;
        }
        }
    }
}

// A variable the program says holds a code (a bill number, a member's card) is drawn as one:
// cut with the mark in a fixed line too narrow for it, never "#"; one of unknown kind is judged
// by its look, and a code of digits looks like a figure.
TEST(PageFigures, AVariableHoldingACodeIsDrawnAsAText)
{
    const int width = int(widthOf(BillNo) * 0.55);
    const PrintedRow text = printRow(width, 200, 1.5, QStringLiteral("0.00"), true, CellTextKind::Text);
    EXPECT_TRUE(text.messages.isEmpty()) << text.messages.join(u'\n').toStdString();
    ASSERT_EQ(text.code.size(), 1) << text.code.join(u'|').toStdString();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d{8,})\\?$")).match(text.code.first());
    ASSERT_TRUE(m.hasMatch()) << text.code.first().toStdString();
    EXPECT_TRUE(BillNo.startsWith(m.captured(1))) << text.code.first().toStdString();

    const PrintedRow typed = printRow(width, 200, 1.5, QStringLiteral("0.00"), true, CellTextKind::Typed);
    ASSERT_EQ(typed.code.size(), 1) << typed.code.join(u'|').toStdString();
    EXPECT_TRUE(typed.code.first().contains(u'#')) << typed.code.first().toStdString();
}

// An amount a number format wrote, with its unit or its word, is one figure: on one line,
// narrowed, or the mark; never the last digits alone nor broken over lines.
TEST(PageFigures, AFormattedAmountWithItsUnitIsOneFigure)
{
    const struct
    {
        double amount;
        const char *format;
        const char *figure; // what the reader reads of it: 元 and 合计 are no figure characters
    } amounts[] = {
        { 1234567.89, "#,##0.00元", "1,234,567.89" },
        { -9876543210.98, "#,##0.00元", "-9,876,543,210.98" },
        { 137037035.8, "合计#,##0.00", "137,037,035.80" },
    };
    for (const auto &a : amounts) {
        const QString format = QString::fromUtf8(a.format);
        const int need = widthOf(platform::FormatFloat(format, a.amount));
        for (const double share : { 1.05, 0.8, 0.5 }) {
            for (const bool fixedLine : { false, true }) {
                const PrintedRow row = printRow(widthOf(BillNo) + 10, int(need * share), a.amount, format, fixedLine);
                const std::string where = std::string(a.format) + " at " + std::to_string(share)
                    + (fixedLine ? " fixed: " : ": ") + row.amount.join(u'|').toStdString();
                ASSERT_EQ(row.amount.size(), 1) << where;
                QString read = row.amount.first();
                if (share >= 2.0 / 3.0) {
                    EXPECT_EQ(read.remove(u'?'), QLatin1String(a.figure)) << where;
                } else {
                    EXPECT_FALSE(read.isEmpty()) << where;
                    EXPECT_EQ(read, QString(read.size(), u'#')) << where;
                }
            }
        }
    }
}

// Where a big amount's ink lies in the picture of its bordered cell, and what it reads.
struct PlacedFigure
{
    int cellTop = -1; // rows of the cell's top and bottom borders
    int cellBottom = -1;
    QList<Band> ink; // rows with ink between the borders
    QString read;
};

PlacedFigure printBigAmount(int vertAlign, bool fixedLine)
{
    platform::MemDataSet data;
    data.addField(QStringLiteral("AMOUNT"), platform::ftFloat);
    data.CreateDataSet();
    data.AppendRecord({ 1234.5678 });
    data.First();
    platform::DataSource source(&data);

    const int width = 300;
    LayoutBuilder b(2 * Margin + width, 400, Margin, 0, 0);
    CellSpec money = fieldCell(QStringLiteral("D.AMOUNT"), width, 1);
    money.displayFormat = QStringLiteral("0.0000");
    money.fontHeight = FontHeight;
    b.line(QStringLiteral("内容"), { money });
    ReportLayout layout = b.take();
    // Room to spare around one line of the big font, as a designer drags a fixed line.
    TReportLine &line = *layout.lines[0];
    line.FixedHeight = fixedLine;
    LogFont big;
    big.height = FontHeight;
    const QFont font = fontForLogFont(big);
    TReportCell &cell = *line.Cells[0];
    cell.VertAlign = vertAlign;
    cell.CellDragHeight = fixedLine ? QFontMetrics(font).height() + 30 : 0;
    cell.CalcMinCellHeight();
    line.CalcLineHeight();
    line.GetLineRect();

    PlacedFigure placed;
    QTemporaryDir dir;
    TVantrelReportStyle engine;
    engine.setLayout(std::move(layout));
    engine.SetDataSource(&source);
    engine.SaveToBitmap(dir.path());
    const QImage page(dir.filePath(QStringLiteral("1.Bmp")));
    if (page.isNull()) {
        ADD_FAILURE() << "no page picture";
        return placed;
    }
    // The borders are the rows dark across the whole cell.
    const int x0 = Margin + 4;
    const int x1 = Margin + width - 4;
    for (int y = 0; y < page.height(); ++y) {
        bool rule = true;
        for (int x = x0; x < x1 && rule; ++x)
            rule = qGray(page.pixel(x, y)) < 160;
        if (!rule)
            continue;
        if (placed.cellTop < 0)
            placed.cellTop = y;
        placed.cellBottom = y;
    }
    if (placed.cellTop < 0 || placed.cellBottom <= placed.cellTop) {
        ADD_FAILURE() << "no cell borders";
        return placed;
    }
    const QImage inside = page.copy(x0, placed.cellTop + 1, x1 - x0, placed.cellBottom - placed.cellTop - 1);
    for (Band band : inkBands(inside, 0, inside.width())) {
        band.top += placed.cellTop + 1;
        band.bottom += placed.cellTop + 1;
        placed.ink.append(band);
    }
    if (placed.ink.size() == 1)
        placed.read = testsupport::readFigure(page,
            QRect(x0, placed.ink[0].top - 4, x1 - x0, placed.ink[0].bottom - placed.ink[0].top + 8), font);
    return placed;
}

// A line of fixed height taller than its big font places the text by the font's real height:
// centred or at the bottom, every glyph shows whole inside the cell and reads back.
TEST(PageFigures, ABigFontInAFixedLineShowsWholeAsAligned)
{
    const PlacedFigure grown = printBigAmount(1, false);
    ASSERT_EQ(grown.ink.size(), 1);
    ASSERT_EQ(grown.read, QStringLiteral("1234.5678"));
    const int glyphs = grown.ink[0].bottom - grown.ink[0].top; // the figure's whole height

    const struct
    {
        int vertAlign;
        const char *name;
    } cases[] = { { 0, "top" }, { 1, "centred" }, { 2, "bottom" } };
    int lastTop = -1;
    for (const auto &c : cases) {
        const PlacedFigure p = printBigAmount(c.vertAlign, true);
        ASSERT_EQ(p.ink.size(), 1) << c.name;
        const Band &ink = p.ink[0];
        EXPECT_EQ(p.read, QStringLiteral("1234.5678")) << c.name;
        EXPECT_EQ(ink.bottom - ink.top, glyphs) << c.name << ": glyphs cut off";
        EXPECT_GT(ink.top, p.cellTop + 1) << c.name;
        EXPECT_LT(ink.bottom, p.cellBottom) << c.name;
        // Each alignment places the figure lower than the one before, as the designer chose.
        EXPECT_GT(ink.top, lastTop) << c.name;
        lastTop = ink.top;
        if (c.vertAlign == 1) {
            const int above = ink.top - p.cellTop;
            const int below = p.cellBottom - ink.bottom;
            EXPECT_LE(std::abs(above - below), glyphs / 2) << c.name << ": " << above << " above, " << below << " below";
        }
    }
}

} // namespace pagefigures
