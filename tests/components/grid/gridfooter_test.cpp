// Footer values: kept as records are posted, never summed in binary floating point.
#include "components/widgets/grid/gxgriddatalink.h"
#include "components/widgets/grid/moneytext.h"
#include "gridfixture.h"
#include "platform/exception.h"

using namespace widgets;
using gridtest::GridForm;
using corelink::Currency;

namespace {

// QTY holds i * 1.5 for records 1..n; its column sums in the footer.
struct FooterForm : GridForm<>
{
    explicit FooterForm(int rows = 10, TGXCalcType type = ctSum)
        : GridForm<>(rows)
    {
        qty = grid->ColumnByName(QStringLiteral("QTY"));
        qty->CalcType = type;
        qty->SetShowCalcValue(true);
        grid->SetFooterRowCount(1);
        grid->SetShowCalcRow(true);
    }
    std::optional<Currency> value() const { return qty->CalcValue(); }
    // A key as the keyboard sends it: to the editor while it shows, else to the grid.
    void typeKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, text);
        QApplication::sendEvent(target, &event);
    }
    int passes() const { return qty->calcDataLink()->fullPasses(); }
    void setQty(double v)
    {
        data.Edit();
        data.FieldByName(QStringLiteral("QTY"))->setAsFloat(v);
    }
    static Currency money(const char *text) { return parseMoneyText(text); }
    static Currency parseMoneyText(const char *text);
    TGXColumn *qty = nullptr;
};

Currency FooterForm::parseMoneyText(const char *text)
{
    double v = QString::fromLatin1(text).toDouble();
    return currencyFromDouble(v).value();
}

} // namespace

TEST(GridFooter, SumFollowsEditsInsertsCancelsAndDeletes)
{
    FooterForm f(10); // 1.5 * (1 + ... + 10) = 82.5
    EXPECT_EQ(f.value(), FooterForm::money("82.5"));
    const int passes = f.passes();

    f.data.setRecNo(3); // 4.5
    f.setQty(10);
    EXPECT_EQ(f.value(), FooterForm::money("88")); // shown while the record is edited
    f.data.Post();
    EXPECT_EQ(f.value(), FooterForm::money("88"));

    f.data.Append();
    f.data.FieldByName(QStringLiteral("QTY"))->setAsFloat(0.1);
    EXPECT_EQ(f.value(), FooterForm::money("88.1"));
    f.data.Post();
    EXPECT_EQ(f.value(), FooterForm::money("88.1"));

    f.setQty(99);
    f.data.Cancel();
    EXPECT_EQ(f.value(), FooterForm::money("88.1"));
    f.data.Insert();
    f.data.Cancel();
    EXPECT_EQ(f.value(), FooterForm::money("88.1"));
    // Edits, inserts and cancels were folded in without a pass over the rows.
    EXPECT_EQ(f.passes(), passes);

    f.data.Last(); // 0.1
    f.data.Delete();
    EXPECT_EQ(f.value(), FooterForm::money("88"));
}

TEST(GridFooter, AverageDividesByTheRecordsSummed)
{
    FooterForm f(4, ctAveg); // 1.5, 3, 4.5, 6 -> 3.75
    EXPECT_EQ(f.value(), FooterForm::money("3.75"));
    f.data.Append();
    f.data.FieldByName(QStringLiteral("QTY"))->setAsFloat(5.25);
    EXPECT_EQ(f.value(), FooterForm::money("4.05")); // (15 + 5.25) / 5, the new record counted once
    f.data.Post();
    EXPECT_EQ(f.value(), FooterForm::money("4.05"));
    EXPECT_EQ(f.qty->calcDataLink()->count(), 5);
}

