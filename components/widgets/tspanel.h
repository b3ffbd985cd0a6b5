#pragma once

#include "components/widgets/support/tcolor.h"

#include <QWidget>
#include <functional>

namespace widgets {

// A plain container filled with its colour; aligned children stay inside a margin of
// BorderWidth + 1 pixels, with 5 more at the right and bottom.
class TTSPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TTSPanel(QWidget *parent = nullptr);

    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment a);
    TColor Color() const { return m_color; }
    void SetColor(TColor c);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption) { m_caption = caption; }

    // The rectangle the aligned children are laid out in.
    QRect alignRect() const;
    void AlignControls();

    std::function<void(QObject *sender)> OnResize;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int m_borderWidth = 8;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    TColor m_color = clWhite;
    QString m_caption;
};

} // namespace widgets
