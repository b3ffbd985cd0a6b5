/*
 * A read-only line edit that paints itself only when its figure is too wide for it. Otherwise
 * QLineEdit does the painting; in the narrow case the style draws the panel and drawFigure fits
 * the figure into the room left.
 */
#include "components/widgets/figurereadout.h"

#include "components/widgets/figuredrawing.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace widgets {

FigureReadOut::FigureReadOut(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
}

void FigureReadOut::paintEvent(QPaintEvent *event)
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The line edit's own text room: its contents less the text margins and its two-pixel margin.
    QRect room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    room.adjust(2, 0, -2, 0);
    const QString figure = text().trimmed();
    // Measured on the trimmed text, the same string drawFigure gets, so outer spaces do not force
    // the reduced drawing.
    if (fontMetrics().horizontalAdvance(figure) <= room.width()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::Text));
    painter.setClipRect(room);
    drawFigure(painter, QRectF(room), alignment(), figure);
}

} // namespace widgets
