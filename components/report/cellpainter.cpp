#include "components/report/cellpainter.h"

#include "components/report/barcode.h"
#include "components/report/reportcell.h"
#include "components/report/reportline.h"
#include "components/report/textmetrics.h"
#include "corelink/currency.h"
#include "platform/text/figuretext.h"
#include "platform/text/floatformat.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

namespace report {

namespace {

constexpr int MoneyColumns = 11;
constexpr double MaxCurrency = 922337203685477.0;

bool isDecimalNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return number.match(text).hasMatch();
}

QRect toQRect(const IntRect &r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Where a cell's text may show: across its text box, down to the cell's bottom border.
QRect textRoom(const TReportCell &cell)
{
    const QRect box = toQRect(cell.TextRect);
    const int bottom = cell.CellRect.bottom - cell.BottomLineWidth;
    return QRect(box.left(), box.top(), box.width(), qMax(box.height(), bottom - box.top()));
}

QColor moneyLineColor(int column)
{
    if (column == 2)
        return QColor(255, 0, 0);
    if (column == 5 || column == 8 || column == 10)
        return QColor(0, 128, 0);
    return QColor(171, 171, 86);
}

void drawEdge(QPainter &painter, bool on, int width, bool guide, const QPoint &from, const QPoint &to)
{
    if (on) {
        painter.setPen(QPen(Qt::black, qMax(1, width), Qt::SolidLine, Qt::FlatCap));
    } else if (guide) {
        painter.setPen(QPen(QColor(192, 192, 192), 1, Qt::DashDotDotLine, Qt::FlatCap));
    } else {
        return;
    }
    painter.drawLine(from, to);
}

// A text too long for the one line it has: its first whole characters, then the mark that
// says it goes on, so no reader takes the digits left for the whole of a code.
void drawCutLine(QPainter &painter, const QFont &font, const QRect &box, const QRect &clip, int flags,
    const QString &line)
{
    const QFontMetricsF metrics(font);
    const double markWidth = platform::cutMarkWidth(metrics);
    const platform::Stretch shown = platform::wholeCharacters(metrics, line, 0, box.width() - markWidth);
    const int vertical = flags & Qt::AlignVertical_Mask;
    painter.save();
    painter.setClipRect(QRectF(box.left(), clip.top(), shown.to, clip.height()), Qt::IntersectClip);
    painter.drawText(box, vertical | Qt::AlignLeft | Qt::TextDontClip, line);
    painter.restore();
    painter.drawText(QRectF(box.left() + shown.to, box.top(), markWidth, box.height()),
        vertical | Qt::AlignLeft | Qt::TextDontClip, platform::cutMark(true));
}

// `clip` is the room the text may show in: the cell inside its borders, which a fixed line
// makes taller than the one-line box the text is placed in, so descenders are not cut off.
void drawText(QPainter &painter, const TReportCell &cell, const QRect &box, const QRect &clip, const QString &text,
    CellTextKind kind)
{
    painter.setFont(fontForLogFont(cell.logFont));
    painter.setPen(toQColor(cell.TextColor));
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    // Broken into lines as the cell's height was measured; the lines are not wrapped again.
    const QFont font = fontForLogFont(cell.logFont);
    QString lines = wrapCellText(font, box.width(), text, kind);
    // Clipped to the room, not to the box: the box of a fixed line is shorter than a line of text.
    const int flags = (textFlags(cell.HorzAlign) & ~Qt::TextWordWrap) | Qt::TextDontClip;
    const bool tooTall = lines.contains(u'\n') && measureTextHeight(font, box.width(), flags, lines) > clip.height();
    // A figure after its word ("合计 1,234.00") wraps below the word where the line grows; in a
    // line of fixed height that would leave the figure out, so it stays on the word's line.
    if (tooTall && kind == CellTextKind::Typed && platform::readsAsFigure(text))
        lines = text.simplified();
    // A text that a fixed line cannot hold is one line, narrowed or cut with its mark: the
    // lines below the first would be left out without a sign.
    if (tooTall && kind == CellTextKind::Text) {
        const QString line = text.simplified();
        const double need = measureTextWidth(font, line);
        if (platform::figureShrink(need, box.width()) > 0) {
            lines = line;
        } else {
            drawCutLine(painter, font, box, clip, flags, line);
            painter.restore();
            return;
        }
    }
    // A figure wider than its cell (the only line that can be) is narrowed to the cell, never
    // cut: its leading digits are as much the figure as its last ones. Narrowed beyond reading
    // it shows the too-wide mark instead. A text's word is narrowed only as far as it can be.
    QStringList shown = lines.split(u'\n');
    int widest = 0;
    for (QString &line : shown) {
        if (kind != CellTextKind::Text && box.width() > 0
            && platform::figureShrink(measureTextWidth(font, line), box.width()) == 0)
            line = platform::figureMark(QFontMetricsF(font), box.width());
        widest = qMax(widest, measureTextWidth(font, line));
    }
    lines = shown.join(u'\n');
    if (widest <= box.width() || box.width() <= 0) {
        painter.drawText(box, flags, lines);
    } else {
        const qreal narrow = qreal(box.width()) / widest;
        painter.translate(box.left(), 0);
        painter.scale(narrow, 1);
        painter.drawText(QRectF(0, box.top(), widest, box.height()), flags, lines);
    }
    painter.restore();
}

void drawMoney(QPainter &painter, const TReportCell &cell)
{
    const QFont font = fontForLogFont(cell.logFont);
    painter.setFont(font);
    bool overflow = false;
    const QString digits = cell.CellType == IsMoney ? moneyColumnDigits(cell.CellText, &overflow) : QString();
    const int w = qMax(1, measureTextWidth(font, QStringLiteral("5")));
    static const QString unitNames = QStringLiteral("分角元拾佰仟万拾佰仟亿");
    QFont titleFont = font;
    titleFont.setPixelSize(8); // six points at 96 dpi
    const IntRect &r = cell.CellRect;
    for (int c = 1; c <= MoneyColumns; ++c) {
        const int x = r.right - c * w;
        painter.setPen(QPen(moneyLineColor(c), 1));
        painter.drawLine(x, r.top, x, r.bottom);
        QString ch;
        if (cell.CellType == IsMoney) {
            // An amount wider than the columns shows a mark, never a cut-off number.
            if (overflow)
                ch = QStringLiteral("#");
            else if (c <= digits.size())
                ch = digits.at(digits.size() - c);
        } else {
            ch = unitNames.at(c - 1);
        }
        if (ch.isEmpty())
            continue;
        painter.setPen(toQColor(cell.TextColor));
        painter.setFont(cell.CellType == IsMoneyTitle ? titleFont : font);
        painter.drawText(QRect(x, cell.TextRect.top, w, qMax(1, r.bottom - cell.TextRect.top)),
            Qt::AlignHCenter | Qt::AlignTop, ch);
    }
}

} // namespace

QString moneyColumnDigits(const QString &text, bool *overflow)
{
    if (overflow)
        *overflow = false;
    const QString trimmed = text.trimmed();
    if (!isDecimalNumber(trimmed))
        return QString();
    const double value = trimmed.toDouble();
    if (!std::isfinite(value) || std::fabs(value) > MaxCurrency) {
        if (overflow)
            *overflow = true;
        return QString();
    }
    const corelink::Currency amount = corelink::Currency::fromDouble(value);
    QString s = platform::FormatFloat(QStringLiteral("0.00"), amount.toDouble());
    s.remove(u'.');
    if (s.size() > MoneyColumns && overflow)
        *overflow = true;
    return s;
}

void PaintCell(QPainter &painter, const TReportCell &cell, bool printing)
{
    if (cell.OwnerCell)
        return;
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const IntRect &r = cell.CellRect;

    if (cell.BackGroundColor != White)
        painter.fillRect(QRect(r.left, r.top + 1, r.right + 1 - r.left, r.bottom - r.top - 1),
            toQColor(cell.BackGroundColor));

    const bool firstInLine = cell.CellIndex == 0;
    const bool firstLine = cell.OwnerLine && cell.OwnerLine->LineIndex == 0;
    drawEdge(painter, cell.LeftLine, cell.LeftLineWidth, !printing && firstInLine, { r.left, r.top },
        { r.left, r.bottom });
    drawEdge(painter, cell.TopLine, cell.TopLineWidth, !printing && firstLine, { r.left, r.top }, { r.right, r.top });
    drawEdge(painter, cell.RightLine, cell.RightLineWidth, !printing, { r.right, r.top }, { r.right, r.bottom });
    drawEdge(painter, cell.BottomLine, cell.BottomLineWidth, !printing, { r.left, r.bottom },
        { r.right, r.bottom });

    if (cell.Diagonal != 0) {
        painter.setPen(QPen(Qt::black, 1));
        auto mid = [](int a, int b) { return int(std::trunc((a + b) / 2.0 + 0.5)); };
        const struct
        {
            int bit;
            QPoint from, to;
        } diagonals[] = {
            { 0x001, { r.left + 1, r.top + 1 }, { r.right - 1, r.bottom - 1 } },
            { 0x002, { r.left + 1, r.top + 1 }, { r.right - 1, mid(r.top, r.bottom) } },
            { 0x004, { r.left + 1, r.top + 1 }, { mid(r.left, r.right), r.bottom - 1 } },
            { 0x100, { r.right - 1, r.top + 1 }, { r.left + 1, r.bottom - 1 } },
            { 0x200, { r.right - 1, r.top + 1 }, { r.left + 1, mid(r.top, r.bottom) } },
            { 0x400, { r.right - 1, r.top + 1 }, { mid(r.left, r.right), r.bottom - 1 } },
        };
        for (const auto &d : diagonals)
            if (cell.Diagonal & d.bit)
                painter.drawLine(d.from, d.to);
    }

    const bool placeholder = cell.CellText.startsWith(u'[');
    if (cell.CellType == IsText || ((cell.CellType == IsBarCode || cell.CellType == IsMoney) && placeholder)) {
        if (!cell.CellText.isEmpty())
            drawText(painter, cell, toQRect(cell.TextRect), textRoom(cell), cell.CellText, cell.TextKind);
    } else if (cell.CellType == IsMoney || cell.CellType == IsMoneyTitle) {
        drawMoney(painter, cell);
    } else if (cell.CellType == IsBmp) {
        const QImage picture = QImage::fromData(cell.CellBitmap);
        if (!picture.isNull())
            painter.drawImage(QRect(r.left + 1, r.top + 1, r.right - r.left - 1, r.bottom - r.top - 1), picture);
    } else if (cell.CellType == IsBarCode) {
        bool drawn = false;
        if (isDecimalNumber(cell.CellText)) {
            try {
                PutImgBrEan(cell.CellText, painter, { r.left + 1, r.top + 1, r.right, r.bottom }, cell.BarModuleWidth);
                drawn = true;
            } catch (const std::exception &) {
                // A code that cannot be drawn is shown as text below.
            }
        }
        if (!drawn && !cell.CellText.isEmpty()) {
            const IntRect &t = cell.TextRect;
            const QRect box(t.left - 1, t.top, t.right + 4 - (t.left - 1), t.bottom - t.top);
            drawText(painter, cell, box, textRoom(cell).united(box), QStringLiteral("错码") + cell.CellText,
                CellTextKind::Text);
        }
    }
    painter.restore();
}

} // namespace report
