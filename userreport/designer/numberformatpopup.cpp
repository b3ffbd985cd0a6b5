/*
 * Shows format samples as a menu that paints every row itself. The row function supplies the
 * samples, a proxy style forces the row size and removes the margins, and paintEvent draws each
 * action with the sample of the same index. The number of actions is fixed at construction while
 * the samples are fetched again on each opening, so the function should keep returning as many
 * rows as there are item names.
 */
#include "userreport/designer/numberformatpopup.h"

#include "components/widgets/support/edges3d.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace userreport {

namespace {

// Every item is one fixed-size row, with no frame or margin around them.
class SampleRowStyle : public QProxyStyle
{
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
        const QWidget *widget) const override
    {
        // The size ignores the item's text, so the number used as label has no effect on the
        // width.
        if (type == CT_MenuItem)
            return QSize(NumberFormatPopup::RowWidth, NumberFormatPopup::RowHeight);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_MenuPanelWidth:
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// Each sample is shown whole: a text wider than its half gets a smaller font.
void drawSample(QPainter &painter, const QRect &box, const QString &text)
{
    QFont font = painter.font();
    font.setPixelSize(12);
    // Shrinks one pixel at a time from 12 and stops at 7, even if the text is still wider than the
    // box at that size.
    while (font.pixelSize() > 7 && QFontMetrics(font).horizontalAdvance(text) > box.width())
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

} // namespace

// m_rows is declared before m_samples in the class, so it is ready when the initialiser of
// m_samples calls it. Swapping the two members would call an empty function.
NumberFormatPopup::NumberFormatPopup(std::function<QList<NumberFormatSample>()> rows, const QStringList &itemNames,
    QWidget *parent)
    : QMenu(parent)
    , m_rows(std::move(rows))
    , m_samples(m_rows())
{
    // QWidget::setStyle does not take ownership, so the popup is made the style's parent to have
    // it deleted along with the popup.
    auto *style = new SampleRowStyle;
    style->setParent(this);
    setStyle(style);
    for (int i = 0; i < itemNames.size(); ++i) {
        // The text is only a label, because paintEvent draws the sample in its place.
        QAction *item = addAction(QString::number(i + 1));
        item->setObjectName(itemNames.at(i));
        connect(item, &QAction::triggered, this, [this, i] { emit rowChosen(i); });
    }
    // Refreshed before the menu appears, so the first paint already uses the current samples.
    connect(this, &QMenu::aboutToShow, this, [this] { m_samples = m_rows(); });
}

// Moves the menu left by its own width. With a width of 120 and the anchor's lower left corner at
// x = 300, the menu starts at x = 180.
void NumberFormatPopup::dropDown(QWidget *anchor)
{
    const QPoint corner = anchor->mapToGlobal(QPoint(0, anchor->height()));
    popup(corner - QPoint(sizeHint().width(), 0));
}

void NumberFormatPopup::drawRow(QPainter &painter, const QRect &rect, const NumberFormatSample *sample, bool selected)
{
    const QColor text = selected ? Qt::white : Qt::black;
    const QColor line = selected ? QColor(Qt::white) : QColor(192, 192, 192);
    const QColor background = selected ? QColor(0, 0, 255) : QColor(Qt::white);
    // Old rectangles: right and bottom exclusive.
    const int l = rect.left(), t = rect.top(), r = rect.right() + 1, b = rect.bottom() + 1;
    // For a rectangle 120 wide starting at 0, r is 120 and mid is 60. The positive sample then
    // ends at 56 and the negative one at 116, which leaves four pixels free on the right of each
    // half.
    const int mid = (l + r) / 2;
    painter.fillRect(rect, background);
    painter.fillRect(QRect(mid, t, 1, b - t), line);
    if (!sample)
        return;
    painter.save();
    painter.setPen(text);
    drawSample(painter, widgets::rectFromLTRB(l, t, mid - 4, b), sample->positive);
    // Red replaces the row's text colour even when the row is selected.
    if (sample->negativeRed)
        painter.setPen(QColor(255, 0, 0));
    drawSample(painter, widgets::rectFromLTRB(mid, t, r - 4, b), sample->negative);
    painter.restore();
}

// Replaces QMenu's painting completely, so anything the menu should show has to be drawn here.
void NumberFormatPopup::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.fillRect(rect(), Qt::white);
    const QList<QAction *> items = actions();
    for (int i = 0; i < items.size(); ++i) {
        QRect r = actionGeometry(items.at(i));
        // Rows without a valid place or outside the area to repaint are skipped.
        if (!r.isValid() || !event->region().intersects(r))
            continue;
        const bool selected = items.at(i) == activeAction();
        // A row beyond the end of the sample list gets a null sample and stays blank instead of
        // reading past the list.
        drawRow(painter, r, i < m_samples.size() ? &m_samples.at(i) : nullptr, selected);
        widgets::DrawEdge(painter, r, selected ? widgets::EDGE_SUNKEN : widgets::EDGE_RAISED, widgets::BF_RECT,
            palette());
    }
}

} // namespace userreport
