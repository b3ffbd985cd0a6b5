/*
 * Declares a combo whose popup is a tree, and the tree itself. The combo owns the tree and
 * forwards the TV settings to it, while the active node remembers the last choice between
 * openings. Popup calls override those of the base combo, so the base can drive them.
 */
#pragma once

#include "components/widgets/pickers/combox.h"

#include <QTreeWidget>

namespace widgets {

// The drop-down tree: read-only, the selection follows the mouse.
class TPopupTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TPopupTreeView(QWidget *parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
};

// A popup combo whose drop-down is a tree; clicking an item takes its text.
class TCustomTSDBTreeViewCombox : public TCombox
{
    Q_OBJECT
public:
    explicit TCustomTSDBTreeViewCombox(QWidget *parent = nullptr);
    ~TCustomTSDBTreeViewCombox() override;

    TPopupTreeView *tree() const { return m_tree; }
    QTreeWidgetItem *ActiveNode() const { return m_activeNode; }
    // The node must be an item of tree(). The pointer is not owned: pass null before deleting that
    // item, because ShowPopup hands it back to the tree.
    void SetActiveNode(QTreeWidgetItem *node);
    bool TVFullExpand = false;
    int TVHeight() const { return m_tree->height(); }
    void SetTVHeight(int h);
    int TVWidth() const { return m_widthFollows ? 0 : m_tree->width(); }
    // A width of 0 makes the tree take the combo's width at each opening, and TVWidth then reports
    // 0.
    void SetTVWidth(int w);
    TColor TVColor() const { return m_tvColor; }
    void SetTVColor(TColor c);
    bool TVShowLines() const { return m_tree->rootIsDecorated(); }
    void SetTVShowLines(bool on) { m_tree->setRootIsDecorated(on); }
    int TVIndent() const { return m_tree->indentation(); }
    void SetTVIndent(int indent) { m_tree->setIndentation(indent); }

    void ShowPopup(int downOffset, int upOffset) override;
    void HidePopup() override;
    void ChangeHeight() override;
    void ButtonMouseDown(Qt::MouseButton button, platform::ShiftState shift, int x, int y) override;
    void TreeViewMouseDown(Qt::MouseButton button, int x, int y);
    void TreeViewClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TPopupTreeView *m_tree = nullptr;
    // Set by a press on an item and required by TreeViewClick.
    bool m_itemPressed = false;
    QTreeWidgetItem *m_activeNode = nullptr;
    bool m_widthFollows = false;
    TColor m_tvColor = clWindow;
};

class TTSDBTreeViewCombox : public TCustomTSDBTreeViewCombox
{
    Q_OBJECT
public:
    using TCustomTSDBTreeViewCombox::TCustomTSDBTreeViewCombox;
};

} // namespace widgets
