/*
 * Adds a strip of buttons to the drop-down list of a lookup combo. The buttons are built late: a
 * setter that changes their layout only destroys them, and ResetPBs builds them again before the
 * panel is shown. ShowPopup reserves room for the panel through the offsets it passes to the base
 * class, and in a gradual drop ChangeHeight shows or hides the panel after the last step. A click
 * closes the list first and then reaches OnPBClick.
 */
#include "components/widgets/pickers/exlookupcombox.h"

#include <QPainter>

namespace widgets {

TPopupPanel::TPopupPanel(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    resize(185, 22);
}

TPanelButton::TPanelButton(QWidget *parent)
    : QToolButton(parent)
{
    // A click must not take the focus from the combo, whose focusOutEvent hides an open list.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TPanelButton::enterEvent(QEnterEvent *event)
{
    m_hot = true;
    setCursor(Qt::PointingHandCursor);
    update();
    QToolButton::enterEvent(event);
}

void TPanelButton::leaveEvent(QEvent *event)
{
    m_hot = false;
    update();
    QToolButton::leaveEvent(event);
}

void TPanelButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (!m_hot)
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(0, 0, width() - 1, height() - 1);
}

TCustomTSExDBLookupCombox::TCustomTSExDBLookupCombox(QWidget *parent)
    : TCustomTSDBLookupCombox(parent)
{
    m_panel = new TPopupPanel(this);
    makeDropDownWindow(m_panel);
    m_panel->resize(m_panel->width(), 18);
    SetPColor(GetGridColor());
    // The two captions with "#" put a gap of PBSpace after the first and the second button.
    m_pbs = { QStringLiteral("新增#"), QStringLiteral("修改#"), QStringLiteral("空值") };
}

TCustomTSExDBLookupCombox::~TCustomTSExDBLookupCombox() = default;

QList<TPanelButton *> TCustomTSExDBLookupCombox::buttons() const
{
    // The position in this list serves as the button index, so it relies on the buttons being
    // created in caption order and on discarded ones no longer being children of the panel.
    return m_panel->findChildren<TPanelButton *>(QString(), Qt::FindDirectChildrenOnly);
}

void TCustomTSExDBLookupCombox::SetPBs(const QStringList &captions)
{
    m_pbs = captions;
    DestroyPButtons();
}

int TCustomTSExDBLookupCombox::GetPBHeight() const
{
    return m_panel->height();
}

void TCustomTSExDBLookupCombox::SetPBHeight(int h)
{
    m_panel->resize(m_panel->width(), h);
    ResetPButtonProperties();
    if (m_panel->isVisible())
        ShowPanel();
}

void TCustomTSExDBLookupCombox::SetPBWidth(int w)
{
    m_pbWidth = w;
    DestroyPButtons();
}

void TCustomTSExDBLookupCombox::SetPBWidthMode(TPBWidthMode m)
{
    m_pbWidthMode = m;
    DestroyPButtons();
}

void TCustomTSExDBLookupCombox::SetPWidthMode(TPWidthMode m)
{
    m_pWidthMode = m;
    DestroyPButtons();
}

void TCustomTSExDBLookupCombox::SetPBFlat(bool on)
{
    m_pbFlat = on;
    ResetPButtonProperties();
}

void TCustomTSExDBLookupCombox::SetPBTransparent(bool on)
{
    m_pbTransparent = on;
    ResetPButtonProperties();
}

void TCustomTSExDBLookupCombox::SetPBSpace(int space)
{
    m_pbSpace = space;
    DestroyPButtons();
}

int TCustomTSExDBLookupCombox::GetPWidth() const
{
    return m_panel->width();
}

void TCustomTSExDBLookupCombox::SetPWidth(int w)
{
    m_panel->resize(w, m_panel->height());
    DestroyPButtons();
}

void TCustomTSExDBLookupCombox::SetPColor(TColor c)
{
    m_pColor = c;
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::Window, colorFromTColor(c));
    m_panel->setPalette(pal);
}

