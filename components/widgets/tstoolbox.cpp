/*
 * Shows text lines as tool rows, which parseToolRow takes apart each time one is measured, painted
 * or hovered. The box holds the chosen group in m_selection and the row under the mouse in
 * m_hovered; the delegate reads both while painting, so a change of either needs a repaint of the
 * rows concerned. A left release goes through SetCurItem, which lets selectToolRow find the row
 * and its group and then calls OnSelect. SetAutoShrink narrows the box, or the widget it sits in,
 * to the width of the group pictures.
 */
#include "components/widgets/tstoolbox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace widgets {

namespace {

// The width a shrinking box gives back, the same for every tool box of the process.
int g_fullWidth = -1;

} // namespace

// Measures and paints the rows from the state of the box, keeping none of its own.
class ToolBoxDelegate : public QStyledItemDelegate
{
public:
    explicit ToolBoxDelegate(TTSToolBox *box)
        : QStyledItemDelegate(box)
        , m_box(box)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const ToolRow row = parseToolRow(index.data().toString());
        // A separator is just as high as the dark and the light line that paint draws for it.
        return QSize(m_box->viewport()->width(), row.kind == ToolRowKind::Separator ? 2 : m_box->ItemHeight());
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (m_box->GroupImages().isEmpty())
            return;
        const QRect r = option.rect;
        const int i = index.row();
        const ToolRow row = parseToolRow(index.data().toString());
        painter->save();
        if (row.kind == ToolRowKind::Separator) {
            painter->setPen(QColor(132, 132, 132));
            painter->drawLine(r.left(), r.top(), r.right(), r.top());
            painter->setPen(Qt::white);
            painter->drawLine(r.left(), r.top() + 1, r.right(), r.top() + 1);
            painter->restore();
            return;
        }
        const ToolSelection sel = m_box->selection();
        const bool selected = i == sel.current;
        QColor background = m_box->palette().color(QPalette::Base);
        // The whole chosen group is coloured, not just the chosen row: with first 2, last 5 and
        // current 3, rows 2 to 5 get their group colour and row 3 the one for a selected row. Rows
        // without a colour digit, or whose digit yields no colour, keep the base colour.
        if (i >= sel.first && i <= sel.last && row.colorDigit)
            background = toolGroupColor(*row.colorDigit, selected).value_or(background);
        painter->fillRect(r, background);
        const QList<QPixmap> &images = row.kind == ToolRowKind::Header ? m_box->GroupImages() : m_box->ItemImages();
        // The chosen row's picture moves one pixel to the right, its text one to the right and one
        // down.
        const int shift = selected ? 1 : 0;
        int pictureWidth = 0;
        // An index past the end of the list draws no picture, and the text then starts further
        // left because pictureWidth stays 0.
        if (row.imageIndex && *row.imageIndex < images.size()) {
            const QPixmap &picture = images.at(*row.imageIndex);
            // White is the transparent colour of the pictures.
            QPixmap shown = picture;
            shown.setMask(picture.createMaskFromColor(Qt::white));
            painter->drawPixmap(r.left() + 1 + shift, r.top(), shown);
            pictureWidth = picture.width();
        }
        QFont font = m_box->font();
        font.setBold(row.kind == ToolRowKind::Header);
        painter->setFont(font);
        painter->setPen(selected ? Qt::white : Qt::black);
        // With a picture 16 wide in a row starting at 0, a header's text begins at 21 and an
        // item's at 25, one more when selected.
        const int x = r.left() + pictureWidth + 1 + (row.kind == ToolRowKind::Header ? 4 : 8) + shift;
        const QFontMetrics metrics(font);
        // drawText takes the baseline, so the ascent is added to put the top of the text 5 pixels
        // below the top of the row.
        painter->drawText(x, r.top() + 5 + shift + metrics.ascent(), row.text);
        if (i == m_box->hoveredRow()) {
            painter->setPen(Qt::black);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r.adjusted(1, 1, -2, -2));
        }
        painter->restore();
    }

private:
    TTSToolBox *m_box;
};

TTSToolBox::TTSToolBox(QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("TSToolBox"));
    setItemDelegate(new ToolBoxDelegate(this));
    // The list's own selection is off because m_selection, which covers a whole group, takes its
    // place.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Without tracking, moves arrive only while a button is held and the hover frame would not
    // follow the mouse.
    setMouseTracking(true);
    setUniformItemSizes(false);
    setFocusPolicy(Qt::StrongFocus);
}

TTSToolBox::~TTSToolBox() = default;

void TTSToolBox::SetGroupImages(const QList<QPixmap> &images)
{
    m_groupImages = images;
    viewport()->update();
}

