/*
 * Edits the grid's current cell in place. TGXInplaceEdit is a line edit with an optional button
 * and popup list; for money columns it shows its companion TGXMoneyEdit instead, which edits the
 * amount digit by digit. UpdateContents takes the style from GetColumnEditStyle and fills the
 * text, and Move then picks the widget to show by that style, so they run in this order. In both
 * widgets keys pass through KeyDown and then KeyPress, which set the key to zero or null once it
 * is dealt with. Changes go back through the grid's UpdateText and SetEditText.
 */
#include "components/widgets/grid/gxinplaceedit.h"

#include "components/widgets/frmcalculator.h"
#include "components/widgets/grid/gxcolumn.h"
#include "components/widgets/grid/gxgriddatalink.h"
#include "components/widgets/grid/gxpopuplistbox.h"
#include "components/widgets/grid/moneytext.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "components/widgets/support/edges3d.h"
#include "components/widgets/support/keyinput.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/text/conversion.h"
#include "platform/text/datetimeformat.h"
#include "platform/text/formatsettings.h"
#include "platform/ui/messagebox.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

using platform::DataSet;
using platform::Field;

namespace widgets {

namespace {

bool isDateType(platform::TFieldType t)
{
    return t == platform::ftDate || t == platform::ftDateTime || t == platform::ftTime;
}

bool isListStyle(TGXEditStyle s)
{
    // For these styles KeyDown offers the key to doDropDownKeys first. esCalculator and
    // esCustomControl belong here although activeList has no widget for them.
    return s == esPickList || s == esDataList || s == esDateCalendar || s == esCalculator || s == esCustomControl;
}

bool firesButtonClick(TGXEditStyle s)
{
    // For these styles a click on the button, or Ctrl+Return, calls the grid's EditButtonClick.
    return s == esEllipsis || s == esDropDown || s == esCheckListBox || s == esCustomControl;
}

// Tab belongs to the grid's column stepping, not to the focus chain: the key event when it
// is one.
QKeyEvent *tabKey(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return nullptr;
    auto *key = static_cast<QKeyEvent *>(event);
    // Qt reports Shift+Tab as Key_Backtab, so both codes are needed.
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ? key : nullptr;
}

void makePopup(QWidget *w)
{
    // The popup must not take the focus: the keys go on arriving at the editor, which forwards
    // them, and the editor's focusOutEvent would close the list again.
    w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFocusPolicy(Qt::NoFocus);
}

} // namespace

// Works in two steps: the button style gives an edit style, with cbsAuto deriving it from the
// field, and then a display style other than dsNormal overrides it. A money column with a
// calculator button therefore comes out as esMoney.
TGXEditStyle GetColumnEditStyle(TGXColumn *column)
{
    if (!column)
        return esSimple;
    TGXEditStyle style = esSimple;
    switch (column->ButtonStyle()) {
    case cbsEllipsis:
        style = esEllipsis;
        break;
    case cbsNone:
        style = esSimple;
        break;
    case cbsUpDown:
        style = esUpDown;
        break;
    case cbsDropDown:
        style = esDropDown;
        break;
    case cbsCalendar:
        style = esDateCalendar;
        break;
    case cbsCalculator:
        style = esCalculator;
        break;
    case cbsCheckListBox:
        style = esCheckListBox;
        break;
    case cbsAuto: {
        Field *field = column->GetField();
        TTsCustomDBGrid *grid = column->GetGrid();
        if (!field || !grid)
            break;
        // Choosing from a lookup list writes the key field and not the lookup field, so it is the
        // key that has to be a writable data field. The column's own ReadOnly counts here just
        // when it was assigned explicitly.
        if (field->FieldKind() == platform::fkLookup) {
            DataSet *ds = grid->dataSet();
            Field *key = ds ? ds->FindField(field->KeyFields()) : nullptr;
            const bool modifiable = key && !key->ReadOnly() && key->FieldKind() == platform::fkData;
            if (modifiable && !((column->AssignedValues() & cvReadOnly) && column->ReadOnly()) && !grid->ReadOnly()
                && grid->dataLink()->Active() && !grid->dataLink()->ReadOnly())
                style = esDataList;
        } else if (!column->ReadOnly()) {
            // The order matters: a pick list wins over the field's type, so a date column with a
            // pick list drops the list and not the calendar.
            if (!column->PickList().isEmpty())
                style = esPickList;
            else if (isDateType(field->DataType()))
                style = esDateCalendar;
            else if (field->DataType() == platform::ftCurrency || field->currency())
                style = esCalculator;
        }
        break;
    }
    }
    switch (column->DisplayStyle()) {
    case dsMoney:
        return esMoney;
    case dsProgressBar:
        return esProgressBar;
    case dsCheckBoxes:
        return esCheckBoxes;
    case dsNormal:
        break;
    }
    return style;
}

// Compares bytes in the local 8-bit encoding without regard to case and returns the first match,
// or -1. For "Open", "Order" the text "or" gives 1. An empty text matches the first entry, and a
// text longer than an entry does not match it.
int IndexOfPrefix(const QStringList &list, const QString &text)
{
    const QByteArray want = text.toLocal8Bit().toUpper();
    for (int i = 0; i < list.size(); ++i) {
        const QByteArray entry = list.at(i).toLocal8Bit();
        if (entry.left(want.size()).toUpper() == want)
            return i;
    }
    return -1;
}

void PaintEditButton(QPainter &p, TGXEditStyle style, const QRect &rect, bool enabled, bool pressed)
{
    if (rect.isEmpty())
        return;
    const QPalette pal = QGuiApplication::palette();
    switch (style) {
    case esEllipsis: {
        p.fillRect(rect, pal.color(QPalette::Button));
        QRect edge = rect;
        DrawEdge(p, edge, pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT, pal);
        // Dots are one or two pixels, with gaps as wide as the dots. A button 17 wide gets dots of
        // 2, starting 3, 7 and 11 pixels from its left edge.
        const int dot = std::clamp(rect.width() / 8, 1, 2);
        const int dh = std::clamp(rect.height() / 8, 1, 2);
        int x = rect.left() + rect.width() / 2 - 1 + (pressed ? 1 : 0);
        const int y = rect.top() + rect.height() / 2 - 1 + (pressed ? 1 : 0);
        for (int i = -1; i <= 1; ++i)
            p.fillRect(QRect(x + i * 2 * dot, y, dot, dh), enabled ? Qt::black : Qt::gray);
        break;
    }
    case esPickList:
    case esDataList:
    case esDropDown:
    case esCheckListBox:
    case esCustomControl:
    case esDateCalendar:
    case esCalculator: {
        p.fillRect(rect, pal.color(QPalette::Button));
        QRect edge = rect;
        DrawEdge(p, edge, pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT, pal);
        const QColor ink = enabled ? QColor(Qt::black) : QColor(Qt::gray);
        // The glyph moves one pixel right and down while the button is pressed.
        const QPoint c = rect.center() + (pressed ? QPoint(1, 1) : QPoint());
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        if (style == esDateCalendar) {
            // A small leaf of a calendar.
            const QRect leaf(c.x() - 4, c.y() - 4, 9, 8);
            p.setPen(ink);
            p.setBrush(Qt::white);
            p.drawRect(leaf);
            // The outline that drawRect leaves with a one pixel pen covers one column more than
            // the rectangle's width, so the strip is widened to match.
            p.fillRect(QRect(leaf.left(), leaf.top(), leaf.width() + 1, 2), QColor(Qt::red));
        } else if (style == esCalculator) {
            const QRect body(c.x() - 3, c.y() - 4, 7, 9);
            p.setPen(ink);
            p.setBrush(Qt::white);
            p.drawRect(body);
            p.drawLine(body.left() + 2, body.top() + 2, body.right() - 2, body.top() + 2);
            p.drawPoint(body.left() + 2, body.top() + 5);
            p.drawPoint(body.right() - 2, body.top() + 5);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            const QPoint tri[3] = { QPoint(c.x() - 3, c.y() - 1), QPoint(c.x() + 4, c.y() - 1), QPoint(c.x(), c.y() + 3) };
            p.drawPolygon(tri, 3);
        }
        p.restore();
        break;
    }
    case esUpDown: {
        p.fillRect(rect, pal.color(QPalette::Button));
        // For an odd height the spare pixel goes to the lower half: 17 splits into 8 and 9.
        // mousePressEvent splits at the same height() / 2, so what is drawn and what is clicked
        // agree.
        const QRect up(rect.left(), rect.top(), rect.width(), rect.height() / 2);
        const QRect down(rect.left(), up.bottom() + 1, rect.width(), rect.height() - up.height());
        QRect upEdge = up;
        QRect downEdge = down;
        DrawEdge(p, upEdge, EDGE_RAISED, BF_RECT, pal);
        DrawEdge(p, downEdge, EDGE_RAISED, BF_RECT, pal);
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? Qt::black : Qt::gray);
        const QPoint a = up.center();
        const QPoint b = down.center();
        const QPoint triUp[3] = { QPoint(a.x() - 3, a.y() + 2), QPoint(a.x() + 4, a.y() + 2), QPoint(a.x(), a.y() - 2) };
        const QPoint triDown[3] = { QPoint(b.x() - 3, b.y() - 1), QPoint(b.x() + 4, b.y() - 1), QPoint(b.x(), b.y() + 3) };
        p.drawPolygon(triUp, 3);
        p.drawPolygon(triDown, 3);
        p.restore();
        break;
    }
    // The remaining styles have no button.
    default:
        break;
    }
}

