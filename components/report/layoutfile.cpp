/*
 * Turns a ReportLayout into little-endian bytes and back, in a .rpt form and a page form that
 * share most of their code. The version word and Form decide which fields are present, so a read
 * function and its write partner must name the same fields in the same order, or everything behind
 * the difference shifts. Reading takes the head values, the cell counts, the cell contents and
 * last the merge links, which the file holds as line and cell positions. Writing turns the merge
 * pointers back into positions through CellPositions.
 */
#include "components/report/layoutfile.h"

#include "platform/filereader.h"
#include "platform/filewriter.h"
#include "platform/text/gbk.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QtEndian>

namespace report {

namespace {

constexpr qint32 MaxLines = 10000;
constexpr qint32 MaxCellsPerLine = 10000;
// Limit for the whole file, needed beside the two above: 10000 lines of 10000 cells would pass
// those and still ask for 100 million cells.
constexpr qint64 MaxCells = 200000;
// Sizes and positions in pixels; far beyond any paper, small enough that sums never overflow.
constexpr qint32 MaxCoordinate = 100000;

[[noreturn]] void damaged(const QString &what)
{
    throw ELayoutFileError(QStringLiteral("报表文件已损坏: %1").arg(what));
}

// A cursor over borrowed bytes. The position moves in take() alone, so its length check covers
// each read; bitmap() also peeks ahead and makes its own check first.
class ByteReader
{
public:
    explicit ByteReader(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }
    // m_bytes is a reference, so a temporary would be gone before the first read. Deleting this
    // overload makes passing one a compile error; a named array must outlive the reader.
    explicit ByteReader(QByteArray &&) = delete;
    const char *take(qsizetype n)
    {
        // Compares with what is left instead of adding n to m_pos, so a huge n cannot overflow the
        // sum. With 10 bytes and m_pos 8, take(2) passes and take(3) is refused.
        if (n < 0 || m_bytes.size() - m_pos < n)
            damaged(QStringLiteral("文件提前结束"));
        const char *p = m_bytes.constData() + m_pos;
        m_pos += n;
        return p;
    }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2)); }
    qint32 i32() { return qFromLittleEndian<qint32>(take(4)); }
    qint32 coordinate(const char *what)
    {
        const qint32 v = i32();
        if (v < -MaxCoordinate || v > MaxCoordinate)
            damaged(QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(v));
        return v;
    }
    bool flag() { return *take(1) != 0; }
    char byte() { return *take(1); }
    QString text()
    {
        const qint32 n = i32();
        if (n < 0 || n > MaxTextBytes)
            damaged(QStringLiteral("文字长度 %1").arg(n));
        return platform::fromGbk(take(n), n);
    }
    // A page file is ours alone: its texts are UTF-8 of any length, so a filled
    // cell prints every character it was given.
    QString pageText()
    {
        // No upper limit of its own: take() refuses a length that runs past the end of the data.
        const qint32 n = i32();
        if (n < 0)
            damaged(QStringLiteral("文字长度 %1").arg(n));
        return QString::fromUtf8(take(n), n);
    }
    IntRect rect()
    {
        IntRect r;
        r.left = coordinate("rect");
        r.top = coordinate("rect");
        r.right = coordinate("rect");
        r.bottom = coordinate("rect");
        return r;
    }
    QByteArray bitmap()
    {
        // A BMP file says its own length in its header.
        const char *head = m_bytes.constData() + m_pos;
        if (m_bytes.size() - m_pos < 14 || head[0] != 'B' || head[1] != 'M')
            damaged(QStringLiteral("图片数据"));
        const quint32 size = qFromLittleEndian<quint32>(head + 2);
        // The stated size includes the 14 header bytes. The header was only peeked at, so take()
        // below still starts at the B and returns the picture file whole.
        if (size < 14 || size > quint32(m_bytes.size() - m_pos))
            damaged(QStringLiteral("图片长度"));
        return QByteArray(take(qsizetype(size)), qsizetype(size));
    }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

