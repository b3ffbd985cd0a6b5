/*
 * Implements a frameless masked edit with an underline and an optional button at the right. The
 * button sits in a panel, and the panel's size drives the rest: UpdateBtnBounds places it and sets
 * the text margin, then placeUnderline reads its width and height, so it has to run afterwards.
 * RecreateGlyph chooses among the glyph functions by kind, and TEditButton paints the result over
 * the style's button. Clicks pass through EditButtonClick and ButtonClick to OnButtonClick.
 */
#include "components/widgets/tscharedit.h"

#include "components/widgets/support/dialogkey.h"

#include <QPainter>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace widgets {

namespace {
constexpr int PanelWidth = 19;
}

TEditButton::TEditButton(QWidget *parent)
    : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TEditButton::setGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    update();
}

void TEditButton::setNumGlyphs(int n)
{
    // The lower bound matters to paintEvent, which divides the glyph's width by this number.
    m_numGlyphs = qBound(1, n, 4);
    update();
}

void TEditButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // Icon and text are emptied so that the style draws the bare button; the glyph is painted by
    // hand below.
    opt.icon = QIcon();
    opt.text.clear();
    p.drawComplexControl(QStyle::CC_ToolButton, opt);

    if (!m_glyph.isNull()) {
        // The glyph holds NumGlyphs images side by side: up, disabled, down, latched.
        const int partWidth = m_glyph.width() / m_numGlyphs;
        // A glyph 64 wide with 4 images has parts 16 wide, and a disabled button shows the one
        // starting at x 16. With too few images for a state, the first is used.
        int part = 0;
        if (!isEnabled() && m_numGlyphs > 1)
            part = 1;
        else if (isDown() && m_numGlyphs > 2)
            part = 2;
        const QRect source(part * partWidth, 0, partWidth, m_glyph.height());
        QPoint at((width() - partWidth) / 2, (height() - m_glyph.height()) / 2);
        // Shifts the glyph one pixel right and down while the button is pressed.
        if (isDown())
            at += QPoint(1, 1);
        p.drawImage(at, m_glyph, source);
    }
    if (!isDown()) {
        p.setPen(palette().color(QPalette::Button));
        p.drawLine(0, 0, 0, height() - 2);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(1, 1, 1, height() - 3);
    }
}

