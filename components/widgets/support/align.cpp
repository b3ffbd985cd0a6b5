/*
 * Docks child widgets against the sides of a rectangle. setAlign() stores the side as a dynamic
 * property on the child and only notifies the parent, which is expected to call alignControls() in
 * response. That function gives each docked child a strip of the remaining rectangle.
 */
#include "components/widgets/support/align.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace widgets {

namespace {
constexpr const char *AlignProperty = "tavorAlign";
}

void setAlign(QWidget *control, TAlign align)
{
    control->setProperty(AlignProperty, int(align));
    if (control->parentWidget())
        QCoreApplication::postEvent(control->parentWidget(), new QEvent(QEvent::LayoutRequest));
}

TAlign alignOf(const QWidget *control)
{
    // A control that was never aligned has no such property; the invalid variant converts to 0,
    // which is alNone.
    return TAlign(control->property(AlignProperty).toInt());
}

void alignControls(QWidget *parent, QRect rect)
{
    const auto children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (TAlign pass : { alTop, alBottom, alLeft, alRight, alClient }) {
        for (QWidget *c : children) {
            // isHidden() is true only for children hidden explicitly, so the layout also works
            // before the parent is shown.
            if (c->isWindow() || c->isHidden() || alignOf(c) != pass)
                continue;
            switch (pass) {
            case alTop:
                c->setGeometry(rect.left(), rect.top(), rect.width(), c->height());
                rect.setTop(rect.top() + c->height());
                break;
            case alBottom:
                // QRect::bottom() is inclusive: with bottom 99 and a child 20 high, the child
                // starts at 80 and the rectangle then ends at 79.
                c->setGeometry(rect.left(), rect.bottom() + 1 - c->height(), rect.width(), c->height());
                rect.setBottom(rect.bottom() - c->height());
                break;
            case alLeft:
                c->setGeometry(rect.left(), rect.top(), c->width(), rect.height());
                rect.setLeft(rect.left() + c->width());
                break;
            case alRight:
                c->setGeometry(rect.right() + 1 - c->width(), rect.top(), c->width(), rect.height());
                rect.setRight(rect.right() - c->width());
                break;
            case alClient:
                c->setGeometry(rect);
                break;
            case alNone:
                break;
            }
        }
    }
}

} // namespace widgets
