/*
 * Builds and relinks the tree of title bands. Siblings are joined in a closed ring that the parent
 * enters through FirstChild, so the methods here keep the ring, FirstChild and the Parent pointers
 * in step with one another. CreateFieldTree drives the rest: it adds the leaves in a flat row with
 * AddChild, then calls Union again and again to move runs of leaves under group nodes until no
 * caption has a "|" left.
 */
#include "components/widgets/grid/gxheadtreenode.h"

#include "components/widgets/grid/gxwritetext.h"

namespace widgets {

TGXHeadTreeNode::TGXHeadTreeNode() = default;

TGXHeadTreeNode::TGXHeadTreeNode(const QString &text, int height, int width)
    : Text(text)
    , Height(height)
    , Width(width)
{
}

TGXHeadTreeNode::~TGXHeadTreeNode()
{
    // Deleting a child runs this destructor for it in turn, which frees the whole subtree. The
    // node does not take itself out of its parent's ring.
    FreeAllChild();
}

QList<TGXHeadTreeNode *> TGXHeadTreeNode::children() const
{
    // The list is a copy in ring order, so a caller may relink or delete nodes while walking it.
    QList<TGXHeadTreeNode *> list;
    if (!FirstChild)
        return list;
    TGXHeadTreeNode *node = FirstChild;
    do {
        list.append(node);
        node = node->Next;
    } while (node != FirstChild);
    return list;
}

void TGXHeadTreeNode::FreeAllChild()
{
    // The list is taken first, because Next of a deleted node can no longer be followed.
    const QList<TGXHeadTreeNode *> list = children();
    FirstChild = nullptr;
    for (TGXHeadTreeNode *child : list)
        delete child;
}

bool TGXHeadTreeNode::Find(const TGXHeadTreeNode *node) const
{
    // The search goes by address and counts the node itself, so a root is found in its own tree
    // although it has no siblings.
    if (node == this)
        return true;
    for (TGXHeadTreeNode *child : children())
        if (child->Find(node))
            return true;
    return false;
}

void TGXHeadTreeNode::DoForAllNode(const std::function<void(TGXHeadTreeNode *)> &proc)
{
    for (TGXHeadTreeNode *child : children()) {
        // The grandchildren are listed after proc has run, so proc may add nodes below the child
        // but must not delete it.
        proc(child);
        child->DoForAllNode(proc);
    }
}

TGXHeadTreeNode *TGXHeadTreeNode::Add(TGXHeadTreeNode *after, const QString &text, int height, int width)
{
    // A node without a Parent has no sibling ring to join.
    if (!after || !Find(after) || !after->Parent)
        RaiseGridError(QStringLiteral("Node not in Tree"));
    auto *node = new TGXHeadTreeNode(text, height, width);
    node->Parent = after->Parent;
    // This also holds after the last sibling: the new node takes over its link to FirstChild and
    // the ring stays closed.
    node->Next = after->Next;
    after->Next = node;
    return node;
}

TGXHeadTreeNode *TGXHeadTreeNode::AddChild(
    TGXHeadTreeNode *parent, const QString &text, int height, int width)
{
    if (!parent || !Find(parent))
        RaiseGridError(QStringLiteral("Node not in Tree"));
    auto *node = new TGXHeadTreeNode(text, height, width);
    node->Parent = parent;
    if (!parent->FirstChild) {
        parent->FirstChild = node;
        node->Next = node;
        return node;
    }
    // No tail is stored, so the last child is found by going once round the ring.
    TGXHeadTreeNode *last = parent->FirstChild;
    while (last->Next != parent->FirstChild)
        last = last->Next;
    last->Next = node;
    node->Next = parent->FirstChild;
    return node;
}

void TGXHeadTreeNode::Union(TGXHeadTreeNode *from, TGXHeadTreeNode *to, int height, const QString &text)
{
    // The run is collected before a link changes, so a bad from or to raises with the tree
    // untouched.
    if (!from || !Find(from) || !from->Parent)
        RaiseGridError(QStringLiteral("Node not in Tree"));
    TGXHeadTreeNode *parent = from->Parent;
    // to must follow from among the same siblings, before the ring wraps.
    QList<TGXHeadTreeNode *> run;
    TGXHeadTreeNode *node = from;
    for (;;) {
        run.append(node);
        if (node == to)
            break;
        node = node->Next;
        // Coming round to the first child means that to lies before from, on another level, or is
        // null.
        if (node == parent->FirstChild || node == from)
            RaiseGridError(QStringLiteral("ATo not in level"));
    }
    auto *group = new TGXHeadTreeNode(text, height, 0);
    group->Parent = parent;
    group->LineWidth = to->LineWidth;

    // The node before the run (when the run does not start the ring).
    TGXHeadTreeNode *before = nullptr;
    if (parent->FirstChild != from) {
        before = parent->FirstChild;
        while (before->Next != from)
            before = before->Next;
    }
    // The last member leads straight back to from just when the run takes in all the siblings.
    const bool wholeRing = to->Next == from;
    TGXHeadTreeNode *after = to->Next;
    if (wholeRing) {
        group->Next = group;
        parent->FirstChild = group;
    } else {
        group->Next = after;
        if (before)
            before->Next = group;
        else {
            parent->FirstChild = group;
            // The last sibling closes the ring onto the new first child.
            TGXHeadTreeNode *last = after;
            while (last->Next != from)
                last = last->Next;
            last->Next = group;
        }
    }
    group->FirstChild = from;
    // This closes the run into the group's own ring. It must follow the reads of to->Next above,
    // which find the sibling after the run.
    to->Next = from;
    int width = 0;
    for (TGXHeadTreeNode *member : run) {
        member->Parent = group;
        // The group takes its height from its members: a leaf of 60 under a group of 20 keeps 40.
        member->Height -= height;
        width += member->Width + group->LineWidth;
    }
    // A line is counted between members but not after the last: widths 50 and 70 with a line of 1
    // give 51 + 71 - 1 = 121.
    if (group->LineWidth >= 1)
        width -= group->LineWidth;
    group->Width = width;
}

namespace {

// The words of a caption split at "|".
QStringList words(const QString &text)
{
    return text.split(QLatin1Char('|'));
}

} // namespace

void TGXHeadTreeNode::CreateFieldTree(
    const std::vector<Leaf> &leaves, std::vector<TGXHeadTreeNode *> &leafTable)
{
    FreeAllChild();
    leafTable.clear();
    for (const Leaf &given : leaves) {
        TGXHeadTreeNode *leaf = AddChild(this, given.caption, given.height, given.width);
        leaf->Column = given.column;
        leaf->MarkerIndent = given.markerIndent;
        leaf->LineWidth = given.lineWidth;
        leafTable.push_back(leaf);
    }
    const int n = int(leafTable.size());
    // A pass makes one group and starts over, as the captions have changed. "A|x", "A|y", "B"
    // become "x", "y", "B" with the first two under "A", and the next pass ends the loop. "A|x|1",
    // "x|2" raises: after the first pass both begin with "x" but have different parents.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < n; ++i) {
            const QStringList w = words(leafTable[i]->Text);
            if (w.size() < 2)
                continue;
            const QString group = w.first();
            // The word and its "|" go together, so two characters are removed for "A|x".
            const int strip = int(group.size()) + 1;
            int j = i;
            while (j < n - 1 && words(leafTable[j + 1]->Text).first() == group) {
                leafTable[j]->Text.remove(0, strip);
                ++j;
            }
            leafTable[j]->Text.remove(0, strip);
            Union(leafTable[i], leafTable[j], GroupHeight, group);
            changed = true;
            break;
        }
    }
}

} // namespace widgets