// ---------------------------------------------------------------- TGXMoneyEdit

TGXMoneyEdit::TGXMoneyEdit(TTsCustomDBGrid *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background before painting, so paintEvent has to cover the widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

bool TGXMoneyEdit::Changed() const
{
    // Compares with the text taken in beginEdit or after the last commit. Blanks around the amount
    // do not count as a change.
    return m_oldText.trimmed() != GetControlText().trimmed();
}

// Judges by the grid, the link, the column and the field together. Calculated and lookup fields
// fail on the field kind. KeyPress asks this for Enter, and the grid's own CanEditModify for the
// other keys.
bool TGXMoneyEdit::CanEditModify() const
{
    TGXColumn *col = m_grid->currentColumn();
    if (m_grid->ReadOnly() || !m_grid->dataLink()->Active() || m_grid->dataLink()->ReadOnly() || !col
        || col->ReadOnly())
        return false;
    Field *field = col->GetField();
    return field && !field->ReadOnly() && field->FieldKind() == platform::fkData;
}

void TGXMoneyEdit::beginEdit()
{
    TGXColumn *col = m_grid->currentColumn();
    m_digitWidth = col ? moneyDigitWidth(col->Font()) : 9;
    // Caret positions count from the right, starting at 0, so 2 is the leftmost of the three cells
    // in which a zero appears as 000.
    m_digits.setCurPos(2);
    m_digits.setMoneyColCount(m_grid->GetMoneyColCount(m_grid->Col()));
    m_digits.SetControlText(m_grid->GetEditText(m_grid->Col(), m_grid->Row()));
    // The old text is read back from the control and not taken from the grid, so Changed compares
    // two texts of the same form.
    m_oldText = GetControlText();
    m_editing = true;
    update();
    m_grid->DoCellEditing();
}

void TGXMoneyEdit::endEdit()
{
    if (!m_editing)
        return;
    // The flag falls before the calls below: if a handler they run takes the focus away or hides
    // the editor, the nested endEdit returns at once and the commit is not repeated.
    m_editing = false;
    m_grid->UpdateText();
    if (Changed())
        m_grid->DoCalcFieldAfterInput(GetValueText());
    // From here on Changed is false until another digit is altered.
    m_oldText = GetControlText();
}

int TGXMoneyEdit::GetCurPos(int x, int y) const
{
    (void)y;
    // Cells are tested from the right edge. With a width of 100 and digits 9 wide, x from 91 to 99
    // is cell 0 and 82 to 90 is cell 1. A click left of the last cell falls through to 0.
    for (int i = 0; i < m_digits.MoneyColCount(); ++i)
        if (width() - (i + 1) * m_digitWidth - 1 < x && x < width() - i * m_digitWidth)
            return i;
    return 0;
}

void TGXMoneyEdit::paintEvent(QPaintEvent *event)
{
    (void)event;
    QPainter p(this);
    TGXColumn *col = m_grid->currentColumn();
    if (!col)
        return;
    p.setFont(col->Font());
    QString text = FloatToMoneyText(m_digits.Value());
    // A zero amount is drawn as 000 in the last three cells, so that the caret has digits to stand
    // under. With 12 cells that is 9 blanks and then the zeros.
    if (text.trimmed() == QLatin1String("0"))
        text = Space(m_digits.MoneyColCount() - 3) + QStringLiteral("000");
    // The title takes grid row 0, so the first record is row 1 and has to count as data row 0 for
    // the row colours.
    const int dataRow = (m_grid->Options() & dgTitles) ? m_grid->Row() - 1 : m_grid->Row();
    PaintMoneyText(p, text, rect(), m_digits.Value().raw >= 0, col->Color(), m_digits.MoneyColCount(),
        m_grid->OptionsEx() & dghDichromatic, m_grid->RowSingleColor(), m_grid->RowDoubleColor(), dataRow);
    // The caret: a bar under the current digit cell.
    const int x = width() - (m_digits.CurPos() + 1) * m_digitWidth + 2;
    // With a width of 100, digits 9 wide and the caret at 2, x is 100 - 27 + 2 = 75 and the bar is
    // 5 wide, inside the cell that runs from 73 to 81.
    p.fillRect(QRect(x, height() - 3, std::max(2, m_digitWidth - 4), 2), Qt::black);
}

bool TGXMoneyEdit::event(QEvent *event)
{
    // QWidget::event would use Tab to move the focus before keyPressEvent saw it.
    if (QKeyEvent *tab = tabKey(event)) {
        keyPressEvent(tab);
        return true;
    }
    return QWidget::event(event);
}

void TGXMoneyEdit::keyPressEvent(QKeyEvent *event)
{
    // The key is accepted up front, so it does not travel on to the parent widget even when
    // nothing here uses it.
    event->accept();
    try {
        int key = platform::virtualKeyFromQt(event);
        const platform::ShiftState shift = platform::shiftStateFromQt(event->modifiers());
        if (key != 0) {
            KeyDown(key, shift);
            // A zeroed key has been dealt with, and its character must not be typed as well.
            if (key == 0)
                return;
        }
        QChar ch = keyChar(event);
        if (!ch.isNull())
            KeyPress(ch);
    } catch (const platform::Exception &e) {
        // Posting and field errors are shown here, because an exception must not leave a Qt event
        // handler.
        platform::ShowMessage(e.message());
    }
}

void TGXMoneyEdit::KeyPress(QChar &key)
{
    const bool enter = key == QChar(13) || key == QChar(10);
    if (enter ? !CanEditModify() : !m_grid->CanEditModify())
        return;
    const ushort code = key.unicode();
    // Control characters skip the field's character check. A printable one that the field refuses
    // is cleared and beeps.
    if (code >= 32 && !m_grid->CanEditAcceptKey(key)) {
        key = QChar();
        MessageBeep();
        return;
    }
    if (key == QLatin1Char('-')) {
        // The signs act on the whole amount, wherever the caret stands.
        m_digits.negate();
    } else if (key == QLatin1Char('+')) {
        m_digits.makePositive();
    } else if (key.isDigit()) {
        if (m_digits.typeDigit(key.digitValue()) == MoneyDigits::KeyResult::Refused) {
            key = QChar();
            MessageBeep();
            return;
        }
    } else if (key == QLatin1Char('.')) {
        m_digits.typePoint();
    } else {
        return;
    }
    // An accepted key goes to the grid at once, without waiting for the cell to be left.
    m_grid->UpdateText();
    update();
}

// Hands a leaving key to the grid. The amount is committed and the calculation after input has run
// before the grid gets the key, because the key may move to another cell and the commit would then
// meet the wrong one.
void TGXMoneyEdit::commitAndFollow(int &key, platform::ShiftState shift)
{
    m_grid->UpdateText();
    endEdit();
    // Return reaches the grid as a character and as a key, the same pair that
    // TGXInplaceEdit::KeyDown sends.
    if (key == platform::VK_RETURN) {
        QChar enter(13);
        m_grid->KeyPress(enter);
    }
    m_grid->KeyDown(key, shift);
    key = 0;
    // The grid may now stand on another cell with the editor still on, so the editor is brought up
    // to date.
    if (m_grid->EditorMode())
        m_grid->UpdateEdit();
}

void TGXMoneyEdit::KeyDown(int &key, platform::ShiftState shift)
{
    using namespace platform;
    switch (key) {
    case VK_LEFT:
        m_digits.left();
        key = 0;
        update();
        return;
    case VK_RIGHT:
        m_digits.right();
        key = 0;
        update();
        return;
    case VK_DELETE:
        // The key is used up even when the cell may not be changed; the amount then stays as it
        // is.
        if (m_grid->CanEditModify()) {
            m_digits.deleteAtCaret();
            m_grid->UpdateText();
        }
        key = 0;
        update();
        return;
    case VK_BACK:
        if (m_grid->CanEditModify()) {
            m_digits.backspace();
            m_grid->UpdateText();
        }
        key = 0;
        update();
        return;
    case VK_TAB:
    case VK_RETURN:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        commitAndFollow(key, shift);
        return;
    case VK_ESCAPE:
        if (Changed()) {
            m_grid->KeyDown(key, shift);
            // The grid handles Escape first, so the text read back is the one after the cancel. It
            // also becomes the new old text, and leaving the cell then runs no calculation for the
            // dropped digits.
            m_digits.SetControlText(m_grid->GetEditText(m_grid->Col(), m_grid->Row()));
            m_oldText = GetControlText();
            update();
        } else {
            m_grid->KeyDown(key, shift);
        }
        key = 0;
        return;
    case VK_HOME:
    case VK_END:
        // With Ctrl these keys go to the grid after a commit; without it they are swallowed and
        // the caret stays.
        if (shift & ssCtrl)
            commitAndFollow(key, shift);
        key = 0;
        return;
    case VK_F2:
        if (m_grid->OnKeyDown)
            m_grid->OnKeyDown(*m_grid, key, shift);
        key = 0;
        return;
    default:
        // Other keys are shown to the handler and left standing unless it zeroes them, so
        // keyPressEvent goes on to type their character.
        if (m_grid->OnKeyDown && key != VK_TAB)
            m_grid->OnKeyDown(*m_grid, key, shift);
        return;
    }
}

void TGXMoneyEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_digits.setCurPos(GetCurPos(int(event->position().x()), int(event->position().y())));
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
    }
    update();
}

