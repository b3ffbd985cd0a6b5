#pragma once

#include <QLineEdit>

namespace widgets {

// A read-only box that shows a figure (a total, an amount): when the box is narrower than
// the figure, the figure is drawn by the figure rule (smaller, or the "#" mark) instead of
// being scrolled to its last digits. text() stays the figure.
class FigureReadOut : public QLineEdit
{
    Q_OBJECT
public:
    explicit FigureReadOut(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace widgets
