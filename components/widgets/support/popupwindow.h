#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace widgets {

// Where a drop-down window goes: one pixel below the anchor's left corner, or above the
// anchor when it would reach below the screen; kept inside the screen horizontally.
QPoint dropDownPosition(const QRect &anchorGlobal, const QSize &popupSize, const QRect &screen);

// Shows a top-level window as a drop-down under an anchor widget.
void showDropDown(QWidget *popup, QWidget *anchor);

// Closes a popup window when the application sees real keyboard input, a click outside the
// popup, or loses activation. Events sent directly by code (characters a button types into
// an edit) are not real input and pass.
class PopupCloser : public QObject
{
    Q_OBJECT
public:
    explicit PopupCloser(QWidget *popup);
    ~PopupCloser() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closePopup();

    QPointer<QWidget> m_popup;
    bool m_closing = false;
};

} // namespace widgets
