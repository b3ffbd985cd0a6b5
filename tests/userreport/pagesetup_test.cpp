/*
 * Tests the page setup box of the report designer, from the text in its boxes to the sheet's print
 * settings. The first tests call the free functions that turn text into a scale or a margin in
 * inches and back, and that read, write or clear settings on a book. The fixture tests then run
 * the dialog on one shared book: FormShow fills the boxes from the sheet, the test edits them, and
 * BitBtn1 checks and writes them back. A scripted answerer stands in for message boxes, and the
 * last tests open the dialog through PageSetup with a modal runner in place of a user.
 */
#include "userreport/designer/frmuserreppagesetup.h"

#include "platform/sheet/f1book.h"
#include "platform/ui/dialoganswerer.h"
#include "platform/ui/messagebox.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/viewer/sheetformatrules.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using namespace userreport;

// Locales are passed in explicitly so that results do not depend on the regional settings of the
// machine running the tests.
const QLocale C = QLocale::c();
const QLocale German(QLocale::German, QLocale::Germany);

// An empty scale means the text must be refused.
struct ScaleCase
{
    QLocale locale;
    QString text;
    std::optional<int> scale;
};

TEST(PageSetupBoxes, ScaleIsAWholePercentTheSheetAccepts)
{
    // The fraction is cut off, not rounded, and the limits of 10 and 400 hold for what remains:
    // 400.9 becomes 400 and passes, while 9.99 becomes 9 and is refused.
    const ScaleCase cases[] = {
        { C, "100", 100 }, { C, "85.9", 85 }, { C, " 10 ", 10 }, { C, "400", 400 }, { C, "400.9", 400 },
        { German, "85,9", 85 },
        // No scale 0, no negative scale, no 16-bit wrap (70000 would have become 4464).
        { C, "0", std::nullopt }, { C, "9.99", std::nullopt }, { C, "-5", std::nullopt },
        { C, "401", std::nullopt }, { C, "70000", std::nullopt }, { C, "", std::nullopt },
        { C, "abc", std::nullopt }, { C, "1e999", std::nullopt }, { C, "nan", std::nullopt },
        // A group separator is not a decimal point: "1,50" is not 150.
        { C, "1,50", std::nullopt }, { German, "1.50", std::nullopt } };
    for (const ScaleCase &c : cases)
        EXPECT_EQ(scaleFromText(c.text, c.locale), c.scale) << c.text.toStdString();
}

// The text is in centimetres but the expected value is in inches, the sheet's own unit. An empty
// value means a refusal.
struct MarginCase
{
    QLocale locale;
    QString text;
    std::optional<double> inches;
};

TEST(PageSetupBoxes, MarginsAreCentimetresWithinWhatTheSheetAccepts)
{
    // Both limits belong to the range: 0 is accepted, and 50.8 / 2.54 gives exactly the upper
    // limit of 20 inches. The values one hundredth outside, -0.01 and 50.81, are refused.
    const MarginCase cases[] = { { C, "1.91", 1.91 / 2.54 }, { C, "2.54", 1.0 }, { C, "0", 0.0 },
        { C, "50.8", 20.0 }, { German, "1,91", 1.91 / 2.54 }, { C, "-0.01", std::nullopt },
        { C, "50.81", std::nullopt }, { C, "", std::nullopt }, { C, "1,91", std::nullopt },
        { German, "1.91", std::nullopt }, { C, "inf", std::nullopt } };
    for (const MarginCase &c : cases) {
        const std::optional<double> got = marginFromText(c.text, c.locale);
        // This has to be an ASSERT on whether there is a value at all; the lines below dereference
        // both optionals.
        ASSERT_EQ(got.has_value(), c.inches.has_value()) << c.text.toStdString();
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.inches) << c.text.toStdString();
        }
    }
}

TEST(PageSetupBoxes, MarginsShowInCentimetresWithTwoDecimalsAndTheRegionalPoint)
{
    // 0.75 inch is 1.905 cm, shown as 1.91. Trailing zeros are dropped, so 20 inches reads 50.8
    // and not 50.80.
    EXPECT_EQ(marginText(0.75, C), "1.91");
    EXPECT_EQ(marginText(1, C), "2.54");
    EXPECT_EQ(marginText(0, C), "0");
    EXPECT_EQ(marginText(20, C), "50.8");
    EXPECT_EQ(marginText(0.75, German), "1,91");
}