void TGXMoneyEdit::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void TGXMoneyEdit::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // A popup or a switch to another window does not end the edit; it goes on when the focus
    // returns.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    try {
        endEdit();
    } catch (const platform::Exception &e) {
        platform::ShowMessage(e.message());
    }
}

// ---------------------------------------------------------------- TGXInplaceEdit

TGXInplaceEdit::TGXInplaceEdit(TTsCustomDBGrid *grid)
    : QLineEdit(grid->viewport())
    , m_grid(grid)
    , m_money(new TGXMoneyEdit(grid, grid->viewport()))
{
    setFrame(false);
    hide();
    // The button is as wide as a scroll bar in the current style.
    m_buttonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    connect(this, &QLineEdit::textEdited, this, &TGXInplaceEdit::onTextEdited);
}

TGXInplaceEdit::~TGXInplaceEdit()
{
    // The popups are top-level windows without a parent, so nobody else deletes them. Those not
    // yet created are null. The money editor is a child of the viewport and goes with it.
    delete m_pickList;
    delete m_dataList;
    delete m_calendar;
}

void TGXInplaceEdit::onTextEdited(const QString &text)
{
    (void)text;
    // The flag is up while code sets the text, and such text is not a change made by the user.
    if (m_filling)
        return;
    // focusOutEvent runs the calculation after input just when this is set.
    m_modifiedText = true;
    m_grid->UpdateText();
}

