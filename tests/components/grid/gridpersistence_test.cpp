// Column widths in "GridIniFile.ini" and the layout records.
#include "gridfixture.h"
#include "components/widgets/pickers/newdbgrid.h"
#include "platform/settings/inifile.h"
#include "platform/settings/registry.h"

#include <QSet>

using namespace widgets;
using gridtest::GridForm;

namespace {

// Fixture for the width file. The file is emptied before each test rather than after it, so
// sections left by an earlier run, even an aborted one, cannot leak into a test. The tests then
// follow one path: a form is destroyed, its grid's widths reach the file, and stored() or a second
// form built with `true` as third argument reads them back.
class GridIniTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::IniFile ini(TTsCustomDBGrid::gridIniFileName());
        for (const QString &section : ini.ReadSections())
            ini.EraseSection(section);
    }
    // Must match the form and grid names the tests' grids carry, otherwise stored() would look in
    // an empty section and return -1.
    static QString section()
    {
        return TTsCustomDBGrid::gridIniSectionFor(QStringLiteral("frmTest"), QStringLiteral("DBGrid1"));
    }
    // Opens the file anew on each call, so it sees what a grid has just written. The default of -1
    // keeps "no such key" apart from 0, which is a real stored value.
    static int stored(const QString &key)
    {
        return platform::IniFile(TTsCustomDBGrid::gridIniFileName()).ReadInteger(section(), key, -1);
    }
};

TEST_F(GridIniTest, DataGridWidthsAndHiddenColumnsComeBack)
{
    {
        // The block ends the form's life, and with it the grid's, before the file is read.
        GridForm<> f(5);
        f.grid->ColumnByName(QStringLiteral("NAME"))->SetWidth(123);
        f.grid->ColumnByName(QStringLiteral("QTY"))->setVisible(false);
    }
    EXPECT_EQ(stored(QStringLiteral("NAME")), 123);
    // For this grid a hidden column is stored as width 0, and a 0 read back hides the column.
    EXPECT_EQ(stored(QStringLiteral("QTY")), 0);
    GridForm<> again(5, QSize(400, 300), true);
    EXPECT_EQ(again.grid->ColumnByName(QStringLiteral("NAME"))->Width(), 123);
    EXPECT_FALSE(again.grid->ColumnByName(QStringLiteral("QTY"))->Visible());
    EXPECT_TRUE(again.grid->ColumnByName(QStringLiteral("ID"))->Visible());
}

// HideOneColum squeezes a column out for the moment: the file keeps the width it had, and a
// column that an older run stored as hidden (width 0) is shown again by ShowOneColum.
TEST_F(GridIniTest, ColumnSqueezedOutByTheNewGridComesBackAndShows)
{
    // Declared outside the block because it is compared after the grid is gone.
    int nameWidth = 0;
    {
        GridForm<TTSNewDBGrid> f(5);
        f.grid->ResetGridSize();
        nameWidth = f.grid->Columns()[1]->Width();
        ASSERT_GT(nameWidth, 0);
        // Sets the width to 0 without meaning the column to stay hidden. If that 0 reached the
        // file, the next grid would take NAME for a hidden column.
        f.grid->HideOneColum(1);
        ASSERT_EQ(f.grid->Columns()[1]->Width(), 0);
    }
    EXPECT_EQ(stored(QStringLiteral("NAME")), nameWidth);
    {
        GridForm<TTSNewDBGrid> again(5, QSize(400, 300), true);
        again.grid->ResetGridSize();
        EXPECT_TRUE(again.grid->Columns()[1]->Visible());
        EXPECT_GT(again.grid->Columns()[1]->Width(), 0);
    }
    // Overwrites the good width with the 0 of an older run, since the grid no longer writes one
    // for a squeezed column.
    platform::IniFile(TTsCustomDBGrid::gridIniFileName()).WriteInteger(section(), QStringLiteral("NAME"), 0);
    GridForm<TTSNewDBGrid> old(5, QSize(400, 300), true);
    old.grid->ResetGridSize();
    // The starting state must be proved first: had the column been visible already, the checks
    // after ShowOneColum would show nothing.
    ASSERT_FALSE(old.grid->Columns()[1]->Visible());
    old.grid->ShowOneColum(1);
    EXPECT_TRUE(old.grid->Columns()[1]->Visible());
    EXPECT_GT(old.grid->Columns()[1]->Width(), 0);
    EXPECT_GT(old.grid->baseWidths()[1], 0);
}