// For a button 19 wide, w is 15, gap is limited to 3 and x is 1, so the dots start at 1, 6 and 11.
// A width of 4 or less gives a null image, which paintEvent skips.
QImage ellipsisGlyph(int buttonWidth)
{
    const int w = buttonWidth - 4;
    if (w <= 0)
        return {};
    QImage image(w, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const int gap = qBound(1, (w - 6) / 2, 3);
    const int x = (w - 6 - 2 * gap) / 2;
    QPainter p(&image);
    for (int dot : { x, x + gap + 2, x + 2 * gap + 4 })
        p.fillRect(QRect(dot, 1, 2, 2), Qt::black);
    return image;
}

// Draws an arrow with a stem above a bar. For a button 19 wide, w is 11 and b is 8: the triangle
// runs from x 2 to 10 with its tip at 6, and the stem covers 5 to 7, centred on the tip. Widths up
// to 10 give a null image.
QImage defaultGlyph(int buttonWidth)
{
    const int w = buttonWidth - 8;
    if (w <= 2)
        return {};
    const int b = w - 3;
    QImage image(w, 14, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    const QPoint triangle[] = { { 2, 5 }, { b + 2, 5 }, { b / 2 + 2, 9 } };
    p.drawPolygon(triangle, 3);
    p.fillRect(QRect(2, 10, w - 2, 2), Qt::black);
    p.fillRect(QRect(b / 3 + 3, 1, 3, 4), Qt::black);
    return image;
}

QImage dropDownGlyph()
{
    // The system's combo-box arrow: a small downward triangle.
    QImage image(7, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Each row starts one pixel further in and is two shorter: 7, 5, 3, then 1.
    for (int row = 0; row < 4; ++row)
        p.fillRect(QRect(row, row, 7 - 2 * row, 1), Qt::black);
    return image;
}

TTSCharEdit::TTSCharEdit(QWidget *parent)
    : MaskEdit(parent)
{
    setHandlesDialogKeys(true);
    setFrame(false);
    // The old formatting rectangle starts at the top, above the underline.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_line = new QWidget(this);
    m_line->setAutoFillBackground(true);
    // Children of an edit inherit its Base background role; the line fills with Window.
    m_line->setBackgroundRole(QPalette::Window);
    // The line lies over the edit, so clicks on it have to pass through to the edit.
    m_line->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetLineColor(clGreen);

    m_panel = new QWidget(this);
    m_panel->setGeometry(0, 0, 0, 0);
    m_panel->hide();
    m_button = new TEditButton(m_panel);
    m_button->setGeometry(0, 0, 1, 1);
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, [this] { EditButtonClick(); });

    resize(121, 21);
    // Placed by hand, since the resize event that would lay out the children waits until the edit
    // is shown.
    m_line->setGeometry(-1, height() - 3, width() - m_panel->width() - 9, 1);
    SetEditRect();
}

// A system colour is resolved through the edit's palette at the time of the call; m_lineColor
// keeps the unresolved value.
void TTSCharEdit::SetLineColor(TColor c)
{
    m_lineColor = c;
    QPalette pal = m_line->palette();
    pal.setColor(QPalette::Window, colorFromTColor(c, palette()));
    m_line->setPalette(pal);
}

void TTSCharEdit::SetLineVisible(bool on)
{
    m_lineVisible = on;
    m_line->setVisible(on);
}

void TTSCharEdit::SetColor(TColor c)
{
    m_color = c;
    QPalette pal = palette();
    // Base is the palette role a line edit fills its background with.
    pal.setColor(QPalette::Base, colorFromTColor(c, pal));
    setPalette(pal);
}

void TTSCharEdit::SetCtl3D(bool on)
{
    m_ctl3D = on;
    UpdateBtnBounds();
}

void TTSCharEdit::SetShowButton(bool on)
{
    if (on == m_showButton)
        return;
    // Set before RecreateGlyph, which does nothing while the button is hidden. The button also
    // gets its full width first, because two of the glyphs are drawn to fit it.
    m_showButton = on;
    if (on) {
        m_panel->resize(PanelWidth, m_panel->height());
        m_panel->show();
        m_button->resize(PanelWidth, m_button->height());
        m_button->show();
        RecreateGlyph();
    } else {
        m_panel->resize(0, 0);
        m_panel->hide();
        m_button->resize(1, 1);
        m_button->hide();
    }
    UpdateBtnBounds();
    placeUnderline();
}

void TTSCharEdit::SetGlyphKind(TGlyphKind kind)
{
    if (kind == m_glyphKind)
        return;
    m_glyphKind = kind;
    RecreateGlyph();
}

void TTSCharEdit::SetGlyph(const QImage &glyph)
{
    // Marking the kind as custom keeps RecreateGlyph from replacing this image when the button is
    // shown again.
    m_glyphKind = gkCustom;
    m_button->setGlyph(glyph);
}

void TTSCharEdit::SetNumGlyphs(int n)
{
    // The drawn single-image glyphs keep one image.
    if (m_glyphKind == gkEllipsis || m_glyphKind == gkDropDown)
        n = 1;
    m_button->setNumGlyphs(n);
}

void TTSCharEdit::RecreateGlyph()
{
    // A kind chosen while the button is hidden is drawn later, when SetShowButton turns it on.
    if (!m_showButton)
        return;
    switch (m_glyphKind) {
    case gkCustom:
        break;
    case gkEllipsis:
        m_button->setGlyph(ellipsisGlyph(m_button->width()));
        m_button->setNumGlyphs(1);
        break;
    case gkDefault:
        m_button->setGlyph(defaultGlyph(m_button->width()));
        break;
    case gkDropDown:
        m_button->setGlyph(dropDownGlyph());
        m_button->setNumGlyphs(1);
        break;
    }
}

void TTSCharEdit::UpdateBtnBounds()
{
    // A hidden button takes no room, whatever size it was left at.
    const int b = m_showButton ? m_button->width() : 0;
    // For an edit 121 by 21 with a button 19 wide, the 3-D panel starts at (98, 0) and leaves 4
    // pixels at the right; the flat one starts at (100, 2) and leaves 2. Both are 17 high.
    if (m_ctl3D)
        m_panel->setGeometry(width() - b - 4, 0, b, height() - 4);
    else
        m_panel->setGeometry(width() - b - 2, 2, b, height() - 4);
    m_button->resize(m_button->width(), m_panel->height());
    SetEditRect();
}

void TTSCharEdit::SetEditRect()
{
    setTextMargins(0, 0, m_panel->width() + 2, 0);
}

// At width 121 the text ends at 100 with the button shown and at 119 without it.
int TTSCharEdit::textRectRight() const
{
    return width() - textMargins().right();
}

// Runs before UpdateBtnBounds in resizeEvent, because that takes the panel's width from the button
// sized here.
void TTSCharEdit::sizePanel()
{
    if (m_showButton)
        m_panel->resize(PanelWidth, m_panel->height());
    else
        m_panel->resize(0, 0);
    m_button->setGeometry(0, 0, m_panel->width(), m_panel->height());
}

void TTSCharEdit::placeUnderline()
{
    // With the panel 19 by 17 in an edit 121 wide, the line lies at y 15 and is 93 long.
    m_line->setGeometry(-1, m_panel->height() - 2, width() - m_panel->width() - 9, 1);
}

void TTSCharEdit::resizeEvent(QResizeEvent *event)
{
    MaskEdit::resizeEvent(event);
    sizePanel();
    UpdateBtnBounds();
    placeUnderline();
}

void TTSCharEdit::EditButtonClick()
{
    ButtonClick();
}

void TTSCharEdit::ButtonClick()
{
    // The button itself takes no focus, so the edit claims it here, before the handler runs and
    // may move it elsewhere.
    setFocus();
    if (OnButtonClick)
        OnButtonClick(this);
}

void TTSCharEdit::KeyPress(QChar &key)
{
    const ushort k = key.unicode();
    if (k == 13 || k == 27) {
        // Handling the dialog key may destroy this edit. The guard then reads null, and only key,
        // which belongs to the caller, is touched before returning.
        QPointer<TTSCharEdit> self(this);
        sendDialogKey(this, k);
        if (!self) {
            key = QChar();
            return;
        }
        if (k == 13 && m_canEnterTab)
            selectNextControl(this);
        // Enter is used up here whether or not the focus moved. Esc is kept, so MaskEdit::KeyPress
        // can still restore the text held since the edit took the focus.
        if (k == 13)
            key = QChar();
    }
    MaskEdit::KeyPress(key);
}

} // namespace widgets