// The popup of the current style, or null for a style that has none. SetEditStyle creates the
// popup when the style is first used, so callers test for null.
QWidget *TGXInplaceEdit::activeList() const
{
    switch (m_style) {
    case esPickList:
        return m_pickList;
    case esDataList:
        return m_dataList;
    case esDateCalendar:
        return m_calendar;
    default:
        return nullptr;
    }
}

void TGXInplaceEdit::SetEditStyle(TGXEditStyle value)
{
    if (m_style == value)
        return;
    // The list is closed under the old style, because CloseUp finds it by m_style.
    if (m_listVisible)
        CloseUp(false);
    m_style = value;
    // A popup is made on first use and kept for later cells of the same style.
    if (value == esPickList && !m_pickList) {
        m_pickList = new TGXPopupListBox;
        makePopup(m_pickList);
        connect(m_pickList, &QListWidget::itemClicked, this, [this] { CloseUp(true); });
    } else if (value == esDataList && !m_dataList) {
        m_dataList = new QListWidget;
        makePopup(m_dataList);
        connect(m_dataList, &QListWidget::itemClicked, this, [this] { CloseUp(true); });
    } else if (value == esDateCalendar && !m_calendar) {
        m_calendar = new QCalendarWidget;
        makePopup(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this] { CloseUp(true); });
    }
    // The margin keeps the text from running under the button that paintEvent draws.
    setTextMargins(0, 0, hasButton() ? m_buttonWidth : 0, 0);
    update();
}

QRect TGXInplaceEdit::buttonRect() const
{
    return QRect(width() - m_buttonWidth, 0, m_buttonWidth, height());
}

bool TGXInplaceEdit::editorVisible() const
{
    // A money cell shows the companion and hides the line edit, so both have to be asked.
    return isVisible() || m_money->isVisible();
}

void TGXInplaceEdit::UpdateContents()
{
    TGXColumn *col = m_grid->currentColumn();
    if (!col)
        return;
    m_filling = true;
    const TGXEditStyle style = GetColumnEditStyle(col);
    if (style == esMoney)
        m_money->digits().setMoneyColCount(m_grid->GetMoneyColCount(m_grid->Col()));
    // This can close an open list, and it has to come before Move, which reads m_style.
    SetEditStyle(style);
    TColor color = col->Color();
    bool readOnly = col->ReadOnly();
    QFont font = col->Font();
    TColor fontColor = clWindowText;
    m_grid->callGetCellParams(col, font, fontColor, color, readOnly, gdFocused);
    // Striped rows replace the colour found above: data row 0 takes RowSingleColor, row 1
    // RowDoubleColor, row 2 RowSingleColor again.
    if (m_grid->OptionsEx() & dghDichromatic) {
        const int dataRow = m_grid->Row() - m_grid->TitleOffset();
        color = dataRow % 2 == 0 ? m_grid->RowSingleColor() : m_grid->RowDoubleColor();
    }
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, colorFromTColor(color, pal));
    pal.setColor(QPalette::Text, colorFromTColor(fontColor, pal));
    setPalette(pal);
    setReadOnly(readOnly);
    const int limit = m_grid->GetEditLimit();
    // A limit of zero or less means no limit; 32767 is the default of QLineEdit. It is set before
    // the text, since QLineEdit cuts text to the length in force.
    setMaxLength(limit > 0 ? limit : 32767);
    setText(m_grid->GetEditText(m_grid->Col(), m_grid->Row()));
    // A freshly filled cell counts as untouched, otherwise leaving it would run the calculation
    // after input.
    m_modifiedText = false;
    m_filling = false;
}

