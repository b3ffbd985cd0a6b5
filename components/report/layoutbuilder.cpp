/*
 * Assembles a ReportLayout line by line and uses that to make the receipt. The cell helpers fill a
 * CellSpec, line() turns a list of them into a TReportLine with cells placed side by side, and
 * merge() joins cells of lines already added. Vertical positions stay open until take(), which
 * places the lines and moves the layout out, so it has to be the last call on a builder. The field
 * and variable lists are not the builder's work: makeReceiptLayout() adds them to the layout it
 * has taken.
 */
#include "components/report/layoutbuilder.h"

namespace report {

CellSpec textCell(const QString &text, int width, int align)
{
    CellSpec c;
    c.text = text;
    c.width = width;
    c.horzAlign = align;
    return c;
}

namespace {

// A data cell: its text is the source in brackets.
CellSpec bracketCell(char kind, const QString &name, int width, int align)
{
    // The source is stored twice: D.NAME gives the text [D.NAME] and the bare name D.NAME, while
    // the kind tells which sort of source it is.
    CellSpec c;
    c.text = u'[' + name + u']';
    c.kind = kind;
    c.name = name;
    c.width = width;
    c.horzAlign = align;
    return c;
}

} // namespace

// Only the prefix M. selects kind 'M'; any other name, even one without a prefix, becomes 'D'. The
// prefix stays part of the name.
CellSpec fieldCell(const QString &field, int width, int align)
{
    return bracketCell(field.startsWith(QStringLiteral("M.")) ? 'M' : 'D', field, width, align);
}

CellSpec varCell(const QString &name, int width, int align)
{
    return bracketCell('`', name, width, align);
}

CellSpec sumCell(const QString &expression, int width, int align)
{
    return bracketCell('&', expression, width, align);
}

LayoutBuilder::LayoutBuilder(int pageWidth, int pageHeight, int margin, int paperWidth, int paperLength)
{
    m_layout.paperSize = 256;
    m_layout.paperWidth = paperWidth;
    m_layout.paperLength = paperLength;
    m_layout.pageWidth = pageWidth;
    m_layout.pageHeight = pageHeight;
    m_layout.leftMargin = m_layout.topMargin = m_layout.rightMargin = m_layout.bottomMargin = margin;
    // Converts pixels at 96 dpi to whole millimetres: a margin of 15 gives 3.97, rounded to 4.
    const int mm = qRound(margin * 25.4 / 96);
    m_layout.leftMarginMm = m_layout.topMarginMm = m_layout.rightMarginMm = m_layout.bottomMarginMm = mm;
    // So high a row count stands until dataLine() replaces it.
    m_layout.DataLine = 1000000;
    m_layout.TablePerPage = 1;
}

LayoutBuilder &LayoutBuilder::dataLine(int rows, bool newTable)
{
    m_layout.DataLine = rows;
    m_layout.NewTable = newTable;
    return *this;
}

LayoutBuilder &LayoutBuilder::tablePerPage(int tables)
{
    m_layout.TablePerPage = tables;
    return *this;
}

LayoutBuilder &LayoutBuilder::rowColours(ColorRef odd, ColorRef even)
{
    m_layout.colour1 = odd;
    m_layout.colour2 = even;
    return *this;
}

// Appends one line below those already added. Its index is the number of lines before it, which is
// also the number merge() expects.
LayoutBuilder &LayoutBuilder::line(const QString &band, const QList<CellSpec> &cells, const QString &printProperty)
{
    auto line = std::make_unique<TReportLine>();
    line->BandProPerty = band;
    line->BandPrintProPerty = printProperty;
    line->LineIndex = int(m_layout.lines.size());
    int left = m_layout.leftMargin;
    for (const CellSpec &spec : cells) {
        auto *cell = new TReportCell;
        // The pointer stays valid when the line is moved into the layout below, since only the
        // unique_ptr moves and not the line it holds.
        cell->OwnerLine = line.get();
        cell->CellIndex = int(line->Cells.size());
        cell->CellLeft = left;
        // The next cell starts after the widened cell, not after the requested width: a width of 4
        // takes 10 pixels and pushes the cells to its right 6 further.
        cell->CellWidth = qMax(10, spec.width);
        left += cell->CellWidth;
        cell->CellText = spec.text;
        cell->SourceKind = spec.kind;
        cell->SourceName = spec.name;
        cell->CellType = spec.type;
        cell->HorzAlign = spec.horzAlign;
        cell->LeftLine = cell->TopLine = cell->RightLine = cell->BottomLine = spec.borders;
        cell->UpperMoney = spec.upperMoney;
        cell->BarModuleWidth = spec.barModuleWidth;
        cell->DisplayFormat = spec.displayFormat;
        cell->logFont.height = spec.fontHeight;
        cell->BackGroundColor = spec.background;
        line->Cells.append(cell);
    }
    // Heights are calculated last, when each cell has its text, width and font; the cells go first
    // and the line follows.
    for (TReportCell *cell : std::as_const(line->Cells))
        cell->CalcMinCellHeight();
    line->CalcLineHeight();
    m_layout.lines.push_back(std::move(line));
    return *this;
}

// All four numbers count from 0 and are not checked here, so both lines must have been added
// before. Only the owner's minimum height is recalculated at this point; the line heights follow
// in take().
LayoutBuilder &LayoutBuilder::merge(int line, int cell, int ownedLine, int ownedCell)
{
    TReportCell *owner = m_layout.lines[size_t(line)]->Cells[cell];
    owner->AddOwnedCell(m_layout.lines[size_t(ownedLine)]->Cells[ownedCell]);
    owner->CalcMinCellHeight();
    return *this;
}

ReportLayout LayoutBuilder::take()
{
    // Tops, rectangles and indexes as a saved layout holds them.
    int top = m_layout.topMargin;
    // Each line starts where the one above it ends: with a top margin of 15 and heights of 20 and
    // 30, the tops are 15 and 35, and a third line would start at 65. The height is calculated
    // again because merge() may have changed a cell since line() did it.
    for (size_t i = 0; i < m_layout.lines.size(); ++i) {
        TReportLine &line = *m_layout.lines[i];
        line.CalcLineHeight();
        line.LineIndex = int(i);
        line.LineTop = top;
        top += line.GetLineHeight();
    }
    // A separate pass, so that every line has its top and height before the first rectangle is
    // worked out.
    for (auto &line : m_layout.lines)
        line->GetLineRect();
    return std::move(m_layout);
}

// In every row the cell widths add up to 272, which is the page width of 302 less a margin of 15
// on either side. Anyone who widens a cell has to take the same amount from its neighbours, or the
// row runs into the right margin.
ReportLayout makeReceiptLayout()
{
    // 80 mm roll paper: 72 mm printable, 272 pixels at 96 dpi.
    LayoutBuilder b(302, 1123, 15, 800, 2970);
    // Works on a copy of the spec and turns off the borders that a CellSpec has by default.
    auto plain = [](CellSpec c) {
        c.borders = false;
        return c;
    };
    CellSpec title = plain(textCell(QStringLiteral("欢迎光临"), 272, 1));
    title.fontHeight = -22;
    b.line(QStringLiteral("标题"), { title });
    b.line(QString(), { plain(textCell(QStringLiteral("单号:"), 46)), plain(varCell(QStringLiteral("VarBillNo"), 80)),
                          plain(textCell(QStringLiteral("收银员:"), 60)),
                          plain(varCell(QStringLiteral("VarOperator"), 86)) });
    b.line(QString(), { plain(textCell(QStringLiteral("时间:"), 46)),
                          plain(varCell(QStringLiteral("VarDateTime"), 226)) });
    // The table in a smaller face: price and amount have room for 99,999.99 and the quantity
    // for a weighed 12.345, and six characters of a name still go on a line.
    const int nameWidth = 92, qtyWidth = 48, priceWidth = 66, amountWidth = 66;
    auto table = [&plain](CellSpec c) {
        c.fontHeight = -14;
        return plain(c);
    };
    // The headings use the same width constants as the data cells below, which keeps each heading
    // over its column.
    CellSpec head[] = { table(textCell(QStringLiteral("品名"), nameWidth)),
        table(textCell(QStringLiteral("数量"), qtyWidth, 2)), table(textCell(QStringLiteral("单价"), priceWidth, 2)),
        table(textCell(QStringLiteral("金额"), amountWidth, 2)) };
    b.line(QStringLiteral("页首"), { head[0], head[1], head[2], head[3] });
    // The amount with two decimals; price and a weighed quantity keep the decimals the bill
    // stores (2.8405, 0.375 kg), as the line ticket prints them.
    auto withFormat = [&table](CellSpec c, const QString &format) {
        c.displayFormat = format;
        return table(c);
    };
    auto twoDecimals = [&withFormat](CellSpec c) { return withFormat(c, QStringLiteral("0.00")); };
    b.line(QStringLiteral("内容"), { table(fieldCell(QStringLiteral("D.NAME"), nameWidth)),
                                       withFormat(fieldCell(QStringLiteral("D.UNITQTY"), qtyWidth, 2), QStringLiteral("0.00##")),
                                       withFormat(fieldCell(QStringLiteral("D.UNITPRICE"), priceWidth, 2), QStringLiteral("0.00##")),
                                       twoDecimals(fieldCell(QStringLiteral("D.MoneySum"), amountWidth, 2)) });
    // A bill's total quantity of weighed goods runs to 12345.6789: it takes the room the
    // label leaves, and the total amount stays under the price and amount columns.
    const int totalLabelWidth = 46;
    // The middle cell gets 92 + 48 - 46 = 94 pixels, so the sum begins at 140, exactly where the
    // price column begins, and takes 66 + 66 = 132.
    b.line(QStringLiteral("总结"), { plain(textCell(QStringLiteral("合计:"), totalLabelWidth)),
                                       plain(varCell(QStringLiteral("VarTotal_sp"), nameWidth + qtyWidth - totalLabelWidth, 2)),
                                       plain(sumCell(QStringLiteral("求和(D.MoneySum)"), priceWidth + amountWidth)) });
    // The same sum as in the row above, this time with upperMoney set and with alignment 0 in
    // place of the 2 that sumCell() uses by default.
    CellSpec capital = plain(sumCell(QStringLiteral("求和(D.MoneySum)"), 226, 0));
    capital.upperMoney = true;
    b.line(QStringLiteral("总结"), { plain(textCell(QStringLiteral("大写:"), 46)), capital });
    b.line(QStringLiteral("总结"), { plain(textCell(QStringLiteral("应收:"), 46)),
                                       plain(varCell(QStringLiteral("VarD_cash"), 90, 2)),
                                       plain(textCell(QStringLiteral("实收:"), 46)),
                                       plain(varCell(QStringLiteral("VarRealmoney_count"), 90, 2)) });
    // The first cell is a variable too, in the 46 pixels that the row above gives to a fixed
    // label.
    b.line(QStringLiteral("总结"), { plain(varCell(QStringLiteral("VarBack"), 46)),
                                       plain(varCell(QStringLiteral("VarBack_cash"), 90, 2)),
                                       plain(varCell(QStringLiteral("VarTotal_count"), 136)) });
    b.line(QStringLiteral("总结"), { plain(varCell(QStringLiteral("VarDiscounValue"), 136)),
                                       plain(varCell(QStringLiteral("VarEmpCode"), 136)) });
    b.line(QStringLiteral("总结"), { plain(varCell(QStringLiteral("VarVIPCode"), 136)),
                                       plain(varCell(QStringLiteral("VarVIPName"), 136)) });
    b.line(QStringLiteral("总结"), { plain(varCell(QStringLiteral("VarVIPCurrAmount"), 136)),
                                       plain(varCell(QStringLiteral("VIPStoreMoney"), 136)) });
    b.line(QStringLiteral("总结"), { plain(textCell(QStringLiteral("机号:"), 46)),
                                       plain(varCell(QStringLiteral("VarComputerNoNo"), 90)),
                                       plain(textCell(QStringLiteral("谢谢惠顾"), 136, 2)) });
    ReportLayout layout = b.take();
    // These are the fields the layout offers, not just those it prints: D.SEQU, D.CODE and
    // D.UNITNAME appear in no line above.
    layout.fields = {
        { QStringLiteral("序号"), QStringLiteral("D.SEQU"), false },
        { QStringLiteral("编码"), QStringLiteral("D.CODE"), false },
        { QStringLiteral("品名"), QStringLiteral("D.NAME"), false },
        { QStringLiteral("单位"), QStringLiteral("D.UNITNAME"), false },
        { QStringLiteral("数量"), QStringLiteral("D.UNITQTY"), false },
        { QStringLiteral("单价"), QStringLiteral("D.UNITPRICE"), false },
        { QStringLiteral("金额"), QStringLiteral("D.MoneySum"), false },
    };
    // Lists each variable used in the lines above, with its name in both text members. A variable
    // added to a line belongs here as well.
    for (const char *name : { "VarDateTime", "VarComputerNoNo", "VarBillNo", "VarOperator", "VarTotal_sp",
             "VarD_cash", "VarVIPCode", "VarVIPName", "VarVIPCurrAmount", "VIPStoreMoney", "VarEmpCode",
             "VarTotal_count", "VarDiscounValue", "VarRealmoney_count", "VarBack", "VarBack_cash" })
        layout.vars.append({ QString::fromLatin1(name), QString::fromLatin1(name), false });
    return layout;
}

} // namespace report
