/*
 * Puts a spreadsheet control's calls on top of a workbook of sheets, cells and shared styles.
 * Editing calls change a sheet and then normally call changed(), which marks the book modified and
 * signals the views; selection and display switches only emit the signal. Formatting goes through
 * applyStyle, which never edits a shared style but interns a changed copy. Files are read into a
 * separate workbook that replaces the current one only when complete, and copies between books
 * translate style indices. Arguments that fail a check throw EF1BookError.
 */
#include "platform/sheet/f1book.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>

#include "platform/filewriter.h"
#include "platform/sheet/bookformat.h"
#include "platform/sheet/cellentry.h"
#include "platform/sheet/cellpainter.h"
#include "platform/sheet/htmlfile.h"
#include "platform/sheet/tabtext.h"
#include "platform/sheet/xlsxfile.h"

namespace platform {

namespace {

// What EditCopy took: the block with its styles, and the text it put on the clipboard, so a
// paste knows whether the clipboard still holds our block.
struct ClipBlock
{
    // The cells row by row. Their own style indices mean nothing outside the book they came from,
    // so a paste uses `styles` instead.
    std::vector<std::vector<Cell>> cells;
    QVector<CellStyle> styles; // style of each cell by position in `cells`, flattened
    QString text;
    bool valid = false;
};

ClipBlock &clipBlock()
{
    // One block for the whole process, so a copy made in one book can be pasted into another.
    static ClipBlock block;
    return block;
}

} // namespace

TF1Book::TF1Book(QObject *parent)
    : QObject(parent)
{
}

TF1Book::~TF1Book() = default;

// --- helpers ---------------------------------------------------------------------------

void TF1Book::checkCell(int row, int col) const
{
    if (row < 1 || row > kMaxRow || col < 1 || col > kMaxCol)
        throw EF1BookError(QStringLiteral("单元格位置无效: 行 %1, 列 %2").arg(row).arg(col));
}

F1RangeRef TF1Book::rangeOf(int r1, int c1, int r2, int c2) const
{
    F1RangeRef r;
    // makeRange accepts -1 for a whole axis and puts swapped corners in order, so callers can rely
    // on StartRow <= EndRow and StartCol <= EndCol.
    if (!makeRange(r1, c1, r2, c2, r))
        throw EF1BookError(QStringLiteral("区域无效: %1, %2, %3, %4").arg(r1).arg(c1).arg(r2).arg(c2));
    return r;
}

int TF1Book::checkSheet(int sheetNo) const
{
    if (sheetNo < 1 || sheetNo > NumSheets())
        throw EF1BookError(QStringLiteral("工作表 %1 不存在").arg(sheetNo));
    // Sheet numbers count from 1 in the calls and from 0 in m_book.sheets and m_book.current;
    // callers index with the value returned here.
    return sheetNo - 1;
}

const Cell &TF1Book::cellAt(int row, int col) const
{
    // Cells that were never stored read as this one blank, which has to be static because a
    // reference to it is returned.
    static const Cell blank;
    checkCell(row, col);
    const Cell *c = sheet().find(row, col);
    return c ? *c : blank;
}

const CellStyle &TF1Book::styleAt(int row, int col) const
{
    return m_book.styles.at(cellAt(row, col).style);
}

const CellStyle &TF1Book::activeStyle() const
{
    return styleAt(sheet().activeRow, sheet().activeCol);
}

void TF1Book::changed()
{
    // The flag comes first, so that whoever handles the signal already sees the book as modified.
    m_modified = true;
    emit Changed();
}

template <typename F> void TF1Book::applyStyle(F &&change)
{
    SheetData &s = sheet();
    // (old style, place on the range's edges) -> new style, each computed once; the place
    // matters to outlines.
    QHash<quint64, quint32> mapped;
    for (const F1RangeRef &sel : s.selection) {
        F1RangeRef r = sel;
        // Whole rows or columns touch only what is used; the active cell always takes the format.
        if (sel.wholeRows() || sel.wholeCols()) {
            // Without this a single whole column would create 1048576 cells through ensure().
            if (!s.clipToUsed(sel, r))
                continue;
        }
        for (int row = r.StartRow; row <= r.EndRow; ++row) {
            for (int col = r.StartCol; col <= r.EndCol; ++col) {
                Cell &c = s.ensure(row, col);
                // One bit per edge touched: a single-cell range gives 15, an inner cell 0, the top
                // left corner of a block with several rows and columns 1 | 4 = 5.
                const quint64 edges = (col == r.StartCol ? 1 : 0) | (col == r.EndCol ? 2 : 0)
                                      | (row == r.StartRow ? 4 : 0) | (row == r.EndRow ? 8 : 0);
                // The edges sit above the 32-bit style index, so style 3 in that corner becomes (5
                // << 32) | 3 and is kept apart from style 3 inside the block.
                const quint64 key = (edges << 32) | c.style;
                auto it = mapped.find(key);
                if (it == mapped.end()) {
                    // A copy, because the table's entry is shared by every cell with that index.
                    CellStyle st = m_book.styles.at(c.style);
                    // `change` runs only for the first cell with this key, so its result may
                    // depend on row and col only through which edges of r they touch.
                    change(st, row, col, r);
                    it = mapped.insert(key, m_book.styles.intern(st));
                }
                c.style = it.value();
            }
        }
    }
    changed();
}

// --- files -------------------------------------------------------------------------------

QByteArray TF1Book::SaveToBytes(int fileType) const
{
    // The first two kinds share one writer; the tabbed pair and the HTML pair each differ only in
    // the flag passed.
    switch (fileType) {
    case F1FileFormulaOne:
    case F1FileFormulaOne5: return writeBookFormat(m_book);
    case F1FileExcel: return writeXlsx(m_book);
    case F1FileTabbedText: return writeTabText(m_book, false);
    case F1FileTabbedTextValuesOnly: return writeTabText(m_book, true);
    case F1FileHTML: return writeHtml(m_book, false);
    case F1FileHTMLDataOnly: return writeHtml(m_book, true);
    default: break;
    }
    throw EF1BookError(QStringLiteral("不支持的文件类型: %1").arg(fileType));
}

void TF1Book::LoadFromBytes(const QByteArray &bytes, int fileType)
{
    const bool textAsked = fileType == F1FileTabbedText || fileType == F1FileTabbedTextValuesOnly;
    // The readers fill a separate workbook, so one that throws halfway leaves m_book untouched.
    Workbook loaded;
    // The bytes decide before fileType does: a workbook handed in as tabbed text is still read as
    // a workbook. fileType matters only for bytes of neither kind that are shorter than
    // kBookMagicSize, which are read as text only when text was asked for.
    if (isBookFormat(bytes))
        readBookFormat(bytes, loaded);
    else if (isXlsx(bytes))
        readXlsx(bytes, loaded);
    else if (textAsked || bytes.size() >= kBookMagicSize)
        readTabText(bytes, loaded);
    else
        // A workbook cut short (or an empty blob) is no sheet of text: keep what is shown.
        throw EF1BookError(QStringLiteral("不是工作簿文件 (只有 %1 字节)").arg(bytes.size()));
    m_book = std::move(loaded);
    // Everything from the sheet list to the selection was replaced, so all three signals follow,
    // once the new book is in place.
    emit SheetsChanged();
    emit Changed();
    emit SelChange();
}

void TF1Book::ReadEx(const QString &path, int fileType)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EF1BookError(QStringLiteral("文件 %1 无法打开: %2").arg(path, f.errorString()));
    constexpr qint64 kMaxFile = 512LL * 1024 * 1024;
    // Checked before readAll so that a huge file is not pulled into memory; exactly 512 MiB still
    // passes.
    if (f.size() > kMaxFile)
        throw EF1BookError(QStringLiteral("文件 %1 太大").arg(path));
    LoadFromBytes(f.readAll(), fileType);
}

