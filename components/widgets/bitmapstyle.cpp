/*
 * Draws and runs a tool button whose look comes from one bitmap and whose enabled state can follow
 * a dataset. Setting the bitmap derives a lighter and a darker copy and turns all three into
 * pixmaps, from which painting picks one by the pressed, down and hot flags. The mouse handlers
 * change those flags, repaint and call the user's callbacks. Separately, the data link's change
 * events lead to UpdateData, which maps the dataset's state and the button's role to enabled or
 * disabled. The bottom-left pixel of the bitmap serves as its transparent colour throughout.
 */
#include "components/widgets/bitmapstyle.h"

#include "platform/db/datalink.h"
#include "platform/db/datasource.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace widgets {

namespace {

// Runs each colour channel of the pixels through the given function. Pixels of the transparent
// colour are copied unchanged, so the bottom-left pixel of the result still holds that colour and
// shownIcon can find it again. A null bitmap gives a null image.
QImage deriveIcon(const QImage &bitmap, int (*channel)(int))
{
    if (bitmap.isNull())
        return {};
    // The scan lines are read as QRgb below, which needs a format of 32 bits per pixel.
    const QImage source = bitmap.convertToFormat(QImage::Format_RGB32);
    const QRgb transparent = source.pixel(0, source.height() - 1);
    QImage result(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = in[x];
            out[x] = p == transparent ? p : qRgb(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p)));
        }
    }
    return result;
}

// Rounding to the nearest integer, ties to even, as the old Round did.
int lighterChannel(int c)
{
    // Shrinks the distance to white by a fifth: 100 becomes 255 - 124 = 131, 0 becomes 51, and 255
    // stays 255.
    return 255 - int(std::nearbyint((255 - c) * 0.8));
}
int darkerChannel(int c)
{
    // 100 becomes 70; 255 gives 178.5, a tie that goes to the even 178.
    return int(std::nearbyint(c * 0.7));
}

// The icon as drawn: its transparent colour (the bottom-left pixel) left out.
QPixmap shownIcon(const QImage &icon)
{
    if (icon.isNull())
        return {};
    QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = argb.pixel(0, argb.height() - 1);
    for (int y = 0; y < argb.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(argb.scanLine(y));
        // Zero is a fully transparent pixel in ARGB32. A bitmap of a single colour therefore comes
        // out wholly invisible.
        for (int x = 0; x < argb.width(); ++x)
            if (line[x] == transparent)
                line[x] = 0;
    }
    return QPixmap::fromImage(argb);
}

} // namespace

QImage MakeLighter(const QImage &bitmap)
{
    return deriveIcon(bitmap, lighterChannel);
}

QImage MakeDarker(const QImage &bitmap)
{
    return deriveIcon(bitmap, darkerChannel);
}

TBitmapStyle::TBitmapStyle(QWidget *parent)
    : QWidget(parent)
    , m_dataLink(std::make_unique<platform::FieldDataLink>())
{
    // Without tracking, Qt reports moves only while a button is held, and the hot state would not
    // follow a hovering mouse.
    setMouseTracking(true);
    resize(24, 24);
    // A one-pixel placeholder. makeIcons is not run for it, so the shown pixmaps stay null and no
    // icon is drawn until SetBitmap.
    m_bitmap = QImage(1, 1, QImage::Format_RGB32);
    m_bitmap.fill(QColor(128, 128, 128));
    m_dataLink->OnDataChange = [this](platform::FieldDataLink &) { UpdateData(); };
    m_dataLink->OnActiveChange = [this](platform::FieldDataLink &) { UpdateData(); };
    m_dataLink->OnEditingChange = [this](platform::FieldDataLink &) { UpdateData(); };
}

TBitmapStyle::~TBitmapStyle()
{
    // Detaches while the whole object still exists: m_menuItem and m_buttonState, which UpdateData
    // uses, are declared after the link and so are destroyed before it.
    m_dataLink->setDataSource(nullptr);
}

void TBitmapStyle::repaintNow()
{
    // repaint() paints before it returns, unlike update(), so a change is visible even if the
    // caller then keeps the event loop waiting.
    repaint();
}

void TBitmapStyle::SetCapiton(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    repaintNow();
}

void TBitmapStyle::SetCapitonFont(const QFont &font)
{
    m_captionFont = font;
    repaintNow();
}

