/*
 * Builds an edit with a button at its right end, and a variant restricted to digits. A click
 * travels from the tool button through BtnClick and OnClick to ButtonClick, which calls
 * OnButtonClick with the edit as sender. Resizing and SetCtl3D both lead to layoutButton, which
 * places the button and then reserves a text margin from its width.
 */
#include "components/widgets/tsbtnedit.h"

#include "components/widgets/support/dialogkey.h"
#include "components/widgets/support/keyinput.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QStyle>

namespace widgets {

namespace {
constexpr int SystemBorderHeight = 1;
constexpr int MinButtonWidth = 15;
} // namespace

TEmbedButton::TEmbedButton(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_speedButton = new QToolButton(this);
    // Without a focus policy the button leaves the keyboard focus where it is when clicked.
    m_speedButton->setFocusPolicy(Qt::NoFocus);
    // The glyph resource "TriPoint" is not carried by the programs; three dots stand in.
    m_speedButton->setText(QStringLiteral("..."));
    m_speedButton->show();
    connect(m_speedButton, &QToolButton::clicked, this, [this] { BtnClick(m_speedButton); });
    resize(20, height());
}

void TEmbedButton::SetBounds(int left, int top, int width, int height)
{
    if (!m_speedButton)
        return;
    width = qMax(width, MinButtonWidth);
    m_speedButton->setGeometry(0, 0, width, height);
    setGeometry(left, top, width, height);
}

// Keeps the inner button filling this widget when it is resized by a way other than SetBounds, as
// the constructor does.
void TEmbedButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_speedButton->setGeometry(0, 0, width(), height());
}

void TEmbedButton::BtnClick(QObject *sender)
{
    if (sender == m_speedButton && OnClick)
        OnClick(this);
}

TTSBtnEdit::TTSBtnEdit(QWidget *parent)
    : CustomEdit(parent)
{
    // Its key rules (the digits-only edit's above all) hold for input-method text too.
    setKeyPressSeesInputMethod(true);
    m_button = new TEmbedButton(this);
    m_button->OnClick = [this](QObject *sender) { ButtonClick(sender); };
    m_button->show();
    resize(121, qMax(21, GetMinHeight()));
    // Called directly because Qt holds back the resize event of a widget that is not yet shown.
    layoutButton();
}

TTSBtnEdit::~TTSBtnEdit()
{
    // The button goes with the edit; the pointer must not outlive it during teardown.
    m_button->OnClick = nullptr;
    m_button = nullptr;
}

int TTSBtnEdit::clientOffset() const
{
    return hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
}

// With both fonts 16 high this gives 16 + 4 + 4 + 2 = 26.
int TTSBtnEdit::GetMinHeight() const
{
    const int s = QFontMetrics(QApplication::font()).height();
    const int f = QFontMetrics(font()).height();
    return f + qMin(s, f) / 4 + 4 * SystemBorderHeight + 2;
}

void TTSBtnEdit::SetCtl3D(bool on)
{
    m_ctl3D = on;
    layoutButton();
}

void TTSBtnEdit::ButtonClick(QObject *)
{
    if (OnButtonClick)
        OnButtonClick(this);
}

void TTSBtnEdit::KeyPress(QChar &key)
{
    // Clearing key marks Enter as handled, so the base class is not called for it below.
    if (key.unicode() == 13) {
        key = QChar();
        selectNextControl(this);
    }
    if (!key.isNull())
        CustomEdit::KeyPress(key);
}

void TTSBtnEdit::resizeEvent(QResizeEvent *event)
{
    // The edit never gets lower than its text needs.
    const int minHeight = GetMinHeight();
    // The inner resize brings its own resize event at the final height, which does the layout.
    // There the heights are equal, so it goes no deeper.
    if (minHeight > height()) {
        resize(width(), minHeight);
        return;
    }
    CustomEdit::resizeEvent(event);
    layoutButton();
}

void TTSBtnEdit::layoutButton()
{
    if (!m_button)
        return;
    const int o = clientOffset();
    // With width 121, offset 2 and a button 20 wide, the button starts at 98 in the 3-D layout and
    // at 102 in the flat one.
    const int w = width(), h = height(), b = m_button->width();
    if (m_ctl3D)
        m_button->SetBounds(o + w - b - 5, o, b, h - 5);
    else
        m_button->SetBounds(o + w - b - 1, o + 1, b, h - 2);
    SetEditRect();
}

// Two pixels of space stay between the text and the button's width.
void TTSBtnEdit::SetEditRect()
{
    setTextMargins(0, 0, m_button->width() + 2, 0);
}

// For the same sizes the margin is 22, giving 121 - 4 - 22 = 95.
int TTSBtnEdit::textRectRight() const
{
    return width() - 2 * clientOffset() - textMargins().right();
}

void TTSBtnNumEdit::KeyPress(QChar &key)
{
    const ushort k = key.unicode();
    // Codes below 32, such as Backspace and Enter, pass on to the base class, so Enter still moves
    // to the next control.
    if (k >= 32 && !(k >= '0' && k <= '9')) {
        key = QChar();
        MessageBeep();
    }
    if (!key.isNull())
        TTSBtnEdit::KeyPress(key);
}

} // namespace widgets