class ByteWriter
{
public:
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_out.append(b, 2);
    }
    void i32(qint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_out.append(b, 4);
    }
    void flag(bool v) { m_out.append(char(v ? 1 : 0)); }
    void byte(char v) { m_out.append(v); }
    void text(const QString &value)
    {
        const platform::GbkBytes gbk = platform::toGbkOrRefuse(value);
        if (!gbk.ok())
            throw ELayoutFileError(gbk.refusal(QStringLiteral("报表文件")));
        const QByteArray &bytes = gbk.bytes;
        // The limit counts encoded bytes, as the reader does, not characters. At two bytes each in
        // GBK, 2500 Chinese characters just fit and 2501 are refused.
        if (bytes.size() > MaxTextBytes)
            throw ELayoutFileError(QStringLiteral("文字超过%1字节, 无法保存: %2").arg(MaxTextBytes).arg(value.left(20)));
        i32(qint32(bytes.size()));
        m_out.append(bytes);
    }
    void pageText(const QString &value)
    {
        const QByteArray bytes = value.toUtf8();
        i32(qint32(bytes.size()));
        m_out.append(bytes);
    }
    void rect(const IntRect &r)
    {
        i32(r.left);
        i32(r.top);
        i32(r.right);
        i32(r.bottom);
    }
    void raw(const QByteArray &bytes) { m_out.append(bytes); }
    QByteArray result() const { return m_out; }

private:
    QByteArray m_out;
};

enum class Form { Rpt, Page };

// The merge links of one cell as the file names them, by line and cell number. They wait here
// until all lines are read, since a link may point forwards.
struct PendingLinks
{
    struct Pos
    {
        qint32 line;
        qint32 cell;
    };
    TReportCell *cell;
    Pos owner;
    QList<Pos> owned;
};

// Needs layout.version to be set already. Pixel values go through coordinate() and its limit,
// while paper sizes and millimetre margins are taken as stored.
void readHeadValues(ByteReader &in, ReportLayout &layout, Form form, qint32 previousOrientation)
{
    in.i32(); // the zoom is not kept: layouts always load at 100 percent
    layout.scale = 100;
    if (form == Form::Rpt) {
        layout.paperSize = in.i32();
        layout.paperWidth = in.i32();
        layout.paperLength = in.i32();
        // 0xAA55 is the one accepted version without an orientation; the caller's value stands in
        // for it.
        layout.orientation = layout.version >= 0xAA56 ? in.i32() : previousOrientation;
    }
    layout.pageWidth = in.coordinate("pageWidth");
    layout.pageHeight = in.coordinate("pageHeight");
    layout.leftMargin = in.coordinate("leftMargin");
    layout.topMargin = in.coordinate("topMargin");
    layout.rightMargin = in.coordinate("rightMargin");
    layout.bottomMargin = in.coordinate("bottomMargin");
    layout.leftMarginMm = in.i32();
    layout.topMarginMm = in.i32();
    layout.rightMarginMm = in.i32();
    layout.bottomMarginMm = in.i32();
    layout.NewTable = in.flag();
    layout.DataLine = in.i32();
    if (form == Form::Rpt && layout.version >= 0xAA5D) {
        layout.colour1 = ColorRef(in.i32());
        layout.colour2 = ColorRef(in.i32());
    } else {
        layout.colour1 = White;
        layout.colour2 = White;
    }
    layout.TablePerPage = in.i32();
}