void TBitmapStyle::SetPlace(int index, int value)
{
    switch (index) {
    case 1:
        m_captionLeft = value;
        break;
    case 2:
        m_captionTop = value;
        break;
    case 3:
        m_iconLeft = value;
        break;
    case 4:
        m_iconTop = value;
        break;
    default:
        return;
    }
    repaintNow();
}

void TBitmapStyle::SetBitmap(const QImage &bitmap)
{
    // Must come first, as SetSize and makeIcons both work from m_bitmap. RGB32 also drops any
    // alpha, so transparency rests on the bottom-left colour alone.
    m_bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    SetSize();
    makeIcons();
    repaintNow();
}

// Must run after each change of m_bitmap; paintEvent draws these stored pixmaps and derives
// nothing itself.
void TBitmapStyle::makeIcons()
{
    m_lighter = MakeLighter(m_bitmap);
    m_darker = MakeDarker(m_bitmap);
    m_bitmapShown = shownIcon(m_bitmap);
    m_lighterShown = shownIcon(m_lighter);
    m_darkerShown = shownIcon(m_darker);
}

void TBitmapStyle::SetDown(bool down)
{
    // A button that does not latch cannot be set down, so SetLatching(true) has to precede
    // SetDown(true).
    m_down = m_latching && down;
    repaintNow();
}

void TBitmapStyle::SetLatching(bool on)
{
    m_latching = on;
    if (!on) {
        m_down = false;
        repaintNow();
    }
}

void TBitmapStyle::SetTransparent(bool on)
{
    if (on == m_transparent)
        return;
    m_transparent = on;
    repaintNow();
}

void TBitmapStyle::SetColor(int index, TColor value)
{
    switch (index) {
    case 1:
        m_rectangleColor = value;
        break;
    case 2:
        m_edgesColor = value;
        break;
    case 3:
        m_darkerColor = value;
        break;
    default:
        return;
    }
    repaintNow();
}

void TBitmapStyle::SetCaptionHotColor(TColor c)
{
    m_captionHotColor = c;
    update();
}

void TBitmapStyle::SetDisableColor(TColor c)
{
    if (c == m_disableColor)
        return;
    m_disableColor = c;
    repaintNow();
}

void TBitmapStyle::SetAutoSize(bool on)
{
    m_autoSize = on;
    SetSize();
}

void TBitmapStyle::SetSize()
{
    // Turning auto size off leaves the widget at the size it has now.
    if (m_autoSize && !m_bitmap.isNull())
        resize(m_bitmap.size());
}

platform::DataSource *TBitmapStyle::GetDataSource() const
{
    return m_dataLink->dataSource();
}

void TBitmapStyle::SetDataSource(platform::DataSource *source)
{
    // Removing the source keeps the enabled state as it was last set. The role and the menu item
    // should be set before this call, because their setters do not run UpdateData.
    m_dataLink->setDataSource(source);
    if (source)
        UpdateData();
}

void TBitmapStyle::setEnabledByData(bool on)
{
    setEnabled(on);
    // m_menuItem is a QPointer and turns null when the action is deleted elsewhere.
    if (m_menuItem)
        m_menuItem->setEnabled(on);
}

void TBitmapStyle::UpdateData()
{
    platform::DataSource *source = m_dataLink->dataSource();
    if (!source)
        return;
    const platform::TDataSetState state = source->State();
    const bool inactive = state == platform::dsInactive;
    const bool browsing = state == platform::dsBrowse;
    const bool editing = state == platform::dsEdit || state == platform::dsInsert;
    // Any other dataset state leaves the button unchanged.
    if (!inactive && !browsing && !editing)
        return;
    // Cancel and Save need a record being edited or inserted, None needs just an open dataset, and
    // the remaining roles need browsing. When a dataset goes from browse to edit, Save is enabled
    // and Insert disabled.
    switch (m_buttonState) {
    case TButtonState::Cancel:
    case TButtonState::Save:
        setEnabledByData(editing);
        break;
    case TButtonState::None:
        setEnabledByData(!inactive);
        break;
    default:
        setEnabledByData(browsing);
        break;
    }
}

