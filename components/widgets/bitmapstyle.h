#pragma once

#include "components/widgets/support/tcolor.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;

namespace platform {
class DataSource;
class FieldDataLink;
} // namespace platform

namespace widgets {

enum class TButtonState { Insert, Edit, RefreshData, Cancel, Save, Find, Delete, Print, None };

// The derived icons: pixels of the transparent colour (the bottom-left pixel) stay as they
// are; others are lightened to 255 - round((255 - c) * 0.8) or darkened to round(c * 0.7).
QImage MakeLighter(const QImage &bitmap);
QImage MakeDarker(const QImage &bitmap);

// A windowless tool button: a rounded face with an icon and a caption, lighter while the
// mouse is over the icon, darker while pressed or down; bound to a data source it enables
// itself (and its menu item) by the dataset's state and its role.
class TBitmapStyle : public QWidget
{
    Q_OBJECT
public:
    explicit TBitmapStyle(QWidget *parent = nullptr);
    ~TBitmapStyle() override;

    QString Caption() const { return m_caption; }
    void SetCapiton(const QString &caption);
    QFont CaptionFont() const { return m_captionFont; }
    void SetCapitonFont(const QFont &font);
    // 1 CaptionLeft, 2 CaptionTop, 3 IconLeft, 4 IconTop.
    void SetPlace(int index, int value);
    int CaptionLeft() const { return m_captionLeft; }
    int CaptionTop() const { return m_captionTop; }
    int IconLeft() const { return m_iconLeft; }
    int IconTop() const { return m_iconTop; }
    QImage Bitmap() const { return m_bitmap; }
    void SetBitmap(const QImage &bitmap);
    QImage lighterIcon() const { return m_lighter; }
    QImage darkerIcon() const { return m_darker; }
    bool Down() const { return m_down; }
    void SetDown(bool down);
    bool Latching() const { return m_latching; }
    void SetLatching(bool on);
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool on) { m_hotTrack = on; }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);
    // 1 RectangleColor, 2 RectangleEdgesColor, 3 RectangleDarkerColor.
    void SetColor(int index, TColor value);
    TColor RectangleColor() const { return m_rectangleColor; }
    TColor RectangleEdgesColor() const { return m_edgesColor; }
    TColor RectangleDarkerColor() const { return m_darkerColor; }
    TColor CaptionHotColor() const { return m_captionHotColor; }
    void SetCaptionHotColor(TColor c);
    TColor DisableColor() const { return m_disableColor; }
    void SetDisableColor(TColor c);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    void SetSize();

    platform::DataSource *GetDataSource() const;
    void SetDataSource(platform::DataSource *source);
    QAction *MenuItem() const { return m_menuItem; }
    void SetMenuItem(QAction *item) { m_menuItem = item; }
    TButtonState ButtonState() const { return m_buttonState; }
    void SetButtonState(TButtonState state) { m_buttonState = state; }
    // Enables or disables the button and its menu item by the data source's state.
    void UpdateData();

    bool isPressed() const { return m_pressed; }
    bool isHot() const { return m_hot; }

    std::function<void(QObject *sender)> OnClick;
    std::function<void(QObject *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>
        OnMouseDown, OnMouseUp, OnMouseEnter;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setEnabledByData(bool on);
    void makeIcons();
    bool hotAt(const QPoint &pos) const;
    void repaintNow();

    QString m_caption;
    QFont m_captionFont;
    int m_captionLeft = 10;
    int m_captionTop = 3;
    int m_iconLeft = 4;
    int m_iconTop = 4;
    QImage m_bitmap;
    QImage m_lighter;
    QImage m_darker;
    QPixmap m_bitmapShown, m_lighterShown, m_darkerShown;
    bool m_pressed = false;
    bool m_hot = false;
    bool m_latching = false;
    bool m_down = false;
    bool m_hotTrack = true;
    bool m_transparent = false;
    TColor m_captionHotColor = 16711680;
    TColor m_disableColor = 11184810;
    TColor m_rectangleColor = 16251903;
    TColor m_edgesColor = 15975593;
    TColor m_darkerColor = 3388671;
    bool m_autoSize = false;
    std::unique_ptr<platform::FieldDataLink> m_dataLink;
    QPointer<QAction> m_menuItem;
    TButtonState m_buttonState = TButtonState::None;
};

} // namespace widgets