QFont TCustomTSExDBLookupCombox::GetPFont() const
{
    return m_panel->font();
}

void TCustomTSExDBLookupCombox::SetPFont(const QFont &f)
{
    m_panel->setFont(f);
}

void TCustomTSExDBLookupCombox::SetPBImages(const QList<QPixmap> &images)
{
    m_images = images;
    ResetPButtonImages();
}

void TCustomTSExDBLookupCombox::SetGridColor(TColor c)
{
    // The panel follows the grid's colour until it is given one of its own. The test must come
    // before the base call, which replaces the colour it compares with.
    if (m_pColor == GetGridColor())
        SetPColor(c);
    TCustomTSDBLookupCombox::SetGridColor(c);
}

void TCustomTSExDBLookupCombox::SetGridFont(const QFont &f)
{
    TCustomTSDBLookupCombox::SetGridFont(f);
    // Unlike the colour, the font is taken over without a test, so it replaces one set earlier
    // with SetPFont.
    m_panel->setFont(f);
}

void TCustomTSExDBLookupCombox::AssignPopupWidth()
{
    TCustomTSDBLookupCombox::AssignPopupWidth();
    // The base class has sized the grid by now. The buttons are laid out for one panel width, so
    // they are dropped only when that width changes.
    if (m_pWidthMode == pwmGrid && m_panel->width() != popupGrid()->width()) {
        m_panel->resize(popupGrid()->width(), m_panel->height());
        DestroyPButtons();
    }
}

bool TCustomTSExDBLookupCombox::panelBetween() const
{
    // The panel sits between combo and grid: above a downward list, below an upward one.
    return (m_pbPosition == pbpTop && !droppedUpward()) || (m_pbPosition == pbpBottom && droppedUpward());
}

void TCustomTSExDBLookupCombox::ShowPopup(int, int)
{
    if (isReadOnly())
        return;
    const int ph = m_panel->height();
    if (m_pbPosition == pbpTop) {
        TCustomTSDBLookupCombox::ShowPopup(ph, 0);
    } else {
        const QPoint p = mapToGlobal(QPoint(0, 0));
        if (screenArea().bottom() + 1 - 30 < p.y() + height() + ph + popupFullHeight())
            TCustomTSDBLookupCombox::ShowPopup(0, ph);
        else
            TCustomTSDBLookupCombox::ShowPopup(0, 0);
    }
    // A panel above a downward list can appear at once. In the other positions a gradual drop
    // leaves it to ChangeHeight, which places it against the finished list.
    if ((m_pbPosition == pbpTop && !droppedUpward()) || !dropAnimating()) {
        ResetPBs();
        ShowPanel();
    }
}

void TCustomTSExDBLookupCombox::ShowPanel()
{
    const QRect r = popupGrid()->geometry();
    if (m_pbPosition == pbpTop)
        m_panel->move(r.left(), r.top() - m_panel->height());
    else
        m_panel->move(r.left(), r.bottom() + 1);
    m_panel->show();
    if (AlwaysHidePopup)
        m_panel->lower();
    else
        m_panel->raise();
}

void TCustomTSExDBLookupCombox::HidePanel()
{
    // While the list closes gradually, a panel between combo and grid stays until ChangeHeight has
    // finished the last step; on the far side of the grid it goes at once.
    if (GradualDrop() == gdBoth && GradualDropPels() > 0) {
        if (!panelBetween())
            m_panel->hide();
    } else {
        m_panel->hide();
    }
}

void TCustomTSExDBLookupCombox::HidePopup()
{
    HidePanel();
    TCustomTSDBLookupCombox::HidePopup();
}

void TCustomTSExDBLookupCombox::ChangeHeight()
{
    const int ph = m_panel->height();
    if (droppedDown()) {
        if (!ChangeControlHeight(popupGrid(), m_pbPosition == pbpTop ? 0 : ph, true)) {
            stopDropTimer();
            AssignScrollBar();
            // In the excluded case ShowPopup has already shown the panel.
            if (!(m_pbPosition == pbpTop && !droppedUpward())) {
                ResetPBs();
                ShowPanel();
            }
        }
    } else if (!ChangeControlHeight(popupGrid(), ph, false)) {
        stopDropTimer();
        m_panel->hide();
    }
}

