/*
 * Runs a masked edit that drops down a window, from the button press through opening, animation
 * and closing, and lets that edit lie over a grid cell or bind to a data field. ShowPopup places
 * the window, starts the drop timer when animation is on and filters the application's events;
 * HidePopup undoes this. SetModifyGrid wraps the grid's two cell handlers, after which
 * GridCellEditing places the combo and a short timer moves the focus once the grid's event is
 * done. The data-bound part forwards link notifications to virtual methods and checks the binding.
 */
#include "components/widgets/pickers/combox.h"

#include "components/widgets/grid/tscustomdbgrid.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>

namespace widgets {

const QString ComboxErrorPrefix = QStringLiteral("请与本软件技术支持联系!错误信息:");

namespace {

// The combo last placed in a grid cell, shared by all combos so that one can take down another.
// The QPointer turns null by itself when that combo is destroyed.
QPointer<TCombox> g_activeInGrid;

} // namespace

// --- TComboxButton

TComboxButton::TComboxButton(QWidget *parent)
    : QAbstractButton(parent)
{
    // A click on the button must leave the keyboard focus where it is, in the edit.
    setFocusPolicy(Qt::NoFocus);
}

void TComboxButton::SetButtonColor(TColor c)
{
    m_buttonColor = c;
    update();
}

void TComboxButton::SetButtonOutskirtsColor(TColor c)
{
    m_outskirtsColor = c;
    update();
}

void TComboxButton::SetFlat(bool on)
{
    m_flat = on;
    update();
}

void TComboxButton::SetGlyph(const QPixmap &glyph)
{
    m_glyph = glyph;
    update();
}

// The base class runs first, so a left press has already set isDown() when the handler is called.
void TComboxButton::mousePressEvent(QMouseEvent *event)
{
    QAbstractButton::mousePressEvent(event);
    if (!OnMouseDown)
        return;
    // Qt does not support exceptions leaving an event handler, so a platform::Exception has to be
    // caught here; other exception types still pass through.
    try {
        OnMouseDown(event->button(), platform::shiftStateFromQt(event->modifiers()),
            int(event->position().x()), int(event->position().y()));
    } catch (const platform::Exception &e) {
        // A combo without its data binding says so, as the application's handler would.
        platform::ShowMessage(e.message());
    }
}

void TComboxButton::enterEvent(QEnterEvent *event)
{
    m_hot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TComboxButton::leaveEvent(QEvent *event)
{
    m_hot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Paints from back to front: face, glyph, edges, triangle. A raised button shows its edges while
// up, a flat one while pressed or under the mouse. A glyph takes the place of the triangle.
void TComboxButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (!m_glyph.isNull())
        p.drawPixmap((w - m_glyph.width()) / 2, (h - m_glyph.height()) / 2, m_glyph);
    if (!m_flat) {
        if (!isDown()) {
            p.setPen(colorFromTColor(clBtnFace));
            p.drawLine(0, 0, w - 1, 0);
            p.drawLine(0, 0, 0, h - 1);
            p.setPen(colorFromTColor(clBtnHighlight));
            p.drawLine(1, 1, w - 2, 1);
            p.drawLine(1, 1, 1, h - 2);
        }
    } else if (isDown() || m_hot) {
        p.setPen(colorFromTColor(isDown() ? clBtnHighlight : clBtnShadow));
        p.drawLine(0, 0, w, 0);
        p.drawLine(0, 0, 0, h);
    }
    if (!m_glyph.isNull())
        return;
    // The triangle has a fixed size and is measured from the right edge: at the initial width of
    // 18 its corners are (7, 5), (15, 5) and (11, 11).
    const int r = w;
    const int t = 0;
    p.setPen(colorFromTColor(m_outskirtsColor));
    p.setBrush(isEnabled() ? colorFromTColor(m_buttonColor) : colorFromTColor(clBtnShadow));
    p.drawPolygon(QPolygon({ QPoint(r - 11, t + 5), QPoint(r - 3, t + 5), QPoint(r - 7, t + 11) }));
}

// --- TCombox

TCombox::TCombox(QWidget *parent)
    : MaskEdit(parent)
{
    resize(145, sizeHint().height());
    // The holder and the button must exist before SetEditRect and ResetSize run, since both read
    // the holder's width.
    m_buttonHolder = new QWidget(this);
    m_buttonHolder->setFocusPolicy(Qt::NoFocus);
    m_buttonHolder->setGeometry(0, 0, 18, 17);
    m_button = new TComboxButton(m_buttonHolder);
    m_button->setGeometry(0, 0, 18, 17);
    // The press and the timer tick both go through virtual methods, so a descendant's override
    // receives them.
    m_button->OnMouseDown = [this](Qt::MouseButton b, platform::ShiftState s, int x, int y) {
        ButtonMouseDown(b, s, x, y);
    };
    m_dropTimer.setInterval(1);
    connect(&m_dropTimer, &QTimer::timeout, this, [this] { ChangeHeight(); });
    // Moves without a pressed button must arrive too, because mouseMoveEvent uses them to clear
    // m_enteredByFocus.
    setMouseTracking(true);
    SetEditRect();
    ResetSize();
}

// Detaches the combo from what outlives it: the application's event filter, the shared active
// pointer and the grid's handlers, whose lambdas hold this.
TCombox::~TCombox()
{
    removeHooks();
    releaseHint();
    if (g_activeInGrid == this)
        g_activeInGrid = nullptr;
    unhookGrid();
}

TCombox *TCombox::activeInGridCombox()
{
    return g_activeInGrid.data();
}

// Searches again from the start after each removal, so occurrences formed by a removal go too:
// taking "ab" out of "aabb" leaves "ab" and then an empty string.
QString TCombox::DeleteSubStr(const QString &sub, const QString &s)
{
    // An empty string is found at position 0 every time, so the loop below would not end.
    if (sub.isEmpty())
        return s;
    QString result = s;
    qsizetype at;
    while ((at = result.indexOf(sub)) >= 0)
        result.remove(at, sub.size());
    return result;
}

void TCombox::makeDropDownWindow(QWidget *w)
{
    // A tool-tip window never takes the activation from the form the combo is on.
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFocusPolicy(Qt::NoFocus);
    w->hide();
}

// Keeps a plain pointer, so the popup must live as long as the combo uses it.
void TCombox::setPopupControl(QWidget *popup)
{
    m_popup = popup;
    makeDropDownWindow(popup);
}

// The colour is also kept in m_color, because paintEvent draws the bottom line of the csNone style
// with it.
void TCombox::SetColor(TColor c)
{
    m_color = c;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, colorFromTColor(c));
    setPalette(pal);
}

QRect TCombox::editRect() const
{
    if (m_hideButton)
        return rect();
    return QRect(0, 0, width() - m_buttonHolder->width(), height());
}

// The right text margin keeps typed text from running under the button.
void TCombox::SetEditRect()
{
    setTextMargins(0, 0, m_hideButton ? 0 : m_buttonHolder->width(), 0);
}

// Puts the button holder at the right edge of the client area, with small insets that depend on
// the style. A hidden button is not made invisible but pushed out by its width plus one: with a
// client width of 141 and a holder of 18, x goes from 123 to 142 in csNormal.
void TCombox::ResetSize()
{
    const int offset = m_hideButton ? m_buttonHolder->width() + 1 : 0;
    const int b = m_buttonHolder->width();
    // The client area lies inside the frame the style draws.
    const int fw = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    const int cw = width() - 2 * fw;
    const int ch = height() - 2 * fw;
    QRect r;
    switch (m_style) {
    case csNormal:
        r = QRect(cw - b + offset, 0, b, ch);
        break;
    case csFlat:
        r = QRect(cw - b - 1 + offset, 1, b, ch - 2);
        break;
    case csBottomLine:
        r = QRect(cw - b + offset, 1, b, ch - 3);
        break;
    case csNone:
        r = QRect(cw - b + offset, -1, b, ch + 1);
        break;
    }
    // The rectangle was worked out in client coordinates; the shift by the frame width turns it
    // into widget coordinates.
    m_buttonHolder->setGeometry(r.translated(fw, fw));
    m_button->setGeometry(0, 0, m_buttonHolder->width(), m_buttonHolder->height());
}

void TCombox::SetStyle(TComboxStyle s)
{
    m_style = s;
    // Must come before ResetSize, which asks hasFrame() for the frame width.
    setFrame(s == csNormal || s == csFlat);
    ResetSize();
    update();
}

void TCombox::SetBottomLineColor(TColor c)
{
    m_bottomLineColor = c;
    if (m_style == csBottomLine)
        update();
}

void TCombox::SetHideButton(bool on)
{
    m_hideButton = on;
    SetEditRect();
    ResetSize();
}

// Switching this on hides the button at once. After that enterEvent shows it, and leaveEvent and
// focusOutEvent hide it again.
void TCombox::SetDynamicHideButton(bool on)
{
    m_dynamicHideButton = on;
    if (on)
        SetHideButton(true);
}

void TCombox::SetGradualDrop(TGradualDrop d)
{
    // Every system this runs on can animate a window's height.
    m_gradualDrop = d;
}

// Zero is allowed and turns the animation off. A negative value throws before anything is changed.
void TCombox::SetGradualDropPels(int n)
{
    if (n < 0)
        throw EComboxError(ComboxErrorPrefix + QStringLiteral("GradualDropPels属性不能小于0!"));
    m_gradualDropPels = n;
    SetGradualStep();
}

// Works out the pixels per tick: a popup of 200 with 10 ticks moves 20 at a time. The lower bound
// of 1 keeps a low popup moving. setPopupFullHeight does not come through here, so call this after
// changing the height.
void TCombox::SetGradualStep()
{
    // No ticks means no animation: the popup takes its full height in one step.
    m_dropStep = m_gradualDropPels > 0 ? qMax(1, m_popupHeight / m_gradualDropPels) : qMax(1, m_popupHeight);
}

void TCombox::DrawBottomLine(QPainter &painter)
{
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

void TCombox::paintEvent(QPaintEvent *event)
{
    // The base class paints first so that the line ends up on top of the edit.
    MaskEdit::paintEvent(event);
    if (m_style == csBottomLine || m_style == csNone) {
        QPainter p(this);
        p.setPen(colorFromTColor(m_style == csBottomLine ? m_bottomLineColor : m_color));
        DrawBottomLine(p);
    }
}

void TCombox::resizeEvent(QResizeEvent *event)
{
    MaskEdit::resizeEvent(event);
    ResetSize();
}

void TCombox::changeEvent(QEvent *event)
{
    MaskEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_button->setEnabled(isEnabled());
}

// An area set by setScreenArea wins over the real screen; the fixed size is the last resort when
// there is no screen.
QRect TCombox::screenArea() const
{
    if (m_screenArea.isValid())
        return m_screenArea;
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// Works in global coordinates. QRect::right() and bottom() are the last pixels inside, hence the +
// 1 to get the outer edges.
void TCombox::popupPlacement(int w, int h, int downOffset, int upOffset, int &left, int &top, bool &upward) const
{
    const QPoint p = mapToGlobal(QPoint(0, 0));
    const QRect area = screenArea();
    // Too far right, the popup is aligned to the area's edge: with an edge at 1024, a width of 200
    // and the edit at 900, left is 824. Otherwise it starts one pixel left of the edit.
    left = area.right() + 1 < p.x() + w ? area.right() + 1 - w : p.x() - 1;
    // The limit lies 30 pixels above the area's bottom. With a bottom edge of 768, an edit at y
    // 600 of height 21 and a popup of 150, 771 passes 738, so it opens upward at 450 when both
    // offsets are 0.
    upward = area.bottom() + 1 - 30 < p.y() + height() + downOffset + h;
    top = upward ? p.y() - h - upOffset : p.y() + height() + downOffset;
}

// Does nothing for a read-only edit or before a popup has been set. The full height is read before
// OnDropDown runs, so a change the handler makes to it does not affect this opening.
void TCombox::ShowPopup(int downOffset, int upOffset)
{
    if (isReadOnly() || !m_popup)
        return;
    const int w = m_popup->width();
    const int h = m_popupHeight;
    int left = 0;
    int top = 0;
    popupPlacement(w, h, downOffset, upOffset, left, top, m_droppedUp);
    // The popup is already in position when OnDropDown runs; its height is settled afterwards.
    m_popup->setGeometry(left, top - 1, w, m_popup->height());
    if (OnDropDown)
        OnDropDown(this);
    const bool gradual = m_gradualDrop != gdNone && m_gradualDropPels > 0;
    if (gradual) {
        const QPoint p = mapToGlobal(QPoint(0, 0));
        // An animated popup starts with no height: at the edit's top edge when it will grow
        // upward, at its final top when it will grow downward.
        m_popup->setGeometry(left, m_droppedUp ? p.y() : top - 1, w, 0);
    } else {
        m_popup->setGeometry(left, top - 1, w, h);
    }
    m_popup->show();
    if (AlwaysHidePopup)
        m_popup->lower();
    else
        m_popup->raise();
    m_droppedDown = true;
    if (gradual)
        m_dropTimer.start();
    if (isVisible())
        setFocus();
    installHooks();
}

// OnHidePopup runs first, while droppedDown() still gives its old value. The flag is cleared
// before the timer starts, so the ticks of a closing animation see it as false.
void TCombox::HidePopup()
{
    if (OnHidePopup)
        OnHidePopup(this);
    m_droppedDown = false;
    // Closing is animated for gdBoth but not for gdDownOnly, which hides the popup at once.
    if (m_gradualDrop == gdBoth && m_gradualDropPels > 0 && m_popup && m_popup->isVisible())
        m_dropTimer.start();
    else {
        m_dropTimer.stop();
        if (m_popup)
            m_popup->hide();
    }
    removeHooks();
    releaseHint();
}

// The base version just ends the animation. An override can step its popup with
// ChangeControlHeight and has to stop the repeating timer once that returns false.
void TCombox::ChangeHeight()
{
    m_dropTimer.stop();
}

// With a full height of 200 and a step of 20, growing passes 20, 40 and so on to 180, and the next
// call sets exactly 200. Shrinking goes down to 20, and the next call hides the control.
bool TCombox::ChangeControlHeight(QWidget *control, int upExtra, bool grow)
{
    const QRect b = control->geometry();
    const int step = m_dropStep;
    const int full = m_popupHeight;
    if (grow) {
        if (b.height() + step < full && step != 0) {
            if (m_droppedUp)
                control->setGeometry(b.left(), b.top() - step, b.width(), b.height() + step);
            else
                control->resize(b.width(), b.height() + step);
            return true;
        }
        int top = b.top();
        // Moving the top by the height still missing keeps the lower edge in place; upExtra lifts
        // the popup further in this last step.
        if (m_droppedUp)
            top = top - (full - b.height()) - upExtra;
        control->setGeometry(b.left(), top, b.width(), full);
        return false;
    }
    if (b.height() - step >= 1 && step != 0) {
        if (m_droppedUp)
            control->setGeometry(b.left(), b.top() + step, b.width(), b.height() - step);
        else
            control->resize(b.width(), b.height() - step);
        return true;
    }
    control->resize(b.width(), 0);
    control->hide();
    return false;
}

// The flag keeps the filter from being installed twice when ShowPopup is called on an open popup.
void TCombox::installHooks()
{
    if (m_hooked)
        return;
    qApp->installEventFilter(this);
    m_hooked = true;
}

void TCombox::removeHooks()
{
    if (!m_hooked)
        return;
    qApp->removeEventFilter(this);
    m_hooked = false;
}

// The combo's own area counts as inside, so a press on its button reaches ButtonMouseDown without
// the popup being closed first.
bool TCombox::pressInside(const QPoint &globalPoint) const
{
    if (QRect(mapToGlobal(QPoint(0, 0)), size()).contains(globalPoint))
        return true;
    return m_popup && m_popup->isVisible() && m_popup->geometry().contains(globalPoint);
}

void TCombox::JudgeHidePopup()
{
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        return;
    HidePopup();
}

// While hooked, this sees the events of the whole application, not just the combo's own. It
// swallows none of them itself, so the widget that was clicked still gets its press.
bool TCombox::eventFilter(QObject *watched, QEvent *event)
{
    if (m_hooked) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            // spontaneous() holds for events from the window system, so presses the program sends
            // itself do not close the popup.
            if (me->button() == Qt::LeftButton && event->spontaneous() && m_droppedDown
                && !pressInside(me->globalPosition().toPoint()))
                HidePopup();
            break;
        }
        case QEvent::ApplicationStateChange:
            if (m_droppedDown)
                JudgeHidePopup();
            break;
        case QEvent::WindowStateChange:
            if (m_droppedDown && watched == window()
                && (window()->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
                HidePopup();
            break;
        default:
            break;
        }
    }
    return MaskEdit::eventFilter(watched, event);
}

void TCombox::ButtonMouseDown(Qt::MouseButton button, platform::ShiftState shift, int x, int y)
{
    if (OnButtonMouseDown)
        OnButtonMouseDown(this, button, shift, x, y);
}

// The label is created on first use as a child of the combo and then reused, so font, colours and
// text are set anew on each call. Its size fits the text but is at least that of the given
// rectangle.
void TCombox::showHint(const QRect &globalRect, const QString &text, TColor color)
{
    if (!m_hint) {
        m_hint = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
        m_hint->setAttribute(Qt::WA_ShowWithoutActivating);
        m_hint->setFrameShape(QFrame::Box);
        m_hint->setAutoFillBackground(true);
        m_hint->setMargin(2);
    }
    m_hint->setFont(font());
    QPalette pal = m_hint->palette();
    pal.setColor(QPalette::Window, colorFromTColor(color));
    pal.setColor(QPalette::WindowText, Qt::black);
    m_hint->setPalette(pal);
    m_hint->setText(text);
    m_hint->adjustSize();
    m_hint->move(globalRect.topLeft());
    if (m_hint->width() < globalRect.width() || m_hint->height() < globalRect.height())
        m_hint->resize(qMax(m_hint->width(), globalRect.width()), qMax(m_hint->height(), globalRect.height()));
    m_hint->show();
}

void TCombox::releaseHint()
{
    if (m_hint)
        m_hint->hide();
}

void TCombox::enterEvent(QEnterEvent *event)
{
    MaskEdit::enterEvent(event);
    if (m_dynamicHideButton) {
        SetHideButton(false);
        update();
    }
    if (!ShowTextHint || hasFocus())
        return;
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int visible = (m_hideButton || m_dynamicHideButton) ? width() : width() - m_buttonHolder->width();
    // Five pixels are kept spare: with a width of 145 and a button of 18, 127 are visible, so a
    // text of 122 gets no hint and one of 123 does.
    if (textWidth + 5 <= visible)
        return;
    QRect r(mapToGlobal(QPoint(0, 0)), size());
    if (m_style != csNormal)
        r.adjust(-1, -1, 0, 0);
    r.setRight(textWidth + r.left() + 10);
    r.setBottom(r.bottom() - 4);
    showHint(r, text(), ShowTextHintColor);
}

void TCombox::leaveEvent(QEvent *event)
{
    MaskEdit::leaveEvent(event);
    if (m_dynamicHideButton)
        SetHideButton(true);
    // While the popup is open the hint stays; HidePopup releases it.
    if (!m_droppedDown)
        releaseHint();
}

void TCombox::focusInEvent(QFocusEvent *event)
{
    MaskEdit::focusInEvent(event);
    // Remembers that the focus has just arrived, so that the click that brought it can select the
    // whole text in mouseReleaseEvent. A mouse move in between clears the flag and leaves the
    // selection to the user.
    m_enteredByFocus = true;
    releaseHint();
}

void TCombox::focusOutEvent(QFocusEvent *event)
{
    MaskEdit::focusOutEvent(event);
    if (m_dynamicHideButton)
        SetHideButton(true);
    releaseHint();
}

void TCombox::mouseMoveEvent(QMouseEvent *event)
{
    m_enteredByFocus = false;
    MaskEdit::mouseMoveEvent(event);
}

void TCombox::mouseReleaseEvent(QMouseEvent *event)
{
    MaskEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_enteredByFocus && !isReadOnly())
        selectAll();
}

// --- in-grid editing

TTSDBMoneyGrid *TCombox::ModifyGrid() const
{
    return m_modifyGrid.data();
}

// Can be called with no grid hooked or after the grid is gone; it then just clears the saved
// state.
void TCombox::unhookGrid()
{
    QObject::disconnect(m_gridGone);
    if (m_modifyGrid) {
        // The grid gets back the handler it had before the combo came.
        m_modifyGrid->OnCellClick = std::move(m_savedCellClick);
        m_modifyGrid->OnCellEditing = std::move(m_savedCellEditing);
    }
    m_savedCellClick = nullptr;
    m_savedCellEditing = nullptr;
    m_modifyGrid = nullptr;
}

// Puts the combo's handlers in front of the grid's own, which are saved and called first from
// GridCellClick and GridCellEditing. Passing null gives them back and returns the combo to its
// form.
void TCombox::SetModifyGrid(TTSDBMoneyGrid *grid)
{
    if (grid == m_modifyGrid)
        return;
    // A second grid must not leave the first one calling into this combo.
    unhookGrid();
    if (!grid) {
        m_focusTimer.reset();
        // Placing the combo in a cell made it a child of the grid's viewport, so it is moved back
        // to the window.
        if (QWidget *form = window(); form && form != this && parentWidget() != form) {
            setParent(form);
        }
        return;
    }
    m_modifyGrid = grid;
    // The combo stays hidden until the grid edits a cell of the matching column.
    UnPlaceInControl();
    m_focusTimer = std::make_unique<QTimer>();
    m_focusTimer->setInterval(1);
    m_focusTimer->setSingleShot(true);
    connect(m_focusTimer.get(), &QTimer::timeout, this, [this] { PlaceInControlSetFocus(); });
    m_savedCellClick = grid->OnCellClick;
    grid->OnCellClick = [this](TTsCustomDBGrid &, TGXColumn *column) { GridCellClick(column); };
    m_savedCellEditing = grid->OnCellEditing;
    grid->OnCellEditing = [this](TTsCustomDBGrid &, TGXColumn *column, const QRect &rect) {
        GridCellEditing(column, rect);
    };
    // When the grid dies there is nothing to give the handlers back to, so they are dropped along
    // with the focus timer.
    m_gridGone = connect(grid, &QObject::destroyed, this, [this] {
        m_savedCellClick = nullptr;
        m_savedCellEditing = nullptr;
        m_modifyGrid = nullptr;
        m_focusTimer.reset();
    });
}

void TCombox::GridCellEditing(TGXColumn *column, const QRect &rect)
{
    if (!m_modifyGrid)
        return;
    if (m_savedCellEditing)
        m_savedCellEditing(*m_modifyGrid, column, rect);
    // The saved handler may have detached the grid, so the pointer is checked again.
    if (!m_modifyGrid || !column)
        return;
    if (column->FieldName() == ModifyGridField && !column->ReadOnly()) {
        if (m_modifyGrid->OptionsEx() & dghDichromatic) {
            platform::DataSet *ds = m_modifyGrid->dataSet();
            // Matches the row's colour: record 3 takes RowSingleColor, record 4 or a missing data
            // set takes RowDoubleColor.
            const bool odd = ds && ds->RecNo() % 2 == 1;
            SetColor(odd ? m_modifyGrid->RowSingleColor() : m_modifyGrid->RowDoubleColor());
        }
        PlaceInControl(m_modifyGrid->viewport(), rect);
        m_focusToGrid = false;
        // Focus moves from the event loop, after the grid has finished the event that led here.
        if (m_focusTimer)
            m_focusTimer->start();
        g_activeInGrid = this;
    } else {
        UnPlaceInControl();
    }
}

void TCombox::GridCellClick(TGXColumn *column)
{
    if (m_savedCellClick && m_modifyGrid)
        m_savedCellClick(*m_modifyGrid, column);
    // The combo taken down may be a different one from this, since the pointer is shared.
    if (g_activeInGrid)
        g_activeInGrid->UnPlaceInControl();
}

// The rectangle is in the parent's coordinates. csNormal adds one pixel of height; csNone moves
// the left edge in by 2, so a cell at 100 with width 80 gives 102 and 78.
void TCombox::PlaceInControl(QWidget *parent, const QRect &rect)
{
    m_placedInCell = true;
    if (parentWidget() != parent)
        setParent(parent);
    int left = rect.left();
    int w = rect.width();
    const int h = rect.height() + (m_style == csNormal ? 1 : 0);
    if (m_style == csNone) {
        left += 2;
        w -= 2;
    }
    setGeometry(left, rect.top(), w, h);
    raise();
    SetEditRect();
    m_shownInCell = true;
    // setParent hides a widget, so it has to be shown explicitly here.
    setVisible(true);
}

void TCombox::UnPlaceInControl()
{
    setVisible(false);
    m_shownInCell = false;
    m_placedInCell = false;
}

// m_focusToGrid chooses the target: GridCellEditing clears it to focus the combo, and Return or
// Tab in KeyDown sets it to go back to the grid. A combo that is no longer visible also gives the
// focus to the grid.
void TCombox::PlaceInControlSetFocus()
{
    if (!m_focusToGrid && isVisible())
        setFocus();
    else if (m_modifyGrid && m_modifyGrid->isVisible())
        m_modifyGrid->setFocus();
    if (m_focusTimer)
        m_focusTimer->stop();
}

// Posted events must be on the heap, as Qt deletes them after delivery. The key arrives once the
// current one has been handled.
void TCombox::postKey(QWidget *target, int qtKey)
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier));
}