// The 0 that hides a column in the data grid is an ordinary width here, so QTY stays visible at
// width 0. NAME at 77 shows that the section was really read.
TEST_F(GridIniTest, FlatGridKeepsZeroAsAWidth)
{
    {
        platform::IniFile ini(TTsCustomDBGrid::gridIniFileName());
        ini.WriteInteger(section(), QStringLiteral("QTY"), 0);
        ini.WriteInteger(section(), QStringLiteral("NAME"), 77);
    }
    GridForm<TFlatDBGrid> f(5, QSize(400, 300), true);
    TGXColumn *qty = f.grid->ColumnByName(QStringLiteral("QTY"));
    EXPECT_TRUE(qty->Visible());
    EXPECT_EQ(qty->Width(), 0);
    EXPECT_EQ(f.grid->ColumnByName(QStringLiteral("NAME"))->Width(), 77);
}

TEST_F(GridIniTest, GridWithoutDataWritesNothing)
{
    {
        // Built by hand so that the grid has no dataset, but under the names section() uses, so
        // that any write would land where the check looks.
        QWidget form;
        form.setObjectName(QStringLiteral("frmTest"));
        auto *grid = new TTSDBMoneyGrid(&form);
        grid->setObjectName(QStringLiteral("DBGrid1"));
        form.show();
        // Deleting a child widget takes it off its parent's list, so the form does not delete it a
        // second time.
        delete grid;
    }
    EXPECT_FALSE(platform::IniFile(TTsCustomDBGrid::gridIniFileName()).SectionExists(section()));
}

TEST_F(GridIniTest, WidthsAreSavedWhenTheDatasetClosesFirst)
{
    GridForm<> f(5);
    f.grid->ColumnByName(QStringLiteral("NAME"))->SetWidth(140);
    // The order matters: the dataset closes while the grid still lives, and the width of 140 must
    // reach the file all the same.
    f.data.Close();
    delete f.grid;
    // Keeps no dangling pointer in the form, which outlives the grid here.
    f.grid = nullptr;
    EXPECT_EQ(stored(QStringLiteral("NAME")), 140);
}

TEST_F(GridIniTest, OtherSectionsInTheFileSurvive)
{
    // The grid exists before the foreign section is written and saves after it. A grid that wrote
    // back a copy of the file taken at its creation would lose the 55.
    GridForm<> f(5);
    // Another program saves its grid meanwhile.
    platform::IniFile(TTsCustomDBGrid::gridIniFileName())
        .WriteInteger(QStringLiteral("frmOther.grdOther"), QStringLiteral("CODE"), 55);
    f.grid->ColumnByName(QStringLiteral("NAME"))->SetWidth(99);
    delete f.grid;
    f.grid = nullptr;
    platform::IniFile ini(TTsCustomDBGrid::gridIniFileName());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("frmOther.grdOther"), QStringLiteral("CODE"), -1), 55);
    EXPECT_EQ(ini.ReadInteger(section(), QStringLiteral("NAME"), -1), 99);
}