TEST(PageSetupBoxes, ClearingHeaderAndFooterTouchesOnlyASheetThatHasThem)
{
    platform::TF1Book bare;
    bare.SetPrintHeaderMargin(0);
    bare.SetPrintFooterMargin(0);
    // Reset after the setters, so that the flag checked below can come only from
    // ClearHeaderFooter.
    bare.SetModified(false);
    ClearHeaderFooter(bare);
    EXPECT_FALSE(bare.Modified());

    platform::TF1Book book;
    // A header text and a footer margin are enough to trigger the clearing, which must then empty
    // both texts and zero both margins.
    book.SetPrintHeader("&P");
    book.SetPrintFooterMargin(0.3);
    ClearHeaderFooter(book);
    EXPECT_EQ(book.PrintHeader(), "");
    EXPECT_EQ(book.PrintFooter(), "");
    EXPECT_EQ(book.PrintHeaderMargin(), 0);
    EXPECT_EQ(book.PrintFooterMargin(), 0);
}

TEST(PageSetupBoxes, AWriteTheSheetRefusesPutsTheEarlierSettingsBack)
{
    platform::TF1Book book;
    PageSetupSettings s = readPageSetup(book);
    const PageSetupSettings before = s;
    s.gridLines = !s.gridLines;
    s.scale = 200;
    s.leftMargin = 1;
    // The one value out of range. The grid lines, scale and left margin changed above are valid in
    // themselves, so finding them unchanged afterwards shows that the write is all or nothing.
    s.bottomMargin = -1;
    EXPECT_ANY_THROW(writePageSetup(book, s));
    const PageSetupSettings now = readPageSetup(book);
    EXPECT_EQ(now.gridLines, before.gridLines);
    EXPECT_EQ(now.scale, before.scale);
    EXPECT_EQ(now.leftMargin, before.leftMargin);
}

// Gives each test a fresh sheet with four margins of 0.75 inch, a scale of 90 and a cleared
// modified flag. A message box that a test has not scripted an answer for is reported as a
// failure, so tests that expect none need no further check.
class PageSetupDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        for (auto setter : { &platform::TF1Book::SetPrintLeftMargin, &platform::TF1Book::SetPrintRightMargin,
                 &platform::TF1Book::SetPrintTopMargin, &platform::TF1Book::SetPrintBottomMargin })
            (book.*setter)(0.75);
        book.SetPrintScale(90);
        // Must come after the setters above, so that a set flag in a test comes from what the test
        // did.
        book.SetModified(false);
        answerer.setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
    }

    platform::TF1Book book;
    platform::ScriptedAnswerer answerer;
    // Declared after the answerer whose address it takes, so it is destroyed first and does not
    // outlive it.
    platform::DialogAnswererGuard guard{ &answerer };
};