// Positions outside the bitmap count as hot, so the face around it reacts too: with a 16x16 bitmap
// on a 24x24 button, (20, 20) is hot. Inside the bitmap, pixels of the transparent colour are not.
bool TBitmapStyle::hotAt(const QPoint &pos) const
{
    // The bitmap is sampled at the mouse position itself, not shifted by the icon's place.
    if (m_bitmap.isNull() || !m_bitmap.valid(pos))
        return true;
    return m_bitmap.pixel(pos) != m_bitmap.pixel(0, m_bitmap.height() - 1);
}

void TBitmapStyle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect client = rect();
    if (!m_transparent) {
        p.setPen(QPen(colorFromTColor(m_edgesColor), 1));
        p.setBrush(colorFromTColor(m_rectangleColor));
        // A one-pixel outline is drawn one pixel beyond the rectangle's right and bottom, so the
        // rectangle is made smaller to keep it inside the widget.
        p.drawRoundedRect(client.adjusted(0, 0, -1, -1), 3.5, 3.5);
        const bool frame = m_pressed || (m_hot && m_hotTrack);
        if (frame) {
            const QColor pen = colorFromTColor(m_pressed ? m_edgesColor : m_darkerColor);
            p.setPen(QPen(pen, 2));
            // QRect::right() is left + width - 1; adding 1 makes r and b the exclusive edges, 24
            // for a button 24 wide.
            const int l = client.left(), t = client.top(), r = client.right() + 1, b = client.bottom() + 1;
            p.drawLine(l + 2, t + 2, r - 5, t + 2);
            p.drawLine(l + 2, b - 2, r - 5, b - 2);
            p.setPen(QPen(pen, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRect(QPoint(l + 1, t + 1), QPoint(r - 2, b - 2)), 3.5, 3.5);
        }
    }
    if (!m_bitmap.isNull()) {
        const QPixmap *icon = &m_bitmapShown;
        // Pressed or down wins over hot, and a disabled button does not get the lighter icon.
        if (m_pressed || m_down)
            icon = &m_darkerShown;
        else if (m_hot && m_hotTrack && isEnabled())
            icon = &m_lighterShown;
        p.drawPixmap(m_iconLeft, m_iconTop, *icon);
    }
    p.setFont(m_captionFont);
    TColor captionColor = m_disableColor;
    if (isEnabled())
        captionColor = m_hot && m_hotTrack ? m_captionHotColor
                                           : tcolorFromColor(palette().color(QPalette::WindowText));
    p.setPen(colorFromTColor(captionColor));
    // The clamp keeps the rectangle from turning negative when the caption is placed beyond the
    // widget's edge.
    p.drawText(QRect(m_captionLeft, m_captionTop, qMax(0, width() - m_captionLeft),
                   qMax(0, height() - m_captionTop)),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_caption);
}

void TBitmapStyle::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Called before the flag is set, so isPressed() does not yet reflect this press inside the
    // handler.
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
    m_pressed = true;
    repaintNow();
}

void TBitmapStyle::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), pos.x(), pos.y());
    // Remembered before the flag is cleared, because the click test below needs to know that the
    // press began here.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (m_latching)
        m_down = !m_down;
    else
        m_down = false;
    repaintNow();
    // A click needs a press, a left-button release and a position still inside the widget. It
    // comes last, so the handler sees the new Down() and isPressed() already false.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(pos) && OnClick)
        OnClick(this);
}

void TBitmapStyle::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    const bool hot = hotAt(event->position().toPoint());
    // Repaints on a change of state only, not on every move.
    if (hot != m_hot) {
        m_hot = hot;
        repaintNow();
    }
}

void TBitmapStyle::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    const QPoint pos = event->position().toPoint();
    // The button and modifiers passed are fixed values, not read from the event. The hot flag is
    // left to the next mouse move.
    if (OnMouseEnter)
        OnMouseEnter(this, Qt::LeftButton, Qt::NoModifier, pos.x(), pos.y());
}

void TBitmapStyle::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hot = false;
    // Clearing the press means a later release without a new press is no click. A latched m_down
    // is kept.
    m_pressed = false;
    repaintNow();
}

void TBitmapStyle::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Snaps back to the bitmap's size when something else resizes the button. The resize sends
    // this event again, and the size comparison ends the recursion.
    if (!m_bitmap.isNull() && m_autoSize && size() != m_bitmap.size())
        resize(m_bitmap.size());
}

} // namespace widgets
