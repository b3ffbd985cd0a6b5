/*
 * A tree serves as the popup of the base combo, and a click in it sets the combo's text. The combo
 * filters the events of the tree's viewport: the press records whether an item was hit, and the
 * release, handled later through the event queue, takes the current item. Both steps share
 * m_itemPressed, which closing the popup clears.
 */
#include "components/widgets/pickers/treeviewcombox.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace widgets {

TPopupTreeView::TPopupTreeView(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, move events would arrive only with a button held, and the selection could
    // not follow the mouse. Refusing the focus keeps a click in the tree from taking it.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    resize(145, 150);
}

void TPopupTreeView::mouseMoveEvent(QMouseEvent *event)
{
    QTreeWidget::mouseMoveEvent(event);
    // Over an empty area the last item stays current.
    if (QTreeWidgetItem *item = itemAt(event->position().toPoint()))
        setCurrentItem(item);
}

TCustomTSDBTreeViewCombox::TCustomTSDBTreeViewCombox(QWidget *parent)
    : TCombox(parent)
{
    m_tree = new TPopupTreeView(this);
    setPopupControl(m_tree);
    // The mouse events of a scroll area go to its viewport, so the filter belongs there and not on
    // the tree.
    m_tree->viewport()->installEventFilter(this);
    setPopupFullHeight(m_tree->height());
    SetGradualStep();
}

TCustomTSDBTreeViewCombox::~TCustomTSDBTreeViewCombox()
{
    m_tree->viewport()->removeEventFilter(this);
}

bool TCustomTSDBTreeViewCombox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            TreeViewMouseDown(me->button(), int(me->position().x()), int(me->position().y()));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // After the tree's own handling has selected the item.
            QPointer<TCustomTSDBTreeViewCombox> self(this);
            // The filter runs before the tree sees the release, so the click is queued. The
            // guarded pointer covers a combo destroyed before the queue is reached.
            QMetaObject::invokeMethod(
                this, [self] {
                    if (self)
                        self->TreeViewClick();
                },
                Qt::QueuedConnection);
        }
    }
    return TCombox::eventFilter(watched, event);
}

// Null forgets the node but leaves the text and the tree's selection as they are.
void TCustomTSDBTreeViewCombox::SetActiveNode(QTreeWidgetItem *node)
{
    m_activeNode = node;
    if (node) {
        m_tree->setCurrentItem(node);
        setText(node->text(0));
    }
}

void TCustomTSDBTreeViewCombox::SetTVHeight(int h)
{
    m_tree->resize(m_tree->width(), h);
    // A height of 0 resizes the tree but keeps the previous full popup height.
    if (h != 0)
        setPopupFullHeight(h);
    SetGradualStep();
}

void TCustomTSDBTreeViewCombox::SetTVWidth(int w)
{
    m_tree->resize(w, m_tree->height());
    m_widthFollows = w == 0;
}

void TCustomTSDBTreeViewCombox::SetTVColor(TColor c)
{
    m_tvColor = c;
    QPalette pal = m_tree->palette();
    pal.setColor(QPalette::Base, colorFromTColor(c));
    m_tree->setPalette(pal);
}

void TCustomTSDBTreeViewCombox::ShowPopup(int downOffset, int upOffset)
{
    if (m_widthFollows)
        m_tree->resize(width(), m_tree->height());
    if (TVFullExpand)
        m_tree->expandAll();
    // Moving the mouse changes the current item even when nothing is chosen, so each opening
    // starts again from the active node.
    if (m_activeNode)
        m_tree->setCurrentItem(m_activeNode);
    TCombox::ShowPopup(downOffset, upOffset);
}

void TCustomTSDBTreeViewCombox::HidePopup()
{
    TCombox::HidePopup();
    // A press left over from this opening must not count as a choice in the next one.
    m_itemPressed = false;
}

void TCustomTSDBTreeViewCombox::ChangeHeight()
{
    // A false result from ChangeControlHeight ends the timed height change.
    if (!ChangeControlHeight(m_tree, 0, droppedDown()))
        stopDropTimer();
}

void TCustomTSDBTreeViewCombox::ButtonMouseDown(Qt::MouseButton button, platform::ShiftState shift, int x, int y)
{
    TCombox::ButtonMouseDown(button, shift, x, y);
    if (m_tree->isVisible())
        HidePopup();
    else
        ShowPopup(0, 0);
}

void TCustomTSDBTreeViewCombox::TreeViewMouseDown(Qt::MouseButton, int x, int y)
{
    // On an item or to its right; the empty area below the last item chooses nothing.
    // The expand buttons and the indentation left of an item are not the item.
    QTreeWidgetItem *item = m_tree->itemAt(QPoint(x, y));
    int depth = 0;
    for (QTreeWidgetItem *p = item ? item->parent() : nullptr; p; p = p->parent())
        ++depth;
    // With an indentation of 20 and root decoration, an item two levels down starts at 60: a press
    // at x = 59 is ignored, one at 60 counts. Without root decoration it starts at 40.
    const int itemLeft = (depth + (m_tree->rootIsDecorated() ? 1 : 0)) * m_tree->indentation();
    m_itemPressed = item && x >= itemLeft;
}

void TCustomTSDBTreeViewCombox::TreeViewClick()
{
    if (!m_itemPressed)
        return;
    // The current item follows the mouse, so pressing on one item and releasing on another takes
    // the second.
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node)
        return;
    setText(node->text(0));
    m_activeNode = node;
    HidePopup();
}

} // namespace widgets
