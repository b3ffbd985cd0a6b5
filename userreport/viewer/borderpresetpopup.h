#pragma once

// The border button's drop-down: the twelve border presets as pictures, one
// item each (30 x 26), the item under the mouse or the keyboard drawn
// selected. Choosing an item closes the popup and reports its code.

#include <QMenu>
#include <QPixmap>
#include <QWidget>

namespace userreport {

// The 20 x 20 picture of a preset: its lines over a dotted cell grid.
QPixmap borderPresetPicture(int code);

class BorderPresetGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ItemWidth = 30, ItemHeight = 26, Columns = 4;

    explicit BorderPresetGrid(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    int selectedItem() const { return m_selected; }
    void setSelectedItem(int code);
    QRect itemRect(int code) const;
    int itemAt(const QPoint &pos) const;

signals:
    void chosen(int code);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_selected = -1;
};

class BorderPresetPopup : public QMenu
{
    Q_OBJECT
public:
    explicit BorderPresetPopup(QWidget *parent = nullptr);
    BorderPresetGrid *grid() const { return m_grid; }
    // Chooses an item as a click on it does.
    void choose(int code);

signals:
    void presetChosen(int code);

private:
    BorderPresetGrid *m_grid;
};

} // namespace userreport
