/*
 * Paints the text of grid cells with a QPainter and gives the measuring and naming helpers that go
 * with it. Both GXWriteText overloads end in writeText, which fills the cell and then takes one of
 * three paths: a text cut with a mark, one line drawn whole, shrunk or shortened, or wrapped text
 * laid out in an inset rectangle. What the value is, a figure or a text, decides which path is
 * open, and it is guessed from the characters when the caller gives no kind. The paths share one
 * baseline rule through TextLineAscent, whose numbers are measured once per font and then cached.
 */
#include "components/widgets/grid/gxwritetext.h"

#include "platform/text/conversion.h"
#include "platform/text/figuretext.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

namespace widgets {

// Does not return, so a caller needs no fallback value after it.
void RaiseGridError(const QString &message)
{
    throw EInvalidGridOperation(message);
}

// Right is tested before centre, and whatever is neither, such as justified or purely vertical
// flags, becomes left.
TAlignment alignmentFromQt(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return taRightJustify;
    if (alignment & Qt::AlignHCenter)
        return taCenter;
    return taLeftJustify;
}

// An ordinal outside the enum falls to the default and is drawn left-aligned.
Qt::Alignment qtFromAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// A text that fits comes back unchanged. Otherwise the first try already drops two characters,
// because cut is raised before it is used: "abcdef" is tried as "abcd...", then "abc...", and so
// on. The closing "..." is returned even when it is itself wider than maxWidth.
QString EllipsisText(const QString &text, const QFontMetrics &metrics, int maxWidth)
{
    QString result = text;
    int cut = 1;
    while (metrics.horizontalAdvance(result) > maxWidth) {
        ++cut;
        if (cut > text.size())
            return QStringLiteral("...");
        result = text.left(text.size() - cut) + QStringLiteral("...");
    }
    return result;
}

// The rectangle one pixel wide does not limit the result, since no wrap flag is given; the
// bounding rectangle grows to the whole line.
int MeasureTextWidth(const QFontMetrics &metrics, const QString &text)
{
    return metrics.boundingRect(QRect(0, 0, 1, 0), Qt::TextSingleLine, text).width();
}

namespace {

// Height and ascent of a laid-out line holding Latin and Chinese glyphs, per font.
struct LineMetrics
{
    int height;
    int ascent;
};

// Lays out a sample with Latin and Chinese glyphs, so that a fallback font takes part in the
// measure when the main font lacks the Chinese one. The result is kept under font.key() for the
// life of the process.
LineMetrics lineMetrics(const QFont &font)
{
    static QHash<QString, LineMetrics> cache;
    const QString key = font.key();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return it.value();
    QTextLayout layout(QStringLiteral("Wg\u56fd"), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const QFontMetrics fm(font);
    // The larger of the font's own metrics and the laid-out line wins, and fractions round up, so
    // neither kind of glyph gets too little room.
    const LineMetrics m { std::max(fm.height(), int(std::ceil(line.height()))),
        std::max(fm.ascent(), int(std::ceil(line.ascent()))) };
    cache.insert(key, m);
    return m;
}

} // namespace

int TextLineHeight(const QFont &font)
{
    return lineMetrics(font).height;
}

int TextLineAscent(const QFont &font)
{
    return lineMetrics(font).ascent;
}

bool IsNumeric(const QString &text)
{
    double value = 0;
    return platform::TryStrToFloat(text, value);
}

namespace {

// A text too wide even smaller, on one line: its first whole characters and the mark after
// them, so the digits left are not read as the whole of it.
void writeCutText(QPainter &painter, const QRect &rect, int dx, int dy, const QString &text)
{
    const QFontMetricsF exact(painter.font());
    // The mark's width is taken off the room before the characters are counted, so text and mark
    // together stay inside the cell.
    const double markWidth = platform::cutMarkWidth(exact);
    const QString line = text.trimmed();
    const platform::Stretch shown = platform::wholeCharacters(exact, line, 0, rect.width() - dx - markWidth);
    const int left = rect.left() + dx;
    const int baseline = rect.top() + dy + TextLineAscent(painter.font());
    painter.save();
    // The whole line is drawn and the clip ends it at shown.to, so the characters that remain
    // stand where they would in the full text.
    painter.setClipRect(QRectF(left, rect.top(), shown.to, rect.height()), Qt::IntersectClip);
    painter.drawText(QPointF(left, baseline), line);
    // The clip has to go before the mark is drawn, because the mark starts exactly where the clip
    // ends.
    painter.restore();
    painter.drawText(QPointF(left + shown.to, baseline), platform::cutMark(true));
}

void writeText(QPainter &painter, const QRect &rect, int dx, int dy, const QString &text, TAlignment alignment,
    TTextLayout layout, bool wordWrap, bool endEllipsis, int leftMargin, int rightMargin,
    std::optional<platform::TextKind> kind)
{
    // An empty rectangle gets neither text nor background.
    if (rect.isEmpty())
        return;
    painter.save();
    painter.fillRect(rect, painter.brush());
    painter.setClipRect(rect, Qt::IntersectClip);
    const QFontMetrics fm(painter.font());
    // Left-aligned text loses dx once, centred text loses it on both sides, and right-aligned text
    // also loses its 3 pixels at the right edge. With a width of 100 and dx 2 the room is 98, 96
    // and 95.
    const int room = rect.width() - dx - (alignment == taRightJustify ? 3 : alignment == taCenter ? dx : 0);
    const bool tooWide = fm.horizontalAdvance(text) > room;
    // A given kind settles the matter, so a code made of digits stays a text; only without a kind
    // are the characters themselves consulted.
    const bool figure = kind ? *kind == platform::TextKind::Figure : platform::readsAsFigure(text);
    const bool figureTooWide = tooWide && figure;
    // A text of one word (a code) has no place to wrap either.
    const QString trimmed = text.trimmed();
    // Needs an explicit Text kind, so a caption without a kind never takes this path and goes on
    // to the ellipsis or wrapping rules.
    const bool textOnOneLine = kind == platform::TextKind::Text && tooWide
        && (!wordWrap || std::none_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isSpace(); }));
    if (textOnOneLine) {
        // The early return must undo the save made above, or the cell's clip would stay on the
        // painter.
        if (platform::fitText(platform::TextKind::Text, QFontMetricsF(painter.font()), trimmed, room).cut) {
            writeCutText(painter, rect, dx, dy, trimmed);
            painter.restore();
            return;
        }
    }
    // A figure alone has no place to wrap: it takes the single-line rule, wrapped cell or not.
    if (!wordWrap || textOnOneLine || (figureTooWide && (kind || platform::isFigure(trimmed)))) {
        QString shown = text;
        qreal shrink = 1;
        if (textOnOneLine) {
            // A text a little too wide is drawn smaller, as a figure is.
            shown = text.trimmed();
            shrink = platform::figureShrink(QFontMetricsF(painter.font()).horizontalAdvance(shown), room);
        } else if (figureTooWide) {
            // A figure is never cut to some of its digits, nor given an ellipsis in place of them.
            shown = text.trimmed();
            const QFontMetricsF exact(painter.font());
            shrink = platform::figureShrink(exact.horizontalAdvance(shown), room);
            // A factor of 0 means the figure cannot be shown even smaller. The mark takes its
            // place, and the factor goes back to 1 because the painter is scaled by it below.
            if (shrink == 0) {
                shown = platform::figureMark(exact, room);
                shrink = 1;
            }
        } else if (endEllipsis) {
            shown = EllipsisText(text, fm, rect.width() - dx);
        }
        // Alignment works with the width after shrinking. In a cell 100 wide starting at 0, a text
        // 30 wide is placed at 67 when right-aligned and at 35 when centred.
        const int width = int(std::ceil(fm.horizontalAdvance(shown) * shrink));
        int x = rect.left() + dx;
        if (alignment == taRightJustify)
            x = rect.left() + rect.width() - width - 3;
        else if (alignment == taCenter)
            x = rect.left() + rect.width() / 2 - width / 2;
        // One baseline for every text of a row, taken from a line holding Latin and Chinese
        // glyphs: a text of digits alone would otherwise sit higher than one with Chinese.
        painter.translate(x, rect.top() + dy + TextLineAscent(painter.font()));
        // Scaling comes after the move to the baseline, so the text shrinks towards its own start
        // point and keeps the row's baseline.
        painter.scale(shrink, shrink);
        painter.drawText(QPoint(0, 0), shown);
        painter.restore();
        return;
    }
    QRect r = rect.adjusted(dx + leftMargin, dy, -dx - rightMargin, -dy);
    int flags = Qt::TextWordWrap | Qt::TextExpandTabs | qtFromAlignment(alignment) | Qt::AlignTop;
    QString shown = text;
    if (endEllipsis) {
        // Wrapped text gets its ellipsis on the last line that fits.
        const QRect need = fm.boundingRect(r, flags, text);
        // The width allowed is that of all the lines that fit, and at least one: 80 wide and 40
        // high with a font height of 16 gives 2 lines, so the text is elided at 160 pixels.
        if (need.height() > r.height() || need.width() > r.width())
            shown = fm.elidedText(text, Qt::ElideRight, r.width() * std::max(1, r.height() / fm.height()));
    }
    if (layout != tlTop) {
        // Measured on the text after eliding, since that is what gets drawn. Only the top edge
        // moves: for a height of 40 and text 16 high, centring lowers it by 12. The bottom case
        // adds 1 because QRect::bottom() is the last row inside the rectangle.
        const int h = fm.boundingRect(r, flags, shown).height();
        if (layout == tlCenter)
            r.setTop(r.top() + r.height() / 2 - h / 2);
        else
            r.setTop(r.bottom() + 1 - h);
    } else {
        // The first line sits on the row's one baseline, as single-line texts do, whether or
        // not it holds Chinese glyphs.
        QTextLayout first(shown.section(QLatin1Char('\n'), 0, 0), painter.font());
        // Only the first paragraph is laid out, at the real width, so the ascent read below is
        // that of the first line as it will wrap.
        first.beginLayout();
        QTextLine line = first.createLine();
        if (line.isValid())
            line.setLineWidth(r.width());
        first.endLayout();
        // The difference in ascent pushes the text down: 15 for the row and 12 for this line gives
        // 3 pixels. It is never moved up.
        if (line.isValid())
            r.setTop(r.top() + std::max(0, TextLineAscent(painter.font()) - qRound(line.ascent())));
    }
    if (dx > 0)
        r.setBottom(r.bottom() + 1);
    painter.drawText(r, flags, shown);
    painter.restore();
}

} // namespace

