#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

// The tool box's rows apart from its window: what a list line says, the
// group colours, and which rows a click selects.
//
// A line starting with "-" is a separator; "*" a group header (second
// character: digit of the group picture and colour, text from the third);
// any other line an item (first character: colour digit, second: picture
// digit, text from the third).

namespace widgets {

enum class ToolRowKind { Separator, Header, Item };

struct ToolRow
{
    ToolRowKind kind = ToolRowKind::Item;
    std::optional<int> colorDigit;
    std::optional<int> imageIndex;
    QString text;
};

ToolRow parseToolRow(const QString &line);

// The group colour of a digit 0..7 (the current row's is darker); none for other digits.
std::optional<QColor> toolGroupColor(int digit, bool current);

// The rows a selection spans: the group from the nearest header at or above
// the current row to the next separator below it, inclusive. -1 when none.
struct ToolSelection
{
    int first = -1;
    int last = -1;
    int current = -1;
    bool operator==(const ToolSelection &) const = default;
};

// SetCurItem's choice for a click on row i: a separator passes to the row
// after it (before it when last); a row outside the list clears the selection.
ToolSelection selectToolRow(const QStringList &lines, int row);

// count less the separators among the first count rows.
int ExcludeSplitterIndex(const QStringList &lines, int count);

} // namespace widgets
