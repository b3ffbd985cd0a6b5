// Title trees, frozen columns, auto-fit, rows and footer band, the layout lock.
#include "components/widgets/grid/gxheadtreenode.h"
#include "gridfixture.h"

#include <QFontMetrics>

using namespace widgets;
using gridtest::GridForm;

namespace {

// "Text[width](children)" for every child of a node.
QString describe(const TGXHeadTreeNode *node)
{
    // The walk is recursive: a node with children prints its width and then its own children in
    // brackets, while a leaf prints its caption alone. A case's string therefore pins the widths
    // of groups, not of leaves, and a leaf with an empty caption shows as nothing after its comma,
    // as in "A[92](x,y,)".
    QStringList parts;
    for (TGXHeadTreeNode *child : node->children()) {
        QString text = child->Text;
        if (child->FirstChild)
            text += QStringLiteral("[%1](%2)").arg(child->Width).arg(describe(child));
        parts.append(text);
    }
    return parts.join(QLatin1Char(','));
}

// One set of captions and the string describe() must give for the tree built from them.
struct TreeCase
{
    const char *name;
    std::vector<std::pair<QString, int>> captions; // caption, width
    QString tree;
};

class TitleTreeTest : public ::testing::TestWithParam<TreeCase>
{
};

// The root itself is not part of the string, since describe() starts with its children. The table
// must come back with one entry per caption, in addition to the tree having the right shape.
TEST_P(TitleTreeTest, CaptionsFormTheTree)
{
    const TreeCase &c = GetParam();
    TGXHeadTreeNode root(QStringLiteral("Root"), 0, 0);
    std::vector<TGXHeadTreeNode::Leaf> leaves;
    // The second value of a leaf is its full height, from which a group above it takes its share;
    // the third is the column width.
    for (const auto &[caption, width] : c.captions)
        leaves.push_back({ caption, 40, width, 0, 1, nullptr });
    std::vector<TGXHeadTreeNode *> table;
    root.CreateFieldTree(leaves, table);
    EXPECT_EQ(describe(&root), c.tree);
    ASSERT_EQ(table.size(), c.captions.size());
}

// A group is as wide as its members plus one pixel of line between neighbours: 64 + 64 + 1 = 129,
// and 30 * 3 + 2 = 92. Nested groups add up from the inside: 20 + 20 + 1 = 41 for B, then 41 + 20
// + 1 = 62 for A. The hidden column comes in as -1, which its line cancels: -1 + 1 + 64 = 64.
// Equal group words join when they are adjacent; with B between them, the two A groups stay
// separate.
INSTANTIATE_TEST_SUITE_P(Captions, TitleTreeTest,
    ::testing::Values(TreeCase { "AdjacentGroup", { { "Amount|Debit", 64 }, { "Amount|Credit", 64 } },
                          "Amount[129](Debit,Credit)" },
        TreeCase { "NonAdjacentGroupsStayApart", { { "A|x", 30 }, { "B", 30 }, { "A|y", 30 } },
            "A[30](x),B,A[30](y)" },
        TreeCase { "PlainGroupWordJoinsWithEmptyLeaf", { { "A|x", 30 }, { "A|y", 30 }, { "A", 30 } },
            "A[92](x,y,)" },
        TreeCase {
            "NestedGroups", { { "A|B|x", 20 }, { "A|B|y", 20 }, { "A|z", 20 } }, "A[62](B[41](x,y),z)" },
        TreeCase { "HiddenColumnAddsOnlyItsLine", { { "A|x", -1 }, { "A|y", 64 } }, "A[64](x,y)" },
        TreeCase { "NoGroups", { { "Code", 40 }, { "Name", 40 } }, "Code,Name" }),
    [](const auto &info) { return std::string(info.param.name); });

// Both leaves start with a height of 50. The group above them takes 20, so 30 is left for the leaf
// and the two bands together still fill 50.
TEST(TitleTree, GroupIsTwentyPixelsHighAndLeavesLoseThat)
{
    TGXHeadTreeNode root(QStringLiteral("Root"), 0, 0);
    std::vector<TGXHeadTreeNode *> table;
    root.CreateFieldTree({ { QStringLiteral("Amount|Debit"), 50, 64, 0, 1, nullptr },
                             { QStringLiteral("Amount|Credit"), 50, 64, 0, 1, nullptr } },
        table);
    // The root's first child is the group node, while the table holds the leaves in caption order,
    // so table[0] is "Debit".
    EXPECT_EQ(root.FirstChild->Height, 20);
    EXPECT_EQ(table[0]->Height, 30);
}

// B first appears inside A and then at the top level. The builder does not start a second B there
// but throws, and the test pins the message text too.
TEST(TitleTree, RepeatedInnerWordUnderAnotherGroupIsRejected)
{
    TGXHeadTreeNode root(QStringLiteral("Root"), 0, 0);
    std::vector<TGXHeadTreeNode *> table;
    try {
        root.CreateFieldTree({ { QStringLiteral("A|B|x"), 40, 30, 0, 1, nullptr },
                                 { QStringLiteral("B|y"), 40, 30, 0, 1, nullptr } },
            table);
        // Reached when CreateFieldTree threw nothing; FAIL records the failure and returns from
        // the test.
        FAIL() << "no error";
    } catch (const EInvalidGridOperation &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ATo not in level"));
    }
}

// Columns 1 and 2 share the word "Goods", column 0 has no group, so the tree holds both kinds of
// leaf side by side.
TEST(MultiTitle, GroupBandSitsAboveItsLeavesInTheTitleRow)
{
    GridForm<> f(10, QSize(500, 300));
    f.grid->Columns().GetColumn(1)->Title()->SetCaption(QStringLiteral("Goods|Name"));
    f.grid->Columns().GetColumn(2)->Title()->SetCaption(QStringLiteral("Goods|Qty"));
    f.grid->SetMultiTitle(true);
    TGXHeadTreeNode *plain = f.grid->titleLeaf(0);
    TGXHeadTreeNode *grouped = f.grid->titleLeaf(1);
    // The checks below go through these pointers, so a missing leaf has to end the test here.
    ASSERT_TRUE(plain && grouped);
    EXPECT_EQ(grouped->Parent->Text, QStringLiteral("Goods"));
    EXPECT_EQ(grouped->Text, QStringLiteral("Name"));
    // A column without a group spans both bands.
    EXPECT_EQ(plain->Height, grouped->Height + grouped->Parent->Height);
    // With raised fixed cells the title row is one pixel less than the tree.
    EXPECT_EQ(f.grid->RowHeights(0), plain->Height - 1);
}

// The captions are the ones the tree builder rejects with an exception. SetMultiTitle must not let
// it out, and the grid must still have title leaves afterwards.
TEST(MultiTitle, RejectedTreeFallsBackToFlatTitles)
{
    GridForm<> f(10, QSize(500, 300));
    f.grid->Columns().GetColumn(0)->Title()->SetCaption(QStringLiteral("A|B|x"));
    f.grid->Columns().GetColumn(1)->Title()->SetCaption(QStringLiteral("B|y"));
    EXPECT_NO_THROW(f.grid->SetMultiTitle(true));
    ASSERT_TRUE(f.grid->titleLeaf(0));
    // A flat title hangs directly under the root, with no group node between. Grabbing the grid
    // then paints it once in this state.
    EXPECT_EQ(f.grid->titleLeaf(0)->Parent, f.grid->headTreeRoot());
    EXPECT_FALSE(f.grid->grab().isNull());
}

// The frozen count and the hidden columns are the input, with column indexes from 0; fixedCols is
// the expected count of fixed raw columns, which includes the indicator when it is shown.
struct FrozenCase
{
    const char *name;
    int frozen;
    std::vector<int> hidden;
    bool indicator;
    int fixedCols;
};

class FrozenColumnsTest : public ::testing::TestWithParam<FrozenCase>
{
};

TEST_P(FrozenColumnsTest, HiddenColumnsInOrAfterTheFrozenBlockCountAsFixed)
{
    const FrozenCase &c = GetParam();
    GridForm<> f(10);
    // Options, visibility and frozen count all change under the lock, so the count is checked
    // against one layout made from the final settings.
    f.grid->BeginLayout();
    if (c.indicator)
        f.grid->SetOptions(f.grid->Options() | dgIndicator);
    for (int i : c.hidden)
        f.grid->Columns().GetColumn(i)->setVisible(false);
    f.grid->SetFrozenColCount(c.frozen);
    f.grid->EndLayout();
    EXPECT_EQ(f.grid->FixedCols(), c.fixedCols);
}

// The expected count is the frozen columns, plus one for the indicator, plus the hidden columns
// inside the block or directly behind it. With one frozen column, hiding column 0 or column 1
// gives 2, but hiding column 2 gives 1, because the visible column 1 stands between it and the
// block.
INSTANTIATE_TEST_SUITE_P(Frozen, FrozenColumnsTest,
    ::testing::Values(FrozenCase { "None", 0, {}, false, 0 }, FrozenCase { "Two", 2, {}, false, 2 },
        FrozenCase { "TwoWithIndicator", 2, {}, true, 3 }, FrozenCase { "FirstHidden", 1, { 0 }, false, 2 },
        FrozenCase { "FirstHiddenWithIndicator", 1, { 0 }, true, 3 },
        FrozenCase { "HiddenRightAfterBlock", 1, { 1 }, false, 2 },
        FrozenCase { "HiddenFurtherRight", 1, { 2 }, false, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

// Three columns of 90 pixels cannot fit into 160, so going to the last one has to scroll. With one
// frozen column the scrolling part starts at raw column 1; a LeftCol above 1 proves that it moved,
// while the frozen cell keeps its left edge at 0.
TEST(FrozenColumns, StayInPlaceWhenColumnsScroll)
{
    GridForm<> f(10, QSize(160, 200));
    for (int i = 0; i < 3; ++i)
        f.grid->Columns().GetColumn(i)->SetWidth(90);
    f.grid->SetFrozenColCount(1);
    f.key(Qt::Key_End);
    EXPECT_EQ(f.grid->SelectedIndex(), 2);
    EXPECT_GT(f.grid->LeftCol(), 1);
    EXPECT_EQ(f.grid->CellRect(0, 1).left(), 0);
    EXPECT_FALSE(f.grid->CellRect(2, 1).isEmpty());
}

// No data source is set, so the single column has no field behind it.
TEST(Layout, GridWithoutDataShowsOneEmptyColumn)
{
    QWidget form;
    auto *grid = new TTSDBMoneyGrid(&form);
    form.show();
    EXPECT_EQ(grid->Columns().Count(), 1);
    EXPECT_EQ(grid->ColCount(), 1);
    EXPECT_EQ(grid->Columns().GetColumn(0)->GetField(), nullptr);
    // Deleting the child takes it out of the form's list of children, so the form's destructor
    // does not delete it a second time.
    delete grid;
}

// FixedCols is a result of the layout, not of the setter: it stays 0 while the lock is held and
// becomes 1 at EndLayout.
TEST(Layout, LayoutWaitsForTheOutermostEndLayout)
{
    GridForm<> f(10);
    f.grid->BeginLayout();
    f.grid->SetFrozenColCount(1);
    EXPECT_EQ(f.grid->FixedCols(), 0);
    f.grid->EndLayout();
    EXPECT_EQ(f.grid->FixedCols(), 1);
}

// DeferLayout takes the place of EndLayout here. The layout has not run when it returns; the grid
// reports it as pending until the event loop has turned, and then the frozen count shows in
// FixedCols.
TEST(Layout, DeferredLayoutRunsOnceLater)
{
    GridForm<> f(10);
    f.grid->BeginLayout();
    f.grid->SetFrozenColCount(2);
    f.grid->DeferLayout();
    EXPECT_EQ(f.grid->FixedCols(), 0);
    EXPECT_TRUE(f.grid->layoutDeferred());
    QApplication::processEvents();
    EXPECT_EQ(f.grid->FixedCols(), 2);
    EXPECT_FALSE(f.grid->layoutDeferred());
}

// The bases are the auto-fit base widths of the three columns. A zero in minWidth0 or maxWidth1
// means the case has no such limit, and the matching check is skipped.
struct FitCase
{
    const char *name;
    std::vector<int> bases;
    int minWidth0;
    int maxWidth1;
};

class AutoFitTest : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(AutoFitTest, ColumnsFillTheWidthAndKeepTheirLimits)
{
    const FitCase &c = GetParam();
    GridForm<> f(10, QSize(400, 200));
    f.grid->SetAutoFitColWidths(true);
    // Bases and limits are set under one lock, so EndLayout fits the columns with all of them
    // known.
    f.grid->BeginLayout();
    for (int i = 0; i < 3; ++i) {
        TGXColumn *column = f.grid->Columns().GetColumn(i);
        column->autoFitBaseWidth = c.bases[size_t(i)];
    }
    f.grid->Columns().GetColumn(0)->setMinWidth(c.minWidth0);
    f.grid->Columns().GetColumn(1)->setMaxWidth(c.maxWidth1);
    f.grid->EndLayout();
    int sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += f.grid->Columns().GetColumn(i)->Width() + 1; // each with its line
    // The match is exact, so pixels lost when shares are rounded must still end up in some column.
    EXPECT_EQ(sum, f.grid->ClientWidth());
    if (c.minWidth0 > 0) {
        EXPECT_GE(f.grid->Columns().GetColumn(0)->Width(), c.minWidth0);
    }
    if (c.maxWidth1 > 0) {
        EXPECT_LE(f.grid->Columns().GetColumn(1)->Width(), c.maxWidth1);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(f.grid->Columns().GetColumn(i)->Width(), 0);
}

// In MinimumWins the base 10 of 210 would give column 0 about 19 pixels of 400, so the minimum of
// 200 has to take room from the others. In MaximumWins the base 300 of 500 would give about 240,
// and what the limit of 50 cuts off goes to the other two. With all bases zero there is no
// proportion to divide by, yet the columns must still fill the width.
INSTANTIATE_TEST_SUITE_P(Fit, AutoFitTest,
    ::testing::Values(FitCase { "Proportional", { 100, 100, 200 }, 0, 0 },
        FitCase { "MinimumWins", { 10, 100, 100 }, 200, 0 },
        FitCase { "MaximumWins", { 100, 300, 100 }, 0, 50 }, FitCase { "AllBasesZero", { 0, 0, 0 }, 0, 0 },
        FitCase { "OneBaseZero", { 0, 100, 100 }, 0, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Rows, FitRowHeightToTextRoundsToWholeLines)
{
    GridForm<> f(10);
    const int th = TextLineHeight(f.grid->font());
    const int margin = 3 + f.grid->GridLineWidth();
    const struct
    {
        double lines;
        int expected;
    } cases[] = { { 2.6, 3 }, { 2.4, 2 }, { 0.5, 1 } };
    // The cases share one grid, so each pass first clears the fit option and the line count the
    // previous pass left. The height is then set freely, and switching the option on does the
    // rounding: 2.6 lines become 3, 2.4 become 2. For half a line int() may cut the height to just
    // under a half, but one line is still the least.
    for (const auto &c : cases) {
        f.grid->SetOptionsEx(f.grid->OptionsEx() & ~dghFitRowHeightToText);
        f.grid->SetRowLines(0);
        f.grid->SetRowHeight(margin + int(c.lines * th));
        f.grid->SetOptionsEx(f.grid->OptionsEx() | dghFitRowHeightToText);
        EXPECT_EQ(f.grid->RowLines(), c.expected) << c.lines;
        EXPECT_EQ(f.grid->DefaultRowHeight(), c.expected * th + margin) << c.lines;
    }
}

// A rejected value leaves the old one in place: the row height stays at its initial 0 and the
// frozen count at 1, rather than being reset.
TEST(Rows, NegativeRowHeightAndFrozenCountAreIgnored)
{
    GridForm<> f(10);
    f.grid->SetRowHeight(-5);
    EXPECT_EQ(f.grid->RowHeight(), 0);
    f.grid->SetFrozenColCount(1);
    f.grid->SetFrozenColCount(-2);
    EXPECT_EQ(f.grid->FrozenColCount(), 1);
}

// The six rows are the title, three records, the spacer and the footer, with the footer last and
// the spacer just above it. The footer's height may vary between 0.8 and 2 row pitches, a pitch
// being the row height plus its line. DataRowCount leaves out the spacer and the footer.
TEST(FooterBand, FewRecordsLeaveSpacerAndFooterBelow)
{
    GridForm<> f(3, QSize(300, 300));
    f.grid->SetFooterRowCount(1);
    f.grid->SetShowCalcRow(true);
    const int pitch = f.grid->DefaultRowHeight() + 1;
    EXPECT_EQ(f.grid->RowCount(), 1 + 3 + 1 + 1);
    const int footer = f.grid->RowCount() - 1;
    EXPECT_GE(f.grid->RowHeights(footer), int(0.8 * pitch));
    EXPECT_LT(f.grid->RowHeights(footer), 2 * pitch);
    EXPECT_GE(f.grid->RowHeights(footer - 1), 0);
    EXPECT_EQ(f.grid->DataRowCount(), 3);
}

// The records would fill the window many times over, so the data rows must shrink in number until
// the footer's bottom edge lies inside the client area. The data link's window has to shrink with
// them, or the cursor could stand on a record with no row.
TEST(FooterBand, ManyRecordsGiveUpRowsToKeepTheFooterVisible)
{
    GridForm<> f(100, QSize(300, 300));
    f.grid->SetFooterRowCount(1);
    f.grid->SetShowCalcRow(true);
    const int footer = f.grid->RowCount() - 1;
    EXPECT_GE(f.grid->VisibleDataRowCount(), 1);
    EXPECT_GE(f.grid->rowTop(footer), 0);
    EXPECT_LE(f.grid->rowTop(footer) + f.grid->RowHeights(footer), f.grid->ClientHeight());
    EXPECT_EQ(f.grid->dataLink()->RecordCount(), f.grid->DataRowCount());
    // Paging still steps by the rows shown.
    f.key(Qt::Key_PageDown);
    EXPECT_EQ(f.data.RecNo(), 1 + f.grid->VisibleDataRowCount());
}

// One title, one empty data row, one spacer and one footer make four rows; the data row is kept
// although there is no record.
TEST(FooterBand, EmptyDatasetShowsOneEmptyRowSpacerAndFooter)
{
    GridForm<> f(0, QSize(300, 300));
    f.grid->SetFooterRowCount(1);
    f.grid->SetShowCalcRow(true);
    EXPECT_EQ(f.grid->RowCount(), 1 + 2 + 1);
}

// Hiding takes away the footer's height, not its row, so the row count is the same six as with the
// footer shown.
TEST(FooterBand, HiddenCalcRowHasNoHeightButStays)
{
    GridForm<> f(3, QSize(300, 300));
    f.grid->SetFooterRowCount(1);
    f.grid->SetShowCalcRow(false);
    EXPECT_EQ(f.grid->RowHeights(f.grid->RowCount() - 1), 0);
    EXPECT_EQ(f.grid->RowCount(), 1 + 3 + 2);
}

} // namespace