TEST_F(PageSetupDialog, ShowsTheSheetAndWritesItBackOnConfirm)
{
    book.SetPrintGridLines(true);
    book.SetPrintColHeading(true);
    book.SetPrintVCenter(true);
    // The controls have numbered names. Edit1 is the scale; Edit2 to Edit5 are the left, right,
    // top and bottom margins. CheckBox1 is grid lines, CheckBox2 no colour, CheckBox4 column
    // headings, CheckBox5 and CheckBox6 horizontal and vertical centring. RadioButton3 is fit to
    // page, and RadioButton4 the fixed scale that makes Edit1 editable.
    TfrmUserRepPageSetup dialog(nullptr, &book, C);
    dialog.FormShow();
    for (QLineEdit *e : { dialog.Edit2, dialog.Edit3, dialog.Edit4, dialog.Edit5 })
        EXPECT_EQ(e->text(), "1.91");
    EXPECT_EQ(dialog.Edit1->text(), "90");
    EXPECT_TRUE(dialog.Edit1->isEnabled());
    EXPECT_TRUE(dialog.RadioButton4->isChecked());
    EXPECT_TRUE(dialog.CheckBox1->isChecked());
    EXPECT_FALSE(dialog.CheckBox2->isChecked());
    EXPECT_TRUE(dialog.CheckBox4->isChecked());
    EXPECT_TRUE(dialog.CheckBox6->isChecked());

    // One box is switched on, one off, one scale and one margin are retyped; the rest stays as
    // shown, so the checks below cover both changed and untouched boxes.
    dialog.CheckBox2->setChecked(true);
    dialog.CheckBox6->setChecked(false);
    dialog.Edit1->setText("85.9");
    dialog.Edit3->setText("2");
    dialog.BitBtn1Click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A margin left as shown keeps the sheet's 0.75 inch (1.91 cm would be
    // 0.7520 inch); a changed one takes what was typed.
    EXPECT_EQ(book.PrintLeftMargin(), 0.75);
    EXPECT_EQ(book.PrintTopMargin(), 0.75);
    EXPECT_EQ(book.PrintBottomMargin(), 0.75);
    EXPECT_DOUBLE_EQ(book.PrintRightMargin(), 2 / 2.54);
    EXPECT_EQ(book.PrintScale(), 85);
    EXPECT_TRUE(book.PrintNoColor());
    EXPECT_FALSE(book.PrintVCenter());
    EXPECT_TRUE(book.PrintGridLines());
    EXPECT_TRUE(answerer.calls().isEmpty());
}

// OK without a change leaves the sheet as it was, unmodified (so closing the
// designer asks nothing); one change marks it.
TEST_F(PageSetupDialog, AnUnchangedConfirmLeavesTheSheetUnmodified)
{
    book.SetPrintGridLines(true);
    // One third of an inch is 0.8467 cm and shows as 0.85, which read back would be 0.3346 inch.
    // The tolerance of 1e-12 below would catch such a round trip through the text.
    book.SetPrintLeftMargin(1.0 / 3);
    book.SetModified(false);
    // Both rounds share the book. The round without a change runs first, because it has to find
    // and leave the modified flag off.
    for (const bool change : { false, true }) {
        TfrmUserRepPageSetup dialog(nullptr, &book, C);
        dialog.FormShow();
        dialog.show();
        if (change)
            dialog.CheckBox6->setChecked(!dialog.CheckBox6->isChecked());
        dialog.BitBtn1->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << change;
        EXPECT_EQ(book.Modified(), change);
        EXPECT_NEAR(book.PrintLeftMargin(), 1.0 / 3, 1e-12) << change;
    }
}

TEST_F(PageSetupDialog, FitToPageGreysTheScaleButStillWritesIt)
{
    book.SetPrintScaleFitToPage(true);
    TfrmUserRepPageSetup dialog(nullptr, &book, C);
    dialog.FormShow();
    EXPECT_TRUE(dialog.RadioButton3->isChecked());
    EXPECT_FALSE(dialog.RadioButton4->isChecked());
    EXPECT_FALSE(dialog.Edit1->isEnabled());

    // The scale is typed while its box is enabled and then greyed again. Its 120 must still reach
    // the sheet along with the fit to page choice.
    dialog.RadioButton4->click();
    EXPECT_TRUE(dialog.Edit1->isEnabled());
    dialog.Edit1->setText("120");
    dialog.RadioButton3->click();
    EXPECT_FALSE(dialog.Edit1->isEnabled());
    dialog.BitBtn1Click();
    EXPECT_TRUE(book.PrintScaleFitToPage());
    EXPECT_EQ(book.PrintScale(), 120);
}

TEST_F(PageSetupDialog, ABadScaleInTheGreyedBoxKeepsTheSheetsScale)
{
    TfrmUserRepPageSetup dialog(nullptr, &book, C);
    dialog.FormShow();
    // Zero is refused as a scale, but with fit to page chosen the box does not count: confirming
    // succeeds without a message and the sheet keeps its 90.
    dialog.Edit1->setText("0");
    dialog.RadioButton3->click();
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(book.PrintScaleFitToPage());
    EXPECT_EQ(book.PrintScale(), 90);
}

