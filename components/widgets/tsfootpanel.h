#pragma once

#include "components/widgets/support/tcolor.h"

#include <QFrame>
#include <QPixmap>

namespace widgets {

// A panel with a drop shadow of Border3dWidth pixels (its top-right and
// bottom-left corners cut away), a tiled picture or plain background, and an
// optional tab-like strip along the bottom showing the caption.
class TTSFootPanel : public QFrame
{
    Q_OBJECT
public:
    enum TBevelCut { bvNone, bvLowered, bvRaised };

    explicit TTSFootPanel(QWidget *parent = nullptr);

    QPixmap Picture() const { return m_picture; }
    void SetPicture(const QPixmap &picture);
    bool HaveBrush() const { return m_haveBrush; }
    void SetHaveBrush(bool on);
    bool HaveBottom() const { return m_haveBottom; }
    void SetHaveBottom(bool on);
    int BottomHeight() const { return m_bottomHeight; }
    void SetBottomHeight(int height);
    int Border3dWidth() const { return m_border3dWidth; }
    void SetBorder3dWidth(int width);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut cut);
    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut cut);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);

    // The grey of shadow line k (1-based): 25k + 50, modulo 256.
    static int shadowGrey(int k) { return (25 * k + 50) % 256; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void AlignControls();
    void updateRegion();
    void drawBevel(QPainter &painter, QRect &rect, TBevelCut cut);

    QPixmap m_picture;
    QString m_caption;
    TColor m_color = clBtnFace;
    TBevelCut m_bevelOuter = bvRaised;
    TBevelCut m_bevelInner = bvNone;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    bool m_haveBrush = false;
    bool m_haveBottom = false;
    int m_bottomHeight = 26;
    int m_border3dWidth = 0;
};

} // namespace widgets