void TTSToolBox::SetItemImages(const QList<QPixmap> &images)
{
    m_itemImages = images;
    viewport()->update();
}

void TTSToolBox::SetItemHeight(int value)
{
    m_itemHeight = value;
    // The row heights come from the delegate's size hints, so a repaint alone would keep the old
    // ones.
    doItemsLayout();
}

void TTSToolBox::SetLines(const QStringList &lines)
{
    clear();
    addItems(lines);
    // Both hold row numbers, which mean nothing for the new lines.
    m_selection = {};
    m_hovered = -1;
}

QStringList TTSToolBox::lines() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

void TTSToolBox::repaintRow(int row)
{
    if (row >= 0 && row < count())
        viewport()->update(visualItemRect(item(row)));
}

void TTSToolBox::repaintRows(int first, int last)
{
    // Clamped at both ends, so the -2 range that m_previous starts with repaints nothing.
    for (int i = std::max(first, 0); i <= last && i < count(); ++i)
        repaintRow(i);
}

void TTSToolBox::SetCurItem(int i)
{
    const QStringList rows = lines();
    // A row outside the list clears the choice and repaints the group last chosen, without calling
    // OnSelect.
    if (i < 0 || i >= rows.size()) {
        m_selection = {};
        repaintRows(m_previous.first, m_previous.last);
        return;
    }
    repaintRow(m_hovered);
    // The row found may differ from i, as a separator passes the choice on; from here on only
    // m_selection.current counts.
    m_selection = selectToolRow(rows, i);
    repaintRows(m_selection.first, m_selection.last);
    // If the group is the same, the repaint above has already covered the row chosen before.
    if (m_selection.first != m_previous.first || m_selection.last != m_previous.last) {
        repaintRows(m_previous.first, m_previous.last);
        m_previous = m_selection;
    }
    // The handler gets the line without its first two characters and surrounding blanks: "ab Saw"
    // arrives as "Saw".
    if (OnSelect && m_selection.current >= 0)
        OnSelect(this, m_selection.current, rows.at(m_selection.current).mid(2).trimmed());
}

void TTSToolBox::SetAutoShrink(bool on)
{
    // A parent that is not itself a window is resized in place of the box, so that it narrows
    // along with it.
    QWidget *target = parentWidget() && !parentWidget()->isWindow() ? parentWidget() : this;
    // The first call in the process records the width, whichever way it switches; later calls,
    // from other boxes too, reuse that value.
    if (g_fullWidth < 0)
        g_fullWidth = target->width();
    m_autoShrink = on;
    // Without group pictures there is no width to shrink to, so only the wish is stored and
    // AfterShrink is not called.
    if (m_groupImages.isEmpty())
        return;
    m_shrunk = on;
    // A first picture 16 wide gives a width of 23.
    target->setFixedWidth(on ? m_groupImages.first().width() + 7 : g_fullWidth);
    if (!on) {
        // setFixedWidth has pinned both limits; releasing them lets the width be changed again
        // after the box is restored.
        target->setMinimumWidth(0);
        target->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (AfterShrink)
        AfterShrink(this, m_shrunk);
}

void TTSToolBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        return; // chosen on release
    QListWidget::mousePressEvent(event);
}

void TTSToolBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // A click below the last row passes count(), which lies outside the list and so clears the
        // choice.
        SetCurItem(index.isValid() ? index.row() : count());
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void TTSToolBox::mouseMoveEvent(QMouseEvent *event)
{
    QListWidget::mouseMoveEvent(event);
    if (m_shrunk && m_autoShrink)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    const int row = index.isValid() ? index.row() : -1;
    // Over a separator the frame stays on the row it was on; over empty space row is -1 and the
    // frame goes.
    if (row == m_hovered || (row >= 0 && parseToolRow(item(row)->text()).kind == ToolRowKind::Separator))
        return;
    const int previous = m_hovered;
    m_hovered = row;
    repaintRow(previous);
    repaintRow(row);
}

void TTSToolBox::mouseDoubleClickEvent(QMouseEvent *)
{
    if (OnDblClick)
        OnDblClick(this);
}

void TTSToolBox::leaveEvent(QEvent *event)
{
    const int previous = std::exchange(m_hovered, -1);
    repaintRow(previous);
    QListWidget::leaveEvent(event);
}

void TTSToolBox::scrollContentsBy(int dx, int dy)
{
    if (dy != 0) {
        // Scrolling up or down puts another row under the mouse, so the frame is dropped until the
        // next move.
        const int previous = std::exchange(m_hovered, -1);
        repaintRow(previous);
    }
    QListWidget::scrollContentsBy(dx, dy);
}

} // namespace widgets
