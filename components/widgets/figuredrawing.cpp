/*
 * Draws a figure inside a rectangle at full size, reduced, or replaced by a mark, so a narrow cell
 * does not show only part of a number. drawFigure does the fitting and works with any painter. The
 * delegate's paint sends items flagged under FigureRole through it and leaves the others to the
 * base class.
 */
#include "components/widgets/figuredrawing.h"

#include "platform/text/figuretext.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

namespace widgets {

void drawFigure(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, const QString &figure)
{
    const QFontMetricsF metrics(painter.font());
    QString shown = figure.trimmed();
    // A shrink of 0 means that no allowed size fits: the mark made for this width replaces the
    // figure and is drawn unscaled.
    qreal shrink = platform::figureShrink(metrics.horizontalAdvance(shown), rect.width());
    if (shrink == 0) {
        shown = platform::figureMark(metrics, rect.width());
        shrink = 1;
    }
    // The scaled width is what gets aligned: at a shrink of 0.75 a figure 80 wide takes 60.
    const qreal width = metrics.horizontalAdvance(shown) * shrink;
    qreal x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - width;
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2;
    const qreal height = (metrics.ascent() + metrics.descent()) * shrink;
    const qreal baseline = rect.top() + (rect.height() - height) / 2 + metrics.ascent() * shrink;
    painter.save();
    // Moving before scaling keeps x and baseline in the caller's units; the other way round they
    // would shrink too.
    painter.translate(x, baseline);
    painter.scale(shrink, shrink);
    painter.drawText(QPointF(0, 0), shown);
    painter.restore();
}

void FigureItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.data(FigureRole).toBool()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString figure = item.text;
    item.text.clear();
    const QWidget *widget = item.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // Background, selection and focus as the style draws them; the figure by its own rule.
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    // The text goes back in before the text rectangle is asked for, because the style lays the
    // item out by its content.
    item.text = figure;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    // The style's own margin inside the text rectangle.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
        item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    drawFigure(*painter, QRectF(textRect.adjusted(margin, 0, -margin, 0)), item.displayAlignment, figure);
    painter->restore();
}

} // namespace widgets