// Fills one placeholder cell and leaves its merge positions in links. Members the version lacks
// keep the value the cell was created with, except CellType, which is set to IsText.
void readCell(ByteReader &in, TReportCell &cell, quint16 version, Form form, PendingLinks &links)
{
    in.i32(); // the margin is always one pixel, whatever was stored
    cell.LeftMargin = 1;
    cell.CellIndex = in.i32();
    cell.CellLeft = in.coordinate("CellLeft");
    cell.CellWidth = in.coordinate("CellWidth");
    cell.CellRect = in.rect();
    cell.TextRect = in.rect();
    cell.CellDragHeight = in.coordinate("CellDragHeight");
    cell.MinCellHeight = in.coordinate("MinCellHeight");
    cell.TextHeight = in.coordinate("TextHeight");
    cell.LeftLine = in.flag();
    cell.LeftLineWidth = in.coordinate("LeftLineWidth");
    cell.TopLine = in.flag();
    cell.TopLineWidth = in.coordinate("TopLineWidth");
    cell.RightLine = in.flag();
    cell.RightLineWidth = in.coordinate("RightLineWidth");
    cell.BottomLine = in.flag();
    cell.BottomLineWidth = in.coordinate("BottomLineWidth");
    cell.Diagonal = in.i32();
    cell.TextColor = ColorRef(in.i32());
    cell.BackGroundColor = ColorRef(in.i32());
    cell.HorzAlign = in.i32();
    cell.VertAlign = in.i32();
    if (form == Form::Rpt) {
        cell.DisplayFormat = in.text();
        cell.SourceKind = in.byte();
        // Each flag is one byte, present by version: 0xAA57 has neither, 0xAA58 has this one,
        // 0xAA5A has both.
        if (version >= 0xAA58)
            cell.ValueOrText = in.flag();
        if (version >= 0xAA5A)
            cell.UpperMoney = in.flag();
        cell.SourceName = in.text();
    }
    cell.CellText = form == Form::Page ? in.pageText() : in.text();
    cell.logFont = LogFont::fromBytes(QByteArray(in.take(LogFont::Size), LogFont::Size));
    cell.CellType = IsText;
    // Page files are version 0xAA5C and so always take this branch. Extra data follows the type
    // byte for a picture or a bar code and for no other type.
    if (version >= 0xAA5C) {
        // Goes through quint8 because char may be signed: a byte of 0xFF would become -1 and slip
        // under the upper limit.
        const auto type = quint8(in.byte());
        if (type > IsMoneyTitle)
            damaged(QStringLiteral("单元类型 %1").arg(type));
        cell.CellType = TCellType(type);
        if (cell.CellType == IsBmp)
            cell.CellBitmap = in.bitmap();
        else if (cell.CellType == IsBarCode)
            cell.BarModuleWidth = in.i32();
    }
    if (form == Form::Page) {
        const auto kind = quint8(in.byte());
        if (kind > quint8(CellTextKind::Figure))
            damaged(QStringLiteral("文字类别 %1").arg(kind));
        cell.TextKind = CellTextKind(kind);
    }
    // The owner position is two numbers, then the covered positions follow behind their count.
    // They are kept as read; resolveLinks() judges them.
    links.cell = &cell;
    links.owner.line = in.i32();
    links.owner.cell = in.i32();
    const qint32 k = in.i32();
    if (k < 0 || k > MaxLines)
        damaged(QStringLiteral("合并单元数 %1").arg(k));
    for (qint32 i = 0; i < k; ++i) {
        const qint32 line = in.i32();
        const qint32 c = in.i32();
        links.owned.append({ line, c });
    }
}

TReportCell *resolve(const ReportLayout &layout, const PendingLinks::Pos &pos)
{
    if (pos.line < 0 || pos.line >= qint32(layout.lines.size()))
        damaged(QStringLiteral("合并位置 %1,%2").arg(pos.line).arg(pos.cell));
    const TReportLine &line = *layout.lines[size_t(pos.line)];
    if (pos.cell < 0 || pos.cell >= line.Cells.size())
        damaged(QStringLiteral("合并位置 %1,%2").arg(pos.line).arg(pos.cell));
    return line.Cells[pos.cell];
}

// Merges are one level deep: an owner covers cells, and a covered cell covers
// nothing. Anything else (a cell covering itself, chains, cycles, one cell
// under two owners, links that disagree) is a damaged file.
void resolveLinks(ReportLayout &layout, const QList<PendingLinks> &pending)
{
    // All pointers are set before any check, because the checks look at the links of the other
    // cell, which may come later in the list.
    for (const PendingLinks &p : pending) {
        // A negative number in either place means no owner. Covered positions get no such
        // allowance: resolve() refuses a negative one.
        if (p.owner.line >= 0 && p.owner.cell >= 0)
            p.cell->OwnerCell = resolve(layout, p.owner);
        for (const PendingLinks::Pos &pos : p.owned)
            p.cell->OwnedCells.append(resolve(layout, pos));
    }
    QSet<const TReportCell *> covered;
    for (const PendingLinks &p : pending) {
        TReportCell *cell = p.cell;
        if (cell->OwnerCell == cell || cell->OwnedCells.contains(cell))
            damaged(QStringLiteral("单元合并到自身"));
        if (cell->OwnerCell && !cell->OwnerCell->OwnedCells.contains(cell))
            damaged(QStringLiteral("合并关系不一致"));
        for (TReportCell *owned : std::as_const(cell->OwnedCells)) {
            // Holds merges to one level: if A covers B and B covers C, then B fails here as a
            // covered cell with cells of its own.
            if (!owned->OwnedCells.isEmpty() || cell->OwnerCell)
                damaged(QStringLiteral("合并关系成环"));
            if (owned->OwnerCell != cell)
                damaged(QStringLiteral("合并关系不一致"));
            // Two different owners already fail the check above, as a cell has one OwnerCell. What
            // is left for the set is one owner listing the same cell twice.
            if (covered.contains(owned))
                damaged(QStringLiteral("单元被重复合并"));
            covered.insert(owned);
        }
    }
}