// A NULL is no value to MAX and MIN (as SQL skips it), whether it is
// posted, being edited or inserted: -5, -3 and NULL have their max at -3.
TEST(GridFooter, MaxAndMinSkipNull)
{
    const struct
    {
        TGXCalcType type;
        double first;
        double second;
        const char *expected;
    } cases[] = {
        { ctMax, -5, -3, "-3" },
        { ctMin, 2, 5, "2" },
    };
    for (const auto &c : cases) {
        FooterForm f(3, c.type);
        f.data.setRecNo(1);
        f.setQty(c.first);
        f.data.Post();
        f.data.setRecNo(2);
        f.setQty(c.second);
        f.data.Post();
        f.data.setRecNo(3);
        f.data.Edit();
        f.data.FieldByName(QStringLiteral("QTY"))->Clear();
        EXPECT_EQ(f.value(), FooterForm::money(c.expected)) << c.expected << " while edited";
        f.data.Post();
        EXPECT_EQ(f.value(), FooterForm::money(c.expected)) << c.expected << " posted";
        f.qty->calcDataLink()->SetCalcValue();
        EXPECT_EQ(f.value(), FooterForm::money(c.expected)) << c.expected << " recomputed";
        f.data.Append();
        EXPECT_EQ(f.value(), FooterForm::money(c.expected)) << c.expected << " inserting";
        f.data.Cancel();
    }
}

TEST(GridFooter, MaxAndMinFindTheNextExtremeWhenOneGoes)
{
    FooterForm f(5, ctMax); // max 7.5 in record 5
    EXPECT_EQ(f.value(), FooterForm::money("7.5"));
    f.data.setRecNo(5);
    f.setQty(1);
    f.data.Post();
    EXPECT_EQ(f.value(), FooterForm::money("6"));
}

TEST(GridFooter, ExtremeFollowsTheEditOfItsOwnRowBeforeThePost)
{
    struct Case
    {
        TGXCalcType type;
        int recNo;
        int typed; // a digit
        const char *before;
        const char *whileEdited;
    };
    // QTY is 1.5, 3, 4.5, 6, 7.5.
    const Case cases[] = {
        { ctMax, 5, 1, "7.50", "6.00" },
        { ctMin, 1, 9, "1.50", "3.00" },
        { ctMax, 5, 8, "7.50", "8.00" },
    };
    for (const Case &c : cases) {
        FooterForm f(5, c.type);
        f.form.activateWindow();
        QApplication::setActiveWindow(&f.form);
        f.grid->setFocus();
        f.data.setRecNo(c.recNo);
        f.grid->SetSelectedIndex(f.qty->Index());
        ASSERT_EQ(f.grid->footerValueText(f.qty), QString::fromLatin1(c.before));

        // The user types the new value over the cell and goes back to the previous column,
        // which writes it into the record.
        const QString digit = QString::number(c.typed);
        f.typeKey(Qt::Key_0 + c.typed, Qt::NoModifier, digit);
        f.typeKey(Qt::Key_Backtab, Qt::ShiftModifier, QString());
        ASSERT_EQ(f.data.State(), platform::dsEdit) << c.type;
        ASSERT_DOUBLE_EQ(f.data.FieldByName(QStringLiteral("QTY"))->AsFloat(), c.typed);
        EXPECT_EQ(f.grid->footerValueText(f.qty), QString::fromLatin1(c.whileEdited)) << c.type;

        f.data.Post();
        EXPECT_EQ(f.grid->footerValueText(f.qty), QString::fromLatin1(c.whileEdited)) << c.type;
    }
}

TEST(GridFooter, FailedPostLeavesRowAndFooterAsTheyWere)
{
    FooterForm f(3); // 9
    f.data.BeforePost = [](platform::DataSet &) { throw platform::Exception(QStringLiteral("refused")); };
    f.data.setRecNo(2);
    f.setQty(100);
    EXPECT_THROW(f.data.Post(), platform::Exception);
    f.data.Cancel();
    EXPECT_DOUBLE_EQ(f.data.FieldByName(QStringLiteral("QTY"))->AsFloat(), 3.0);
    EXPECT_EQ(f.value(), FooterForm::money("9"));
}