TEST(GridIniSection, OwnerAndGridNamesNeverRunTogether)
{
    // Neighbouring pairs are the ones that could collide. Joined bare, the first two both give
    // "frmSaleDBGrid1"; joined by an unescaped dot, the next two both give "a.b.c"; the "%2E"
    // pairs hold text that looks like an escaped dot.
    const std::pair<QString, QString> pairs[] = { { "frmSaleDB", "Grid1" }, { "frmSale", "DBGrid1" },
        { "a.b", "c" }, { "a", "b.c" }, { "a%2E", "b" }, { "a", "%2Eb" }, { "", "ab" }, { "a", "b" } };
    QSet<QString> sections;
    for (const auto &[owner, grid] : pairs)
        sections.insert(TTsCustomDBGrid::gridIniSectionFor(owner, grid));
    // A set drops duplicates, so the sizes agree only if all the section names differ.
    EXPECT_EQ(sections.size(), qsizetype(std::size(pairs)));
    EXPECT_EQ(TTsCustomDBGrid::gridIniSectionFor(QStringLiteral("frmSale"), QStringLiteral("DBGrid1")),
        QStringLiteral("frmSale.DBGrid1"));
}

// Fixture for the layout records, which go to a file and section named by the caller. The section
// is erased after each test, so the next one starts without a record.
class LayoutRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { fileName = QStringLiteral("layout-test.ini"); }
    void TearDown() override { platform::IniFile(fileName).EraseSection(QStringLiteral("Layout")); }
    QString fileName;
};

TEST_F(LayoutRecordTest, CaptionsWithBlanksAndCommasDoNotShiftTheLaterFields)
{
    {
        GridForm<> f(5);
        TGXColumn *name = f.grid->ColumnByName(QStringLiteral("NAME"));
        // The caption holds the comma that also separates a record's fields. Split there, the
        // alignments and the tag would be read from the wrong places.
        name->Title()->SetCaption(QStringLiteral("Unit price, net"));
        name->SetAlignment(taCenter);
        name->Title()->setAlignment(taRightJustify);
        name->Tag = 42;
        name->SetWidth(111);
        f.grid->SaveColumnsLayoutIni(fileName, QStringLiteral("Layout"), true);
    }
    GridForm<> f(5);
    f.grid->RestoreColumnsLayoutIni(fileName, QStringLiteral("Layout"),
        crpColWidths | crpTitleCaption | crpAlignment | crpTitleAlignment | crpTag);
    TGXColumn *name = f.grid->ColumnByName(QStringLiteral("NAME"));
    EXPECT_EQ(name->Title()->Caption(), QStringLiteral("Unit price, net"));
    EXPECT_EQ(name->Alignment(), taCenter);
    EXPECT_EQ(name->Title()->Alignment(), taRightJustify);
    EXPECT_EQ(name->Tag, 42);
    EXPECT_EQ(name->Width(), 111);
}

TEST_F(LayoutRecordTest, ColumnOrderVisibilityAndRowHeightComeBack)
{
    {
        GridForm<> f(5);
        f.grid->Columns().Move(2, 0); // QTY, ID, NAME
        f.grid->ColumnByName(QStringLiteral("ID"))->setVisible(false);
        f.grid->SetRowHeight(30);
        f.grid->SaveGridLayoutIni(fileName, QStringLiteral("Layout"), true);
    }
    GridForm<> f(5);
    f.grid->RestoreGridLayoutIni(
        fileName, QStringLiteral("Layout"), grpColIndex | grpColVisible | grpRowHeight);
    // A hidden column stays in the collection and keeps its place, so the count is still 3 and ID
    // is found at index 1.
    ASSERT_EQ(f.grid->Columns().Count(), 3);
    EXPECT_EQ(f.grid->Columns().GetColumn(0)->FieldName(), QStringLiteral("QTY"));
    EXPECT_EQ(f.grid->Columns().GetColumn(1)->FieldName(), QStringLiteral("ID"));
    EXPECT_FALSE(f.grid->Columns().GetColumn(1)->Visible());
    EXPECT_EQ(f.grid->RowHeight(), 30);
}