void GXWriteText(QPainter &painter, const QRect &rect, bool fillRect, int dx, int dy, const QString &text,
    TAlignment alignment, TTextLayout layout, bool wordWrap, bool endEllipsis, int leftMargin,
    int rightMargin)
{
    (void)fillRect;
    // No kind is passed, so writeText judges by the characters whether this is a figure.
    writeText(painter, rect, dx, dy, text, alignment, layout, wordWrap, endEllipsis, leftMargin, rightMargin,
        std::nullopt);
}

void GXWriteText(QPainter &painter, const QRect &rect, bool fillRect, int dx, int dy, const QString &text,
    TAlignment alignment, TTextLayout layout, bool wordWrap, bool endEllipsis, platform::TextKind kind)
{
    (void)fillRect;
    writeText(painter, rect, dx, dy, text, alignment, layout, wordWrap, endEllipsis, 0, 0, kind);
}

// A null component gives an empty name. A window gives its class name, a widget "TMainForm" plus
// "grid1" as "TMainFormgrid1", and a non-widget object directly under a window gets a dot between,
// as in "TMainForm.source1". Other objects give just their own name. Since these are settings
// keys, a changed format would no longer find values stored under the old one.
QString ComponentSectionName(const QObject *component)
{
    if (!component)
        return {};
    // Drops the namespace, so "widgets::TMainForm" counts as "TMainForm".
    auto className = [](const QObject *o) {
        QString name = QString::fromLatin1(o->metaObject()->className());
        const int at = int(name.lastIndexOf(QLatin1String("::")));
        return at >= 0 ? name.mid(at + 2) : name;
    };
    const auto *widget = qobject_cast<const QWidget *>(component);
    if (widget) {
        if (widget->isWindow())
            return className(widget);
        const QWidget *form = widget->window();
        if (form && form != widget)
            return className(form) + widget->objectName();
        if (widget->parentWidget())
            return widget->parentWidget()->objectName() + widget->objectName();
        return widget->objectName();
    }
    const QObject *owner = component->parent();
    const auto *ownerWidget = qobject_cast<const QWidget *>(owner);
    if (ownerWidget && ownerWidget->isWindow())
        return QStringLiteral("%1.%2").arg(className(ownerWidget), component->objectName());
    return component->objectName();
}

} // namespace widgets