TEST_F(PageSetupDialog, PageOrderFollowsTheButtonThatSaysIt)
{
    for (bool leftToRight : { false, true }) {
        book.SetPrintLeftToRight(leftToRight);
        TfrmUserRepPageSetup dialog(nullptr, &book, C);
        dialog.FormShow();
        // RadioButton2 stands for left to right and RadioButton1 for the other order. Each round
        // then clicks the button that is not checked, so the write is tested in both directions.
        EXPECT_EQ(dialog.RadioButton2->isChecked(), leftToRight);
        EXPECT_EQ(dialog.RadioButton1->isChecked(), !leftToRight);
        (leftToRight ? dialog.RadioButton1 : dialog.RadioButton2)->click();
        dialog.BitBtn1Click();
        EXPECT_EQ(book.PrintLeftToRight(), !leftToRight);
    }
}

struct BadBox
{
    const char *name;
    // A function rather than a pointer, because each case builds its own dialog and the box exists
    // only then.
    std::function<QLineEdit *(TfrmUserRepPageSetup &)> box;
    QString text;
    QString message;
};

TEST_F(PageSetupDialog, ABadBoxKeepsTheDialogOpenAndWritesNothing)
{
    // 65636 is 65536 + 100, so a value cut to 16 bits would pass as a scale of 100. The messages
    // name the box at fault and its limits in centimetres.
    const BadBox cases[] = {
        { "scale 0", [](auto &d) { return d.Edit1; }, "0", "打印比例必须在 10 到 400 之间" },
        { "scale wraps", [](auto &d) { return d.Edit1; }, "65636", "打印比例必须在 10 到 400 之间" },
        { "left negative", [](auto &d) { return d.Edit2; }, "-1", "左边距必须在 0 到 50.8 厘米之间" },
        { "right text", [](auto &d) { return d.Edit3; }, "abc", "右边距必须在 0 到 50.8 厘米之间" },
        { "top too wide", [](auto &d) { return d.Edit4; }, "60", "上边距必须在 0 到 50.8 厘米之间" },
        // The last box bad: everything before it would have been written.
        { "bottom empty", [](auto &d) { return d.Edit5; }, "", "下边距必须在 0 到 50.8 厘米之间" },
    };
    const PageSetupSettings before = readPageSetup(book);
    for (const BadBox &c : cases) {
        SCOPED_TRACE(c.name);
        // Run per case so that the call count below covers this case alone. One OK is scripted,
        // and a second message box would be unexpected.
        answerer.clear();
        answerer.answerButton(platform::IDOK);
        TfrmUserRepPageSetup dialog(nullptr, &book, C);
        dialog.FormShow();
        dialog.show();
        // Valid changes in other boxes, which must not reach the sheet when one box is bad.
        dialog.CheckBox1->setChecked(true);
        dialog.CheckBox5->setChecked(true);
        dialog.RadioButton2->click();
        dialog.Edit2->setText("3");
        QLineEdit *bad = c.box(dialog);
        // Set after the valid margin above, because in the left margin case both texts go into
        // Edit2 and the bad one has to win.
        bad->setText(c.text);
        dialog.BitBtn1->click();

        // An ASSERT, since the next lines index the first call.
        ASSERT_EQ(answerer.calls().size(), 1);
        EXPECT_EQ(answerer.calls()[0].text, c.message);
        EXPECT_EQ(answerer.calls()[0].caption, "提示");
        EXPECT_TRUE(dialog.isVisible());
        // An unfinished dialog has result 0, but so has a rejected one; the visibility check above
        // tells the two apart.
        EXPECT_EQ(dialog.result(), 0);
        // The focus goes to the box at fault so the user can correct it at once.
        EXPECT_EQ(dialog.focusWidget(), bad);
        EXPECT_FALSE(book.Modified());
        const PageSetupSettings now = readPageSetup(book);
        EXPECT_EQ(now.gridLines, before.gridLines);
        EXPECT_EQ(now.hCenter, before.hCenter);
        EXPECT_EQ(now.leftToRight, before.leftToRight);
        EXPECT_EQ(now.leftMargin, before.leftMargin);
        EXPECT_EQ(now.scale, before.scale);
        dialog.reject();
    }
}

