#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <vector>

namespace widgets {

class TGXColumn;

// One band of a multi-level title: the root, a group caption spanning the columns below it,
// or a leaf (one per column). Children form a ring through Next; a lone node is its own Next.
// A node owns its children.
class TGXHeadTreeNode
{
public:
    TGXHeadTreeNode();
    TGXHeadTreeNode(const QString &text, int height, int width);
    ~TGXHeadTreeNode();
    TGXHeadTreeNode(const TGXHeadTreeNode &) = delete;
    TGXHeadTreeNode &operator=(const TGXHeadTreeNode &) = delete;

    TGXHeadTreeNode *Parent = nullptr;
    TGXHeadTreeNode *FirstChild = nullptr;
    TGXHeadTreeNode *Next = this;
    QString Text;
    int Height = 0;
    int Width = 0;
    int MarkerIndent = 0;
    int LineWidth = 0;
    bool Painted = false;
    TGXColumn *Column = nullptr;

    // A new sibling after `after`; raises "Node not in Tree" for a node outside this tree.
    TGXHeadTreeNode *Add(TGXHeadTreeNode *after, const QString &text, int height, int width);
    // A new last child of `parent`.
    TGXHeadTreeNode *AddChild(TGXHeadTreeNode *parent, const QString &text, int height, int width);
    // Groups the siblings from..to under a new node `height` pixels high.
    void Union(TGXHeadTreeNode *from, TGXHeadTreeNode *to, int height, const QString &text);
    bool Find(const TGXHeadTreeNode *node) const;
    void FreeAllChild();
    // Every node below this one, parent before children.
    void DoForAllNode(const std::function<void(TGXHeadTreeNode *)> &proc);
    QList<TGXHeadTreeNode *> children() const;

    // What a column contributes to the tree.
    struct Leaf
    {
        QString caption;
        int height = 0;
        int width = 0;
        int markerIndent = 0;
        int lineWidth = 0;
        TGXColumn *column = nullptr;
    };
    // Rebuilds the children of this (root) node from the captions: runs of adjacent
    // captions with the same first "|" word become a group 20 pixels high. leafTable gets
    // the leaf of every column. Raises EInvalidGridOperation for captions that cannot form
    // a tree ("ATo not in level").
    void CreateFieldTree(const std::vector<Leaf> &leaves, std::vector<TGXHeadTreeNode *> &leafTable);

    static constexpr int GroupHeight = 20;
};

} // namespace widgets