void TGXInplaceEdit::Move(const QRect &rect)
{
    // An empty rectangle means that the cell is out of view.
    if (rect.isEmpty()) {
        hideEditor();
        return;
    }
    // Read before anything is hidden, since hiding the focused widget moves the focus. When the
    // focus is outside the grid and its editors, the editor appears without taking it.
    const bool focusWanted = m_grid->hasFocus() || hasFocus() || m_money->hasFocus();
    if (m_style == esMoney) {
        QLineEdit::hide();
        m_money->setGeometry(rect);
        // The digits are loaded before the widget is shown, so it does not appear with the amount
        // of the former cell.
        m_money->beginEdit();
        m_money->show();
        m_money->raise();
        if (focusWanted)
            m_money->setFocus();
        return;
    }
    // These cells have no editing widget, so there is nothing to place.
    if (m_style == esProgressBar || m_style == esCheckBoxes)
        return;
    if (m_money->isVisible())
        m_money->hide();
    setGeometry(rect);
    show();
    raise();
    if (focusWanted)
        setFocus();
    // Cell-bound helpers (an in-grid combo) follow the editor to its new cell.
    m_grid->DoCellEditing();
}

void TGXInplaceEdit::hideEditor()
{
    if (m_listVisible)
        CloseUp(false);
    // Asked before hiding, because a hidden widget has lost the focus by then.
    const bool hadFocus = hasFocus() || m_money->hasFocus();
    if (m_money->isVisible()) {
        // The amount is committed while the grid still stands on the cell. An error raised here
        // leaves the editor on screen.
        m_money->endEdit();
        m_money->hide();
    }
    QLineEdit::hide();
    // Without this Qt would pass the focus along to some other widget.
    if (hadFocus)
        m_grid->setFocus();
}

// Puts the popup below the editor, or above it when it would pass the bottom of the screen. With
// the editor at y 700 and 20 high, a popup of 150 and a screen bottom of 767, 720 + 150 is too
// far, so the top becomes 700 - 150 = 550. At the right edge it is moved left and not cut.
void TGXInplaceEdit::placePopup(QWidget *popup)
{
    const QPoint p = mapToGlobal(QPoint(0, 0));
    QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    int top = p.y() + height();
    if (top + popup->height() > area.bottom())
        top = p.y() - popup->height();
    int w = std::min(popup->width(), area.width());
    int left = p.x();
    if (left + w > area.right())
        left = area.right() - w;
    popup->setGeometry(left, top, w, popup->height());
}

void TGXInplaceEdit::DropDown()
{
    TGXColumn *col = m_grid->currentColumn();
    if (!col)
        return;
    // The calculator looks after its own window, so m_listVisible stays false for it.
    if (m_style == esCalculator) {
        TfrmCalculator::DropDown(this);
        return;
    }
    if (m_listVisible || !activeList())
        return;
    Field *field = col->GetField();
    if (m_style == esPickList) {
        m_pickList->clear();
        m_pickList->setFont(font());
        QStringList items = col->PickList();
        const QStringList keys = col->KeyList();
        // Captions and keys are paired by position, so captions beyond the last key are left out.
        // An empty key list means that the captions themselves are the values.
        if (!keys.isEmpty())
            items = items.mid(0, std::min(items.size(), keys.size()));
        m_pickList->addItems(items);
        const int itemHeight = std::max(1, m_pickList->fontMetrics().height() + 2);
        const int rows = std::min<int>(int(items.size()), int(col->DropDownRows));
        int widest = width();
        for (const QString &item : items)
            widest = std::max(widest, m_pickList->fontMetrics().horizontalAdvance(item) + 8);
        // The list is as wide as its widest entry but not narrower than the editor. With a font
        // height of 15 and 8 rows it is 8 * 17 + 4 = 140 high.
        m_pickList->resize(widest, rows * itemHeight + 4);
        int selected = -1;
        // Without keys the entry is found by the text shown, with keys by the field's own text. At
        // -1 no row is current, and closing the list with Return then chooses nothing.
        if (field && !field->IsNull())
            selected = keys.isEmpty() ? indexOfIgnoreCase(items, text()) : indexOfIgnoreCase(keys, field->Text());
        m_pickList->setCurrentRow(selected);
    } else if (m_style == esDataList) {
        m_dataList->clear();
        m_dataList->setFont(font());
        DataSet *lookup = field ? field->LookupDataSet() : nullptr;
        if (lookup && lookup->Active()) {
            Field *result = lookup->FindField(field->LookupResultField());
            Field *key = lookup->FindField(field->LookupKeyFields());
            for (int r = 0; result && key && r < lookup->viewRowCount(); ++r) {
                const QVector<QVariant> &row = lookup->rowValues(r);
                auto *item = new QListWidgetItem(row.value(result->Index()).toString(), m_dataList);
                // The key value travels with the item; CloseUp reads it back from here and
                // acceptChoice writes it to the key field.
                item->setData(Qt::UserRole, row.value(key->Index()));
                if (row.value(key->Index()) == m_grid->editKeyValue())
                    m_dataList->setCurrentItem(item);
            }
        }
        const int itemHeight = std::max(1, m_dataList->fontMetrics().height() + 2);
        const int rows = std::min<int>(m_dataList->count(), int(col->DropDownRows));
        const int w = col->DropDownWidth() > 0 ? col->DropDownWidth() : width();
        // An empty list is still one row high, and DropDownWidth can widen the list beyond the
        // editor but not make it narrower.
        m_dataList->resize(std::max(w, width()), std::max(1, rows) * itemHeight + 4);
    } else if (m_style == esDateCalendar) {
        // The calendar opens on the date typed in the cell. If that text cannot be read as a date
        // the field's value is used, and failing that, or for an empty text, today.
        QDate date = QDate::currentDate();
        QDate parsed;
        if (!text().isEmpty() && platform::TryStrToDate(text(), parsed, platform::formatSettings()))
            date = parsed;
        else if (!text().isEmpty() && field && !field->IsNull())
            date = field->AsDateTime().date();
        m_calendar->setSelectedDate(date);
        m_calendar->resize(m_calendar->sizeHint());
    }
    QWidget *list = activeList();
    // The popup needs its size by now, since the choice between below and above depends on its
    // height.
    placePopup(list);
    list->show();
    m_listVisible = true;
    update();
}