TEST_F(PageSetupDialog, GermanSettingsReadAndShowTheCommaPoint)
{
    TfrmUserRepPageSetup dialog(nullptr, &book, German);
    dialog.FormShow();
    EXPECT_EQ(dialog.Edit2->text(), "1,91");
    dialog.Edit3->setText("2,54");
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(book.PrintRightMargin(), 1.0);
}

// PageSetup clears the header and footer itself, apart from the dialog's own settings, so the
// header stays cleared even though the dialog is cancelled.
TEST_F(PageSetupDialog, TheWindowsCommandClearsTheHeaderAndCancelWritesNothing)
{
    book.SetPrintHeader("&D");
    book.SetPrintHeaderMargin(0.5);
    const PageSetupSettings before = readPageSetup(book);
    bool seen = false;
    // The runner is handed the dialog instead of a blocking modal loop, and the value it returns
    // serves as the dialog's result.
    userreport::ModalRunnerGuard runner([&](QWidget &w) {
        // A cast to a reference throws if another kind of window arrives, so the test cannot go on
        // with the wrong one.
        auto &dialog = dynamic_cast<TfrmUserRepPageSetup &>(w);
        seen = true;
        EXPECT_EQ(dialog.windowTitle(), "页面设置");
        // Already read from the sheet when it opens.
        EXPECT_EQ(dialog.Edit2->text(), marginText(0.75, QLocale()));
        dialog.Edit2->setText("4");
        dialog.CheckBox3->setChecked(!dialog.CheckBox3->isChecked());
        dialog.BitBtn2->click();
        return dialog.result();
    });
    EXPECT_EQ(TfrmUserRepPageSetup::PageSetup(&book), QDialog::Rejected);
    // Without this, a runner that was never called would silently skip the checks inside it.
    EXPECT_TRUE(seen);
    EXPECT_EQ(book.PrintHeader(), "");
    EXPECT_EQ(book.PrintHeaderMargin(), 0);
    const PageSetupSettings now = readPageSetup(book);
    EXPECT_EQ(now.leftMargin, before.leftMargin);
    EXPECT_EQ(now.rowHeading, before.rowHeading);
}

TEST_F(PageSetupDialog, ConfirmThroughTheWindowsCommand)
{
    userreport::ModalRunnerGuard runner([&](QWidget &w) {
        auto &dialog = dynamic_cast<TfrmUserRepPageSetup &>(w);
        // The only change made, so the scale and margins checked below must come through the
        // dialog untouched.
        dialog.CheckBox5->setChecked(true);
        dialog.BitBtn1->click();
        return dialog.result();
    });
    EXPECT_EQ(TfrmUserRepPageSetup::PageSetup(&book), QDialog::Accepted);
    EXPECT_TRUE(book.PrintHCenter());
    EXPECT_EQ(book.PrintScale(), 90);
    // Confirmed without a change: every margin as it was.
    for (double margin : { book.PrintLeftMargin(), book.PrintRightMargin(), book.PrintTopMargin(),
             book.PrintBottomMargin() })
        EXPECT_EQ(margin, 0.75);
}

TEST_F(PageSetupDialog, Screenshot)
{
    // Names the folder for the picture. When it is unset the text is empty and nothing is saved,
    // but the size is still checked.
    const QString dir = qEnvironmentVariable("TAVOR_SHEET_SHOTS");
    TfrmUserRepPageSetup dialog(nullptr, &book);
    dialog.FormShow();
    dialog.show();
    const QImage shot = dialog.grab().toImage();
    // The grabbed image is measured in device pixels, so the expected 428 by 255 is multiplied by
    // the screen's ratio: at a ratio of 2 it would be 856 by 510.
    EXPECT_EQ(shot.size(), QSize(428, 255) * shot.devicePixelRatio());
    if (!dir.isEmpty())
        shot.save(QDir(dir).filePath("page-setup.png"));
}

} // namespace
