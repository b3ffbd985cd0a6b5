/*
 * Gives widgets a common background colour and makes self-sizing labels placed by coordinates.
 */
#include "pos/data/forms/formstyle.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace posdata {

void paintFormBackground(QWidget *w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(235, 241, 246));
    w->setPalette(pal);
    // Child widgets do not fill their background by default, so the palette alone would not show.
    w->setAutoFillBackground(true);
}

QLabel *placedLabel(const QString &text, QWidget *parent, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->move(x, y);
    l->adjustSize();
    return l;
}

} // namespace posdata