void TCustomTSExDBLookupCombox::ResetPBs()
{
    if (m_built || m_pbs.isEmpty())
        return;
    // In automatic mode the gaps are taken off the panel width before it is shared out. For the
    // default captions, a panel of 320 and a space of 10, each is 106, total is 212 - 20 + 106 =
    // 298 and w is 99; the buttons start at 0, 109 and 218. The last one takes what is left less 2
    // pixels, here 100, and any "#" of its own narrows it.
    const int n = int(m_pbs.size());
    const int pw = m_panel->width();
    const int each = pw / n;
    int total = (n - 1) * each;
    for (int i = 0; i < n - 1; ++i)
        total -= m_pbSpace * hashCount(m_pbs.at(i));
    total += each;
    int previousLeft = 0;
    for (int i = 0; i < n; ++i) {
        auto *button = new TPanelButton(m_panel);
        const int w = m_pbWidthMode == pbwmAuto ? total / n : m_pbWidth;
        int left = 0;
        if (i > 0)
            left = w + previousLeft + m_pbSpace * hashCount(m_pbs.at(i - 1));
        int width = w;
        if (m_pbWidthMode == pbwmAuto && i == n - 1)
            width = pw - (left + m_pbSpace * hashCount(m_pbs.at(i))) - 2;
        button->setGeometry(left, 1, qMax(0, width), m_panel->height() - 2);
        connect(button, &QToolButton::clicked, this, [this, button] { PButtonClick(button); });
        button->show();
        previousLeft = left;
    }
    // Must be set before the two calls below, which do nothing while it is false.
    m_built = true;
    ResetPButtonProperties();
    ResetPButtonImages();
}

void TCustomTSExDBLookupCombox::ResetPButtonProperties()
{
    if (!m_built)
        return;
    const QList<TPanelButton *> list = buttons();
    for (int i = 0; i < list.size() && i < m_pbs.size(); ++i) {
        TPanelButton *b = list.at(i);
        b->setAutoRaise(m_pbFlat);
        b->setAttribute(Qt::WA_NoSystemBackground, m_pbTransparent);
        b->resize(b->width(), m_panel->height() - 2);
        b->setText(DeleteSubStr(QStringLiteral("#"), m_pbs.at(i)));
    }
}

void TCustomTSExDBLookupCombox::ResetPButtonImages()
{
    if (!m_built)
        return;
    const QList<TPanelButton *> list = buttons();
    for (int i = 0; i < list.size(); ++i)
        list.at(i)->setIcon(i < m_images.size() ? QIcon(m_images.at(i)) : QIcon());
}

void TCustomTSExDBLookupCombox::DestroyPButtons()
{
    // A click handler may change the captions while its button is still in its signal.
    for (TPanelButton *b : buttons()) {
        b->hide();
        // Deletion is deferred, so the button leaves the panel now; otherwise buttons() would
        // still count it and shift the indexes of the new ones.
        b->setParent(nullptr);
        b->deleteLater();
    }
    m_built = false;
}

void TCustomTSExDBLookupCombox::PButtonClick(TPanelButton *button)
{
    // Index and caption are read first, as the handler may change the captions and so discard the
    // buttons. HidePopup runs before the handler, which therefore finds the dataset's filter and
    // the combo's text already put back.
    const int index = int(buttons().indexOf(button));
    const QString caption = button->text();
    HidePopup();
    if (OnPBClick)
        OnPBClick(this, index, caption);
}

bool TCustomTSExDBLookupCombox::pressInside(const QPoint &globalPoint) const
{
    // The panel's geometry is compared with a global point directly, which works only while the
    // panel is a window placed in screen coordinates.
    if (m_panel->isVisible() && m_panel->geometry().contains(globalPoint))
        return true;
    return TCustomTSDBLookupCombox::pressInside(globalPoint);
}

} // namespace widgets