void readLines(ByteReader &in, ReportLayout &layout, Form form)
{
    const qint32 lineCount = in.i32();
    if (lineCount < 0 || lineCount > MaxLines)
        damaged(QStringLiteral("行数 %1").arg(lineCount));
    QList<qint32> counts;
    qint64 total = 0;
    for (qint32 i = 0; i < lineCount; ++i) {
        const qint32 n = in.i32();
        if (n < 0 || n > MaxCellsPerLine)
            damaged(QStringLiteral("单元数 %1").arg(n));
        // Tested while the counts come in, before a cell is created, so a small file cannot demand
        // a huge table. Twenty lines of 10000 cells make exactly 200000 and pass; one cell more is
        // refused.
        total += n;
        if (total > MaxCells)
            damaged(QStringLiteral("单元总数"));
        counts.append(n);
    }
    // Every line gets its placeholder cells first, so a merge may name a later line.
    const int width = layout.rightMargin - layout.leftMargin;
    for (qint32 i = 0; i < lineCount; ++i) {
        auto line = std::make_unique<TReportLine>();
        line->CreateLine(0, counts[i], width);
        layout.lines.push_back(std::move(line));
    }
    QList<PendingLinks> pending;
    pending.reserve(qsizetype(total));
    for (qint32 i = 0; i < lineCount; ++i) {
        TReportLine &line = *layout.lines[size_t(i)];
        if (form == Form::Rpt) {
            line.BandProPerty = in.text();
            if (layout.version >= 0xAA57)
                line.BandPrintProPerty = in.text();
            line.LineIndex = in.i32();
            if (layout.version >= 0xAA5B)
                line.FixedHeight = in.flag();
        } else {
            line.LineIndex = in.i32();
        }
        line.CellsHeight = in.coordinate("CellsHeight");
        line.DragHeight = in.coordinate("DragHeight");
        line.LineTop = in.coordinate("LineTop");
        line.LineRect = in.rect();
        for (TReportCell *cell : std::as_const(line.Cells)) {
            cell->OwnerLine = &line;
            PendingLinks links;
            readCell(in, *cell, layout.version, form, links);
            pending.append(std::move(links));
        }
    }
    resolveLinks(layout, pending);
}

// Serves the fields and then the variables. withFlag tells whether a flag byte follows each name;
// without it ValueOrText stays false.
QList<TFieldVarItem> readEntries(ByteReader &in, bool withFlag)
{
    const qint32 n = in.i32();
    if (n < 0 || n > MaxLines)
        damaged(QStringLiteral("字段数 %1").arg(n));
    QList<TFieldVarItem> items;
    for (qint32 i = 0; i < n; ++i) {
        TFieldVarItem item;
        item.DisplayText = in.text();
        item.Name = in.text();
        if (withFlag)
            item.ValueOrText = in.flag();
        items.append(item);
    }
    return items;
}

// Where a cell of a saved layout sits, as the merge positions name it.
struct CellPositions
{
    // Filled once per save, so a merge link costs a hash lookup instead of a search through the
    // table. The keys are bare pointers: the cells must stay in place meanwhile.
    QHash<const TReportCell *, QPair<qint32, qint32>> at;
    explicit CellPositions(const ReportLayout &layout)
    {
        for (size_t l = 0; l < layout.lines.size(); ++l)
            for (qsizetype c = 0; c < layout.lines[l]->Cells.size(); ++c)
                at.insert(layout.lines[l]->Cells[c], { qint32(l), qint32(c) });
    }
    QPair<qint32, qint32> of(const TReportCell *cell) const
    {
        const auto it = at.constFind(cell);
        // A cell outside this layout has no position to write. Saving stops, because a made-up
        // position would link the wrong cells on reading.
        if (it == at.constEnd())
            throw ELayoutFileError(QStringLiteral("合并单元不在报表中, 无法保存"));
        return *it;
    }
};

// The reader finds the end of a picture by the size in its header, so that size has to equal the
// real length. 100 bytes whose header says 90 would leave 10 to be read as the fields that follow.
bool isBitmapFile(const QByteArray &bytes)
{
    return bytes.size() >= 14 && bytes.startsWith("BM") && qFromLittleEndian<quint32>(bytes.constData() + 2) == quint32(bytes.size());
}

