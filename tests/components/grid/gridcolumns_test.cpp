// The column model: width limits, display styles, stepping values, check boxes, sort marks,
// streaming; and the cell text painter.
#include "gridfixture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

using namespace widgets;
using gridtest::GridForm;

namespace {

TEST(Columns, WidthLimitsWithMinimumWinningAConflict)
{
    // A limit of 0 means no limit. In the first case the maximum 50 would cut 60 down, but the
    // minimum 80 wins, so the width becomes 80; in the last, 60 lies between 40 and 90 and stays.
    const struct
    {
        int minWidth, maxWidth, set, expected;
    } cases[]
        = { { 80, 50, 60, 80 }, { 0, 50, 60, 50 }, { 70, 0, 60, 70 }, { 0, 0, 60, 60 }, { 40, 90, 60, 60 } };
    GridForm<> f(3);
    TGXColumn *c = f.grid->Columns().GetColumn(1);
    for (const auto &t : cases) {
        // Both limits are lifted first, so that those of the previous case cannot act on the new
        // ones while they are being set.
        c->setMinWidth(0);
        c->setMaxWidth(0);
        c->setMinWidth(t.minWidth);
        c->setMaxWidth(t.maxWidth);
        c->SetWidth(t.set);
        EXPECT_EQ(c->Width(), t.expected) << t.minWidth << "/" << t.maxWidth;
    }
}

TEST(Columns, MoneyStyleSizesByFontAndRefusesBadDigitCounts)
{
    GridForm<> f(3);
    TGXColumn *c = f.grid->Columns().GetColumn(2);
    QFont font = c->Font();
    // The expected widths hold for this size only: at 9 points each digit column takes 9 pixels,
    // so 11 digits give 99 and 12 give 108.
    font.setPointSize(9);
    c->setFont(font);
    c->SetDisplayStyle(dsMoney);
    EXPECT_EQ(c->Width(), 99);
    EXPECT_FALSE(c->AutoFitColWidth());
    EXPECT_THROW(c->SetMoneyColCount(2), EInvalidGridOperation);
    // The refused count must leave the old one in force.
    EXPECT_EQ(c->MoneyColCount(), 11);
    c->SetMoneyColCount(12);
    EXPECT_EQ(c->Width(), 108);
}

TEST(Columns, UnassignedWidthFollowsTheField)
{
    GridForm<> f(3);
    TGXColumn *c = f.grid->ColumnByName(QStringLiteral("NAME"));
    const int before = c->Width();
    c->GetField()->setDisplayWidth(30);
    // No width was set on the column, so widening the field's display width widens the column as
    // well.
    EXPECT_GT(c->Width(), before);
    // Setting the default itself leaves the width unassigned.
    c->SetWidth(c->DefaultWidth());
    // A clear cvWidth bit marks the width as still derived from the field rather than fixed by a
    // caller.
    EXPECT_FALSE(c->AssignedValues() & cvWidth);
}

TEST(Columns, UpDownButtonTurnsOnDoubleClickStepping)
{
    GridForm<> f(3);
    TGXColumn *c = f.grid->Columns().GetColumn(0);
    c->setButtonStyle(cbsUpDown);
    EXPECT_TRUE(c->DblClickNextValue);
}

// A customised grid over one text field, for stepping and check-box cases.
struct TextGrid : GridForm<>
{
    // One record is enough, since each case overwrites the same NAME value through set().
    TextGrid()
        : GridForm<>(1)
    {
        column = grid->Columns().Add();
        column->setFieldName(QStringLiteral("NAME"));
    }
    QString value() const { return data.FieldByName(QStringLiteral("NAME"))->AsString(); }
    // Posts the value at once, so that a step starts from a stored record and not from a
    // half-finished edit. An invalid QVariant stores null.
    void set(const QVariant &v)
    {
        data.Edit();
        data.FieldByName(QStringLiteral("NAME"))->setAsVariant(v);
        data.Post();
    }
    TGXColumn *column = nullptr;
};

TEST(Columns, PickListSteppingWrapsAndFollowsTheSignOfTheIncrement)
{
    // Only the sign of the step counts: B with 5 moves one item to C, just as it would with 1.
    // Past either end it wraps, C to A and A to C. A value not in the list enters at the first
    // item going forward and at the last going back, and "b" is found as B.
    const struct
    {
        const char *start;
        double step;
        const char *expected;
    } cases[] = { { "C", 1, "A" }, { "A", -1, "C" }, { "X", -1, "C" }, { "X", 1, "A" }, { "B", 2, "C" }, { "B", 5, "C" }, { "B", -5, "A" },
        { "A", 1, "B" }, { "b", 1, "C" } };
    TextGrid g;
    const QStringList pick { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") };
    g.column->setPickList(&pick);
    g.column->DblClickNextValue = true;
    for (const auto &t : cases) {
        g.set(QString::fromLatin1(t.start));
        g.column->SetNextFieldValue(t.step);
        g.data.Post();
        EXPECT_EQ(g.value(), QString::fromLatin1(t.expected)) << t.start << " " << t.step;
    }
}

TEST(Columns, CheckBoxValuesMatchAnyListedTextAndToggleToTheFirst)
{
    // Each list is split at the semicolons and compared without regard to case. "1" is checked as
    // the second entry of "Y;1", and toggling writes "N", the first unchecked text, not the
    // matching "0". Unlisted text and null are grayed and toggle to the first checked text.
    const struct
    {
        QVariant value;
        TCheckBoxState state;
        const char *afterToggle;
    } cases[] = { { QStringLiteral("y"), cbChecked, "N" }, { QStringLiteral("1"), cbChecked, "N" },
        { QStringLiteral("n"), cbUnchecked, "Y" }, { QStringLiteral("maybe"), cbGrayed, "Y" },
        { QVariant(), cbGrayed, "Y" } };
    TextGrid g;
    g.column->SetDisplayStyle(dsCheckBoxes);
    g.column->ValueChecked = QStringLiteral("Y;1");
    g.column->ValueUnchecked = QStringLiteral("N;0");
    for (const auto &t : cases) {
        g.set(t.value);
        EXPECT_EQ(g.column->GetCheckBoxState(), t.state) << t.value.toString().toStdString();
        g.column->SetNextFieldValue(1);
        g.data.Post();
        EXPECT_EQ(g.value(), QString::fromLatin1(t.afterToggle)) << t.value.toString().toStdString();
    }
}

TEST(Columns, NumericStepStartsFromNullAsZero)
{
    GridForm<> f(1);
    TGXColumn *qty = f.grid->ColumnByName(QStringLiteral("QTY"));
    qty->DblClickNextValue = true;
    // The edit is opened here so that clearing the field and stepping it happen in the same
    // unposted change; null counts as 0, and 0 + 2.5 gives 2.5.
    f.data.Edit();
    f.data.FieldByName(QStringLiteral("QTY"))->Clear();
    qty->SetNextFieldValue(2.5);
    EXPECT_DOUBLE_EQ(f.data.FieldByName(QStringLiteral("QTY"))->AsFloat(), 2.5);
    // Drops the change, so the form is not torn down with an edit still open.
    f.data.Cancel();
}

TEST(Columns, KeyListShowsThePickTextOrTheFallback)
{
    TextGrid g;
    const QStringList keys { QStringLiteral("M"), QStringLiteral("F") };
    // The pick list has one entry more than the key list: the first two pair with M and F by
    // position, and the third can only be reached as the fallback index 2.
    const QStringList pick { QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知") };
    g.column->setKeyList(&keys);
    g.column->setPickList(&pick);
    // Lower-case "f" matches the key F at index 1, so the pick text at index 1 is shown.
    g.set(QStringLiteral("f"));
    EXPECT_EQ(g.column->DisplayText(), QStringLiteral("女"));
    g.set(QStringLiteral("x"));
    EXPECT_EQ(g.column->DisplayText(), QString());
    g.column->setNotInKeyListIndex(2);
    EXPECT_EQ(g.column->DisplayText(), QStringLiteral("未知"));
}

TEST(Columns, CaptionFollowsTheFieldLabelUntilAssigned)
{
    GridForm<> f(1);
    TGXColumn *c = f.grid->Columns().Add();
    c->setFieldName(QStringLiteral("NAME"));
    f.data.FieldByName(QStringLiteral("NAME"))->setDisplayLabel(QStringLiteral("名称"));
    EXPECT_EQ(c->Title()->GetCaption(), QStringLiteral("名称"));
    c->Title()->SetCaption(QStringLiteral("Goods|Name"));
    EXPECT_EQ(c->Title()->GetCaption(), QStringLiteral("Goods|Name"));
    // Gives up the assigned caption, after which the title reads the field's label again.
    c->Title()->RestoreDefaults();
    EXPECT_EQ(c->Title()->GetCaption(), QStringLiteral("名称"));
    // An index past the last column raises an exception instead of yielding a null column.
    EXPECT_THROW(f.grid->Columns().GetColumn(5), EInvalidGridOperation);
}

TEST(Columns, SortMarksSingleAndMulti)
{
    GridForm<> f(1);
    TGXDBGridColumns &cols = f.grid->Columns();
    TGXColumnTitle *a = cols.GetColumn(0)->Title();
    TGXColumnTitle *b = cols.GetColumn(1)->Title();
    // Without dghMultiSortMarking there is room for one mark: marking b clears a, and b takes
    // index 1.
    a->SetSortMarker(smDown);
    b->SetSortMarker(smUp);
    EXPECT_EQ(a->SortMarker(), smNone);
    EXPECT_EQ(b->SortIndex(), 1);

    // The mark on b survives the change of option, so a joins behind it with index 2.
    f.grid->SetOptionsEx(f.grid->OptionsEx() | dghMultiSortMarking);
    a->SetSortMarker(smDown);
    EXPECT_EQ(b->SortIndex(), 1);
    EXPECT_EQ(a->SortIndex(), 2);
    a->SetSortIndex(5); // no column has 5: nothing changes
    EXPECT_EQ(a->SortIndex(), 2);
    // Taking index 1 pushes b back to 2, so the indexes stay free of duplicates.
    a->SetSortIndex(1);
    EXPECT_EQ(a->SortIndex(), 1);
    EXPECT_EQ(b->SortIndex(), 2);
    // Removing the mark from a closes the gap: b moves up from 2 to 1.
    a->SetSortMarker(smNone);
    EXPECT_EQ(b->SortIndex(), 1);
    ASSERT_EQ(f.grid->sortMarkedColumns().size(), 1);
    EXPECT_EQ(f.grid->sortMarkedColumns().first(), cols.GetColumn(1));
}

TEST(Columns, CollectionStreamsAndReadsBack)
{
    GridForm<> f(1);
    TGXDBGridColumns &cols = f.grid->Columns();
    cols.SetState(csCustomized);
    cols.GetColumn(1)->Title()->SetCaption(QStringLiteral("名称"));
    cols.GetColumn(1)->SetWidth(150);
    cols.GetColumn(2)->setVisible(false);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    cols.SaveToStream(buffer);
    // Emptied first, so that whatever is found afterwards can only have come from the stream.
    cols.Clear();
    // Saving left the position at the end of the buffer; without going back there would be nothing
    // to read.
    buffer.seek(0);
    cols.LoadFromStream(buffer);
    ASSERT_EQ(cols.Count(), 3);
    EXPECT_EQ(cols.GetColumn(1)->Title()->Caption(), QStringLiteral("名称"));
    EXPECT_EQ(cols.GetColumn(1)->Width(), 150);
    EXPECT_FALSE(cols.GetColumn(2)->Visible());
    QBuffer junk;
    // The data must be set before opening, since QBuffer ignores setData while it is open.
    junk.setData("not a column stream");
    junk.open(QIODevice::ReadOnly);
    EXPECT_THROW(cols.LoadFromStream(junk), EInvalidGridOperation);
    // A stream that is refused must leave the columns already there in place.
    EXPECT_EQ(cols.Count(), 3);
}

TEST(TextPainter, EllipsisTextKeepsWhatFitsAndCutsTheRest)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels, unlike one in points, keeps the text width independent of the screen's
    // resolution.
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    EXPECT_EQ(EllipsisText(QStringLiteral("short"), fm, 200), QStringLiteral("short"));
    const QString cut = EllipsisText(QStringLiteral("a rather long cell text"), fm, 60);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("...")));
    // Without its three dots, the result must be an unchanged beginning of the text.
    EXPECT_TRUE(QStringLiteral("a rather long cell text").startsWith(cut.chopped(3)));
    EXPECT_LE(fm.horizontalAdvance(cut), 60);
    // One pixel is too narrow even for the dots, yet they are returned whole, so the result can be
    // wider than the width asked for.
    EXPECT_EQ(EllipsisText(QStringLiteral("abc"), fm, 1), QStringLiteral("..."));
}

TEST(TextPainter, RightAlignedTextEndsThreePixelsFromTheEdgeWhateverTheOffset)
{
    // The horizontal offset changes while the expected range below does not: right alignment must
    // ignore it.
    for (int dx : { 0, 2, 8 }) {
        QImage image(100, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        p.setFont(font);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        GXWriteText(
            p, QRect(0, 0, 100, 20), true, dx, 2, QStringLiteral("8"), taRightJustify, tlTop, false, false);
        // Painting is finished before the pixels are read.
        p.end();
        // Finds the rightmost column holding dark ink; faint antialiased edge pixels, 128 and
        // above, are not counted.
        int rightmost = -1;
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 20; ++y)
                if (qGray(image.pixel(x, y)) < 128)
                    rightmost = std::max(rightmost, x);
        const int advance = QFontMetrics(font).horizontalAdvance(QStringLiteral("8"));
        // The glyph box ends 3 pixels left of the edge; the ink sits inside that box.
        EXPECT_LE(rightmost, 100 - 3 - 1) << dx;
        // If the digit advanced 8 pixels, its box would cover columns 89 to 96 of the 100, and the
        // last ink must fall within it.
        EXPECT_GE(rightmost, 100 - 3 - advance) << dx;
    }
}

} // namespace
