/*
 * Draws combo boxes flat by letting the Qt style paint first and then covering its frame.
 * LineLookStyle holds the colours and show style for the owning widget, and its setters ask that
 * widget to repaint. In TComboBoxL, paintEvent renders the native look into an image and passes it
 * to RedrawBorder, which picks the line look, the float look or neither from isHot() and
 * ShowStyle(). Focus and mouse events feed isHot(), and two model signals keep a newly filled
 * combo without a selection.
 */
#include "components/widgets/comboboxl.h"

#include "components/widgets/support/edges3d.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace widgets {

void Polygon(QPainter &painter, TColor penColor, TColor brushColor, const QPolygon &points, int highIndex)
{
    if (highIndex < 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colorFromTColor(penColor), 1));
    painter.setBrush(colorFromTColor(brushColor));
    // highIndex is inclusive, so 2 draws three points; qMin keeps it within the polygon.
    painter.drawPolygon(points.constData(), qMin(int(points.size()), highIndex + 1));
    painter.restore();
}

QRect nativeArrowRect(const QComboBox *combo)
{
    // The option is filled by hand because QComboBox::initStyleOption is protected and this is a
    // free function.
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.subControls = QStyle::SC_All;
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo);
}

void setComboFaceColor(QComboBox *combo, TColor c)
{
    QPalette pal = combo->palette();
    const QColor color = colorFromTColor(c, pal);
    pal.setColor(QPalette::Base, color);
    pal.setColor(QPalette::Button, color);
    combo->setPalette(pal);
}

void paintLineLook(QPainter &p, const QSize &size, const QColor &background, TColor lineColor,
    TColor buttonColor, TColor outskirtsColor, const QRect &nativeButton)
{
    const int w = size.width(), h = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    // Centred on the outermost pixels, the 3-wide pen covers two pixels inside each edge; the
    // third falls outside the widget.
    p.setPen(QPen(background, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QPoint outline[] = { { 0, 0 }, { w - 1, 0 }, { w - 1, h - 1 }, { 0, h - 1 } };
    p.drawPolygon(outline, 4);
    p.fillRect(QRect(w - 20, 0, 20, h), background);
    // Qt styles draw a wider arrow button than the old one; none of it may show.
    if (nativeButton.isValid())
        p.fillRect(QRect(nativeButton.left() - 1, 0, w - nativeButton.left() + 1, h - 1), background);
    p.setPen(QPen(colorFromTColor(lineColor), 1));
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.restore();
    // A downward triangle fixed to the top right: at width 145 its corners are (134,5), (142,5)
    // and (138,11). buttonColor is the outline and outskirtsColor the fill.
    const QPolygon mark({ QPoint(w - 11, 5), QPoint(w - 3, 5), QPoint(w - 7, 11) });
    Polygon(p, buttonColor, outskirtsColor, mark, 2);
}

LineLookStyle::LineLookStyle(QWidget *owner, TColor edgeColor)
    : m_owner(owner)
    , m_buttonColor(edgeColor)
    , m_outskirtsColor(edgeColor)
{
}

void LineLookStyle::SetButtonColor(TColor c)
{
    m_buttonColor = c;
    m_owner->update();
}

void LineLookStyle::SetBottonOutskirtsColor(TColor c)
{
    m_outskirtsColor = c;
    m_owner->update();
}

void LineLookStyle::SetLineColor(TColor c)
{
    m_lineColor = c;
    m_owner->update();
}

void LineLookStyle::SetShowStyle(TShowStyle s)
{
    m_showStyle = s;
    m_owner->update();
}

void LineLookStyle::paintLine(QPainter &painter, const QColor &background, const QRect &nativeButton) const
{
    paintLineLook(painter, m_owner->size(), background, m_lineColor, m_buttonColor, m_outskirtsColor, nativeButton);
}

TComboBoxL::TComboBoxL(QWidget *parent)
    : QComboBox(parent)
    , LineLookStyle(this, clGreen)
{
    SetStyle(csDropDown);
    SetColor(16645629);
    resize(145, 25);
    // Qt chooses the first item when an empty combo is filled; the old combos stay at no
    // selection until the form chooses one.
    connect(model(), &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        // Recorded before the rows arrive, because QComboBox's own rowsInserted handler, connected
        // earlier, has already selected item 0 when the slot below runs.
        m_keepNoSelection = currentIndex() < 0;
        m_textBeforeFill = isEditable() ? currentText() : QString();
    });
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_keepNoSelection && currentIndex() >= 0) {
            // Clearing the selection also empties the edit, so text typed before the fill is put
            // back.
            setCurrentIndex(-1);
            if (isEditable())
                setEditText(m_textBeforeFill);
        }
        m_keepNoSelection = false;
    });
}

