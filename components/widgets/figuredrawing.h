#pragma once

#include <QStyledItemDelegate>

class QPainter;

// Figures in the plain lists and small boxes of the windows, drawn by the figure rule: whole,
// smaller down to two thirds of their size, or the "#" mark; never cut to some of their digits.
// Whether a value is a figure comes from where it came from (a number field, a sum), set by
// the code that fills the item, never guessed from its text.

namespace widgets {

// An item whose value is a figure holds true under this role.
inline constexpr int FigureRole = Qt::UserRole + 0x4647;

// Draws `figure` in `rect` with the painter's font, aligned as asked (vertically centred).
void drawFigure(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, const QString &figure);

// Draws the items holding FigureRole by the figure rule; texts as the style draws them.
class FigureItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace widgets
