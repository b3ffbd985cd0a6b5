/*
 * Turns a workbook into one block of bytes and back. The block is a magic, a two-byte version and
 * a CBOR array of four parts: switches, styles, sheets and the index of the current sheet. Fields
 * have no names, only places, so the writing and reading functions must list them in the same
 * order and agree on array lengths. Writing streams values straight out, while reading parses the
 * whole tree and then takes values through a cursor that throws on a wrong type, range or count.
 * Cells are placed through a budget shared by the sheets, and the caller's workbook is replaced
 * only after the last check.
 */
#include "platform/sheet/bookformat.h"

#include <QCborArray>
#include <QCborStreamWriter>
#include <QCborValue>
#include <algorithm>
#include <utility>

#include "platform/sheet/sheeterror.h"

namespace platform {

namespace {

// The explicit length covers the seven letters and the 0x1A byte, eight in all, and leaves out the
// literal's closing zero.
const QByteArray kMagic("TVSHEET\x1A", kBookMagicSize);
// Stored high byte first, so version 1 is the bytes 00 01. The reader accepts this number alone:
// raising it shuts out existing files unless readBookFormat learns both.
constexpr quint16 kVersion = 1;

[[noreturn]] void bad(const char *what)
{
    throw EF1BookError(QStringLiteral("工作簿文件格式无效 (%1)").arg(QLatin1String(what)));
}

// Written straight to a CBOR stream: a million cells need no tree of values first.
void writeStyle(QCborStreamWriter &w, const CellStyle &s)
{
    // Ten single fields, then style and colour for each of four borders: 10 + 4 * 2 = 18. A new
    // field means changing this count and styleFromCbor together, because Reader::end() refuses
    // leftovers.
    w.startArray(18);
    w.append(s.fontName);
    w.append(qint64(s.fontSize));
    // Five switches packed into one number, a bit each: bold and underlined gives 1 + 4 = 5.
    // styleFromCbor unpacks the same bits.
    w.append(qint64((s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.underline ? 4 : 0) | (s.strikeOut ? 8 : 0)
                    | (s.wordWrap ? 16 : 0)));
    w.append(qint64(s.fontColor));
    w.append(qint64(s.hAlign));
    w.append(qint64(s.vAlign));
    w.append(s.numberFormat);
    w.append(qint64(s.pattern));
    w.append(qint64(s.patternFg));
    w.append(qint64(s.patternBg));
    for (const CellBorder &b : s.borders) {
        w.append(qint64(b.style));
        w.append(qint64(b.color));
    }
    w.endArray();
}

void writePrint(QCborStreamWriter &w, const PrintSettings &p)
{
    // Four texts, six margins, eight switches and four scaling values make 22.
    w.startArray(22);
    for (const QString *t : {&p.area, &p.titles, &p.header, &p.footer})
        w.append(*t);
    for (double m : {p.leftMargin, p.rightMargin, p.topMargin, p.bottomMargin, p.headerMargin, p.footerMargin})
        w.append(m);
    for (bool b : {p.gridLines, p.rowHeading, p.colHeading, p.hCenter, p.vCenter, p.leftToRight, p.noColor,
                   p.landscape})
        w.append(b);
    w.append(qint64(p.scale));
    w.append(p.fitToPage);
    w.append(qint64(p.fitWidth));
    w.append(qint64(p.fitHeight));
    w.endArray();
}

// A flat list of line, size, line, size: two changed rows give an array of four numbers.
void writeSizes(QCborStreamWriter &w, const LineSizes &m)
{
    w.startArray(quint64(m.size()) * 2);
    for (const LineSizes::Entry &e : m) {
        w.append(qint64(e.line));
        w.append(qint64(e.size));
    }
    w.endArray();
}

void writeSheet(QCborStreamWriter &w, const Sheet &s)
{
    w.startArray(15);
    w.append(s.name);
    w.append(qint64(s.defaultRowHeight));
    w.append(qint64(s.defaultColWidth));
    writeSizes(w, s.rowHeights);
    writeSizes(w, s.colWidths);
    w.startArray(quint64(s.selection.size()) * 4);
    for (const F1RangeRef &r : s.selection)
        for (int v : {r.StartRow, r.StartCol, r.EndRow, r.EndCol})
            w.append(qint64(v));
    w.endArray();
    for (int v : {s.activeRow, s.activeCol, s.topRow, s.leftCol})
        w.append(qint64(v));
    writePrint(w, s.print);
    w.startArray(quint64(s.rowPageBreaks.size()));
    for (int b : s.rowPageBreaks)
        w.append(qint64(b));
    w.endArray();
    w.append(s.showGridLines);
    w.append(s.showZeroValues);

    const auto usedCells = [](const std::vector<Cell> &row) {
        return std::count_if(row.begin(), row.end(), [](const Cell &c) { return !c.isBlank(); });
    };
    // The array length goes out before its content, so the rows that hold something are counted
    // first. This count and the skip in the loop below must use the same test, or the announced
    // length would be wrong.
    quint64 usedRows = 0;
    for (const auto &row : s.rows)
        usedRows += usedCells(row) > 0;
    w.startArray(usedRows * 2);
    for (size_t r = 0; r < s.rows.size(); ++r) {
        const auto &row = s.rows[r];
        const auto used = usedCells(row);
        if (used == 0)
            continue;
        // Row and column numbers are stored from 1 while the vectors count from 0. Each used row
        // gives its number and one flat array with four values a cell: column, kind, value, style.
        w.append(qint64(r + 1));
        w.startArray(quint64(used) * 4);
        for (size_t c = 0; c < row.size(); ++c) {
            const Cell &cell = row[c];
            if (cell.isBlank())
                continue;
            w.append(qint64(c + 1));
            // The numeric values of CellKind are part of the file format; renumbering the
            // enumerators would change what saved cells mean.
            w.append(qint64(int(cell.kind)));
            switch (cell.kind) {
            case CellKind::Number: w.append(cell.number); break;
            case CellKind::Bool: w.append(cell.number != 0); break;
            case CellKind::Text:
            case CellKind::Formula: w.append(cell.text); break;
            // A cell can be Empty and still not blank. The null keeps its value place filled, so
            // the four-value rhythm holds.
            case CellKind::Empty: w.appendNull(); break;
            }
            w.append(qint64(cell.style));
        }
        w.endArray();
    }
    w.endArray();
    w.endArray();
}

void writeSwitches(QCborStreamWriter &w, const BookSwitches &s)
{
    w.startArray(14);
    for (bool b : {s.showEditBar, s.showFormulas})
        w.append(b);
    w.append(qint64(s.showSelections));
    for (bool b : {s.showRowHeading, s.showColHeading, s.allowArrows, s.allowAutoFill, s.allowInCellEditing,
                   s.allowFormulas, s.allowDesigner, s.enableProtection})
        w.append(b);
    for (int v : {s.fixedCols, s.fixedRows, s.viewScale})
        w.append(qint64(v));
    w.endArray();
}

// --- reading: every value is checked for its type and range ----------------------------

// Holds its array by value (a shared, copy-on-write handle): callers pass temporaries.
class Reader
{
public:
    // Only the pointer to the label is kept, so it must outlive the reader; the callers here pass
    // string literals.
    explicit Reader(QCborArray a, const char *what)
        : m_a(std::move(a))
        , m_what(what)
    {
    }
    // Hands out the next value and moves on, throwing when the array is too short. The typed
    // getters below go through it, so the order of their calls is the order of the file.
    QCborValue next()
    {
        if (m_i >= m_a.size())
            bad(m_what);
        return m_a.at(m_i++);
    }
    // Both bounds are inclusive. The check is made on 64 bits, which is why callers may narrow the
    // result to int afterwards.
    qint64 integer(qint64 lo, qint64 hi)
    {
        const QCborValue v = next();
        if (!v.isInteger() || v.toInteger() < lo || v.toInteger() > hi)
            bad(m_what);
        return v.toInteger();
    }
    bool boolean()
    {
        const QCborValue v = next();
        if (!v.isBool())
            bad(m_what);
        return v.toBool();
    }
    // A whole number stored as a CBOR integer is accepted as well as a double.
    double real()
    {
        const QCborValue v = next();
        if (!v.isDouble() && !v.isInteger())
            bad(m_what);
        return v.toDouble();
    }
    QString text()
    {
        const QCborValue v = next();
        if (!v.isString())
            bad(m_what);
        return v.toString();
    }
    QCborArray array()
    {
        const QCborValue v = next();
        if (!v.isArray())
            bad(m_what);
        return v.toArray();
    }
    // Called after the last field, to refuse an array that holds more than was read.
    void end() const
    {
        if (m_i != m_a.size())
            bad(m_what);
    }

private:
    const QCborArray m_a;
    const char *m_what;
    qsizetype m_i = 0;
};

// The limits here must admit what a workbook can hold, since writeStyle stores values without
// checking them and a file outside the limits will not load again.
CellStyle styleFromCbor(const QCborArray &a)
{
    Reader r(a, "style");
    CellStyle s;
    s.fontName = r.text();
    s.fontSize = int(r.integer(1, 409 * 20));
    const qint64 flags = r.integer(0, 31);
    s.bold = flags & 1;
    s.italic = flags & 2;
    s.underline = flags & 4;
    s.strikeOut = flags & 8;
    s.wordWrap = flags & 16;
    s.fontColor = uint32_t(r.integer(0, 0xFFFFFF));
    s.hAlign = int(r.integer(1, 7));
    s.vAlign = int(r.integer(1, 3));
    s.numberFormat = r.text();
    s.pattern = int(r.integer(0, 18));
    s.patternFg = uint32_t(r.integer(0, 0xFFFFFF));
    s.patternBg = uint32_t(r.integer(0, 0xFFFFFF));
    for (CellBorder &b : s.borders) {
        b.style = int(r.integer(0, 13));
        b.color = uint32_t(r.integer(0, 0xFFFFFF));
    }
    r.end();
    return s;
}

PrintSettings printFromCbor(const QCborArray &a)
{
    Reader r(a, "print");
    PrintSettings p;
    p.area = r.text();
    p.titles = r.text();
    p.header = r.text();
    p.footer = r.text();
    for (double *m : {&p.leftMargin, &p.rightMargin, &p.topMargin, &p.bottomMargin, &p.headerMargin,
                      &p.footerMargin}) {
        *m = r.real();
        // Written as a negated "in range" test so that NaN fails too: its comparisons are false,
        // and a plain "below 0 or above 20" would let it through.
        if (!(*m >= 0 && *m <= 20))
            bad("margin");
    }
    for (bool *b : {&p.gridLines, &p.rowHeading, &p.colHeading, &p.hCenter, &p.vCenter, &p.leftToRight,
                    &p.noColor, &p.landscape})
        *b = r.boolean();
    p.scale = int(r.integer(10, 400));
    p.fitToPage = r.boolean();
    p.fitWidth = int(r.integer(0, 1000));
    p.fitHeight = int(r.integer(0, 1000));
    r.end();
    return p;
}

// Takes the pairs laid down by writeSizes. The even length is checked first, which makes reading
// entry i + 1 valid.
LineSizes mapFromCbor(const QCborArray &a, int maxKey, int maxValue)
{
    if (a.size() % 2)
        bad("sizes");
    LineSizes m;
    for (qsizetype i = 0; i < a.size(); i += 2) {
        const QCborValue k = a.at(i), v = a.at(i + 1);
        if (!k.isInteger() || !v.isInteger() || k.toInteger() < 1 || k.toInteger() > maxKey
            || v.toInteger() < 0 || v.toInteger() > maxValue)
            bad("sizes");
        m.insert(int(k.toInteger()), int(v.toInteger()));
    }
    return m;
}

// Fills a sheet the caller has just added. styleCount bounds the style index of the cells, so the
// style table has to be read before any sheet.
void sheetFromCbor(const QCborArray &a, Sheet &s, int styleCount, CellBudget &budget)
{
    Reader r(a, "sheet");
    s.name = r.text();
    s.defaultRowHeight = int(r.integer(0, 8192));
    s.defaultColWidth = int(r.integer(0, 65535));
    s.rowHeights = mapFromCbor(r.array(), kMaxRow, 8192);
    s.colWidths = mapFromCbor(r.array(), kMaxCol, 65535);
    const QCborArray sel = r.array();
    // Four numbers a range: at least one range and at most 1024 are accepted.
    if (sel.isEmpty() || sel.size() % 4 || sel.size() > 4 * 1024)
        bad("selection");
    s.selection.clear();
    // Integers only, checked before they are narrowed: a double (a huge one above all) names
    // no row or column.
    Reader rr(sel, "selection");
    for (qsizetype i = 0; i < sel.size(); i += 4) {
        // Separate initialisers run from left to right, which keeps the file's order. As arguments
        // of one makeRange call, these reads could run in any order.
        const int r1 = int(rr.integer(-1, kMaxRow)), c1 = int(rr.integer(-1, kMaxCol));
        const int r2 = int(rr.integer(-1, kMaxRow)), c2 = int(rr.integer(-1, kMaxCol));
        F1RangeRef range;
        if (!makeRange(r1, c1, r2, c2, range))
            bad("selection");
        s.selection.append(range);
    }
    s.activeRow = int(r.integer(1, kMaxRow));
    s.activeCol = int(r.integer(1, kMaxCol));
    s.topRow = int(r.integer(1, kMaxRow));
    s.leftCol = int(r.integer(1, kMaxCol));
    s.print = printFromCbor(r.array());
    const QCborArray breaks = r.array();
    s.rowPageBreaks.clear();
    for (const QCborValue &b : breaks) {
        if (!b.isInteger() || b.toInteger() < 1 || b.toInteger() > kMaxRow)
            bad("page breaks");
        s.rowPageBreaks.append(int(b.toInteger()));
    }
    s.showGridLines = r.boolean();
    s.showZeroValues = r.boolean();
    const QCborArray rows = r.array();
    r.end();
    if (rows.size() % 2)
        bad("rows");
    // Rows need not be sorted and may repeat, because each cell is placed by its own row and
    // column; a later cell that is not blank replaces an earlier one at the same place.
    for (qsizetype i = 0; i < rows.size(); i += 2) {
        const QCborValue rowNo = rows.at(i);
        if (!rowNo.isInteger() || rowNo.toInteger() < 1 || rowNo.toInteger() > kMaxRow || !rows.at(i + 1).isArray())
            bad("rows");
        const QCborArray cells = rows.at(i + 1).toArray();
        if (cells.size() % 4)
            bad("cells");
        Reader cr(cells, "cells");
        for (qsizetype k = 0; k < cells.size(); k += 4) {
            const int col = int(cr.integer(1, kMaxCol));
            const auto kind = CellKind(cr.integer(0, 4));
            Cell cell;
            cell.kind = kind;
            switch (kind) {
            case CellKind::Number: cell.number = cr.real(); break;
            case CellKind::Bool: cell.number = cr.boolean() ? 1 : 0; break;
            case CellKind::Text:
            case CellKind::Formula: cell.text = cr.text(); break;
            case CellKind::Empty:
                if (!cr.next().isNull())
                    bad("cells");
                break;
            }
            cell.style = quint32(cr.integer(0, styleCount - 1));
            // Nothing is written for a blank cell; one in a file holds nothing either.
            if (!cell.isBlank())
                budget.ensure(s, int(rowNo.toInteger()), col) = cell;
        }
    }
}

} // namespace

// Charges the slots a cell will cost before the sheet grows, so a refused file throws before the
// memory is taken. Row and column count from 1.
Cell &CellBudget::ensure(Sheet &sheet, int row, int col)
{
    const qint64 before = row <= int(sheet.rows.size()) ? qint64(sheet.rows[size_t(row - 1)].size()) : 0;
    // New columns in this row plus new rows in the sheet: row 5, column 3 in an empty sheet costs
    // 3 + 5 = 8 slots, while a place already covered costs nothing.
    const qint64 grow = std::max<qint64>(0, col - before) + std::max<qint64>(0, row - qint64(sheet.rows.size()));
    m_slots += grow;
    // A cell named twice is still one cell.
    if (const Cell *held = sheet.find(row, col); !held || held->isBlank())
        ++m_cells;
    if (m_slots > kMaxCellSlots)
        throw EF1BookError(QStringLiteral("工作簿太大, 无法读入"));
    // Up to 1,048,576 slots pass however sparse they are. Beyond that each cell pays for 64:
    // 2,097,152 slots need at least 32,768 cells.
    if (m_slots > kFreeCellSlots && m_slots > kSlotsPerCell * m_cells)
        throw EF1BookError(QStringLiteral("工作簿的单元格分布太散 (%1 个单元格占 %2 个位置), 无法读入")
                               .arg(m_cells)
                               .arg(m_slots));
    return sheet.ensure(row, col);
}

// Looks at the leading bytes only; a match says nothing about the version or the content.
bool isBookFormat(const QByteArray &bytes)
{
    return bytes.startsWith(kMagic);
}

QByteArray writeBookFormat(const Workbook &book)
{
    QByteArray body;
    QCborStreamWriter w(&body);
    w.startArray(4);
    writeSwitches(w, book.switches);
    w.startArray(quint64(book.styles.size()));
    // Styles go out in table order because cells refer to them by index.
    for (int i = 0; i < book.styles.size(); ++i)
        writeStyle(w, book.styles.at(quint32(i)));
    w.endArray();
    w.startArray(quint64(book.sheets.size()));
    for (const Sheet &s : book.sheets)
        writeSheet(w, s);
    w.endArray();
    w.append(qint64(book.current));
    w.endArray();
    QByteArray out = kMagic;
    out.append(char(kVersion >> 8));
    out.append(char(kVersion & 0xFF));
    return out + body;
}

void readBookFormat(const QByteArray &bytes, Workbook &book)
{
    if (!isBookFormat(bytes) || bytes.size() < kMagic.size() + 2)
        bad("magic");
    // Plain char may be signed, so each byte passes through uchar before the shift; otherwise a
    // byte of 0x80 or more would spoil the result.
    const quint16 version = quint16((uchar(bytes[kMagic.size()]) << 8) | uchar(bytes[kMagic.size() + 1]));
    if (version != kVersion)
        throw EF1BookError(QStringLiteral("工作簿文件版本 %1 无法读取").arg(version));
    QCborParserError err;
    const QCborValue root = QCborValue::fromCbor(bytes.mid(kMagic.size() + 2), &err);
    if (err.error != QCborError::NoError || !root.isArray())
        bad("cbor");
    Reader r(root.toArray(), "book");
    Workbook out;
    // Starts from empty lists, so that whatever a new Workbook holds does not mix with the content
    // of the file.
    out.sheets.clear();
    out.styles.clear();

    Reader sw(r.array(), "switches");
    BookSwitches &w = out.switches;
    w.showEditBar = sw.boolean();
    w.showFormulas = sw.boolean();
    w.showSelections = int(sw.integer(0, 2));
    w.showRowHeading = sw.boolean();
    w.showColHeading = sw.boolean();
    w.allowArrows = sw.boolean();
    w.allowAutoFill = sw.boolean();
    w.allowInCellEditing = sw.boolean();
    w.allowFormulas = sw.boolean();
    w.allowDesigner = sw.boolean();
    w.enableProtection = sw.boolean();
    w.fixedCols = int(sw.integer(0, 64));
    w.fixedRows = int(sw.integer(0, 256));
    w.viewScale = int(sw.integer(10, 400));
    sw.end();

    const QCborArray styles = r.array();
    // At least one style is required, since index 0 is the default and an empty table would leave
    // cells no valid index.
    if (styles.isEmpty() || styles.size() > 1 << 20)
        bad("styles");
    for (qsizetype i = 0; i < styles.size(); ++i) {
        if (!styles.at(i).isArray())
            bad("style");
        const CellStyle st = styleFromCbor(styles.at(i).toArray());
        // The first entry becomes the default style and the others follow in file order, which
        // keeps the indexes stored in cells correct.
        if (i == 0)
            out.styles.setDefaultStyle(st);
        else
            out.styles.appendRaw(st);
    }

    const QCborArray sheets = r.array();
    if (sheets.isEmpty() || sheets.size() > kMaxSheets)
        bad("sheets");
    // One budget for the whole book, so many middling sheets cannot add up past the limit.
    CellBudget budget;
    for (const QCborValue &sv : sheets) {
        if (!sv.isArray())
            bad("sheet");
        out.sheets.emplace_back();
        sheetFromCbor(sv.toArray(), out.sheets.back(), out.styles.size(), budget);
    }
    // Checked against the number of sheets just read, so it can only follow them.
    out.current = int(r.integer(0, qint64(out.sheets.size()) - 1));
    r.end();
    // Reached only when nothing has thrown; until here the caller's workbook is untouched.
    book = std::move(out);
}

} // namespace platform