void TComboBoxL::SetColor(TColor c)
{
    m_color = c;
    if (isSystemColor(c)) {
        // A system colour follows the parent's palette, as ParentColor did.
        setPalette(QPalette());
    } else {
        setComboFaceColor(this, c);
    }
    update();
}

void TComboBoxL::SetStyle(TComboBoxStyle style)
{
    m_style = style;
    // Turning editing on creates a new line edit and turning it off removes it, so the frame is
    // switched off after this call.
    setEditable(style == csDropDown || style == csSimple);
    if (isEditable())
        lineEdit()->setFrame(false);
    update();
}

void TComboBoxL::SetText(const QString &text)
{
    if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TComboBoxL::NewAdjustHeight()
{
    resize(width(), QFontMetrics(font()).height() + 6);
}

bool TComboBoxL::isHot() const
{
    return hasFocus() || m_mouseOver;
}

QColor TComboBoxL::frameBackground(const QImage &nativeLook) const
{
    if (!isSystemColor(m_color))
        return colorFromTColor(m_color, palette());
    // nativeLook is measured in device pixels: a ratio of 1.5 puts logical (2,2) at (3,3). An
    // image too small for it falls back to the palette.
    const qreal dpr = nativeLook.devicePixelRatio();
    const QPoint at(int(2 * dpr), int(2 * dpr));
    if (nativeLook.valid(at))
        return nativeLook.pixelColor(at);
    return colorFromTColor(m_color, palette());
}

void TComboBoxL::paintEvent(QPaintEvent *)
{
    // The native look is drawn into an image first: the frame needs its pixel at (2,2).
    const qreal dpr = devicePixelRatioF();
    QImage native((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    native.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, so parts the style leaves unpainted need this fill.
    native.fill(palette().color(backgroundRole()));
    {
        QStylePainter sp(&native, this);
        sp.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        opt.currentText = shownText();
        sp.drawComplexControl(QStyle::CC_ComboBox, opt);
        // An editable combo's text is drawn by its line edit child; only the other styles need a
        // label.
        if (!isEditable())
            sp.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
    QPainter p(this);
    p.drawImage(0, 0, native);
    RedrawBorder(p, native);
}

void TComboBoxL::RedrawBorder(QPainter &painter, const QImage &nativeLook)
{
    // At rest the line look applies whatever the show style. When hot, Line keeps it, Float draws
    // the edged look and None leaves the native drawing uncovered.
    if (!isHot() || ShowStyle() == TShowStyle::Line)
        paintLine(painter, frameBackground(nativeLook), nativeArrowRect(this));
    else if (ShowStyle() == TShowStyle::Float)
        paintFloatLook(painter);
}

void TComboBoxL::paintFloatLook(QPainter &p)
{
    const QPalette &pal = palette();
    const QColor face = pal.color(QPalette::Button);
    QRect r = rect();
    DrawEdge(p, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST, pal);
    // Both strips stop one pixel short, leaving the far corners to the bottom and right edges.
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), face);
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), face);
    QRect inner = r;
    DrawEdge(p, inner, BDR_SUNKENINNER, BF_BOTTOMRIGHT, pal);
    r.adjust(1, 1, -1, -1);
    FrameRect(p, r, pal.color(QPalette::Base));
    // QRect::right() is left + width - 1, so the 1 is added back: a right edge of 142 gives
    // columns 128 to 142.
    QRect button(r.right() + 1 - 15, r.top(), 15, r.height());
    FrameRect(p, button.adjusted(1, 1, -1, -1), face);
    DrawEdge(p, button, BDR_RAISEDINNER, BF_RECT, pal);
}

void TComboBoxL::enterEvent(QEnterEvent *event)
{
    QComboBox::enterEvent(event);
    m_mouseOver = true;
    if (!hasFocus())
        update();
}

void TComboBoxL::leaveEvent(QEvent *event)
{
    QComboBox::leaveEvent(event);
    m_mouseOver = false;
    if (!hasFocus())
        update();
}

void TComboBoxL::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    update();
}

// PopupFocusReason means a popup such as the drop-down list took the focus, so the mouse state is
// kept.
void TComboBoxL::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // Leaving the control always ends the hot look, wherever the mouse is.
    if (event->reason() != Qt::PopupFocusReason)
        m_mouseOver = false;
    update();
}

void TComboBoxL::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        NewAdjustHeight();
}

} // namespace widgets