// Without a grid, Return acts like Tab while the popup is closed, and setting key to 0 marks it as
// used. With a grid, keys that would leave the cell are passed on to it. An open popup switches
// both off.
void TCombox::KeyDown(int &key, platform::ShiftState shift)
{
    MaskEdit::KeyDown(key, shift);
    const bool popupVisible = m_popup && m_popup->isVisible();
    if (!m_modifyGrid) {
        if (!popupVisible && key == platform::VK_RETURN) {
            focusNextChild();
            key = 0;
        }
        return;
    }
    if (popupVisible)
        return;
    switch (key) {
    case platform::VK_RETURN:
    case platform::VK_TAB:
        if (m_placedInCell) {
            // The key itself is passed on just when the grid keeps its editor open; the focus
            // returns to the grid in either case.
            if (m_modifyGrid->Options() & dgAlwaysShowEditor)
                postKey(m_modifyGrid, key == platform::VK_RETURN ? Qt::Key_Return : Qt::Key_Tab);
            m_focusToGrid = true;
            if (m_focusTimer)
                m_focusTimer->start();
        }
        break;
    case platform::VK_UP:
    case platform::VK_DOWN:
        postKey(m_modifyGrid, key == platform::VK_UP ? Qt::Key_Up : Qt::Key_Down);
        if (g_activeInGrid)
            g_activeInGrid->UnPlaceInControl();
        break;
    case platform::VK_LEFT:
        if (selectionStart() <= 0 && (selectionEnd() <= 0 || selectionEnd() == text().size())) {
            postKey(m_modifyGrid, Qt::Key_Left);
            if (m_modifyGrid->isVisible())
                m_modifyGrid->setFocus();
        }
        break;
    case platform::VK_RIGHT: {
        const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        // The key leaves the cell when the cursor is at the end or the whole text is selected. In
        // "abc", cursor 3 or a selection from 0 to 3 leaves; a selection from 1 to 3 stays.
        if (end == text().size() && (start == 0 || start == text().size())) {
            postKey(m_modifyGrid, Qt::Key_Right);
            if (m_modifyGrid->isVisible())
                m_modifyGrid->setFocus();
        }
        break;
    }
    default:
        break;
    }
}