// An empty picture as a BMP file of no pixels: the format has no way to say "none".
QByteArray emptyBitmap()
{
    // 14 bytes of file header and 40 of info header make 54. Width and height stay zero.
    QByteArray bmp(54, '\0');
    char *p = bmp.data();
    p[0] = 'B';
    p[1] = 'M';
    // The total size at offset 2 and the start of the pixels at offset 10 are both 54, since
    // pixels would begin where this file ends.
    qToLittleEndian<quint32>(54, p + 2);
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(24, p + 28);
    return bmp;
}

void writeCell(ByteWriter &out, const TReportCell &cell, quint16 version, Form form, const CellPositions &positions)
{
    out.i32(cell.LeftMargin);
    out.i32(cell.CellIndex);
    out.i32(cell.CellLeft);
    out.i32(cell.CellWidth);
    out.rect(cell.CellRect);
    out.rect(cell.TextRect);
    out.i32(cell.CellDragHeight);
    out.i32(cell.MinCellHeight);
    out.i32(cell.TextHeight);
    out.flag(cell.LeftLine);
    out.i32(cell.LeftLineWidth);
    out.flag(cell.TopLine);
    out.i32(cell.TopLineWidth);
    out.flag(cell.RightLine);
    out.i32(cell.RightLineWidth);
    out.flag(cell.BottomLine);
    out.i32(cell.BottomLineWidth);
    out.i32(cell.Diagonal);
    out.i32(qint32(cell.TextColor));
    out.i32(qint32(cell.BackGroundColor));
    out.i32(cell.HorzAlign);
    out.i32(cell.VertAlign);
    if (form == Form::Rpt) {
        out.text(cell.DisplayFormat);
        out.byte(cell.SourceKind);
        if (version >= 0xAA58)
            out.flag(cell.ValueOrText);
        if (version >= 0xAA5A)
            out.flag(cell.UpperMoney);
        out.text(cell.SourceName);
    }
    if (form == Form::Page)
        out.pageText(cell.CellText);
    else
        out.text(cell.CellText);
    out.raw(cell.logFont.toBytes());
    if (version >= 0xAA5C) {
        out.byte(char(cell.CellType));
        if (cell.CellType == IsBmp) {
            // The type byte has already promised a picture, so some BMP has to follow. Data that
            // is empty or disagrees with its own header is stored as the empty picture.
            out.raw(isBitmapFile(cell.CellBitmap) ? cell.CellBitmap : emptyBitmap());
        } else if (cell.CellType == IsBarCode) {
            out.i32(cell.BarModuleWidth);
        }
    }
    // A page's text keeps the kind its source gave it: printing draws it by that.
    if (form == Form::Page)
        out.byte(char(cell.TextKind));
    if (cell.OwnerCell) {
        const auto pos = positions.of(cell.OwnerCell);
        out.i32(pos.first);
        out.i32(pos.second);
    } else {
        // Two numbers are written even without an owner, so that the covered count keeps its
        // place.
        out.i32(-1);
        out.i32(-1);
    }
    out.i32(qint32(cell.OwnedCells.size()));
    for (const TReportCell *owned : cell.OwnedCells) {
        const auto pos = positions.of(owned);
        out.i32(pos.first);
        out.i32(pos.second);
    }
}

// Writes everything between the version word and the field lists. The version argument, not
// layout.version, picks the fields, so a layout can be saved in an older form without them.
void writeBody(ByteWriter &out, const ReportLayout &layout, quint16 version, Form form)
{
    out.i32(100);
    if (form == Form::Rpt) {
        out.i32(layout.paperSize);
        out.i32(layout.paperWidth);
        out.i32(layout.paperLength);
        if (version >= 0xAA56)
            out.i32(layout.orientation);
    }
    out.i32(layout.pageWidth);
    out.i32(layout.pageHeight);
    out.i32(layout.leftMargin);
    out.i32(layout.topMargin);
    out.i32(layout.rightMargin);
    out.i32(layout.bottomMargin);
    out.i32(layout.leftMarginMm);
    out.i32(layout.topMarginMm);
    out.i32(layout.rightMarginMm);
    out.i32(layout.bottomMarginMm);
    out.flag(layout.NewTable);
    out.i32(layout.DataLine);
    if (form == Form::Rpt && version >= 0xAA5D) {
        out.i32(qint32(layout.colour1));
        out.i32(qint32(layout.colour2));
    }
    out.i32(layout.TablePerPage);
    // All counts go out before the first line's contents, because readLines() builds the whole
    // table from them first.
    out.i32(qint32(layout.lines.size()));
    for (const auto &line : layout.lines)
        out.i32(qint32(line->Cells.size()));
    const CellPositions positions(layout);
    for (const auto &line : layout.lines) {
        if (form == Form::Rpt) {
            out.text(line->BandProPerty);
            if (version >= 0xAA57)
                out.text(line->BandPrintProPerty);
            out.i32(line->LineIndex);
            if (version >= 0xAA5B)
                out.flag(line->FixedHeight);
        } else {
            out.i32(line->LineIndex);
        }
        out.i32(line->CellsHeight);
        out.i32(line->DragHeight);
        out.i32(line->LineTop);
        out.rect(line->LineRect);
        for (const TReportCell *cell : std::as_const(line->Cells))
            writeCell(out, *cell, version, form, positions);
    }
}

} // namespace