void TGXInplaceEdit::CloseUp(bool accept)
{
    TGXColumn *col = m_grid->currentColumn();
    if (m_listVisible) {
        QWidget *list = activeList();
        // The choice is read while the list is still open, before hiding it can change anything.
        QVariant chosen;
        bool hasValue = false;
        if (m_style == esDataList && m_dataList->currentItem()) {
            chosen = m_dataList->currentItem()->data(Qt::UserRole);
            hasValue = true;
        } else if (m_style == esPickList && m_pickList->currentRow() >= 0) {
            const int i = m_pickList->currentRow();
            const QStringList keys = col ? col->KeyList() : QStringList();
            // value() gives an empty string when there is no key at that position.
            chosen = keys.isEmpty() ? m_pickList->item(i)->text() : keys.value(i);
            hasValue = true;
        }
        if (list)
            list->hide();
        // The list counts as closed before the choice is written, so an error raised there does
        // not leave it open and a nested CloseUp does nothing.
        m_listVisible = false;
        update();
        // On a cancel the text is read back from the grid, because browsing the list had put its
        // entries in the edit. The calendar does not touch the text while it is browsed, so there
        // the typed text is kept.
        if (accept && col)
            acceptChoice(col, chosen, hasValue);
        else if (col && m_style != esDateCalendar)
            setText(m_grid->GetEditText(m_grid->Col(), m_grid->Row()));
    }
}

void TGXInplaceEdit::acceptChoice(TGXColumn *col, const QVariant &chosen, bool hasValue)
{
    Field *field = col->GetField();
    if (!field)
        return;
    if (m_style == esDataList) {
        if (!hasValue)
            return;
        DataSet *ds = m_grid->dataSet();
        // A lookup field holds no value of its own; the choice is stored in the key field of the
        // grid's dataset.
        Field *key = ds ? ds->FindField(field->KeyFields()) : nullptr;
        if (!key || key->ReadOnly())
            return;
        // Asked before CanModify, which can put the dataset into edit state.
        const bool wasEditing = ds->State() == platform::dsEdit || ds->State() == platform::dsInsert;
        if (!col->CanModify(true))
            return;
        try {
            key->setAsVariant(chosen);
        } catch (...) {
            // The record stays as it was: an edit this choice started is dropped again.
            if (!wasEditing)
                ds->Cancel();
            throw;
        }
        // The next DropDown finds the entry to preselect by this value.
        m_grid->setEditKeyValue(chosen);
        m_filling = true;
        setText(m_dataList->currentItem() ? m_dataList->currentItem()->text() : QString());
        m_filling = false;
        m_grid->SetEditText(m_grid->Col(), m_grid->Row(), text());
    } else if (m_style == esDateCalendar) {
        if (col->CanModify(true)) {
            // The calendar gives a day, so the field gets midnight and loses a time it held
            // before.
            field->setAsDateTime(QDateTime(m_calendar->selectedDate(), QTime(0, 0)));
            m_filling = true;
            // The text is read back from the grid, so it shows the date in the cell's own format.
            setText(m_grid->GetEditText(m_grid->Col(), m_grid->Row()));
            m_filling = false;
        }
    } else if (m_style == esPickList) {
        if (!hasValue || !m_grid->CanEditModifyText())
            return;
        const QStringList keys = col->KeyList();
        m_filling = true;
        setText(m_pickList->currentItem()->text());
        m_filling = false;
        if (!keys.isEmpty())
            field->setText(chosen.toString());
        else
            field->setText(chosen.toString());
        m_grid->SetEditText(m_grid->Col(), m_grid->Row(), text());
        // A picked entry counts as input, so leaving the cell runs the calculation after input.
        m_modifiedText = true;
    }
}

bool TGXInplaceEdit::doDropDownKeys(int &key, platform::ShiftState shift)
{
    using namespace platform;
    // Alt+Up and Alt+Down both toggle the list, and closing it this way accepts the entry.
    if ((key == VK_UP || key == VK_DOWN) && (shift & ssAlt)) {
        if (m_listVisible)
            CloseUp(true);
        else
            DropDown();
        key = 0;
        return true;
    }
    // Return and Escape belong to the list just while it is open. A first Escape closes it and a
    // second one reaches the grid.
    if ((key == VK_RETURN || key == VK_ESCAPE) && m_listVisible && !(shift & ssAlt)) {
        CloseUp(key == VK_RETURN);
        key = 0;
        return true;
    }
    return false;
}

void TGXInplaceEdit::forwardToList(QKeyEvent *event)
{
    QWidget *list = activeList();
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
    // The popup does not have the focus, so it gets a copy of the key. The edit's text then
    // follows the list's new entry.
    QCoreApplication::sendEvent(list, &copy);
    syncFromList();
}

void TGXInplaceEdit::syncFromList()
{
    // The calendar has no entry to mirror and gives null here.
    QListWidget *list = m_style == esPickList ? m_pickList : (m_style == esDataList ? m_dataList : nullptr);
    if (!list || !list->currentItem())
        return;
    if (list->currentItem()->text() != text()) {
        m_filling = true;
        setText(list->currentItem()->text());
        m_filling = false;
    }
}