// --- TDBCombox

TDBCombox::TDBCombox(QWidget *parent)
    : TCombox(parent)
    , m_dataLink(std::make_unique<platform::FieldDataLink>())
{
    m_dataLink->OnDataChange = [this](platform::FieldDataLink &) { DataChange(); };
    m_dataLink->OnActiveChange = [this](platform::FieldDataLink &) { ActiveChange(); };
}

// The descendant is already destroyed here and DataChange is pure virtual in this class, so the
// callbacks must be cleared before the link is detached, which could otherwise call them.
TDBCombox::~TDBCombox()
{
    m_dataLink->OnDataChange = nullptr;
    m_dataLink->OnActiveChange = nullptr;
    m_dataLink->setDataSource(nullptr);
}

platform::DataSource *TDBCombox::GetDataSource() const
{
    return m_dataLink->dataSource();
}

void TDBCombox::SetDataSource(platform::DataSource *source)
{
    m_dataLink->setDataSource(source);
    DataChange();
}

QString TDBCombox::GetDataField() const
{
    return m_dataLink->FieldName();
}

void TDBCombox::SetDataField(const QString &name)
{
    m_dataLink->setFieldName(name);
    DataChange();
}

platform::Field *TDBCombox::field() const
{
    return m_dataLink->field();
}

// An unbound combo passes without a look at the link. Otherwise the checks stop at the first
// failure: no data source, a field name that yields no field, then no field name. raiseError
// decides between an exception and false.
bool TDBCombox::CheckLink(bool raiseError)
{
    if (m_dbMode == cdmUnBind)
        return true;
    if (!m_dataLink->dataSource())
        return linkFailure<EDBComboxLinkError>(raiseError, QStringLiteral("DataSource属性还没设置!"));
    if (!m_dataLink->FieldName().isEmpty() && !m_dataLink->field())
        return linkFailure<EDBComboxLinkError>(raiseError, QStringLiteral("DataField为空!"));
    if (m_dataLink->FieldName().isEmpty())
        return linkFailure<EDBComboxLinkError>(raiseError, QStringLiteral("DataField属性还没设置!"));
    return true;
}

} // namespace widgets