ReportLayout readRptFile(const QByteArray &bytes, qint32 previousOrientation)
{
    const QString notALayout = QStringLiteral("从数据库中读取文件时错误!");
    ByteReader in(bytes);
    // Checked ahead of u16(), which would report a short file as Damaged instead of NoVersion.
    if (bytes.size() < 2)
        throw ELayoutFileError(notALayout, ELayoutFileError::Fault::NoVersion);
    ReportLayout layout;
    layout.version = in.u16();
    // The version decides which bytes are present, so nothing behind an unknown one can be read.
    if (layout.version < RptVersionFirst || layout.version > RptVersionLast)
        throw ELayoutFileError(notALayout, ELayoutFileError::Fault::WrongVersion);
    readHeadValues(in, layout, Form::Rpt, previousOrientation);
    readLines(in, layout, Form::Rpt);
    // The flag byte belongs to the field list from 0xAA59 on; the variable list has none in any
    // version.
    layout.fields = readEntries(in, layout.version >= 0xAA59);
    layout.vars = readEntries(in, false);
    return layout;
}

QByteArray writeRptFile(const ReportLayout &layout, quint16 version)
{
    if (version < RptVersionFirst || version > RptVersionLast)
        throw ELayoutFileError(QStringLiteral("不支持的报表文件版本 %1").arg(version, 0, 16));
    ByteWriter out;
    out.u16(version);
    writeBody(out, layout, version, Form::Rpt);
    for (const QList<TFieldVarItem> *list : { &layout.fields, &layout.vars }) {
        out.i32(qint32(list->size()));
        for (const TFieldVarItem &item : *list) {
            out.text(item.DisplayText);
            out.text(item.Name);
            if (list == &layout.fields && version >= 0xAA59)
                out.flag(item.ValueOrText);
        }
    }
    return out.result();
}

// A page file has one version and holds no paper, band or field data, so those members of the
// layout keep their defaults.
ReportLayout readPageFile(const QByteArray &bytes)
{
    const QString notAPage = QStringLiteral("打开Marivell报表临时文件错误!!!");
    ByteReader in(bytes);
    if (bytes.size() < 2)
        throw ELayoutFileError(notAPage, ELayoutFileError::Fault::NoVersion);
    if (in.u16() != PageFileVersion)
        throw ELayoutFileError(notAPage, ELayoutFileError::Fault::WrongVersion);
    ReportLayout layout;
    layout.version = PageFileVersion;
    // The orientation argument has no effect here: it is used in the Rpt branch alone.
    readHeadValues(in, layout, Form::Page, 1);
    readLines(in, layout, Form::Page);
    return layout;
}

QByteArray writePageFile(const ReportLayout &layout)
{
    ByteWriter out;
    out.u16(PageFileVersion);
    writeBody(out, layout, PageFileVersion, Form::Page);
    return out.result();
}

// Turns the platform's read error into this module's own and adds the path. The fault is the
// default Damaged, even for a missing file.
QByteArray readFileBytes(const QString &path)
{
    try {
        return platform::readRegularFile(path, MaxFileBytes);
    } catch (const platform::EFileReadError &e) {
        throw ELayoutFileError(QStringLiteral("无法打开文件 %1: %2").arg(path, e.reason()));
    }
}

void writeFileAtomically(const QString &path, const QByteArray &bytes, platform::FileDurability durability)
{
    try {
        platform::writeFile(path, bytes, platform::FileAccess::OwnerOnly, durability);
    } catch (const platform::EFileWriteError &e) {
        throw ELayoutFileError(e.message());
    }
}

} // namespace report
