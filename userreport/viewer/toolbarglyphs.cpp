/*
 * Paints tool-button pictures on a transparent 16 by 16 pixmap and wraps them in icons;
 * addToolButton puts such an icon on a new button and appends it to a bar. One painter serves a
 * whole picture, so the helpers leave their pen, brush and font set for the steps that follow.
 * Icons are drawn anew on each call, and because QPixmap is used, the GUI application object must
 * exist first.
 */
#include "userreport/viewer/toolbarglyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

namespace userreport {

namespace {

void letter(QPainter &p, const QString &text, bool bold, bool italic, bool underline)
{
    QFont f(QStringLiteral("DejaVu Serif"));
    // The size is in pixels, not points, so the letter fits the picture whatever the screen
    // resolution.
    f.setPixelSize(13);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, text);
}

void lines(QPainter &p, const int (&widths)[4], Qt::Alignment align)
{
    p.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        // Left and right lines share columns 1 to 14: a right-aligned width of 9 starts at 15 - 9
        // = 6 and ends at 14. A centred width of 8 runs from 4 to 11.
        const int x = align == Qt::AlignLeft ? 1 : align == Qt::AlignRight ? 15 - w : (16 - w) / 2;
        p.drawLine(x, 3 + i * 3, x + w - 1, 3 + i * 3);
    }
}

void page(QPainter &p)
{
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 10, 13);
}

} // namespace

QIcon glyphIcon(Glyph glyph)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // There is no default branch, so a value added to Glyph without a case here yields a fully
    // transparent icon.
    switch (glyph) {
    case Glyph::Bold:
        letter(p, QStringLiteral("B"), true, false, false);
        break;
    case Glyph::Italic:
        letter(p, QStringLiteral("I"), false, true, false);
        break;
    case Glyph::Underline:
        letter(p, QStringLiteral("U"), false, false, true);
        break;
    case Glyph::AlignLeft:
        lines(p, { 14, 9, 14, 9 }, Qt::AlignLeft);
        break;
    case Glyph::AlignCenter:
        lines(p, { 14, 8, 14, 8 }, Qt::AlignCenter);
        break;
    case Glyph::AlignRight:
        lines(p, { 14, 9, 14, 9 }, Qt::AlignRight);
        break;
    case Glyph::CenterAcross:
        p.setPen(Qt::black);
        p.drawRect(0, 3, 15, 9);
        p.drawLine(3, 7, 12, 7);
        p.drawLine(3, 7, 5, 5);
        p.drawLine(3, 7, 5, 9);
        p.drawLine(12, 7, 10, 5);
        p.drawLine(12, 7, 10, 9);
        break;
    case Glyph::FillColor: {
        QPainterPath bucket;
        bucket.addPolygon(QPolygonF({ QPointF(3, 6), QPointF(8, 1), QPointF(13, 6), QPointF(8, 11) }));
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawPath(bucket);
        // The colour bar fills rows 13 to 15, clear of the bucket, whose lowest point is at 11.
        p.fillRect(0, 13, 16, 3, Qt::yellow);
        break;
    }
    case Glyph::FontColor:
        letter(p, QStringLiteral("A"), true, false, false);
        p.fillRect(0, 13, 16, 3, Qt::red);
        break;
    case Glyph::DropDown:
        // The arrow is fill only; a pen would add an outline and make it larger.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygon({ QPoint(4, 6), QPoint(12, 6), QPoint(8, 10) }));
        break;
    case Glyph::Open:
        p.setPen(Qt::black);
        p.setBrush(QColor(0xF0, 0xD0, 0x60));
        p.drawRect(1, 4, 13, 9);
        p.drawLine(1, 4, 4, 2);
        p.drawLine(4, 2, 7, 4);
        break;
    case Glyph::Save:
    case Glyph::SaveExcel:
        p.setPen(Qt::black);
        p.setBrush(glyph == Glyph::Save ? QColor(0x30, 0x50, 0xA0) : QColor(0x20, 0x80, 0x40));
        p.drawRect(1, 1, 13, 13);
        p.fillRect(4, 2, 8, 5, Qt::white);
        p.fillRect(4, 10, 8, 4, QColor(0xC0, 0xC0, 0xC0));
        break;
    case Glyph::Print:
        // Paint order gives the depth: the grey body covers the foot of the upper paper, and the
        // lower sheet goes over the body last.
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 5);
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        p.drawRect(1, 6, 14, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 10, 8, 5);
        break;
    case Glyph::Preview:
        page(p);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(5, 5, 6, 6);
        p.drawLine(10, 10, 14, 14);
        break;
    case Glyph::Cut:
        p.setPen(Qt::black);
        p.drawEllipse(2, 10, 4, 4);
        p.drawEllipse(10, 10, 4, 4);
        p.drawLine(5, 10, 11, 1);
        p.drawLine(11, 10, 5, 1);
        break;
    case Glyph::Copy:
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 8, 10);
        p.drawRect(6, 5, 8, 10);
        break;
    case Glyph::Paste:
        p.setPen(Qt::black);
        p.setBrush(QColor(0xC0, 0x90, 0x50));
        p.drawRect(2, 2, 10, 13);
        p.setBrush(Qt::white);
        p.drawRect(6, 6, 8, 9);
        break;
    }
    return QIcon(pm);
}

QToolButton *addToolButton(QToolBar *bar, const char *name, const QString &hint, Glyph glyph, bool checkable)
{
    // The bar owns the button, so the caller must not delete the returned pointer or use it once
    // the bar is gone.
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(glyphIcon(glyph));
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

} // namespace userreport
