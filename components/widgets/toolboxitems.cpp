/*
 * Interprets the tool box's list lines without needing a window. Each line's leading characters
 * decide its kind, and selectToolRow scans neighbouring lines for the same marks to find the group
 * around a row. The functions keep no state between calls beyond a constant colour table.
 */
#include "components/widgets/toolboxitems.h"

#include <array>

namespace widgets {

namespace {

std::optional<int> digitAt(const QString &line, int at)
{
    if (at >= line.size() || !line.at(at).isDigit())
        return std::nullopt;
    return line.at(at).digitValue();
}

bool isSeparator(const QString &line)
{
    return line.startsWith(QLatin1Char('-'));
}

} // namespace

// "*3Tools" is a header with 3 for both digits and text "Tools"; "25Pen" is an item with colour 2,
// picture 5 and text "Pen". An empty line gives an item without digits or text.
ToolRow parseToolRow(const QString &line)
{
    ToolRow row;
    if (isSeparator(line)) {
        row.kind = ToolRowKind::Separator;
        return row;
    }
    row.text = line.mid(2);
    if (line.startsWith(QLatin1Char('*'))) {
        row.kind = ToolRowKind::Header;
        row.colorDigit = digitAt(line, 1);
        row.imageIndex = row.colorDigit;
    } else {
        row.colorDigit = digitAt(line, 0);
        row.imageIndex = digitAt(line, 1);
    }
    return row;
}

std::optional<QColor> toolGroupColor(int digit, bool current)
{
    static const std::array<std::array<QColor, 2>, 8> colors{ {
        { QColor(198, 195, 222), QColor(82, 83, 130) },
        { QColor(189, 211, 214), QColor(37, 76, 75) },
        { QColor(231, 199, 173), QColor(140, 86, 42) },
        { QColor(198, 223, 198), QColor(0, 128, 83) },
        { QColor(216, 171, 216), QColor(130, 84, 130) },
        { QColor(230, 214, 129), QColor(181, 135, 43) },
        { QColor(193, 223, 241), QColor(40, 84, 130) },
        { QColor(231, 174, 173), QColor(130, 40, 37) },
    } };
    // digitAt can deliver 8 and 9, which have no entry in the table.
    if (digit < 0 || digit >= int(colors.size()))
        return std::nullopt;
    return colors[size_t(digit)][current ? 1 : 0];
}

ToolSelection selectToolRow(const QStringList &lines, int row)
{
    const int count = int(lines.size());
    if (row < 0 || row >= count)
        return {};
    if (isSeparator(lines.at(row))) {
        // A lone separator moves to row -1 and so selects nothing, as does a separator followed by
        // another.
        row = row == count - 1 ? row - 1 : row + 1;
        if (row < 0 || isSeparator(lines.at(row)))
            return {};
    }
    ToolSelection selection;
    selection.current = row;
    // Stays 0 when no header is found above.
    selection.first = 0;
    for (int i = row; i >= 0; --i) {
        if (lines.at(i).startsWith(QLatin1Char('*'))) {
            selection.first = i;
            break;
        }
    }
    // For "*0A", "00x", "-", "*1B", "10y", row 1 spans 0 to 2, separator included; a click on row
    // 2 passes to row 3 and spans 3 to 4.
    selection.last = count - 1;
    for (int i = row + 1; i < count; ++i) {
        if (isSeparator(lines.at(i))) {
            selection.last = i;
            break;
        }
    }
    return selection;
}

// With those five lines, a count of 3 gives 2.
int ExcludeSplitterIndex(const QStringList &lines, int count)
{
    int separators = 0;
    for (int i = 0; i < count && i < lines.size(); ++i)
        separators += isSeparator(lines.at(i)) ? 1 : 0;
    return count - separators;
}

} // namespace widgets
