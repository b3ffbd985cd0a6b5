#pragma once

#include "components/widgets/support/customedit.h"

#include <QToolButton>

namespace widgets {

// The button inside the button edit: a framed control holding one speed button, never
// narrower than 15 pixels.
class TEmbedButton : public QWidget
{
    Q_OBJECT
public:
    explicit TEmbedButton(QWidget *parent = nullptr);

    void SetBounds(int left, int top, int width, int height);
    QToolButton *speedButton() const { return m_speedButton; }

    std::function<void(QObject *sender)> OnClick;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BtnClick(QObject *sender);

    QToolButton *m_speedButton = nullptr;
};

// A plain edit with an embedded button at its right edge; Enter moves to the next control.
class TTSBtnEdit : public CustomEdit
{
    Q_OBJECT
public:
    explicit TTSBtnEdit(QWidget *parent = nullptr);
    ~TTSBtnEdit() override;

    std::function<void(QObject *sender)> OnButtonClick;

    TEmbedButton *button() const { return m_button; }
    // Font height, a quarter of the smaller of it and the default font's, borders and 2.
    int GetMinHeight() const;
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool on);
    // The right edge of the text area in client coordinates.
    int textRectRight() const;
    // The client area's offset inside the frame.
    int clientOffset() const;

    virtual void ButtonClick(QObject *sender);

protected:
    void KeyPress(QChar &key) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutButton();
    void SetEditRect();

    TEmbedButton *m_button = nullptr;
    bool m_ctl3D = true;
};

// A button edit that takes digits only; anything else is refused with a beep.
class TTSBtnNumEdit : public TTSBtnEdit
{
    Q_OBJECT
public:
    using TTSBtnEdit::TTSBtnEdit;

protected:
    void KeyPress(QChar &key) override;
};

} // namespace widgets