void TGXInplaceEdit::UpDownClick(bool up)
{
    TGXColumn *col = m_grid->currentColumn();
    if (!col || !col->CanModify(true))
        return;
    // Typed text that the grid does not hold yet is stored first, so the step counts from what the
    // user sees.
    if (m_grid->GetEditText(m_grid->Col(), m_grid->Row()) != text()) {
        m_grid->SetEditText(m_grid->Col(), m_grid->Row(), text());
        m_grid->UpdateData();
    }
    double step = up ? col->Increment : -col->Increment;
    // List columns run the other way: the upper arrow goes to the previous entry.
    if (col->GetColumnType() != ctCommon)
        step = -step;
    col->SetNextFieldValue(step);
    m_filling = true;
    setText(m_grid->GetEditText(m_grid->Col(), m_grid->Row()));
    m_filling = false;
}

bool TGXInplaceEdit::event(QEvent *event)
{
    if (QKeyEvent *tab = tabKey(event)) {
        keyPressEvent(tab);
        return true;
    }
    return QLineEdit::event(event);
}

// Offers the key in turn to the open list, to KeyDown, to KeyPress as a character and at last to
// QLineEdit; the first to use it ends the chain. Errors raised on the way end in a message.
void TGXInplaceEdit::keyPressEvent(QKeyEvent *event)
{
    try {
        if (m_listVisible && activeList()) {
            const int k = event->key();
            const bool ctrl = event->modifiers() & Qt::ControlModifier;
            // Alt+Up and Alt+Down are left out so that doDropDownKeys can close the list. Home and
            // End without Ctrl, and Left and Right outside the calendar, still move the caret in
            // the text.
            const bool toList = k == Qt::Key_PageUp || k == Qt::Key_PageDown
                || ((k == Qt::Key_Up || k == Qt::Key_Down) && !(event->modifiers() & Qt::AltModifier))
                || ((k == Qt::Key_Home || k == Qt::Key_End) && ctrl)
                || ((k == Qt::Key_Left || k == Qt::Key_Right) && m_style == esDateCalendar);
            if (toList) {
                forwardToList(event);
                event->accept();
                return;
            }
        }
        int key = platform::virtualKeyFromQt(event);
        const platform::ShiftState shift = platform::shiftStateFromQt(event->modifiers());
        if (key != 0) {
            KeyDown(key, shift);
            if (key == 0) {
                event->accept();
                return;
            }
            // KeyDown has turned Backspace into Left for this column. QLineEdit is given a Left
            // key in its place, since the original event would delete a character.
            if (key == platform::VK_LEFT && event->key() == Qt::Key_Backspace) {
                QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, event->modifiers());
                QLineEdit::keyPressEvent(&left);
                return;
            }
        }
        QChar ch = keyChar(event);
        if (!ch.isNull() && ch.unicode() >= 32) {
            // The list is opened before the character is searched for, so that KeyPress can mark
            // the match in a list that is already filled.
            if (!m_listVisible && m_grid->currentColumn() && m_grid->currentColumn()->AutoDropDown() && activeList())
                DropDown();
            KeyPress(ch);
            // A null character was either completed to an entry or refused, and QLineEdit must not
            // insert it as well.
            if (ch.isNull()) {
                event->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
    } catch (const platform::Exception &e) {
        platform::ShowMessage(e.message());
    }
}

void TGXInplaceEdit::KeyDown(int &key, platform::ShiftState shift)
{
    using namespace platform;
    TGXColumn *col = m_grid->currentColumn();
    if (isListStyle(m_style) && doDropDownKeys(key, shift))
        return;
    if (firesButtonClick(m_style) && key == VK_RETURN && shift == ShiftState(ssCtrl)) {
        m_grid->EditButtonClick();
        // Return goes on to the grid below as if it had been pressed without Ctrl.
        shift = {};
    } else if (key == VK_DELETE && shift == ShiftState() && hasSelectedText() && selectedText() == text() && col
        && col->CanModify(true)) {
        Field *field = col->GetField();
        if (m_style == esDataList && field) {
            DataSet *ds = m_grid->dataSet();
            // Emptying a lookup cell clears the key behind it, and the edit key too, so the next
            // list opens without a preselected row.
            if (Field *k = ds->FindField(field->KeyFields())) {
                k->Clear();
                m_grid->setEditKeyValue(QVariant());
            }
            m_filling = true;
            clear();
            m_filling = false;
        } else if (m_style == esPickList && col->GetColumnType() == ctKeyPickList) {
            // A key list cell is emptied as a whole through the grid, because part of an entry has
            // no key.
            m_filling = true;
            clear();
            m_filling = false;
            m_grid->SetEditText(m_grid->Col(), m_grid->Row(), QString());
            m_modifiedText = true;
        } else {
            return; // the edit deletes the text itself
        }
        key = 0;
        return;
    } else if (key == VK_BACK && col
        && (col->GetColumnType() == ctLookupField || col->GetColumnType() == ctKeyPickList)) {
        // Text in these columns stands for an entry, so Backspace steps back and deletes nothing.
        // keyPressEvent recognises this pairing of codes.
        key = VK_LEFT;
        return;
    }
    // The shortcut is taken just when a handler is set; otherwise the key keeps its usual meaning.
    if (key == m_grid->EditButtonShortCutKey && shift == m_grid->EditButtonShortCutShift && m_grid->OnEditButtonClick) {
        m_grid->EditButtonClick();
        key = 0;
        return;
    }
    // Left and Right leave the cell at an end of the text with nothing selected. Inside the text,
    // or to drop a selection, they stay with the edit.
    const bool atStart = cursorPosition() == 0 && !hasSelectedText();
    const bool atEnd = cursorPosition() == text().size() && !hasSelectedText();
    switch (key) {
    case VK_RETURN: {
        QChar enter(13);
        m_grid->KeyPress(enter);
        m_grid->KeyDown(key, shift);
        key = 0;
        break;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_TAB:
    case VK_ESCAPE:
    case VK_INSERT:
    case VK_F2:
        m_grid->KeyDown(key, shift);
        key = 0;
        break;
    case VK_HOME:
    case VK_END:
    case VK_DELETE:
        // Without Ctrl these keys work on the text, so the key is left standing for QLineEdit.
        if (shift & ssCtrl) {
            m_grid->KeyDown(key, shift);
            key = 0;
        }
        break;
    case VK_LEFT:
        if (atStart && !(m_grid->Options() & dgAlwaysShowEditor)) {
            m_grid->KeyDown(key, shift);
            key = 0;
        }
        break;
    case VK_RIGHT:
        if (atEnd && !(m_grid->Options() & dgAlwaysShowEditor)) {
            m_grid->KeyDown(key, shift);
            key = 0;
        }
        break;
    default:
        break;
    }
}

// Completes typed text to a list entry where the column has a list, and otherwise checks the
// character. A key that comes back null was used or refused; one that comes back unchanged is for
// QLineEdit to insert.
void TGXInplaceEdit::KeyPress(QChar &key)
{
    TGXColumn *col = m_grid->currentColumn();
    if (!col)
        return;
    // A selected tail is what an earlier completion added and does not count as typed. With
    // "Order" in the edit, "der" selected and "d" pressed, head is "Or" + "d" = "Ord".
    const QString head = text().left(hasSelectedText() ? selectionStart() : cursorPosition()) + key;
    if (m_style == esDataList && m_grid->AllowedOperationUpdate()) {
        Field *field = col->GetField();
        DataSet *lookup = field ? field->LookupDataSet() : nullptr;
        if (lookup && lookup->Active()) {
            Field *result = lookup->FindField(field->LookupResultField());
            Field *keyField = lookup->FindField(field->LookupKeyFields());
            for (int r = 0; result && keyField && r < lookup->viewRowCount(); ++r) {
                const QString entry = lookup->rowValues(r).value(result->Index()).toString();
                if (!entry.startsWith(head, Qt::CaseInsensitive))
                    continue;
                key = QChar();
                // The record is put into edit state before its text changes, and is marked as
                // modified just when that succeeded.
                if (m_grid->dataLink()->Edit())
                    m_grid->dataLink()->Modified();
                m_filling = true;
                setText(entry);
                // The negative length selects backwards from the end and leaves the caret behind
                // the typed part. For "Order" after "Or" it is (5, -3): "der" is selected and the
                // next key replaces it.
                setSelection(int(entry.size()), -(int(entry.size()) - int(head.size())));
                m_filling = false;
                // The key of the matching row is kept along with the text, so a list opened later
                // starts on that row.
                m_grid->setEditKeyValue(lookup->rowValues(r).value(keyField->Index()));
                m_grid->SetEditText(m_grid->Col(), m_grid->Row(), entry);
                m_modifiedText = true;
                return;
            }
        }
        // With no matching row the key stays as it is and QLineEdit inserts it, without the
        // character check below.
        return;
    }
    if ((col->GetColumnType() == ctKeyPickList || m_style == esPickList) && m_grid->CanEditModifyText()) {
        const int i = IndexOfPrefix(col->PickList(), head);
        if (i >= 0) {
            key = QChar();
            const QString entry = col->PickList().at(i);
            m_filling = true;
            setText(entry);
            setSelection(int(entry.size()), -(int(entry.size()) - int(head.size())));
            m_filling = false;
            m_grid->SetEditText(m_grid->Col(), m_grid->Row(), entry);
            m_modifiedText = true;
            // The list follows the completion, so closing it with Return accepts the same entry.
            if (m_pickList)
                m_pickList->setCurrentRow(i);
            return;
        }
    }
    if (!m_grid->CanEditAcceptKey(key)) {
        key = QChar();
        MessageBeep();
        return;
    }
    // Where the cell may not be changed the character is dropped without a beep.
    if (!m_grid->CanEditModify())
        key = QChar();
}

void TGXInplaceEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!hasButton())
        return;
    QPainter p(this);
    // The button is drawn over the finished line edit, in the margin that SetEditStyle keeps free.
    PaintEditButton(p, m_style, buttonRect(), isEnabled(), m_pressed);
}

