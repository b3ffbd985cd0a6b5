#pragma once

#include <QString>
#include <QVector>

// Cell and range references in the spreadsheet's A1 form, as print areas and titles are written:
// "$A$1:$D$20", whole rows "$1:$4", whole columns "$A:$B", several joined by ",".

namespace platform {

constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;

// One selected range; rows and columns count from 1, inclusive.
struct F1RangeRef
{
    int StartRow = 1;
    int StartCol = 1;
    int EndRow = 1;
    int EndCol = 1;

    bool operator==(const F1RangeRef &) const = default;
    bool contains(int row, int col) const
    {
        return row >= StartRow && row <= EndRow && col >= StartCol && col <= EndCol;
    }
    bool wholeRows() const { return StartCol == 1 && EndCol == kMaxCol; }
    bool wholeCols() const { return StartRow == 1 && EndRow == kMaxRow; }
};

// A range from the control's arguments: -1 for a row or column means all of them; the
// corners are put in order. Returns false for a row or column out of range.
bool makeRange(int r1, int c1, int r2, int c2, F1RangeRef &out);

QString columnName(int col);          // 1 -> "A", 27 -> "AA"
int columnFromName(const QString &);  // "AA" -> 27, 0 when not a column name
QString cellName(int row, int col);   // "A1"
QString rangeText(const F1RangeRef &range, bool absolute = true);
// Parses "A1", "$A$1:$D$20", "$1:$4", "$A:$B"; false on anything else.
bool parseRange(const QString &text, F1RangeRef &out);
// Ranges joined by ","; false if any part does not parse. Empty text gives no ranges.
bool parseRangeList(const QString &text, QVector<F1RangeRef> &out);

} // namespace platform