TEST(GridFooter, FooterTextAndParams)
{
    FooterForm f(2); // 4.5
    EXPECT_EQ(f.grid->footerValueText(f.qty), QStringLiteral("4.50"));
    f.data.FieldByName(QStringLiteral("QTY"))->setDisplayFormat(QStringLiteral("0.0"));
    EXPECT_EQ(f.grid->footerValueText(f.qty), QStringLiteral("4.5"));
    TGXColumn *id = f.grid->ColumnByName(QStringLiteral("ID"));
    id->CalcType = ctCount;
    id->SetShowCalcValue(true);
    EXPECT_EQ(f.grid->footerValueText(id), QStringLiteral("2"));

    // OnGetFooterParams can right-align a left-aligned column's footer and change its text.
    int calls = 0;
    f.grid->OnGetFooterParams = [&](TTsCustomDBGrid &, int, int footerRow, TGXColumn *column, QFont &, TColor &,
                                    TAlignment &alignment, TGridDrawState, QString &text) {
        if (column == id) {
            ++calls;
            EXPECT_EQ(footerRow, 0);
            EXPECT_EQ(text, QStringLiteral("2"));
            alignment = taRightJustify;
            text = QStringLiteral("合计");
        }
    };
    f.grid->grab();
    EXPECT_GE(calls, 1);
}

// Sums beyond what money holds: the footer says so (never 0.00), and the Post
// that saved the record does not raise; when the sum fits again it shows.
TEST(GridFooter, SumBeyondTheMoneyTypeSaysSoAndPostsStillSave)
{
    FooterForm f(3); // 1.5, 3, 4.5
    QStringList painted;
    f.grid->OnGetFooterParams = [&](TTsCustomDBGrid &, int, int, TGXColumn *column, QFont &, TColor &, TAlignment &,
                                    TGridDrawState, QString &text) {
        if (column == f.qty)
            painted.append(text);
    };
    auto shown = [&] {
        painted.clear();
        f.grid->grab();
        EXPECT_FALSE(painted.isEmpty());
        return painted.isEmpty() ? QString() : painted.last();
    };
    const struct
    {
        int recNo;
        double qty;
        const char *footer;
    } steps[] = {
        { 1, 500000000000000, "500000000000007.50" },
        { 2, 500000000000000, "合计过大" }, // 1,000,000,000,000,004.5
        { 3, 800000000000000, "合计过大" },
        { 2, -500000000000000, "800000000000000.00" },
        { 3, 4.5, "4.50" },
        { 3, 1e16, "合计过大" }, // one amount beyond what money holds
        { 3, 4.5, "4.50" },
    };
    for (const auto &s : steps) {
        f.data.setRecNo(s.recNo);
        f.setQty(s.qty);
        EXPECT_EQ(f.grid->footerValueText(f.qty), QString::fromUtf8(s.footer)) << s.qty << " while edited";
        EXPECT_NO_THROW(f.data.Post()) << s.qty;
        EXPECT_EQ(f.data.State(), platform::dsBrowse);
        EXPECT_DOUBLE_EQ(f.data.FieldByName(QStringLiteral("QTY"))->AsFloat(), s.qty);
        EXPECT_EQ(f.grid->footerValueText(f.qty), QString::fromUtf8(s.footer)) << s.qty << " posted";
        EXPECT_EQ(shown(), QString::fromUtf8(s.footer)) << s.qty << " painted";
    }
    // A full pass over the rows gives the same.
    f.data.setRecNo(2);
    f.setQty(900000000000000);
    f.data.Post();
    f.qty->calcDataLink()->SetCalcValue();
    EXPECT_EQ(shown(), QStringLiteral("合计过大"));
    // The average of amounts that fit always fits: 1,400,000,000,000,004.5 / 3.
    f.qty->CalcType = ctAveg;
    f.qty->calcDataLink()->SetCalcValue();
    EXPECT_EQ(shown(), QStringLiteral("466666666666668.17"));
}
