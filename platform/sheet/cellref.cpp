/*
 * Turns A1-style references into numeric ranges and back. Text goes from parseRangeList through
 * parseRange and parsePart; parsed ends, like numeric arguments, finish in makeRange, which checks
 * the limits and orders the corners. Nothing from one call influences the next.
 */
#include "platform/sheet/cellref.h"

#include <QRegularExpression>
#include <QStringList>

namespace platform {

bool makeRange(int r1, int c1, int r2, int c2, F1RangeRef &out)
{
    // A single -1 is enough to widen the whole axis: rows -1 and 5 give 1 to 1048576, and the 5 is
    // dropped.
    if (r1 == -1 || r2 == -1) {
        r1 = 1;
        r2 = kMaxRow;
    }
    if (c1 == -1 || c2 == -1) {
        c1 = 1;
        c2 = kMaxCol;
    }
    if (r1 < 1 || r2 < 1 || c1 < 1 || c2 < 1 || r1 > kMaxRow || r2 > kMaxRow || c1 > kMaxCol || c2 > kMaxCol)
        return false;
    out.StartRow = std::min(r1, r2);
    out.EndRow = std::max(r1, r2);
    out.StartCol = std::min(c1, c2);
    out.EndCol = std::max(c1, c2);
    return true;
}

QString columnName(int col)
{
    QString name;
    while (col > 0) {
        // Letters are digits 1 to 26 with no zero, hence the minus one: 28 gives rem 1, "B", then
        // 27 / 26 = 1, "A", so "AB".
        const int rem = (col - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        col = (col - 1) / 26;
    }
    return name;
}

int columnFromName(const QString &name)
{
    if (name.isEmpty() || name.size() > 3)
        return 0;
    int col = 0;
    for (QChar c : name) {
        const QChar u = c.toUpper();
        if (u < u'A' || u > u'Z')
            return 0;
        // "AB" gives 1, then 1 * 26 + 2 = 28; the three-letter cap keeps this far from overflow.
        col = col * 26 + (u.unicode() - u'A' + 1);
    }
    return col <= kMaxCol ? col : 0;
}

QString cellName(int row, int col)
{
    return columnName(col) + QString::number(row);
}

QString rangeText(const F1RangeRef &r, bool absolute)
{
    const QString d = absolute ? QStringLiteral("$") : QString();
    // A range covering the whole sheet passes this test first and is written as rows.
    if (r.wholeRows())
        return d + QString::number(r.StartRow) + u':' + d + QString::number(r.EndRow);
    if (r.wholeCols())
        return d + columnName(r.StartCol) + u':' + d + columnName(r.EndCol);
    const QString a = d + columnName(r.StartCol) + d + QString::number(r.StartRow);
    if (r.StartRow == r.EndRow && r.StartCol == r.EndCol)
        return a;
    return a + u':' + d + columnName(r.EndCol) + d + QString::number(r.EndRow);
}

namespace {

struct Part
{
    int row = 0; // 0: absent
    int col = 0;
};

bool parsePart(const QString &text, Part &p)
{
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{0,3})\\$?([0-9]{0,7})$"));
    const auto m = re.match(text.trimmed());
    // Both groups may be empty in the pattern, so empty text or a lone "$" has to be turned away
    // here.
    if (!m.hasMatch() || (m.capturedLength(1) == 0 && m.capturedLength(2) == 0))
        return false;
    p.col = m.capturedLength(1) ? columnFromName(m.captured(1)) : 0;
    p.row = m.capturedLength(2) ? m.captured(2).toInt() : 0;
    if ((m.capturedLength(1) && p.col == 0) || (m.capturedLength(2) && (p.row < 1 || p.row > kMaxRow)))
        return false;
    return true;
}

} // namespace

bool parseRange(const QString &text, F1RangeRef &out)
{
    const QStringList ends = text.split(u':');
    if (ends.size() > 2)
        return false;
    Part a, b;
    if (!parsePart(ends[0], a))
        return false;
    if (ends.size() == 2) {
        if (!parsePart(ends[1], b))
            return false;
    } else {
        b = a;
    }
    const bool aRowOnly = a.col == 0, bRowOnly = b.col == 0;
    const bool aColOnly = a.row == 0, bColOnly = b.row == 0;
    // "$1:$4" has no columns on either end and "$A:$B" no rows. Such forms need two ends, so a
    // lone "5" or "A" is refused, though `out` has been filled by then.
    if (aRowOnly && bRowOnly)
        return makeRange(a.row, -1, b.row, -1, out) && ends.size() == 2;
    if (aColOnly && bColOnly)
        return makeRange(-1, a.col, -1, b.col, out) && ends.size() == 2;
    if (aRowOnly || bRowOnly || aColOnly || bColOnly)
        return false;
    return makeRange(a.row, a.col, b.row, b.col, out);
}

bool parseRangeList(const QString &text, QVector<F1RangeRef> &out)
{
    out.clear();
    if (text.trimmed().isEmpty())
        return true;
    for (const QString &part : text.split(u',')) {
        F1RangeRef r;
        if (!parseRange(part, r))
            return false;
        out.append(r);
    }
    return true;
}

} // namespace platform
