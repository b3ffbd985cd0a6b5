#pragma once

#include "components/widgets/support/maskedit.h"
#include "components/widgets/support/tcolor.h"
#include "platform/exception.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QLabel;

namespace platform {
class DataSource;
class Field;
class FieldDataLink;
} // namespace platform

namespace widgets {

class TGXColumn;
class TTsCustomDBGrid;
class TTSDBMoneyGrid;

enum TComboxStyle { csNormal, csBottomLine, csFlat, csNone };
enum TGradualDrop { gdNone, gdBoth, gdDownOnly };
enum TComboxDBMode { cdmBind, cdmUnBind };

// The hint colour of the system (tool-tip background).
constexpr TColor clInfoBk = systemColor(24);

// Every message of the combo family starts with this.
extern const QString ComboxErrorPrefix;

class EComboxError : public platform::Exception
{
public:
    using Exception::Exception;
};
class EDBComboxLinkError : public platform::Exception
{
public:
    using Exception::Exception;
};
class ETSDBLookupComboxLinkError : public EDBComboxLinkError
{
public:
    using EDBComboxLinkError::EDBComboxLinkError;
};

// The drop button: a flat or raised face with a filled triangle.
class TComboxButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TComboxButton(QWidget *parent = nullptr);

    TColor ButtonColor() const { return m_buttonColor; }
    void SetButtonColor(TColor c);
    TColor ButtonOutskirtsColor() const { return m_outskirtsColor; }
    void SetButtonOutskirtsColor(TColor c);
    bool Flat() const { return m_flat; }
    void SetFlat(bool on);
    QPixmap Glyph() const { return m_glyph; }
    void SetGlyph(const QPixmap &glyph);

    std::function<void(Qt::MouseButton, platform::ShiftState, int x, int y)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TColor m_buttonColor = clGreen;
    TColor m_outskirtsColor = clGreen;
    bool m_flat = false;
    bool m_hot = false;
    QPixmap m_glyph;
};

// The base of the drop-down controls: a masked edit with a drop button at its right edge and
// a drop-down window (the popup) that a descendant supplies. It places the popup below the
// edit (above when it would pass the screen's usable bottom), animates it when asked, closes
// it on a click elsewhere or when the application loses activation, shows clipped text as a
// hint, and can lie over a cell of a data grid to edit that cell's column.
class TCombox : public MaskEdit
{
    Q_OBJECT
public:
    explicit TCombox(QWidget *parent = nullptr);
    ~TCombox() override;

    TComboxStyle Style() const { return m_style; }
    void SetStyle(TComboxStyle s);
    TColor BottomLineColor() const { return m_bottomLineColor; }
    void SetBottomLineColor(TColor c);
    bool HideButton() const { return m_hideButton; }
    void SetHideButton(bool on);
    bool DynamicHideButton() const { return m_dynamicHideButton; }
    void SetDynamicHideButton(bool on);
    TGradualDrop GradualDrop() const { return m_gradualDrop; }
    void SetGradualDrop(TGradualDrop d);
    int GradualDropPels() const { return m_gradualDropPels; }
    void SetGradualDropPels(int n);
    bool ShowTextHint = true;
    TColor ShowTextHintColor = clInfoBk;
    bool AlwaysHidePopup = false;
    TColor ButtonColor() const { return m_button->ButtonColor(); }
    void SetButtonColor(TColor c) { m_button->SetButtonColor(c); }
    TColor ButtonOutskirtsColor() const { return m_button->ButtonOutskirtsColor(); }
    void SetButtonOutskirtsColor(TColor c) { m_button->SetButtonOutskirtsColor(c); }
    QPixmap ButtonGlyph() const { return m_button->Glyph(); }
    void SetButtonGlyph(const QPixmap &glyph) { m_button->SetGlyph(glyph); }
    bool ButtonFlat() const { return m_button->Flat(); }
    void SetButtonFlat(bool on) { m_button->SetFlat(on); }
    TColor Color() const { return m_color; }
    void SetColor(TColor c);

    std::function<void(QObject *sender, Qt::MouseButton, platform::ShiftState, int x, int y)>
        OnButtonMouseDown;
    std::function<void(QObject *sender)> OnDropDown;
    std::function<void(QObject *sender)> OnHidePopup;

    virtual void ButtonMouseDown(Qt::MouseButton button, platform::ShiftState shift, int x, int y);
    // Opens the popup; DownOffset is space left between edit and popup when it opens
    // downward, UpOffset the same when it opens upward.
    virtual void ShowPopup(int downOffset, int upOffset);
    virtual void HidePopup();
    // One tick of the drop animation.
    virtual void ChangeHeight();
    // One step of the animation of control; true while more ticks are needed.
    bool ChangeControlHeight(QWidget *control, int upExtra, bool grow);
    void SetGradualStep();
    // The leave-check: an inactive application closes the popup.
    void JudgeHidePopup();