void TGXInplaceEdit::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && hasButton() && buttonRect().contains(pos)) {
        try {
            if (m_style == esUpDown) {
                // The upper half of the button steps up and the lower half down.
                UpDownClick(pos.y() < height() / 2);
            } else if (m_listVisible) {
                // A press on the button while the list is open closes it without taking the entry.
                CloseUp(false);
            } else {
                m_pressed = true;
                update();
                // Lists open on the press; the styles of firesButtonClick act on the release.
                if (activeList() || m_style == esCalculator)
                    DropDown();
            }
        } catch (const platform::Exception &e) {
            platform::ShowMessage(e.message());
        }
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TGXInplaceEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    // Reset before the click is passed on, so the button is not left drawn as pressed if the
    // handler opens a window or raises.
    m_pressed = false;
    update();
    // The click counts when the button is released over the place where it was pressed; moving off
    // it first cancels.
    if (wasPressed && event->button() == Qt::LeftButton && buttonRect().contains(event->position().toPoint())
        && firesButtonClick(m_style)) {
        try {
            m_grid->EditButtonClick();
        } catch (const platform::Exception &e) {
            platform::ShowMessage(e.message());
        }
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TGXInplaceEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Opening a popup or switching windows is not leaving the cell, so the list stays and no
    // calculation runs.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    try {
        // The list is closed without accepting, which puts the grid's text back before the
        // calculation reads it.
        if (m_listVisible)
            CloseUp(false);
        if (m_modifiedText)
            m_grid->DoCalcFieldAfterInput(text());
    } catch (const platform::Exception &e) {
        platform::ShowMessage(e.message());
    }
}

} // namespace widgets
