#pragma once

#include <QMap>
#include <QString>
#include <QVector>
#include <vector>

#include "platform/sheet/cellref.h"
#include "platform/sheet/cellstyle.h"
#include "platform/text/figuretext.h"

// The data of a workbook without any window: sheets of cells holding values as typed,
// a shared style table, row heights and column widths in twips, selections and print
// settings per sheet, and the behaviour switches of the book.

namespace platform {

enum class CellKind : quint8 { Empty = 0, Number = 1, Text = 2, Bool = 3, Formula = 4 };

struct Cell
{
    double number = 0.0; // Number, Bool (0/1); a Text's figure (see figure())
    QString text;        // Text, or the formula without its "="
    quint32 style = 0;   // index into the book's style table
    CellKind kind = CellKind::Empty;

    bool isBlank() const { return kind == CellKind::Empty && style == 0; }
    // Where the number a formula formatted stands in a Text ("合计 1,234.00元"); empty for a
    // text that holds none, as a text field's value. Kept in `number`, which a text has no
    // use for: a filled report holds millions of cells.
    FigureSpan figure() const;
    void setFigure(FigureSpan span);
    bool operator==(const Cell &) const = default;
};

struct PrintSettings
{
    QString area;   // "$A$1:$D$20" (several joined by ","); empty prints the used range
    QString titles; // "$1:$3" rows and/or "$A:$B" columns repeated on every page
    QString header;
    QString footer;
    // Inches.
    double leftMargin = 0.75;
    double rightMargin = 0.75;
    double topMargin = 1.0;
    double bottomMargin = 1.0;
    double headerMargin = 0.5;
    double footerMargin = 0.5;
    bool gridLines = false;
    bool rowHeading = false;
    bool colHeading = false;
    bool hCenter = false;
    bool vCenter = false;
    bool leftToRight = false; // page order: across first, then down
    bool noColor = false;
    bool landscape = false;
    int scale = 100;          // percent
    bool fitToPage = false;
    int fitWidth = 1;         // pages across when fitting
    int fitHeight = 1;        // pages down when fitting

    bool operator==(const PrintSettings &) const = default;
};

// The sizes of rows or columns that differ from the default, by line number. Pairs in
// line order rather than a map node each: a filled report gives most of its rows a
// height, in order, so an entry costs 8 bytes and an append.
class LineSizes
{
public:
    struct Entry
    {
        int line;
        int size;
        bool operator==(const Entry &) const = default;
    };

    int value(int line, int fallback) const;
    void insert(int line, int size);
    void remove(int line);
    bool isEmpty() const { return m_entries.empty(); }
    int size() const { return int(m_entries.size()); }
    int lastLine() const { return m_entries.empty() ? 0 : m_entries.back().line; }
    // Lines at or after `from` move by `delta`; those in a deleted span [from, from - delta) go.
    void shift(int from, int delta);

    std::vector<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    std::vector<Entry>::const_iterator end() const { return m_entries.cend(); }
    bool operator==(const LineSizes &) const = default;

private:
    std::vector<Entry>::const_iterator find(int line) const;
    std::vector<Entry> m_entries; // ascending by line
};

constexpr int kDefaultRowHeight = 270;  // twips
constexpr int kDefaultColWidth = 1152;  // twips

class Sheet
{
public:
    QString name;
    std::vector<std::vector<Cell>> rows; // rows[r - 1][c - 1]; shorter rows are blank beyond
    LineSizes rowHeights; // rows whose height differs from the default
    LineSizes colWidths;
    int defaultRowHeight = kDefaultRowHeight;
    int defaultColWidth = kDefaultColWidth;
    QVector<F1RangeRef> selection{F1RangeRef{}};
    int activeRow = 1;
    int activeCol = 1;
    int topRow = 1; // first row and column shown by a view
    int leftCol = 1;
    PrintSettings print;
    QVector<int> rowPageBreaks; // a page starts at each of these rows
    // A page does not end on these rows (a group's header goes with its first line). Set by
    // the report engine on the sheet it prints; not kept in files.
    QVector<int> keepWithNextRows;
    bool showGridLines = true;
    bool showZeroValues = true;

    const Cell *find(int row, int col) const
    {
        if (row < 1 || col < 1 || row > int(rows.size()))
            return nullptr;
        const auto &r = rows[size_t(row - 1)];
        return col <= int(r.size()) ? &r[size_t(col - 1)] : nullptr;
    }
    Cell &ensure(int row, int col);
    // Room for cols cells in the row, exactly, when it has less: a copy that knows a row's
    // width gives it no more than that.
    void reserveRow(int row, int cols);

    int rowHeight(int row) const { return rowHeights.value(row, defaultRowHeight); }
    int colWidth(int col) const { return colWidths.value(col, defaultColWidth); }

    // The last row and column holding a value or a format (0 on an empty sheet).
    int lastRow() const;
    int lastCol() const;
    void trim(); // drops blank cells at the ends of rows and blank rows at the end
    // The same for rows first..last only (and blank rows at the end): what a write
    // to those rows needs, at a cost that does not grow with the sheet.
    void trimRows(int first, int last);

    void insertRows(int row, int count);
    void deleteRows(int row, int count);
    void insertCols(int col, int count);
    void deleteCols(int col, int count);
    // Moves the cells of a block sideways or up and down, within the block's rows or columns.
    void insertCellsRight(const F1RangeRef &range);
    void deleteCellsLeft(const F1RangeRef &range);
    void insertCellsDown(const F1RangeRef &range);
    void deleteCellsUp(const F1RangeRef &range);

    // Clear kinds: 1 everything, 2 formats only, 3 values only.
    void clearRange(const F1RangeRef &range, int kind);

    // The range clipped to the used extent; false when nothing of it is used.
    bool clipToUsed(const F1RangeRef &range, F1RangeRef &out) const;

    bool operator==(const Sheet &) const = default;
};

struct BookSwitches
{
    bool showEditBar = true;
    bool showFormulas = false;
    int showSelections = 1; // 0 off, 1 on, 2 auto
    bool showRowHeading = true;
    bool showColHeading = true;
    bool allowArrows = true;
    bool allowAutoFill = true;
    bool allowInCellEditing = true;
    bool allowFormulas = true;
    bool allowDesigner = true;
    bool enableProtection = false;
    int fixedCols = 0;
    int fixedRows = 0;
    int viewScale = 100; // percent

    bool operator==(const BookSwitches &) const = default;
};

struct Workbook
{
    std::vector<Sheet> sheets;
    StyleTable styles;
    BookSwitches switches;
    int current = 0; // index of the selected sheet

    Workbook();
    void reset();
    static QString defaultSheetName(int number);
};

} // namespace platform
