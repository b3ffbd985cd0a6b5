/*
 * Paints a panel from the outside in: background, outer bevel, border and inner bevel, then the
 * shadow and the optional bottom strip over them. The setters store a value and ask for a repaint.
 * Those that change the room left for children also call AlignControls, whose inset adds up the
 * same bevel and border widths that paintEvent draws. The shadow width also shapes the widget
 * mask, which has to be rebuilt on every resize.
 */
#include "components/widgets/tsfootpanel.h"

#include "components/widgets/gridpalette.h"
#include "components/widgets/support/align.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>

namespace widgets {

TTSFootPanel::TTSFootPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("TSFootPanel"));
    // Qt does not erase the background with this attribute, so paintEvent has to fill the whole
    // rectangle, the shadow area included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(185, 41);
    AlignControls();
}

void TTSFootPanel::SetPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void TTSFootPanel::SetHaveBrush(bool on)
{
    m_haveBrush = on;
    update();
}

void TTSFootPanel::SetHaveBottom(bool on)
{
    m_haveBottom = on;
    update();
}

void TTSFootPanel::SetBottomHeight(int height)
{
    m_bottomHeight = height;
    update();
}

void TTSFootPanel::SetBorder3dWidth(int width)
{
    // A negative width counts as no shadow, since the mask, the margins and the shadow loop all
    // use this as a pixel count.
    m_border3dWidth = std::max(0, width);
    updateRegion();
    AlignControls();
    update();
}

void TTSFootPanel::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TTSFootPanel::SetColor(TColor color)
{
    m_color = color;
    update();
}

void TTSFootPanel::SetBevelOuter(TBevelCut cut)
{
    m_bevelOuter = cut;
    AlignControls();
    update();
}

void TTSFootPanel::SetBevelInner(TBevelCut cut)
{
    m_bevelInner = cut;
    AlignControls();
    update();
}

void TTSFootPanel::SetBevelWidth(int width)
{
    m_bevelWidth = width;
    AlignControls();
    update();
}

void TTSFootPanel::SetBorderWidth(int width)
{
    m_borderWidth = width;
    AlignControls();
    update();
}

void TTSFootPanel::AlignControls()
{
    // Children keep off the shadow and inside the bevels and border.
    int inset = m_borderWidth;
    if (m_bevelOuter != bvNone)
        inset += m_bevelWidth;
    if (m_bevelInner != bvNone)
        inset += m_bevelWidth;
    // With a border of 2, an outer bevel of width 1, no inner bevel and a shadow of 4, the inset
    // is 3 and the margins are 3, 3, 7 and 7.
    setContentsMargins(inset, inset, inset + m_border3dWidth, inset + m_border3dWidth);
    alignControls(this, contentsRect());
}

bool TTSFootPanel::event(QEvent *event)
{
    // The base class handles the event first; the children are then laid out again if one came or
    // went, a layout was requested or the panel was shown.
    const bool result = QFrame::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildAdded
        || event->type() == QEvent::ChildRemoved || event->type() == QEvent::Show)
        AlignControls();
    return result;
}

void TTSFootPanel::updateRegion()
{
    const int w = m_border3dWidth;
    if (w == 0) {
        clearMask();
        return;
    }
    // The union of the face and the same rectangle moved by the shadow width. At 185 by 41 with a
    // shadow of 4, both are 181 by 37, at (0, 0) and (4, 4), which leaves out a 4 by 4 square at
    // the top right and at the bottom left.
    QRegion region(0, 0, width() - w, height() - w);
    region += QRegion(w, w, width() - w, height() - w);
    setMask(region);
}

void TTSFootPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateRegion();
    AlignControls();
}

void TTSFootPanel::drawBevel(QPainter &painter, QRect &rect, TBevelCut cut)
{
    if (cut == bvNone)
        return;
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor topLeft = cut == bvRaised ? light : dark;
    const QColor bottomRight = cut == bvRaised ? dark : light;
    // Each pass draws a ring one pixel wide and shrinks the caller's rectangle by it, so whatever
    // is drawn next starts inside the bevel.
    for (int i = 0; i < m_bevelWidth; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
        painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
        painter.setPen(bottomRight);
        painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        rect.adjust(1, 1, -1, -1);
    }
}

void TTSFootPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = m_border3dWidth;
    const int W = width();
    const int H = height();
    QRect client(0, 0, W - w, H - w);
    const QColor color = colorFromTColor(m_color, palette());
    if (m_haveBrush && !m_picture.isNull())
        painter.drawTiledPixmap(rect(), m_picture);
    else
        painter.fillRect(rect(), color);

    QRect inner = client;
    drawBevel(painter, inner, m_bevelOuter);
    for (int i = 0; i < m_borderWidth; ++i) {
        painter.setPen(color);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height, hence the -1. No brush is set, so the background inside stays.
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
        inner.adjust(1, 1, -1, -1);
    }
    drawBevel(painter, inner, m_bevelInner);

    for (int k = 1; k <= w; ++k) {
        const int g = shadowGrey(k);
        painter.setPen(QColor(g, g, g));
        painter.drawLine(3, H - w - 1 + k, W - 3 + k, H - w - 1 + k);
        painter.drawLine(W - w - 1 + k, 3, W - w - 1 + k, H - 3 + k);
    }

    if (m_haveBottom) {
        // The strip is drawn last and covers bevels and shadow where they meet. From x = 100 on it
        // is BottomHeight high; to the left only the lowest rows are filled, which leaves room for
        // the small box and the caption. At a height of 41 and the default 26, top is 15.
        const int top = H - m_bottomHeight;
        const QColor strip = G_APP_Palette().color(19);
        painter.fillRect(QRect(QPoint(100, top + 1), QPoint(W, H)), strip);
        painter.fillRect(QRect(QPoint(0, H - 5), QPoint(100, H)), strip);
        const QColor edge(192, 191, 159);
        painter.setPen(edge);
        painter.drawLine(100, top - 1, W, top - 1);
        painter.drawLine(99, top - 1, 99, H - 5);
        painter.drawLine(97, H - 5, 0, H - 5);
        painter.setPen(Qt::black);
        painter.drawLine(101, top, W, top);
        painter.drawLine(100, top, 100, H - 6);
        painter.drawLine(98, H - 4, 0, H - 4);
        const QRect box(QPoint(10, top + 2), QPoint(18, H - 14));
        painter.fillRect(box, QColor(223, 224, 191));
        painter.setPen(edge);
        painter.drawRect(box);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(QRect(QPoint(23, top + 1), QPoint(95, H - 3)), Qt::AlignVCenter | Qt::AlignLeft, m_caption);
    }
}

} // namespace widgets
