#pragma once

#include "components/widgets/grid/moneydigits.h"
#include "platform/ui/keycodes.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QCalendarWidget;
class QListWidget;

namespace widgets {

class TTsCustomDBGrid;
class TGXColumn;
class TGXPopupListBox;

enum TGXEditStyle {
    esSimple,
    esEllipsis,
    esPickList,
    esDataList,
    esDateCalendar,
    esUpDown,
    esDropDown,
    esMoney,
    esCalculator,
    esCheckListBox,
    esProgressBar,
    esCheckBoxes,
    esCustomControl
};

// The edit style of a column: its button kind, or, for cbsAuto, what its field asks for.
TGXEditStyle GetColumnEditStyle(TGXColumn *column);
// The first entry of list starting with text (A-Z case ignored); -1 when none.
int IndexOfPrefix(const QStringList &list, const QString &text);
// The button of an edit style in rect (ellipsis dots, a drop arrow or nothing).
void PaintEditButton(QPainter &painter, TGXEditStyle style, const QRect &rect, bool enabled, bool pressed);

// The ledger money editor over a money cell: one digit per cell, typed as on a calculator.
class TGXMoneyEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TGXMoneyEdit(TTsCustomDBGrid *grid, QWidget *parent);

    MoneyDigits &digits() { return m_digits; }
    const MoneyDigits &digits() const { return m_digits; }
    void SetControlText(const QString &text) { m_digits.SetControlText(text); }
    QString GetControlText() const { return m_digits.GetControlText(); }
    QString GetValueText() const { return m_digits.GetValueText(); }
    // The control text changed since the editor was entered.
    bool Changed() const;
    bool CanEditModify() const;
    // Starts an edit on the current cell (what focus entry does).
    void beginEdit();
    // Stores the value into the grid and reports a change (what focus loss does).
    void endEdit();
    int GetCurPos(int x, int y) const;
    void KeyDown(int &key, platform::ShiftState shift);
    void KeyPress(QChar &key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    void commitAndFollow(int &key, platform::ShiftState shift);
    TTsCustomDBGrid *m_grid;
    MoneyDigits m_digits;
    QString m_oldText;
    int m_digitWidth = 9;
    bool m_editing = false;
};

// The editor the grid places over its current cell: a line edit with the button of the
// column's edit style at its right, and the drop-downs behind it (pick list, lookup list,
// calendar, calculator, up-down arrows). Money columns hand over to a TGXMoneyEdit.
class TGXInplaceEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TGXInplaceEdit(TTsCustomDBGrid *grid);
    ~TGXInplaceEdit() override;

    TTsCustomDBGrid *grid() const { return m_grid; }
    TGXMoneyEdit *moneyEdit() const { return m_money; }
    TGXEditStyle EditStyle() const { return m_style; }
    void SetEditStyle(TGXEditStyle style);
    int buttonWidth() const { return m_buttonWidth; }
    bool listVisible() const { return m_listVisible; }
    TGXPopupListBox *pickList() const { return m_pickList; }
    QListWidget *dataList() const { return m_dataList; }
    QCalendarWidget *calendar() const { return m_calendar; }

    // Fills the editor from the grid's current cell.
    void UpdateContents();
    // Places the editor (or the money editor) over rect; an empty rect hides it.
    void Move(const QRect &rect);
    void hideEditor();
    bool editorVisible() const;
    bool isModified() const { return m_modifiedText; }
    void setModifiedText(bool value) { m_modifiedText = value; }

    void DropDown();
    void CloseUp(bool accept);
    void UpDownClick(bool up);
    void KeyDown(int &key, platform::ShiftState shift);
    void KeyPress(QChar &key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect buttonRect() const;
    bool hasButton() const { return m_style != esSimple && m_style != esMoney; }
    QWidget *activeList() const;
    bool doDropDownKeys(int &key, platform::ShiftState shift);
    void placePopup(QWidget *popup);
    void forwardToList(QKeyEvent *event);
    void syncFromList();
    void onTextEdited(const QString &text);
    void acceptChoice(TGXColumn *col, const QVariant &chosen, bool hasValue);

    TTsCustomDBGrid *m_grid;
    TGXMoneyEdit *m_money;
    TGXEditStyle m_style = esSimple;
    int m_buttonWidth = 16;
    TGXPopupListBox *m_pickList = nullptr;
    QListWidget *m_dataList = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    bool m_listVisible = false;
    bool m_pressed = false;
    bool m_modifiedText = false;
    bool m_filling = false;
};

} // namespace widgets