// No record must mean no change, rather than a width of 0, an index of 0 or an empty caption.
TEST_F(LayoutRecordTest, MissingRecordsLeaveColumnsAsTheyAre)
{
    GridForm<> f(5);
    const int width = f.grid->ColumnByName(QStringLiteral("NAME"))->Width();
    f.grid->RestoreColumnsLayoutIni(
        fileName, QStringLiteral("Nothing"), crpColWidths | crpColIndex | crpTitleCaption);
    EXPECT_EQ(f.grid->ColumnByName(QStringLiteral("NAME"))->Width(), width);
    EXPECT_EQ(f.grid->Columns().GetColumn(1)->FieldName(), QStringLiteral("NAME"));
}

TEST(GridRegistryLayout, RecordsGoUnderTheGridsSectionAndComeBack)
{
    // Stays open through the whole test: saving and restoring both work below the key it has open.
    platform::Registry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\GridLayoutTest"), true));
    {
        GridForm<> f(5);
        f.grid->Columns().Move(2, 0); // QTY, ID, NAME
        f.grid->ColumnByName(QStringLiteral("NAME"))->SetWidth(123);
        f.grid->SetRowHeight(28);
        f.grid->SaveGridLayout(reg);
    }
    // The caller's key is still the open one; the records sit in the grid's own subkey.
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\GridLayoutTest"));
    // Taken from another form's grid, so the name must depend on the names, not on the instance.
    // The temporary form lives until the end of this statement.
    const QString section = ComponentSectionName(GridForm<>(1).grid);
    {
        platform::Registry check;
        // With `false` the key is opened only if it exists, so this also proves that the save
        // created it.
        ASSERT_TRUE(check.OpenKey(QStringLiteral("\\Software\\GridLayoutTest\\") + section, false));
        // The record starts with the column's index and width: after the move QTY is 0, ID 1 and
        // NAME 2, hence "2,123,".
        EXPECT_TRUE(check.ReadString(QStringLiteral("DBGrid1.NAME")).startsWith(QStringLiteral("2,123,")));
        EXPECT_TRUE(check.ReadString(QString()).startsWith(QStringLiteral("28,"))); // the default value
        // A value belonging to no column, planted to see whether the next save removes it.
        check.WriteString(QStringLiteral("DBGrid1.Stale"), QStringLiteral("x"));
    }
    GridForm<> f(5);
    f.grid->RestoreGridLayout(reg, grpColIndex | grpColWidths | grpRowHeight);
    EXPECT_EQ(f.grid->Columns().GetColumn(0)->FieldName(), QStringLiteral("QTY"));
    EXPECT_EQ(f.grid->ColumnByName(QStringLiteral("NAME"))->Width(), 123);
    EXPECT_EQ(f.grid->RowHeight(), 28);

    // A save starts the section afresh.
    f.grid->SaveColumnsLayout(reg);
    platform::Registry check;
    ASSERT_TRUE(check.OpenKey(QStringLiteral("\\Software\\GridLayoutTest\\") + section, false));
    EXPECT_FALSE(check.ValueExists(QStringLiteral("DBGrid1.Stale")));
    // SaveColumnsLayout writes column records only, so the row height record left by
    // SaveGridLayout must be gone along with the stale value.
    EXPECT_FALSE(check.ValueExists(QString()));
}

TEST(GridRegistryLayout, MissingSectionLeavesColumnsAlone)
{
    platform::Registry reg;
    GridForm<> f(5);
    const int width = f.grid->ColumnByName(QStringLiteral("NAME"))->Width();
    f.grid->RestoreColumnsLayout(reg, crpColWidths | crpColIndex);
    EXPECT_EQ(f.grid->ColumnByName(QStringLiteral("NAME"))->Width(), width);
    EXPECT_EQ(f.grid->Columns().GetColumn(1)->FieldName(), QStringLiteral("NAME"));
    // No key was opened, and the failed lookup must not leave the caller's registry object
    // standing on one.
    EXPECT_TRUE(reg.CurrentPath().isEmpty());
}

} // namespace