    bool droppedDown() const { return m_droppedDown; }
    bool droppedUpward() const { return m_droppedUp; }
    bool dropAnimating() const { return m_dropTimer.isActive(); }
    int dropStep() const { return m_dropStep; }
    int popupFullHeight() const { return m_popupHeight; }
    QWidget *popupControl() const { return m_popup; }
    QWidget *buttonHolder() const { return m_buttonHolder; }
    TComboxButton *dropButton() const { return m_button; }
    // The edit's text rectangle (the client area without the button unless hidden).
    QRect editRect() const;
    // The hint window, shown for clipped text and for the search hints; null when released.
    QLabel *hintWindow() const { return m_hint; }
    void showHint(const QRect &globalRect, const QString &text, TColor color);
    void releaseHint();

    // The screen's usable area the popup is placed in; tests may set a fixed one.
    QRect screenArea() const;
    void setScreenArea(const QRect &area) { m_screenArea = area; }

    // --- in-grid editing
    TTSDBMoneyGrid *ModifyGrid() const;
    virtual void SetModifyGrid(TTSDBMoneyGrid *grid);
    QString ModifyGridField;
    // The grid shows its editor for a cell of column over rect (viewport coordinates).
    virtual void GridCellEditing(TGXColumn *column, const QRect &rect);
    virtual void GridCellClick(TGXColumn *column);
    virtual void PlaceInControl(QWidget *parent, const QRect &rect);
    void PlaceInControlSetFocus();
    void UnPlaceInControl();
    bool placedInCell() const { return m_placedInCell; }
    static TCombox *activeInGridCombox();

    static QString DeleteSubStr(const QString &sub, const QString &s);

protected:
    // Whether a press at a global point counts as inside the drop-down (popup or combo).
    virtual bool pressInside(const QPoint &globalPoint) const;
    void setPopupControl(QWidget *popup);
    void setPopupFullHeight(int h) { m_popupHeight = h; }
    void setDropStep(int step) { m_dropStep = step; }
    void stopDropTimer() { m_dropTimer.stop(); }
    // Makes w a top-level drop-down window owned by the combo.
    static void makeDropDownWindow(QWidget *w);
    void SetEditRect();
    void ResetSize();
    void DrawBottomLine(QPainter &painter);
    // Where the popup goes: left, top and whether upward, for height h and width w.
    void popupPlacement(int w, int h, int downOffset, int upOffset, int &left, int &top, bool &upward) const;

    void KeyDown(int &key, platform::ShiftState shift) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool m_focusToGrid = false;

private:
    void installHooks();
    void removeHooks();
    void unhookGrid();
    void postKey(QWidget *target, int qtKey);

    QWidget *m_buttonHolder = nullptr;
    TComboxButton *m_button = nullptr;
    QWidget *m_popup = nullptr;
    TComboxStyle m_style = csNormal;
    bool m_enteredByFocus = false;
    bool m_hideButton = false;
    TColor m_bottomLineColor = 0;
    int m_popupHeight = 0;
    QTimer m_dropTimer;
    int m_dropStep = 1;
    bool m_droppedUp = false;
    TGradualDrop m_gradualDrop = gdNone;
    bool m_droppedDown = false;
    int m_gradualDropPels = 10;
    bool m_dynamicHideButton = false;
    TColor m_color = clWindow;
    QPointer<TTSDBMoneyGrid> m_modifyGrid;
    std::function<void(TTsCustomDBGrid &, TGXColumn *)> m_savedCellClick;
    std::function<void(TTsCustomDBGrid &, TGXColumn *, const QRect &)> m_savedCellEditing;
    QMetaObject::Connection m_gridGone;
    std::unique_ptr<QTimer> m_focusTimer;
    bool m_shownInCell = false;
    bool m_placedInCell = false;
    QLabel *m_hint = nullptr;
    bool m_hooked = false;
    QRect m_screenArea;
};

// A combo bound to a field: the data link, the link check and the bind/unbind switch.
class TDBCombox : public TCombox
{
    Q_OBJECT
public:
    explicit TDBCombox(QWidget *parent = nullptr);
    ~TDBCombox() override;

    platform::DataSource *GetDataSource() const;
    void SetDataSource(platform::DataSource *source);
    QString GetDataField() const;
    virtual void SetDataField(const QString &name);
    platform::Field *field() const;
    platform::FieldDataLink *dataLink() const { return m_dataLink.get(); }
    TComboxDBMode ComboxDBMode() const { return m_dbMode; }
    void SetComboxDBMode(TComboxDBMode m) { m_dbMode = m; }

    virtual bool CheckLink(bool raiseError);
    virtual void DataChange() = 0;
    virtual void ActiveChange() { }
    virtual void RefreshText() = 0;

protected:
    // Raises E with the message, or answers false.
    template<class E>
    static bool linkFailure(bool raiseError, const QString &what)
    {
        if (raiseError)
            throw E(ComboxErrorPrefix + what);
        return false;
    }

private:
    std::unique_ptr<platform::FieldDataLink> m_dataLink;
    TComboxDBMode m_dbMode = cdmBind;
};

} // namespace widgets