void TF1Book::WriteEx(const QString &path, int fileType)
{
    QString target = path;
    // Excel files are written as .xlsx; an old ".xls" name gets the new extension.
    if (fileType == F1FileExcel && target.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        target += u'x';
    // Workbooks hold the shop's figures: the owner alone reads them. A failed write leaves the
    // old file as it was.
    try {
        // SaveToBytes runs before writeFile is entered, so an unsupported type throws without the
        // target being touched.
        writeFile(target, SaveToBytes(fileType), FileAccess::OwnerOnly);
    } catch (const EFileWriteError &e) {
        // Write failures become the exception type used throughout this class, so callers need one
        // handler.
        throw EF1BookError(e.message());
    }
}

// --- editing -----------------------------------------------------------------------------

void TF1Book::EditCopy()
{
    const F1RangeRef sel = SelectionEx(0);
    F1RangeRef r;
    ClipBlock block;
    // Whole rows or columns are cut down to the used cells; with none used, the block stays
    // invalid and the text empty. An ordinary range keeps its full size, blanks included, so
    // pasting it also blanks cells in the target.
    if (sheet().clipToUsed(sel, r) || (!sel.wholeRows() && !sel.wholeCols())) {
        if (!sel.wholeRows() && !sel.wholeCols())
            r = sel;
        QStringList lines;
        for (int row = r.StartRow; row <= r.EndRow; ++row) {
            std::vector<Cell> line;
            QStringList fields;
            for (int col = r.StartCol; col <= r.EndCol; ++col) {
                const Cell *c = sheet().find(row, col);
                const Cell cell = c ? *c : Cell();
                line.push_back(cell);
                // The style itself is kept rather than its index, so the block does not depend on
                // this book's table when it is pasted later.
                block.styles.append(m_book.styles.at(cell.style));
                // Other programs get the text as displayed, while a paste here takes the stored
                // value from `cells`.
                fields << cellDisplay(cell, m_book.styles.at(cell.style)).text;
            }
            block.cells.push_back(std::move(line));
            lines << fields.join(u'\t');
        }
        // Two rows of two cells give "a\tb\r\nc\td\r\n"; a paste as plain text takes the final
        // line end off again.
        block.text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        block.valid = true;
    }
    clipBlock() = block;
    if (auto *cb = QGuiApplication::clipboard())
        cb->setText(block.text);
}

void TF1Book::EditCut()
{
    // The copy has to run first, because the clearing empties the very cells it reads.
    EditCopy();
    for (const F1RangeRef &r : sheet().selection)
        sheet().clearRange(r, F1ClearAll);
    changed();
}

void TF1Book::EditPaste()
{
    SheetData &s = sheet();
    const int top = SelStartRow(), left = SelStartCol();
    const ClipBlock &block = clipBlock();
    const QString text = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->text() : block.text;
    // Equal text is taken to mean that the clipboard still holds our block, which brings values
    // and styles; other text goes field by field through putEntry.
    if (block.valid && text == block.text) {
        // Runs through block.styles in the row by row order in which EditCopy appended them. It
        // advances in the inner loop's header, so cells skipped at the sheet's edge do not shift
        // the styles after them.
        int i = 0;
        for (size_t dr = 0; dr < block.cells.size(); ++dr)
            for (size_t dc = 0; dc < block.cells[dr].size(); ++dc, ++i) {
                const int row = top + int(dr), col = left + int(dc);
                if (row > kMaxRow || col > kMaxCol)
                    continue;
                Cell c = block.cells[dr][dc];
                // The copied index belongs to the source book's table, so the style is looked up
                // or added here before the cell is stored.
                c.style = m_book.styles.intern(block.styles[i]);
                s.ensure(row, col) = c;
            }
    } else {
        QString t = text;
        // Line ends are unified first; otherwise a "\r" would stay at the end of each row's last
        // field.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Only one closing line end is dropped: "a\r\n" gives one row, "a\r\n\r\n" gives two, the
        // second empty.
        if (t.endsWith(u'\n'))
            t.chop(1);
        const QStringList lines = t.split(u'\n');
        for (int dr = 0; dr < lines.size(); ++dr) {
            const QStringList fields = lines[dr].split(u'\t');
            for (int dc = 0; dc < fields.size(); ++dc)
                if (top + dr <= kMaxRow && left + dc <= kMaxCol)
                    putEntry(s, top + dr, left + dc, fields[dc]);
        }
    }
    // Done once after all cells, since ensure() may have stored blank ones at the end of the used
    // area.
    s.trim();
    changed();
}

void TF1Book::EditClear(int kind)
{
    // Tested before the loop, so a bad kind leaves every selected range as it was.
    if (kind < F1ClearAll || kind > F1ClearValues)
        throw EF1BookError(QStringLiteral("清除方式无效: %1").arg(kind));
    for (const F1RangeRef &r : sheet().selection)
        sheet().clearRange(r, kind);
    changed();
}

void TF1Book::ClearRange(int r1, int c1, int r2, int c2, int kind)
{
    if (kind < F1ClearAll || kind > F1ClearValues)
        throw EF1BookError(QStringLiteral("清除方式无效: %1").arg(kind));
    sheet().clearRange(rangeOf(r1, c1, r2, c2), kind);
    changed();
}

void TF1Book::deleteOrInsert(const F1RangeRef &r, int shift, bool insert)
{
    // Row and column shifts use one axis of r and move whole lines; the other two move only cells
    // beside or below it. No signal goes out here, so that a caller working through several ranges
    // sends one at the end.
    SheetData &s = sheet();
    switch (shift) {
    case F1ShiftHorizontal:
        insert ? s.insertCellsRight(r) : s.deleteCellsLeft(r);
        break;
    case F1ShiftVertical:
        insert ? s.insertCellsDown(r) : s.deleteCellsUp(r);
        break;
    case F1ShiftRows:
        // Both ends count: rows 3 to 5 make 5 - 3 + 1 = 3 rows.
        insert ? s.insertRows(r.StartRow, r.EndRow - r.StartRow + 1)
               : s.deleteRows(r.StartRow, r.EndRow - r.StartRow + 1);
        break;
    case F1ShiftCols:
        insert ? s.insertCols(r.StartCol, r.EndCol - r.StartCol + 1)
               : s.deleteCols(r.StartCol, r.EndCol - r.StartCol + 1);
        break;
    default: throw EF1BookError(QStringLiteral("移动方式无效: %1").arg(shift));
    }
    s.trim();
}

void TF1Book::shiftSelection(int shift, bool insert)
{
    // Tested before any range moves; deleteOrInsert repeats the test for calls that come straight
    // from DeleteRange and InsertRange.
    if (shift < F1ShiftHorizontal || shift > F1ShiftCols)
        throw EF1BookError(QStringLiteral("移动方式无效: %1").arg(shift));
    // Several ranges go from the bottom right up, so earlier ones keep their place.
    QVector<F1RangeRef> ranges = sheet().selection;
    // With rows 2 and 10 selected for deletion, row 10 goes first; deleting row 2 first would move
    // the other to row 9, and its stored range would then point at a different row.
    std::sort(ranges.begin(), ranges.end(), [](const F1RangeRef &a, const F1RangeRef &b) {
        return a.StartRow != b.StartRow ? a.StartRow > b.StartRow : a.StartCol > b.StartCol;
    });
    for (const F1RangeRef &r : ranges)
        deleteOrInsert(r, shift, insert);
    changed();
}

void TF1Book::EditDelete(int shift)
{
    shiftSelection(shift, false);
}

void TF1Book::EditInsert(int shift)
{
    shiftSelection(shift, true);
}

void TF1Book::DeleteRange(int r1, int c1, int r2, int c2, int shift)
{
    deleteOrInsert(rangeOf(r1, c1, r2, c2), shift, false);
    changed();
}

void TF1Book::InsertRange(int r1, int c1, int r2, int c2, int shift)
{
    deleteOrInsert(rangeOf(r1, c1, r2, c2), shift, true);
    changed();
}

void TF1Book::InsertSheets(int sheetNo, int count)
{
    // NumSheets() + 1 is allowed and appends after the last sheet.
    if (sheetNo < 1 || sheetNo > NumSheets() + 1 || count < 1 || count > 256)
        throw EF1BookError(QStringLiteral("无法在位置 %1 插入工作表").arg(sheetNo));
    int number = NumSheets();
    for (int i = 0; i < count; ++i) {
        ::platform::Sheet s;
        // A name not yet taken.
        QString name;
        // Numbering starts after the sheet count: with three sheets the first try is number 4, and
        // numbers whose name is in use are passed over. Sheets added earlier in this loop are
        // tested too, as they are already in the list.
        do {
            name = Workbook::defaultSheetName(++number);
        } while (std::any_of(m_book.sheets.begin(), m_book.sheets.end(),
                             [&](const ::platform::Sheet &x) { return x.name == name; }));
        s.name = name;
        // Adding i keeps the new sheets in order of creation: two sheets inserted at 3 land at
        // indices 2 and 3.
        m_book.sheets.insert(m_book.sheets.begin() + (sheetNo - 1 + i), std::move(s));
    }
    // The same sheet stays current: if it was at index 2, two sheets put in front of it make that
    // 4.
    if (m_book.current >= sheetNo - 1)
        m_book.current += count;
    emit SheetsChanged();
    changed();
}

void TF1Book::DeleteSheets(int sheetNo, int count)
{
    const int first = checkSheet(sheetNo);
    if (count < 1 || first + count > NumSheets())
        throw EF1BookError(QStringLiteral("工作表 %1 起的 %2 张不存在").arg(sheetNo).arg(count));
    // Deleting everything is refused because m_book.current must have a sheet to point at.
    if (count >= NumSheets())
        throw EF1BookError(QStringLiteral("工作簿至少要保留一张工作表"));
    m_book.sheets.erase(m_book.sheets.begin() + first, m_book.sheets.begin() + first + count);
    // Erasing indices 1 and 2 turns a current 4 into 2, the same sheet as before. If the current
    // sheet is itself erased, the one after the erased block takes over, or the new last sheet
    // when none followed.
    if (m_book.current >= first + count)
        m_book.current -= count;
    else if (m_book.current >= first)
        m_book.current = std::min(first, NumSheets() - 1);
    emit SheetsChanged();
    emit SelChange();
    changed();
}

void TF1Book::EditDeleteSheets()
{
    DeleteSheets(Sheet(), 1);
}

void TF1Book::EditInsertSheets()
{
    InsertSheets(Sheet(), 1);
}

// Copies contents, styles and, for full-width sources, row heights, from this book or another.
// Only the top left corner of the target range places the copy; its size comes from the source
// range cut down to the used part.
void TF1Book::CopyRangeEx(int dstSheet, int r1, int c1, int r2, int c2, const TF1Book *src, int srcSheet, int sr1,
                          int sc1, int sr2, int sc2)
{
    if (!src)
        throw EF1BookError(QStringLiteral("复制的来源不存在"));
    const int di = checkSheet(dstSheet);
    const int si = src->checkSheet(srcSheet);
    const F1RangeRef dst = rangeOf(r1, c1, r2, c2);
    const ::platform::Sheet &from = src->m_book.sheets[size_t(si)];
    const F1RangeRef srcRange = rangeOf(sr1, sc1, sr2, sc2);
    F1RangeRef used;
    // With nothing used inside, the range shrinks but keeps at least one row and column, so the
    // target is still blanked there. For A100:C200 on a sheet used up to row 10 and column 5,
    // EndRow is min(200, max(100, 10)) = 100 and EndCol min(3, max(1, 5)) = 3, giving A100:C100.
    if (!from.clipToUsed(srcRange, used)) {
        used = srcRange;
        used.EndRow = std::min(used.EndRow, std::max(used.StartRow, from.lastRow()));
        used.EndCol = std::min(used.EndCol, std::max(used.StartCol, from.lastCol()));
    }
    ::platform::Sheet &to = m_book.sheets[size_t(di)];
    const int height = used.EndRow - used.StartRow + 1;
    const int width = used.EndCol - used.StartCol + 1;
    // Within one sheet source and target may overlap: then a copy first. A report copies a
    // band from its template sheet for every result row, and that goes straight across.
    std::vector<std::vector<Cell>> block;
    // Comparing addresses covers both conditions at once: the same book and the same sheet in it.
    const bool sameSheet = &from == &to;
    if (sameSheet) {
        block.reserve(size_t(height));
        for (int row = used.StartRow; row <= used.EndRow; ++row) {
            std::vector<Cell> line;
            line.reserve(size_t(width));
            for (int col = used.StartCol; col <= used.EndCol; ++col) {
                const Cell *c = from.find(row, col);
                line.push_back(c ? *c : Cell());
            }
            block.push_back(std::move(line));
        }
    }
    // On the same sheet this reads the copy and is never null; otherwise it is null where the
    // source has no cell. Writing to the target disturbs neither.
    const auto source = [&](int dr, int dc) -> const Cell * {
        return sameSheet ? &block[size_t(dr)][size_t(dc)] : from.find(used.StartRow + dr, used.StartCol + dc);
    };
    std::vector<int> heights;
    // Heights go along whenever the range reaches from column 1 to the last used column, not just
    // for whole rows: A1:F3 qualifies on a sheet used up to F.
    const bool wholeRows = srcRange.wholeRows() || (srcRange.StartCol == 1 && used.EndCol >= from.lastCol());
    // Read before any row is written, because on the same sheet the loop below changes rowHeights.
    if (wholeRows)
        for (int row = used.StartRow; row <= used.EndRow; ++row)
            heights.push_back(from.rowHeight(row));
    int written = 0;
    for (int dr = 0; dr < height; ++dr) {
        const int row = dst.StartRow + dr;
        if (row > kMaxRow)
            break;
        ++written;
        // The row's last cell written, so that a new row takes just the room it needs.
        const int cols = std::min(width, kMaxCol - dst.StartCol + 1);
        int last = 0;
        // Searches from the right for a cell that the loop below will write; 0 means the row gets
        // none and no room is reserved. The test has to match the one in that loop.
        for (int dc = cols - 1; dc >= 0 && last == 0; --dc) {
            const Cell *c = source(dr, dc);
            if ((c && !c->isBlank()) || to.find(row, dst.StartCol + dc))
                last = dst.StartCol + dc;
        }
        if (last > 0)
            to.reserveRow(row, last);
        for (int dc = 0; dc < cols; ++dc) {
            const int col = dst.StartCol + dc;
            const Cell *c = source(dr, dc);
            // A blank source cell creates nothing, but it does overwrite a cell already there, so
            // old content does not show through.
            if ((!c || c->isBlank()) && !to.find(row, col))
                continue;
            Cell &target = to.ensure(row, col);
            target = c ? *c : Cell();
            // Indices belong to one book's table, so between books the style is carried over by
            // value. A missing source cell has index 0 and brings the source's default style.
            if (src != this)
                target.style = m_book.styles.intern(src->m_book.styles.at(target.style));
        }
        if (wholeRows) {
            const int h = heights[size_t(dr)];
            // A height equal to the target's default is stored as no entry, so the row goes on
            // following the default if that changes.
            if (h == to.defaultRowHeight)
                to.rowHeights.remove(row);
            else
                to.rowHeights.insert(row, h);
        }
    }
    // Only the rows written: trimming the whole sheet made filling a report row by row quadratic.
    to.trimRows(dst.StartRow, dst.StartRow + written - 1);
    changed();
}

// --- sheets and selection ----------------------------------------------------------------

void TF1Book::SetSheet(int sheetNo)
{
    // checkSheet throws before the assignment, so a bad number leaves the current sheet alone.
    // Switching is no edit, hence the signals without the modified flag.
    m_book.current = checkSheet(sheetNo);
    emit Changed();
    emit SelChange();
}

QString TF1Book::SheetName(int sheetNo) const
{
    return m_book.sheets[size_t(checkSheet(sheetNo))].name;
}

void TF1Book::SetSheetName(int sheetNo, const QString &name)
{
    m_book.sheets[size_t(checkSheet(sheetNo))].name = name;
    emit SheetsChanged();
    changed();
}

void TF1Book::SetSelection(int r1, int c1, int r2, int c2)
{
    const F1RangeRef r = rangeOf(r1, c1, r2, c2);
    // Replaces all earlier ranges. The active cell is the top left corner after ordering, so the
    // arguments 5, 3, 2, 1 make A2 active.
    sheet().selection = {r};
    sheet().activeRow = r.StartRow;
    sheet().activeCol = r.StartCol;
    emit Changed();
    emit SelChange();
}

void TF1Book::AddSelection(int r1, int c1, int r2, int c2)
{
    const F1RangeRef r = rangeOf(r1, c1, r2, c2);
    // Earlier ranges stay, and the active cell moves to the newest one.
    sheet().selection.append(r);
    sheet().activeRow = r.StartRow;
    sheet().activeCol = r.StartCol;
    emit Changed();
    emit SelChange();
}

void TF1Book::SetActiveCell(int row, int col)
{
    checkCell(row, col);
    sheet().activeRow = row;
    sheet().activeCol = col;
    // Moving within any selected range keeps the selection; moving outside shrinks it to the one
    // cell.
    bool inside = false;
    for (const F1RangeRef &r : sheet().selection)
        inside |= r.contains(row, col);
    if (!inside)
        sheet().selection = {F1RangeRef{row, col, row, col}};
    emit Changed();
    emit SelChange();
}

F1RangeRef TF1Book::SelectionEx(int index) const
{
    if (index < 0 || index >= SelectionCount())
        throw EF1BookError(QStringLiteral("选择区域 %1 不存在").arg(index));
    return sheet().selection[index];
}

QString TF1Book::SelectionText() const
{
    QStringList parts;
    for (const F1RangeRef &r : sheet().selection)
        parts << rangeText(r, false);
    return parts.join(u',');
}

// --- cells -------------------------------------------------------------------------------

QString TF1Book::TextRC(int row, int col) const
{
    const Cell &c = cellAt(row, col);
    // Passing ShowFormulas() makes the result follow the display switch; TextSRC leaves that
    // argument at its default.
    return cellDisplay(c, m_book.styles.at(c.style), ShowFormulas()).text;
}

QString TF1Book::TextSRC(int sheetNo, int row, int col) const
{
    const int si = checkSheet(sheetNo);
    checkCell(row, col);
    const Cell *c = m_book.sheets[size_t(si)].find(row, col);
    return c ? cellDisplay(*c, m_book.styles.at(c->style)).text : QString();
}

void TF1Book::SetTextRC(int row, int col, const QString &text)
{
    SetTextRC(row, col, text, FigureSpan {});
}

void TF1Book::SetTextRC(int row, int col, const QString &text, FigureSpan figure)
{
    checkCell(row, col);
    Cell &c = sheet().ensure(row, col);
    // The text is stored as it stands, so "12" stays text here, while SetEntryRC runs it through
    // parseEntry. Empty text empties the cell but leaves its style.
    c.kind = text.isEmpty() ? CellKind::Empty : CellKind::Text;
    c.text = text;
    c.setFigure(figure);
    if (text.isEmpty())
        sheet().trim();
    changed();
}

QString TF1Book::EntryRC(int row, int col) const
{
    const Cell &c = cellAt(row, col);
    return cellEntryText(c, m_book.styles.at(c.style));
}

void TF1Book::putEntry(SheetData &target, int row, int col, const QString &entry)
{
    // Shared by EditPaste and the entry setters. It neither trims nor signals, so that a paste of
    // many fields does both once at the end.
    ParsedEntry e = parseEntry(entry, AllowFormulas());
    Cell &c = target.ensure(row, col);
    // Assigning e.cell overwrites the whole cell, so the style index is saved and put back.
    const quint32 style = c.style;
    c = e.cell;
    c.style = style;
    // A format implied by the entry is taken only by a cell still on General; one already set to
    // "0.00" keeps it.
    if (!e.impliedFormat.isEmpty() && m_book.styles.at(style).numberFormat == QLatin1String("General")) {
        CellStyle st = m_book.styles.at(style);
        st.numberFormat = e.impliedFormat;
        c.style = m_book.styles.intern(st);
    }
}

void TF1Book::SetEntryRC(int row, int col, const QString &entry)
{
    checkCell(row, col);
    putEntry(sheet(), row, col, entry);
    // Only an emptied cell can leave blanks at the end to drop; filling stays linear.
    if (entry.isEmpty())
        sheet().trim();
    changed();
}

void TF1Book::SetEntrySRC(int sheetNo, int row, int col, const QString &entry)
{
    const int si = checkSheet(sheetNo);
    checkCell(row, col);
    // Writes to the named sheet, which need not be the current one, and does not switch to it.
    putEntry(m_book.sheets[size_t(si)], row, col, entry);
    if (entry.isEmpty())
        m_book.sheets[size_t(si)].trim();
    changed();
}

double TF1Book::NumberRC(int row, int col) const
{
    const Cell &c = cellAt(row, col);
    // Text and empty cells give 0, so the result alone does not tell a stored zero from a cell
    // without a number.
    return c.kind == CellKind::Number || c.kind == CellKind::Bool ? c.number : 0.0;
}

void TF1Book::SetNumberRC(int row, int col, double value)
{
    checkCell(row, col);
    Cell &c = sheet().ensure(row, col);
    // The cell's style is left alone, and with it the number format the value will be shown in.
    c.kind = CellKind::Number;
    c.number = value;
    c.text.clear();
    changed();
}

// --- formats -----------------------------------------------------------------------------

void TF1Book::SetHAlign(int code)
{
    if (code < F1HAlignGeneral || code > F1HAlignCenterAcrossCells)
        throw EF1BookError(QStringLiteral("水平对齐方式无效: %1").arg(code));
    // The lambda may capture by reference because applyStyle is done with it before returning; the
    // same holds for the setters below.
    applyStyle([&](CellStyle &s, int, int, const F1RangeRef &) { s.hAlign = code; });
}

void TF1Book::SetVAlign(int code)
{
    if (code < F1VAlignTop || code > F1VAlignBottom)
        throw EF1BookError(QStringLiteral("垂直对齐方式无效: %1").arg(code));
    applyStyle([&](CellStyle &s, int, int, const F1RangeRef &) { s.vAlign = code; });
}

void TF1Book::SetWordWrap(bool on)
{
    applyStyle([&](CellStyle &s, int, int, const F1RangeRef &) { s.wordWrap = on; });
}

void TF1Book::SetAlignment(int hAlign, bool wordWrap, int vAlign, int orientation)
{
    Q_UNUSED(orientation); // text is always drawn across
    if (hAlign < F1HAlignGeneral || hAlign > F1HAlignCenterAcrossCells || vAlign < F1VAlignTop
        || vAlign > F1VAlignBottom)
        throw EF1BookError(QStringLiteral("对齐方式无效"));
    applyStyle([&](CellStyle &s, int, int, const F1RangeRef &) {
        s.hAlign = hAlign;
        s.vAlign = vAlign;
        s.wordWrap = wordWrap;
    });
}

void TF1Book::SetFontName(const QString &name)
{
    // Trimming serves the test only; the name is stored as passed in.
    if (name.trimmed().isEmpty())
        throw EF1BookError(QStringLiteral("字体名称不能为空"));
    applyStyle([&](CellStyle &s, int, int, const F1RangeRef &) { s.fontName = name; });
}

void TF1Book::SetFontSize(int points)
{
    if (points < 1 || points > 409)
        throw EF1BookError(QStringLiteral("字号无效: %1").arg(points));
    // Points become twentieths: 12 is stored as 240.
    applyStyle([&](CellStyle &s, int, int, const F1RangeRef &) { s.fontSize = points * 20; });
}

void TF1Book::SetFontBold(bool on)
{
    applyStyle([&](CellStyle &s, int, int, const F1RangeRef &) { s.bold = on; });
}

void TF1Book::SetFontItalic(bool on)
{
    applyStyle([&](CellStyle &s, int, int, const F1RangeRef &) { s.italic = on; });
}

void TF1Book::SetFontUnderline(bool on)
{
    applyStyle([&](CellStyle &s, int, int, const F1RangeRef &) { s.underline = on; });
}

void TF1Book::SetFontStrikeout(bool on)
{
    applyStyle([&](CellStyle &s, int, int, const F1RangeRef &) { s.strikeOut = on; });
}

void TF1Book::SetFontColor(uint32_t color)
{
    // Keeps the 0x00BBGGRR part: 0xFF0000FF becomes 0x000000FF, so colours differing only in the
    // top byte share one style.
    applyStyle([&](CellStyle &s, int, int, const F1RangeRef &) { s.fontColor = color & 0xFFFFFF; });
}

void TF1Book::SetFont(const QString &name, int points, bool bold, bool italic, bool underline, bool strikeOut,
                      uint32_t color, bool outline, bool shadow)
{
    Q_UNUSED(outline); // outline and shadow are screen effects the sheet does not draw
    Q_UNUSED(shadow);
    if (name.trimmed().isEmpty() || points < 1 || points > 409)
        throw EF1BookError(QStringLiteral("字体无效"));
    // All the font attributes change in one pass, so no in-between styles are added to the table.
    applyStyle([&](CellStyle &s, int, int, const F1RangeRef &) {
        s.fontName = name;
        s.fontSize = points * 20;
        s.bold = bold;
        s.italic = italic;
        s.underline = underline;
        s.strikeOut = strikeOut;
        s.fontColor = color & 0xFFFFFF;
    });
}

void TF1Book::SetNumberFormat(const QString &code)
{
    applyStyle([&](CellStyle &s, int, int, const F1RangeRef &) { s.numberFormat = code; });
}

void TF1Book::GetPattern(int &pattern, uint32_t &fg, uint32_t &bg) const
{
    // The active cell answers for the selection, even when other selected cells differ.
    const CellStyle &s = activeStyle();
    pattern = s.pattern;
    fg = s.patternFg;
    bg = s.patternBg;
}

void TF1Book::SetPattern(int pattern, uint32_t fg, uint32_t bg)
{
    if (pattern < 0 || pattern > 18)
        throw EF1BookError(QStringLiteral("图案无效: %1").arg(pattern));
    applyStyle([&](CellStyle &s, int, int, const F1RangeRef &) {
        s.pattern = pattern;
        s.patternFg = fg & 0xFFFFFF;
        s.patternBg = bg & 0xFFFFFF;
    });
}

void TF1Book::SetBorder(int outline, int left, int right, int top, int bottom, int shade, uint32_t outlineColor,
                        uint32_t leftColor, uint32_t rightColor, uint32_t topColor, uint32_t bottomColor)
{
    Q_UNUSED(shade);
    // -1 leaves a side as it is and 0 removes its line; all five are tested before any cell is
    // touched.
    for (int style : {outline, left, right, top, bottom})
        if (style < -1 || style > 13)
            throw EF1BookError(QStringLiteral("边框线型无效: %1").arg(style));
    // Inside a range, "left" means the vertical lines between cells as well as the range's own
    // left edge unless an outline is given; the same for the other sides.
    applyStyle([&](CellStyle &s, int row, int col, const F1RangeRef &r) {
        auto set = [&](BorderSide side, int style, uint32_t color) {
            // A removed line gets colour 0, so borders without a line compare equal and do not
            // split cells into separate styles.
            if (style >= 0)
                s.border(side) = CellBorder{style, style ? (color & 0xFFFFFF) : 0};
        };
        set(BorderSide::Left, left, leftColor);
        set(BorderSide::Right, right, rightColor);
        set(BorderSide::Top, top, topColor);
        set(BorderSide::Bottom, bottom, bottomColor);
        // Comes after the sides so that it wins on the range's rim: on B2:D4 with left 1 and
        // outline 2, B2 gets 2 on its left and C2 gets 1. Only the edge position is used, as the
        // cache in applyStyle requires.
        if (outline >= 0) {
            if (col == r.StartCol)
                set(BorderSide::Left, outline, outlineColor);
            if (col == r.EndCol)
                set(BorderSide::Right, outline, outlineColor);
            if (row == r.StartRow)
                set(BorderSide::Top, outline, outlineColor);
            if (row == r.EndRow)
                set(BorderSide::Bottom, outline, outlineColor);
        }
    });
}

void TF1Book::SetDefaultFont(const QString &name, int points)
{
    if (name.trimmed().isEmpty() || points < 1 || points > 409)
        throw EF1BookError(QStringLiteral("字体无效"));
    // Starts from the current default so that its other settings stay. The selection plays no
    // part: cells on index 0 change wherever they are.
    CellStyle st = m_book.styles.defaultStyle();
    st.fontName = name;
    st.fontSize = points * 20;
    m_book.styles.setDefaultStyle(st);
    changed();
}

// --- sizes -------------------------------------------------------------------------------

int TF1Book::RowHeight(int row) const
{
    // Column 1 is always valid, so this tests only the row.
    checkCell(row, 1);
    return sheet().rowHeight(row);
}

void TF1Book::SetRowHeight(int row, int twips)
{
    checkCell(row, 1);
    if (twips < 0 || twips > 8192)
        throw EF1BookError(QStringLiteral("行高无效: %1").arg(twips));
    sheet().rowHeights.insert(row, twips);
    changed();
}

int TF1Book::ColWidth(int col) const
{
    checkCell(1, col);
    return sheet().colWidth(col);
}

void TF1Book::SetColWidth(int col, int twips)
{
    checkCell(1, col);
    if (twips < 0 || twips > 65535)
        throw EF1BookError(QStringLiteral("列宽无效: %1").arg(twips));
    sheet().colWidths.insert(col, twips);
    changed();
}

void TF1Book::SetColWidthTwips(int c1, int c2, int twips, bool defaultWidth)
{
    // The rows only fill the call. -1 for either column means all columns, and swapped ends are
    // put in order.
    const F1RangeRef r = rangeOf(1, c1, 1, c2);
    if (twips < 0 || twips > 65535)
        throw EF1BookError(QStringLiteral("列宽无效: %1").arg(twips));
    // Only the default changes here; widths already stored for single columns stay.
    if (defaultWidth) {
        sheet().defaultColWidth = twips;
    } else {
        // A range running to the sheet's last column stops at the last used one: columns 3 to
        // 16384 with use up to 8 store six widths, not 16382.
        const int last = r.EndCol == kMaxCol ? std::max(r.StartCol, LastCol()) : r.EndCol;
        for (int c = r.StartCol; c <= last; ++c)
            sheet().colWidths.insert(c, twips);
    }
    changed();
}

namespace {

// Rows or columns first..last fitted to what `measure` finds (an empty line goes back to the
// default), or all back to the default.
void fitLines(LineSizes &sizes, int first, int last, bool setDefaults, const std::function<int(int)> &measure)
{
    for (int line = first; line <= last; ++line) {
        // With setDefaults nothing is measured: 0 leads to remove(), the same path as an empty
        // line.
        const int best = setDefaults ? 0 : measure(line);
        if (best > 0)
            sizes.insert(line, best);
        else
            sizes.remove(line);
    }
}

} // namespace

void TF1Book::SetRowHeightAuto(int r1, int c1, int r2, int c2, bool setDefaults)
{
    // Wrapped text is measured at the current column widths, so fit the columns before the rows
    // when doing both.
    const F1RangeRef r = rangeOf(r1, c1, r2, c2);
    SheetData &s = sheet();
    const int lastCol = std::min(r.EndCol, s.lastCol());
    // Stops at the last used row: rows 1 to 1048576 with use up to 40 take 40 steps. A start below
    // the used part still handles that one row.
    fitLines(s.rowHeights, r.StartRow, std::min(r.EndRow, std::max(r.StartRow, s.lastRow())), setDefaults,
             [&](int row) {
                 int best = 0;
                 for (int col = r.StartCol; col <= lastCol; ++col) {
                     const Cell *c = s.find(row, col);
                     // A missing cell is measured as empty text in the default style.
                     const CellStyle &st = m_book.styles.at(c ? c->style : 0);
                     const QString text = c ? cellDisplay(*c, st).text : QString();
                     best = std::max(best, textHeightTwips(st, text, st.wordWrap ? s.colWidth(col) : 0));
                 }
                 return best;
             });
    changed();
}

void TF1Book::SetColWidthAuto(int r1, int c1, int r2, int c2, bool setDefaults)
{
    const F1RangeRef r = rangeOf(r1, c1, r2, c2);
    SheetData &s = sheet();
    const int lastRow = std::min(r.EndRow, s.lastRow());
    fitLines(s.colWidths, r.StartCol, std::min(r.EndCol, std::max(r.StartCol, s.lastCol())), setDefaults,
             [&](int col) {
                 int best = 0;
                 for (int row = r.StartRow; row <= lastRow; ++row) {
                     const Cell *c = s.find(row, col);
                     // Cells that hold only a format do not widen the column; if no others are
                     // found, best stays 0 and the column returns to the default width.
                     if (!c || c->kind == CellKind::Empty)
                         continue;
                     const CellStyle &st = m_book.styles.at(c->style);
                     best = std::max(best, textWidthTwips(st, cellDisplay(*c, st).text));
                 }
                 return best;
             });
    changed();
}

// --- print settings ----------------------------------------------------------------------

void TF1Book::SetPrintArea(const QString &area)
{
    // Parsed only as a check; the text itself is stored. Empty text parses to no ranges and so
    // clears the area.
    QVector<F1RangeRef> ranges;
    if (!parseRangeList(area, ranges))
        throw EF1BookError(QStringLiteral("打印区域无效: %1").arg(area));
    sheet().print.area = area.trimmed();
    changed();
}

void TF1Book::SetPrintTitles(const QString &titles)
{
    QVector<F1RangeRef> ranges;
    if (!parseRangeList(titles, ranges))
        throw EF1BookError(QStringLiteral("打印标题无效: %1").arg(titles));
    // One plain block such as "$A$1:$B$2" rejects the whole list before anything is stored.
    for (const F1RangeRef &r : ranges)
        if (!r.wholeRows() && !r.wholeCols())
            throw EF1BookError(QStringLiteral("打印标题只能是整行或整列: %1").arg(titles));
    sheet().print.titles = titles.trimmed();
    changed();
}

void TF1Book::SetPrintAreaFromSelection()
{
    QStringList parts;
    for (const F1RangeRef &r : sheet().selection)
        parts << rangeText(r);
    SetPrintArea(parts.join(u','));
}

void TF1Book::SetPrintTitlesFromSelection()
{
    QStringList parts;
    for (const F1RangeRef &r : sheet().selection) {
        // A block that is not whole rows or columns repeats its rows.
        F1RangeRef t = r;
        // B3:C4 becomes "$3:$4", while columns B to C selected whole stay "$B:$C".
        if (!r.wholeCols()) {
            t.StartCol = 1;
            t.EndCol = kMaxCol;
        }
        parts << rangeText(t);
    }
    SetPrintTitles(parts.join(u','));
}

// These settings belong to a sheet, so each setter changes the current sheet only and marks the
// book modified.
#define SHEET_PRINT_SETTER(Name, field, Type)                                                                  \
    void TF1Book::Name(Type value)                                                                              \
    {                                                                                                          \
        sheet().print.field = value;                                                                           \
        changed();                                                                                             \
    }

SHEET_PRINT_SETTER(SetPrintHeader, header, const QString &)
SHEET_PRINT_SETTER(SetPrintFooter, footer, const QString &)
SHEET_PRINT_SETTER(SetPrintGridLines, gridLines, bool)
SHEET_PRINT_SETTER(SetPrintRowHeading, rowHeading, bool)
SHEET_PRINT_SETTER(SetPrintColHeading, colHeading, bool)
SHEET_PRINT_SETTER(SetPrintHCenter, hCenter, bool)
SHEET_PRINT_SETTER(SetPrintVCenter, vCenter, bool)
SHEET_PRINT_SETTER(SetPrintLeftToRight, leftToRight, bool)
SHEET_PRINT_SETTER(SetPrintNoColor, noColor, bool)
SHEET_PRINT_SETTER(SetPrintLandscape, landscape, bool)
SHEET_PRINT_SETTER(SetPrintScaleFitToPage, fitToPage, bool)
#undef SHEET_PRINT_SETTER

#define SHEET_MARGIN_SETTER(Name, field)                                                                       \
    void TF1Book::Name(double inches)                                                                           \
    {                                                                                                          \
        if (!(inches >= 0 && inches <= 20))                                                                    \
            throw EF1BookError(QStringLiteral("页边距无效: %1").arg(inches));                                  \
        sheet().print.field = inches;                                                                          \
        changed();                                                                                             \
    }

SHEET_MARGIN_SETTER(SetPrintLeftMargin, leftMargin)
SHEET_MARGIN_SETTER(SetPrintTopMargin, topMargin)
SHEET_MARGIN_SETTER(SetPrintRightMargin, rightMargin)
SHEET_MARGIN_SETTER(SetPrintBottomMargin, bottomMargin)
SHEET_MARGIN_SETTER(SetPrintHeaderMargin, headerMargin)
SHEET_MARGIN_SETTER(SetPrintFooterMargin, footerMargin)
#undef SHEET_MARGIN_SETTER

void TF1Book::SetPrintScale(int percent)
{
    if (percent < 10 || percent > 400)
        throw EF1BookError(QStringLiteral("打印比例无效: %1").arg(percent));
    sheet().print.scale = percent;
    changed();
}

void TF1Book::SetPrintScaleFitPages(int wide, int tall)
{
    // Both counts are tested before either is stored, so a bad pair changes nothing.
    if (wide < 0 || tall < 0 || wide > 1000 || tall > 1000)
        throw EF1BookError(QStringLiteral("页数无效"));
    sheet().print.fitWidth = wide;
    sheet().print.fitHeight = tall;
    changed();
}

void TF1Book::AddRowPageBreak(int row)
{
    checkCell(row, 1);
    // The list stays sorted and free of repeats whatever the order of calls.
    if (!sheet().rowPageBreaks.contains(row)) {
        sheet().rowPageBreaks.append(row);
        std::sort(sheet().rowPageBreaks.begin(), sheet().rowPageBreaks.end());
    }
    changed();
}

void TF1Book::KeepRowWithNext(int row)
{
    checkCell(row, 1);
    QVector<int> &rows = sheet().keepWithNextRows;
    if (!rows.contains(row)) {
        rows.append(row);
        std::sort(rows.begin(), rows.end());
    }
}

void TF1Book::ClearPageBreaks()
{
    // Drops the row breaks only; rows marked by KeepRowWithNext stay marked.
    sheet().rowPageBreaks.clear();
    changed();
}

// --- behaviour ---------------------------------------------------------------------------

void TF1Book::SetShowGridLines(bool on)
{
    // Kept per sheet and treated as an edit, so it goes through changed(), unlike the book-wide
    // switches below.
    sheet().showGridLines = on;
    changed();
}

void TF1Book::SetShowZeroValues(bool on)
{
    sheet().showZeroValues = on;
    changed();
}

// Switches hold for the whole book, not one sheet. Setting one signals Changed but does not mark
// the book modified.
#define BOOK_SWITCH_SETTER(Name, field, Type)                                                                  \
    void TF1Book::Name(Type value)                                                                              \
    {                                                                                                          \
        m_book.switches.field = value;                                                                         \
        emit Changed();                                                                                        \
    }

BOOK_SWITCH_SETTER(SetShowEditBar, showEditBar, bool)
BOOK_SWITCH_SETTER(SetShowFormulas, showFormulas, bool)
BOOK_SWITCH_SETTER(SetShowRowHeading, showRowHeading, bool)
BOOK_SWITCH_SETTER(SetShowColHeading, showColHeading, bool)
BOOK_SWITCH_SETTER(SetAllowArrows, allowArrows, bool)
BOOK_SWITCH_SETTER(SetAllowAutoFill, allowAutoFill, bool)
BOOK_SWITCH_SETTER(SetAllowInCellEditing, allowInCellEditing, bool)
BOOK_SWITCH_SETTER(SetAllowFormulas, allowFormulas, bool)
BOOK_SWITCH_SETTER(SetAllowDesigner, allowDesigner, bool)
BOOK_SWITCH_SETTER(SetEnableProtection, enableProtection, bool)
#undef BOOK_SWITCH_SETTER

void TF1Book::SetShowSelections(int mode)
{
    // A mode from 0 to 2 rather than a flag, so it needs a range test that the macro's setters do
    // not have.
    if (mode < 0 || mode > 2)
        throw EF1BookError(QStringLiteral("选择区域显示方式无效: %1").arg(mode));
    m_book.switches.showSelections = mode;
    emit Changed();
}

void TF1Book::SetFixedCols(int count)
{
    if (count < 0 || count > 64)
        throw EF1BookError(QStringLiteral("冻结列数无效: %1").arg(count));
    // One count for the whole book, so switching sheets keeps it.
    m_book.switches.fixedCols = count;
    emit Changed();
}

void TF1Book::SetFixedRows(int count)
{
    if (count < 0 || count > 256)
        throw EF1BookError(QStringLiteral("冻结行数无效: %1").arg(count));
    m_book.switches.fixedRows = count;
    emit Changed();
}

void TF1Book::SetViewScale(int percent)
{
    if (percent < 10 || percent > 400)
        throw EF1BookError(QStringLiteral("显示比例无效: %1").arg(percent));
    // Separate from SetPrintScale, though both take 10 to 400: this one sits in the book's
    // switches, the other in the sheet's print settings.
    m_book.switches.viewScale = percent;
    emit Changed();
}

} // namespace platform
